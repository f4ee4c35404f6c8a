// parseJson against the library's Json::parse on the texts that matter for a
// reader of its own: every escape, well- and ill-formed UTF-8, numbers at the
// edges of each kind, deep nesting and what only the library accepts (a byte
// order mark, a NUL ending the text). Same values down to the kind of every number, same errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "util/json.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace json_text_test {

using namespace zel;

namespace {

// Equal values of equal kinds throughout (== takes 1 and 1u, or 1 and 1.0, as equal).
void expectSameTree(const Json& got, const Json& expected, const std::string& text) {
  ASSERT_EQ(got.type(), expected.type()) << text;
  ASSERT_EQ(got.dump(), expected.dump()) << text;
  if (got.is_object()) {
    auto e = expected.begin();
    for (auto g = got.begin(); g != got.end(); ++g, ++e) expectSameTree(g.value(), e.value(), text);
  } else if (got.is_array()) {
    for (std::size_t i = 0; i < got.size(); ++i) expectSameTree(got[i], expected[i], text);
  }
}

std::string nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

std::string errorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const Json::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(JsonText, ReadsEveryValueAsTheLibrary) {
  const std::vector<std::string> texts = {
      R"({"a":"x\"y\\z\/\b\f\n\r\t","b":"\u0000\u0041\u00e9\u20ac\uD83D\uDE00","c":""})",
      "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\"]",
      "[0,-0,7,-7,123456789012345678,-123456789012345678,1234567890123456789,-1234567890123456789]",
      "[9223372036854775807,9223372036854775808,-9223372036854775808,-9223372036854775809]",
      "[18446744073709551615,18446744073709551616,123456789012345678901234567890]",
      "[1.5,-1.5e-3,1E+2,1e-2,0.0,-0.0,1e-400,0.1,1.7976931348623157e308]",
      std::string("[1]\0", 4),
      " \t\r\n{ \"a\" : [ 1 , { } , [ ] ] , \"b\" : true , \"c\" : false , \"d\" : null } \n",
      R"({"k":1,"k":{"z":1},"j":2})",
      // Objects and lists of one depth one after the other, of other sizes; keys given again after
      // their value was a list or an object; keys alike in length and ends but not equal.
      R"([{"a":1,"b":[1,2],"c":{"d":1}},{"e":2},{"a":{"x":[3]},"a":"y"},[4,5,6],[7],{"k":[1,[2]],"m":0,"k":[]}])",
      R"({"axb":1,"ayb":2,"axb":3,"ayb":{"q":[]},"":4,"":5})",
      "\xEF\xBB\xBF[1]",
      nested(255),
      nested(600),
      "\"plain\"",
      "-12",
  };
  for (const std::string& text : texts) expectSameTree(parseJson(text), Json::parse(text), text);
}

TEST(JsonText, RefusesWhatTheLibraryRefusesWithItsError) {
  const std::vector<std::string> texts = {
      "",
      "  ",
      "[1,]",
      "{\"a\":1,}",
      "01",
      "1.",
      "-",
      ".5",
      "1e",
      "tru",
      "nul",
      "[1] 2",
      "\"open",
      "\"tab\there\"",
      "\"bad \\x escape\"",
      "\"\\u12\"",
      "\"\\uD800\"",
      "\"\\uDC00\"",
      "\"\\uD800\\u0041\"",
      "\"\xC0\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xE2\x82\"",
      "\"\x80\"",
      "{\"a\" 1}",
      "{1:2}",
      "[1 2]",
      "[2.5E400]",
      "-1e999",
      nested(600).substr(1),
  };
  for (const std::string& text : texts) {
    const std::string expected = errorOf([&] { const Json read = Json::parse(text); });
    EXPECT_FALSE(expected.empty()) << text;
    EXPECT_EQ(errorOf([&] { const Json read = parseJson(text); }), expected) << text;
  }
}

}  // namespace json_text_test
