/*
 * Traces the desktop setting from JSON to the page: deserialize_desktop_config extracts the sport
 * or throws a DesktopConfigError, and bridge_script writes the sport and the updates flag into a
 * frozen global object. The calls are plain functions without shared state, so the tests can run
 * in any order.
 */
#include "lib/bridge.hpp"

#include <gtest/gtest.h>

namespace zel::bridge {
namespace {

using nlohmann::json;

// Unknown keys such as theme are ignored, an array is read by position, and an empty sport is
// still a valid string.
TEST(DesktopConfig, AcceptsObjectAndOneElementArray) {
  struct Case {
    const char* input;
    const char* sport;
  } cases[] = {
      {R"({"sport":"table_soccer"})", "table_soccer"},
      {R"({"sport":"petanque","theme":"dark"})", "petanque"},
      {R"(["petanque"])", "petanque"},
      {R"({"sport":""})", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deserialize_desktop_config(json::parse(c.input)).sport, c.sport) << c.input;
  }
}

// The exact text shows which check fired: two strings fail on the length although the first would
// do, while [1] passes the length check and fails on the element's type.
TEST(DesktopConfig, RejectsEveryOtherShape) {
  struct Case {
    const char* input;
    const char* message;
  } cases[] = {
      {R"({})", "missing field `sport`"},
      {R"({"name":"x"})", "missing field `sport`"},
      {R"({"sport":5})", "invalid type: a number, expected a string"},
      {R"({"sport":null})", "invalid type: null, expected a string"},
      {R"([])", "invalid length 0, expected struct DesktopConfig with 1 element"},
      {R"(["a","b"])", "invalid length 2, expected fewer elements in array"},
      {R"([1])", "invalid type: a number, expected a string"},
      {R"("table_soccer")", "invalid type: a string, expected struct DesktopConfig"},
      {R"(true)", "invalid type: a boolean, expected struct DesktopConfig"},
      {R"(null)", "invalid type: null, expected struct DesktopConfig"},
  };
  for (const auto& c : cases) {
    try {
      deserialize_desktop_config(json::parse(c.input));
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted " << c.input;
    } catch (const DesktopConfigError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.input;
    }
  }
}

TEST(BridgeScript, IsByteExact) {
  EXPECT_EQ(bridge_script({"table_soccer"}, true),
            R"(window.__ZEL_DESKTOP__ = Object.freeze({"sport":"table_soccer","updates":true});)");
  EXPECT_EQ(bridge_script({"petanque"}, false),
            R"(window.__ZEL_DESKTOP__ = Object.freeze({"sport":"petanque","updates":false});)");
}

TEST(BridgeScript, EscapesQuotesAndBackslashes) {
  // The input holds a real quote, backslash and newline. Each must come out as a two-character
  // escape, otherwise the quote would end the string literal early and the newline would break the
  // script.
  EXPECT_EQ(bridge_script({"a\"b\\c\n"}, true),
            R"(window.__ZEL_DESKTOP__ = Object.freeze({"sport":"a\"b\\c\n","updates":true});)");
}

}  // namespace
}  // namespace zel::bridge
