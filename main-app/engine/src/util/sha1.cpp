/*
 * Computes SHA-1 and SHA-256 digests of data that may arrive in pieces, and writes them as hex.
 * Both classes share feed, which cuts the input into 64-byte blocks, and pad, which closes the
 * message; each passes in its own block function, which mixes one block into h_. Any number of
 * update calls come first, then one finish. Since finish mixes the padding into h_ and resets
 * nothing, another message needs a new object.
 */
#include "util/sha1.hpp"

#include <cstring>

namespace zel {

namespace {

// n must be from 1 to 31, in rotr too: with 0 the opposite shift would be by 32, which is
// undefined for a 32-bit value.
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Building the word from single bytes gives the same result on any byte order and needs no
// alignment of p.
inline std::uint32_t loadBig(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

inline void storeBig(std::uint32_t x, std::uint8_t* p) {
  p[0] = std::uint8_t(x >> 24);
  p[1] = std::uint8_t(x >> 16);
  p[2] = std::uint8_t(x >> 8);
  p[3] = std::uint8_t(x);
}

// Shared Merkle-Damgard framing of SHA-1 and SHA-256: 64-byte blocks, a 0x80
// byte, zero padding and the message length in bits as a big-endian 64-bit
// number.
template <class Hash>
void feed(Hash& hash, std::array<std::uint8_t, 64>& buffer, std::size_t& buffered, std::uint64_t& length,
          const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  length += size;
  if (buffered > 0) {
    // Tops up a block begun by an earlier call. With 60 bytes buffered and 10 arriving, 4 complete
    // the block and the other 6 go on to the code below.
    std::size_t take = std::min<std::size_t>(64 - buffered, size);
    std::memcpy(buffer.data() + buffered, p, take);
    buffered += take;
    p += take;
    size -= take;
    // Still short of a full block: all input is stored, and the next call or pad goes on from
    // here.
    if (buffered < 64) return;
    hash(buffer.data());
    buffered = 0;
  }
  // Whole blocks are hashed straight from the caller's memory, without passing through the buffer.
  while (size >= 64) {
    hash(p);
    p += 64;
    size -= 64;
  }
  // At most 63 bytes are left, so the buffer is never left full; pad relies on that for its 0x80
  // byte.
  if (size > 0) {
    std::memcpy(buffer.data(), p, size);
    buffered = size;
  }
}

template <class Hash>
void pad(Hash& hash, std::array<std::uint8_t, 64>& buffer, std::size_t buffered, std::uint64_t length) {
  const std::uint64_t bits = length * 8;
  buffer[buffered++] = 0x80;
  // The length needs the last 8 bytes of a block. With 55 bytes buffered the 0x80 makes 56 and the
  // length still fits; with 56 it makes 57, so this block is filled with zeros and hashed, and the
  // length goes into a further one.
  if (buffered > 56) {
    std::memset(buffer.data() + buffered, 0, 64 - buffered);
    hash(buffer.data());
    buffered = 0;
  }
  std::memset(buffer.data() + buffered, 0, 56 - buffered);
  // Highest byte first: a 3-byte message has 24 bits, so buffer[63] becomes 24 and the seven bytes
  // before it 0.
  for (int i = 0; i < 8; ++i) buffer[56 + i] = std::uint8_t(bits >> (56 - 8 * i));
  hash(buffer.data());
}

constexpr std::uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

}  // namespace

// ---- SHA-1 ----------------------------------------------------------------------

Sha1::Sha1() : h_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

// The 80 rounds in four groups of twenty, unrolled five at a time so the
// working variables rotate by renaming instead of moves; the message schedule
// is a rolling window of 16 words.
#define ZEL_SHA1_ROUND(a, b, c, d, e, f, k, w) \
  do {                                         \
    e += rotl(a, 5) + (f) + (k) + (w);         \
    b = rotl(b, 30);                           \
  } while (0)

void Sha1::block(const std::uint8_t* p) {
  std::uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = loadBig(p + 4 * i);
  auto next = [&w](int i) {
    // Modulo 16 these indexes mean i-3, i-8, i-14 and i-16. For i = 16 they read w[13], w[8], w[2]
    // and w[0], and the result replaces w[0], which no later round needs. So next must be called
    // once for each i, in rising order.
    const std::uint32_t v = rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
    w[i & 15] = v;
    return v;
  };
  std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
  int i = 0;
  // Five rounds bring the renamed variables back to their first places, so each pass can start
  // with a again. The loop ends with i = 15, after three passes.
  for (; i < 15; i += 5) {
    // d ^ (b & (c ^ d)) takes the bit of c where b has a 1 and the bit of d where b has a 0.
    ZEL_SHA1_ROUND(a, b, c, d, e, d ^ (b & (c ^ d)), 0x5A827999u, w[i]);
    ZEL_SHA1_ROUND(e, a, b, c, d, c ^ (a & (b ^ c)), 0x5A827999u, w[i + 1]);
    ZEL_SHA1_ROUND(d, e, a, b, c, b ^ (e & (a ^ b)), 0x5A827999u, w[i + 2]);
    ZEL_SHA1_ROUND(c, d, e, a, b, a ^ (d & (e ^ a)), 0x5A827999u, w[i + 3]);
    ZEL_SHA1_ROUND(b, c, d, e, a, e ^ (c & (d ^ e)), 0x5A827999u, w[i + 4]);
  }
  // Round 15 is the last one reading the loaded words; 16 to 19 extend the schedule.
  ZEL_SHA1_ROUND(a, b, c, d, e, d ^ (b & (c ^ d)), 0x5A827999u, w[15]);
  // The macro uses its w argument once, so next(16) runs once; a second use would compute from the
  // word it had just replaced.
  ZEL_SHA1_ROUND(e, a, b, c, d, c ^ (a & (b ^ c)), 0x5A827999u, next(16));
  ZEL_SHA1_ROUND(d, e, a, b, c, b ^ (e & (a ^ b)), 0x5A827999u, next(17));
  ZEL_SHA1_ROUND(c, d, e, a, b, a ^ (d & (e ^ a)), 0x5A827999u, next(18));
  ZEL_SHA1_ROUND(b, c, d, e, a, e ^ (c & (d ^ e)), 0x5A827999u, next(19));
  // i still stands at 15 here, as rounds 15 to 19 were written out, so it is set anew.
  for (i = 20; i < 40; i += 5) {
    ZEL_SHA1_ROUND(a, b, c, d, e, b ^ c ^ d, 0x6ED9EBA1u, next(i));
    ZEL_SHA1_ROUND(e, a, b, c, d, a ^ b ^ c, 0x6ED9EBA1u, next(i + 1));
    ZEL_SHA1_ROUND(d, e, a, b, c, e ^ a ^ b, 0x6ED9EBA1u, next(i + 2));
    ZEL_SHA1_ROUND(c, d, e, a, b, d ^ e ^ a, 0x6ED9EBA1u, next(i + 3));
    ZEL_SHA1_ROUND(b, c, d, e, a, c ^ d ^ e, 0x6ED9EBA1u, next(i + 4));
  }
  for (; i < 60; i += 5) {
    // Majority of b, c and d: a result bit is 1 when at least two of the three have it set.
    ZEL_SHA1_ROUND(a, b, c, d, e, (b & c) | (d & (b | c)), 0x8F1BBCDCu, next(i));
    ZEL_SHA1_ROUND(e, a, b, c, d, (a & b) | (c & (a | b)), 0x8F1BBCDCu, next(i + 1));
    ZEL_SHA1_ROUND(d, e, a, b, c, (e & a) | (b & (e | a)), 0x8F1BBCDCu, next(i + 2));
    ZEL_SHA1_ROUND(c, d, e, a, b, (d & e) | (a & (d | e)), 0x8F1BBCDCu, next(i + 3));
    ZEL_SHA1_ROUND(b, c, d, e, a, (c & d) | (e & (c | d)), 0x8F1BBCDCu, next(i + 4));
  }
  for (; i < 80; i += 5) {
    ZEL_SHA1_ROUND(a, b, c, d, e, b ^ c ^ d, 0xCA62C1D6u, next(i));
    ZEL_SHA1_ROUND(e, a, b, c, d, a ^ b ^ c, 0xCA62C1D6u, next(i + 1));
    ZEL_SHA1_ROUND(d, e, a, b, c, e ^ a ^ b, 0xCA62C1D6u, next(i + 2));
    ZEL_SHA1_ROUND(c, d, e, a, b, d ^ e ^ a, 0xCA62C1D6u, next(i + 3));
    ZEL_SHA1_ROUND(b, c, d, e, a, c ^ d ^ e, 0xCA62C1D6u, next(i + 4));
  }
  // The block's result is added to the state it started from, so each digest word depends on all
  // blocks so far, in their order.
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
}

#undef ZEL_SHA1_ROUND

void Sha1::update(const void* data, std::size_t length) {
  auto hash = [this](const std::uint8_t* p) { block(p); };
  // feed takes buffer_, buffered_ and length_ by reference; that is how a partial block and the
  // byte count carry over to the next call.
  feed(hash, buffer_, buffered_, length_, data, length);
}

Sha1::Digest Sha1::finish() {
  auto hash = [this](const std::uint8_t* p) { block(p); };
  pad(hash, buffer_, buffered_, length_);
  Digest out{};
  for (int i = 0; i < 5; ++i) storeBig(h_[i], out.data() + 4 * i);
  return out;
}

// ---- SHA-256 --------------------------------------------------------------------

Sha256::Sha256() : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::block(const std::uint8_t* p) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = loadBig(p + 4 * i);
  // Unlike the SHA-1 window, the whole schedule is laid out before the rounds. w[16], for example,
  // is made from w[0], w[1], w[9] and w[14].
  for (int i = 16; i < 64; ++i) {
    std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    std::uint32_t ch = (e & f) ^ (~e & g);
    // t1 and t2 are both computed from the old variables, before the shift below overwrites them.
    std::uint32_t t1 = h + S1 + ch + kSha256K[i] + w[i];
    std::uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    std::uint32_t t2 = S0 + maj;
    // The order matters: going from h down to a, each variable takes its neighbour's value before
    // that neighbour changes. e and a receive the newly mixed values.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}

void Sha256::update(const void* data, std::size_t length) {
  auto hash = [this](const std::uint8_t* p) { block(p); };
  feed(hash, buffer_, buffered_, length_, data, length);
}

Sha256::Digest Sha256::finish() {
  auto hash = [this](const std::uint8_t* p) { block(p); };
  pad(hash, buffer_, buffered_, length_);
  Digest out{};
  // Eight words of four bytes fill the 32-byte digest, each with its highest byte first.
  for (int i = 0; i < 8; ++i) storeBig(h_[i], out.data() + 4 * i);
  return out;
}

// ---- helpers --------------------------------------------------------------------

std::string toHex(const std::uint8_t* bytes, std::size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    // The high half comes first, so the byte 0x2f gives "2f", and a byte below 16 keeps its
    // leading zero.
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

std::string sha1Hex(std::string_view bytes) {
  Sha1 h;
  h.update(bytes);
  return toHex(h.finish());
}

std::string sha256Hex(std::string_view bytes) {
  Sha256 h;
  h.update(bytes);
  return toHex(h.finish());
}

}  // namespace zel
