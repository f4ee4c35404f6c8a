/*
 * Pins the text that jsNumberToString and jsonStringify produce to what JavaScript writes for the
 * same values. Numbers are checked directly and again inside parsed documents, where integer kinds
 * take part too; the other tests cover string escapes and member order. Texts are compared whole,
 * so a change in digits, escapes or order fails here.
 */
#include "util/js_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace zel;

TEST(JsNumberToString, MatchesJavaScript) {
  // Expected texts are what Node's String(x) answers.
  struct Case {
    double value;
    const char* text;
  };
  // Rows sit on both sides of each switch of notation: 1e20 is written out while 1e21 takes an
  // exponent, and 1e-6 stays plain while 1e-7 does not.
  const std::vector<Case> cases = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-2.0 / 3.0, "-0.6666666666666666"},
      {100.0, "100"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {-1e-7, "-1e-7"},
      {1.25e-7, "1.25e-7"},
      {0.000001234, "0.000001234"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {9007199254740994.0, "9007199254740994"},
      {9223372036854775808.0, "9223372036854776000"},
      {4.35, "4.35"},
      {123.456, "123.456"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsNumberToString(c.value), c.text) << c.text;
}

TEST(JsonStringify, NumbersAsJavaScriptWritesThem) {
  // The last two parse as integers but must come out rounded to a double: 2^53 + 1 is written as
  // 9007199254740992.
  Json v = Json::parse(R"([1.0, 2, -3, 2.5, 1e21, 1e-7, 0.000001, 9007199254740993, 18446744073709551615])");
  EXPECT_EQ(jsonStringify(v), "[1,2,-3,2.5,1e+21,1e-7,0.000001,9007199254740992,18446744073709552000]");
  Json special = Json::array({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()});
  EXPECT_EQ(jsonStringify(special), "[null,null]");
  // nlohmann writes these differently; the writer must not.
  EXPECT_EQ(Json(1.0).dump(), "1.0");
  EXPECT_EQ(jsonStringify(Json(1.0)), "1");
}

TEST(JsonStringify, StringEscapesAsJavaScript) {
  // Only the quote, the backslash and bytes below 0x20 are escaped; 0x7f, the slash and multi-byte
  // UTF-8 pass through unchanged.
  Json v = std::string("x\"\\\n\r\t\b\f\x01\x1f\x7f/\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  EXPECT_EQ(jsonStringify(v),
            std::string("\"x\\\"\\\\\\n\\r\\t\\b\\f\\u0001\\u001f\x7f/\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""));
}

TEST(JsonStringify, ObjectsKeepFieldOrderWithArrayIndexKeysFirst) {
  // Index keys run up to 4294967294 (2^32 - 2) and sort by number, so 2 precedes 10. "01" has a
  // leading zero and 4294967295 is one too large, so both keep their insertion place.
  Json v = Json::parse(R"({"b":1,"10":2,"2":3,"01":4,"a":{"z":null,"y":[true,false]},"4294967295":6,"4294967294":7})");
  EXPECT_EQ(jsonStringify(v),
            R"({"2":3,"10":2,"4294967294":7,"b":1,"01":4,"a":{"z":null,"y":[true,false]},"4294967295":6})");
  EXPECT_EQ(jsonStringify(Json::object()), "{}");
  EXPECT_EQ(jsonStringify(Json::array()), "[]");
}
