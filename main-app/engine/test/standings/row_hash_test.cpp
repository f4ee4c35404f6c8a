#include "standings/row_hash.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/record_hasher.hpp"
#include "util/js_json.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace row_hash_test {

using namespace zel;
using namespace zel::standings;

namespace {

std::string fast(double v) {
  std::string out;
  appendJsNumber(v, out);
  return out;
}

std::string reference(double v) { return std::isfinite(v) ? jsNumberToString(v) : "null"; }

}  // namespace

TEST(RowHash, NumbersAsJavaScriptWritesThem) {
  const double values[] = {0.0,
                           -0.0,
                           1,
                           -1,
                           0.5,
                           0.05,
                           -0.07,
                           1.25,
                           1.1,
                           2.3,
                           0.1,
                           0.29,
                           99.99,
                           -99.99,
                           1e-7,
                           0.3333,
                           1.0 / 3,
                           2.675,
                           1e9,
                           -1e9,
                           1e9 + 0.01,
                           123456789.12,
                           1e21,
                           1.5e300,
                           5e-324,
                           9007199254740993.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (double v : values) EXPECT_EQ(fast(v), reference(v)) << v;
  // Every value with two decimals the statistics produce, and some far beyond.
  for (std::int64_t k = -200000; k <= 200000; ++k) {
    const double v = static_cast<double>(k) / 100;
    ASSERT_EQ(fast(v), reference(v)) << k;
  }
  for (std::int64_t k = 99999000000; k <= 99999999999; k += 9973) {
    const double v = static_cast<double>(k) / 100;
    ASSERT_EQ(fast(v), reference(v)) << k;
  }
  // Rounded statistics as the calculator computes them.
  for (int points = 0; points <= 300; ++points)
    for (int matches = 1; matches <= 40; ++matches) {
      const double v = std::floor((static_cast<double>(points) / matches + 2.220446049250313e-16) * 100 + 0.5) / 100;
      ASSERT_EQ(fast(v), reference(v)) << points << "/" << matches;
    }
}

TEST(RowHash, SameHashAsTheRecordHasher) {
  const char* rows[] = {
      R"({"_id":"g_a","entryId":"a","matches":3,"points":4,"pointsPerMatch":1.33,"averageBh1":0.5,"sb":2.5,
          "opponents":{"b":1,"c":-1},"deactivated":false,"prelimResult":-1})",
      // a stored hash is left out of the text
      R"({"_id":"g_a","hash":"0123","points":1.1})",
      R"({"points":1.1,"hash":"0123"})",
      // array-index keys come first, in numeric order, also inside nested objects
      R"({"b":1,"10":2,"2":3,"01":4,"4294967295":5,"meta":{"z":0,"7":1,"3":2}})",
      // escapes, control characters, characters above U+007F and above U+00FF
      "{\"name\":\"quote \\\" back \\\\ tab \\t nl \\n \\u0001 "
      "\\u001f\",\"city\":\"K\xc3\xb6ln\",\"x\":\"\xe2\x82\xac\"}",
      // numbers of every kind
      R"({"big":9007199254740993,"ubig":18446744073709551615,"neg":-9007199254740993,"f":1e-7,"g":1e21,"h":0.1})",
      R"({"list":[1,[2,{"a":null}],true,false,"x"],"empty":{},"none":[]})",
      R"([1,{"hash":"kept inside a list"}])",
      R"("just text")",
  };
  RowHasher hasher;
  for (const char* text : rows) {
    const Json row = Json::parse(text);
    EXPECT_EQ(hasher.hash(row), RecordHasher::hashObject(row)) << text;
  }
  // Non-finite numbers (not expressible in JSON text) write null.
  Json row = Json::object();
  row["nan"] = std::numeric_limits<double>::quiet_NaN();
  row["inf"] = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(hasher.text(row), R"({"nan":null,"inf":null})");
  EXPECT_EQ(hasher.hash(row), RecordHasher::hashObject(row));
}

}  // namespace row_hash_test
