#pragma once
// SHA-1 and SHA-256 (FIPS 180-4), written here because no Debian package gives
// them to both the native and the WebAssembly compiler. Streaming objects plus
// one-shot helpers that answer lower-case hexadecimal digests.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

class Sha1 {
 public:
  using Digest = std::array<std::uint8_t, 20>;
  Sha1();
  void update(const void* data, std::size_t length);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // Ends the message; the object must not be updated afterwards.
  Digest finish();

 private:
  void block(const std::uint8_t* p);
  std::array<std::uint32_t, 5> h_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes
};

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;
  Sha256();
  void update(const void* data, std::size_t length);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  Digest finish();

 private:
  void block(const std::uint8_t* p);
  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes
};

// Lower-case hexadecimal of any byte sequence.
std::string toHex(const std::uint8_t* bytes, std::size_t length);
template <std::size_t N>
std::string toHex(const std::array<std::uint8_t, N>& bytes) {
  return toHex(bytes.data(), N);
}

// Digests of a byte string as 40 (SHA-1) or 64 (SHA-256) lower-case hex digits.
std::string sha1Hex(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

}  // namespace zel
