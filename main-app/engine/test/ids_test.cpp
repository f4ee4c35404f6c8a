/*
 * Tests how new ids are drawn from a byte source, how team ids are built from their members, and
 * how the bridge wraps results and errors. Scripted byte sources replace the random one where the
 * exact characters matter.
 */
#include "core/ids.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "bridge/registry.hpp"

using namespace zel;

TEST(NewId, HasPrefixAndThirteenAlphanumerics) {
  const std::regex shape("^zel:[0-9A-Za-z]{13}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = newId();
    EXPECT_TRUE(std::regex_match(id, shape)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(NewId, RedrawsBytesAtOrAbove248) {
  // Bytes 248..255 would bias the first characters; they must be skipped.
  std::vector<std::uint8_t> script = {248, 249, 250, 251, 252, 253, 254, 255};
  // 248 is 4 times 62, so the bytes 0 to 247 spread evenly over the 62 characters. The bytes 8 to
  // 20 then give 8, 9 and A to K. Without the redraw the id would begin with 01234567.
  for (std::uint8_t b = 8; b < 40; ++b) script.push_back(b);
  std::size_t pos = 0;
  ByteSource source = [&](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = script.at(pos++);
  };
  EXPECT_EQ(newId(source), "zel:89ABCDEFGHIJK");
}

TEST(NewId, UsesEveryCharacterOfTheAlphabet) {
  // Five ids of 13 characters use the bytes 0 to 64, enough to pass all 62 characters once. This
  // holds only if an id draws no more bytes than it needs, as spare bytes would leave gaps.
  std::uint8_t next = 0;
  ByteSource source = [&](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = next++;
  };
  std::string all;
  for (int i = 0; i < 5; ++i) all += newId(source).substr(4);
  EXPECT_EQ(all.substr(0, 62), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

TEST(TeamId, SortsMembersAndWritesMissingLast) {
  struct Case {
    std::vector<std::optional<std::string>> members;
    std::string expected;
  };
  // Missing members need a rule of their own: sorted as text, <null> would come before a, because
  // < precedes the letters.
  const std::vector<Case> cases = {
      {{"b", "a"}, "a_b"},
      {{std::nullopt, "a"}, "a_<null>"},
      {{"only"}, "only"},
      {{"c", std::nullopt, "a"}, "a_c_<null>"},
  };
  for (const auto& c : cases) EXPECT_EQ(teamId(c.members), c.expected);
}

TEST(Bridge, DispatchWrapsResultsAndErrors) {
  std::string ok = bridge::dispatch("ids.teamId", R"({"members":["y","x"]})");
  EXPECT_EQ(Json::parse(ok)["ok"], "x_y");
  Json unknown = Json::parse(bridge::dispatch("nope.nothing", "{}"));
  EXPECT_EQ(unknown["error"]["message"], "Unknown engine command: nope.nothing");
  // Input that is not valid JSON comes back as an error reply; dispatch does not throw.
  Json malformed = Json::parse(bridge::dispatch("ids.teamId", "{"));
  EXPECT_EQ(malformed["error"]["name"], "TypeError");
}

TEST(Bridge, TeamIdOfOneEntryIdIsThatId) {
  EXPECT_EQ(Json::parse(bridge::dispatch("ids.teamId", R"({"members":"e1"})"))["ok"], "e1");
  Json wrong = Json::parse(bridge::dispatch("ids.teamId", R"({"members":7})"));
  EXPECT_EQ(wrong["error"]["message"], "Argument must be an id or a list of ids: members");
}
