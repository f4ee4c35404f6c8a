/*
 * Produces random words from system entropy or a given byte source, and derives bounded integers
 * and fractions from any source's nextU32.
 */
#include "util/random.hpp"

#include <unistd.h>

#include <stdexcept>

namespace zel {

void cryptoRandomBytes(std::uint8_t* out, std::size_t count) {
  // getentropy gives at most 256 bytes per call.
  while (count > 0) {
    std::size_t chunk = count > 256 ? 256 : count;
    if (getentropy(out, chunk) != 0) throw std::runtime_error("No cryptographic random source available");
    out += chunk;
    count -= chunk;
  }
}

std::uint32_t RandomSource::nextBelow(std::uint32_t n) {
  if (n == 0) throw std::invalid_argument("nextBelow: the bound must be at least 1");
  const std::uint64_t range = std::uint64_t(1) << 32;
  // For n = 6, 2^32 % 6 is 4, so the limit is 4294967292 and the top four words are redrawn. A
  // power of two gives 2^32 itself, hence the 64-bit types.
  const std::uint64_t limit = range - range % n;
  while (true) {
    std::uint64_t word = nextU32();
    if (word < limit) return static_cast<std::uint32_t>(word % n);
  }
}

double RandomSource::nextUnit() {
  // Two separate statements fix which word is drawn first, so a seeded sequence repeats.
  std::uint64_t high = nextU32() >> 5;                                  // 27 bits
  std::uint64_t low = nextU32() >> 6;                                   // 26 bits
  return static_cast<double>((high << 26) | low) / 9007199254740992.0;  // 2^53
}

std::uint32_t CryptoRandomSource::nextU32() {
  // used_ starts at the buffer's size, so the first call fills it; one fill serves 64 words.
  if (used_ + 4 > sizeof(buffer_)) {
    cryptoRandomBytes(buffer_, sizeof(buffer_));
    used_ = 0;
  }
  std::uint32_t word = std::uint32_t(buffer_[used_]) | std::uint32_t(buffer_[used_ + 1]) << 8 |
                       std::uint32_t(buffer_[used_ + 2]) << 16 | std::uint32_t(buffer_[used_ + 3]) << 24;
  used_ += 4;
  return word;
}

std::uint32_t ByteRandomSource::nextU32() {
  std::uint8_t b[4];
  bytes_(b, 4);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::shared_ptr<RandomSource> makeUnseededRandom() { return std::make_shared<CryptoRandomSource>(); }

}  // namespace zel
