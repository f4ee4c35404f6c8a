/*
 * Checks SHA-1 and SHA-256 against known digests, through the one-call helpers and through the
 * incremental classes. The first two tests share one table, so a vector added there is tried both
 * whole and in pieces of each listed size. The last test has its own digests for lengths around
 * the point where padding needs another block.
 */
#include "util/sha1.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zel;

namespace {

const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 bytes: one full block, then 48 bytes that still leave room for the padding in the second.
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

struct Vector {
  std::string message;
  std::string sha1;
  std::string sha256;
};

// FIPS 180 example messages.
const std::vector<Vector>& vectors() {
  // Built on the first call, which comes from a test body, so k448 and k896 are already
  // constructed by then.
  static const std::vector<Vector> v = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {k896, "a49b2446a02c645bf419f995b67091253a04a259",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  return v;
}

}  // namespace

TEST(Sha, FipsVectorsInOneCall) {
  for (const auto& v : vectors()) {
    EXPECT_EQ(sha1Hex(v.message), v.sha1) << v.message.size() << " bytes";
    EXPECT_EQ(sha256Hex(v.message), v.sha256) << v.message.size() << " bytes";
  }
}

TEST(Sha, FipsVectorsFedInPiecesOfEveryAwkwardSize) {
  // Pieces straddle block and padding boundaries (55, 56, 63, 64, 65 bytes).
  for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 1000u}) {
    for (const auto& v : vectors()) {
      Sha1 a;
      Sha256 b;
      // The empty message skips this loop, so finish() is also checked on hashers that never
      // received an update.
      for (std::size_t i = 0; i < v.message.size(); i += piece) {
        // substr cuts the last piece short at the end of the message: 56 bytes in pieces of 55
        // arrive as 55 and 1.
        std::string_view part = std::string_view(v.message).substr(i, piece);
        a.update(part);
        b.update(part);
      }
      EXPECT_EQ(toHex(a.finish()), v.sha1) << "piece " << piece;
      EXPECT_EQ(toHex(b.finish()), v.sha256) << "piece " << piece;
    }
  }
}

TEST(Sha, PaddingBoundaryLengths) {
  // Messages of 55, 56 and 64 bytes need one or two padding blocks
  // (values from sha1sum and sha256sum).
  EXPECT_EQ(sha1Hex(std::string(55, 'a')), "c1c8bbdc22796e28c0e15163d20899b65621d65a");
  // Padding adds at least 9 bytes, a marker and an 8-byte length. 55 + 9 = 64 fills one block
  // exactly, 56 + 9 = 65 spills into a second, and 64 bytes leave a second block of padding alone.
  EXPECT_EQ(sha1Hex(std::string(56, 'a')), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
  EXPECT_EQ(sha1Hex(std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
  EXPECT_EQ(sha256Hex(std::string(55, 'a')), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
  EXPECT_EQ(sha256Hex(std::string(56, 'a')), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
  EXPECT_EQ(sha256Hex(std::string(64, 'a')), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}
