#pragma once
// Random sources. Draws use an unseeded source; tests and the repeatable probes
// pass their own. Everything here gives the same numbers natively and in
// WebAssembly for the same seed (no std distributions, which differ between
// standard libraries).
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace zel {

// Fills `out` with bytes from the operating system's cryptographic source
// (getentropy natively, crypto.getRandomValues in WebAssembly).
void cryptoRandomBytes(std::uint8_t* out, std::size_t count);

using ByteSource = std::function<void(std::uint8_t* out, std::size_t count)>;

// The one uniform random interface of the draws. Subclasses give raw 32-bit
// words; everything else is derived here without std distributions, so a seeded
// source yields the same sequence on every platform.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniformly distributed 32-bit word.
  virtual std::uint32_t nextU32() = 0;
  // Uniform in [0, n) without modulo bias (words at or above the largest
  // multiple of n are redrawn). n must be at least 1.
  std::uint32_t nextBelow(std::uint32_t n);
  // Uniform in [0, 1) with 53 bits of precision.
  double nextUnit();
};

// Production source: buffered bytes from cryptoRandomBytes.
class CryptoRandomSource final : public RandomSource {
 public:
  std::uint32_t nextU32() override;

 private:
  std::uint8_t buffer_[256] = {};
  std::size_t used_ = sizeof(buffer_);
};

// Repeatable source for tests and fixed-seed probes: the raw output of
// std::mt19937, which the standard defines exactly.
class SeededRandomSource final : public RandomSource {
 public:
  explicit SeededRandomSource(std::uint32_t seed) : engine_(seed) {}
  std::uint32_t nextU32() override { return static_cast<std::uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

// Words assembled little-endian from any byte source (scripted bytes in tests).
class ByteRandomSource final : public RandomSource {
 public:
  explicit ByteRandomSource(ByteSource bytes) : bytes_(std::move(bytes)) {}
  std::uint32_t nextU32() override;

 private:
  ByteSource bytes_;
};

// A fresh unseeded source (cryptographic bytes).
std::shared_ptr<RandomSource> makeUnseededRandom();

}  // namespace zel
