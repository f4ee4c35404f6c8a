#include "util/random.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace zel;

TEST(SeededRandomSource, IsTheStandardMersenneTwister) {
  // The 10000th output of a default-seeded mt19937 is fixed by the C++ standard.
  SeededRandomSource source(5489u);
  std::uint32_t value = 0;
  for (int i = 0; i < 10000; ++i) value = source.nextU32();
  EXPECT_EQ(value, 4123659995u);
}

TEST(SeededRandomSource, SameSeedSameSequence) {
  SeededRandomSource a(42), b(42), c(43);
  std::vector<std::uint32_t> va, vb, vc;
  for (int i = 0; i < 50; ++i) {
    va.push_back(a.nextBelow(1000));
    vb.push_back(b.nextBelow(1000));
    vc.push_back(c.nextBelow(1000));
  }
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
}

TEST(RandomSource, NextBelowRedrawsBiasedWords) {
  // Words are read little-endian. For n = 3 every word at or above
  // 2^32 - (2^32 mod 3) = 4294967295 is redrawn: 0xFFFFFFFF is skipped, 7 gives 1.
  std::vector<std::uint8_t> script = {0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
  std::size_t pos = 0;
  ByteRandomSource source([&](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = script.at(pos++);
  });
  EXPECT_EQ(source.nextBelow(3), 1u);
  EXPECT_EQ(pos, 8u);
}

TEST(RandomSource, BoundsHold) {
  CryptoRandomSource source;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_LT(source.nextBelow(7), 7u);
    double u = source.nextUnit();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  EXPECT_EQ(source.nextBelow(1), 0u);
  EXPECT_THROW(source.nextBelow(0), std::invalid_argument);
}
