/*
 * Checks version parsing and precedence: parse yields nothing for malformed text, and compare
 * orders two parsed versions as -1, 0 or 1.
 */
#include "lib/semver.hpp"

#include <gtest/gtest.h>

namespace zel::semver {
namespace {

// Dereferences without a check, so both arguments must be valid versions.
int cmp(const char* a, const char* b) { return compare(*parse(a), *parse(b)); }

// Numbers compare as numbers (3.0.10 is above 3.0.9), a pre-release ranks below its release, build
// metadata does not count, and a leading v is accepted.
TEST(Semver, Ordering) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"3.0.10", "3.0.9", 1},
      {"3.0.9", "3.0.9", 0},
      {"3.0.8", "3.0.9", -1},
      {"3.1.0", "3.0.99", 1},
      {"4.0.0", "3.99.99", 1},
      {"3.0.9-beta.1", "3.0.9", -1},
      {"3.0.10-rc.1", "3.0.9", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-rc.1", "1.0.0-beta.11", 1},
      {"3.0.9+build.5", "3.0.9", 0},
      {"v3.0.10", "3.0.9", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(cmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Leading zeros are refused in the core and in numeric pre-release parts, as are empty parts.
TEST(Semver, RejectsMalformedVersions) {
  for (const char* bad :
       {"", "3", "3.0", "3.0.9.1", "03.0.9", "3.0.x", "3.0.9-", "3.0.9-01", "3.0.9+", "a.b.c", "3..9", "-3.0.9"}) {
    EXPECT_FALSE(parse(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace zel::semver
