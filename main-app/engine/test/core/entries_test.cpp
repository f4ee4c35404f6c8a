/*
 * Checks the entry helpers on small hand-built records: which record types an entry type accepts,
 * how a display name is put together, and which ids an entry stands for. Names of members are
 * looked up in a store, so the second test first fills one by applying an ADD_ENTRIES change.
 */
#include "core/entries.hpp"

#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

TEST(Entries, FitTheDisciplineEntryTypes) {
  struct Case {
    const char* entryType;
    const char* type;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"byp", "team", true},
      {"byp", "player", false},
      {"single", "player", true},
      {"single", "player_name", true},
      {"dyp", "team", false},
      {"monster_dyp", "player_name", true},
      {"team_name", "team_name", true},
      {"team_name", "player", false},
  };
  for (const auto& c : cases) {
    Json e = Json::object();
    e["type"] = c.type;
    EXPECT_EQ(entryFitsEntryType(e, c.entryType), c.fits) << c.entryType << " " << c.type;
  }
  try {
    // An unknown entry type is an error and not a plain false; the message shows the value in
    // quotes.
    entryFitsEntryType(player("a"), "weird");
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Unreachable case: \"weird\"");
    EXPECT_EQ(e.name(), "UnreachableCaseError");
  }
}

TEST(Entries, DisplayNamesAndIds) {
  TournamentRepos store("t1");
  applyChangeToStore(store, makeChange(change::ADD_ENTRIES, J(R"({"entries":[
    {"_id":"a","type":"player","firstName":"Ann","lastName":""},
    {"_id":"b","type":"player","firstName":"Bo","lastName":"Berg"}]})")));
  // The empty slot and the unknown id both drop out of the name. entryIdsOf takes no store, so it
  // still lists "gone" and leaves out only the empty slot.
  Json t = team({"a", "", "b", "gone"}, "a_b_gone_<null>");
  EXPECT_EQ(entryDisplayName(&t, store), "Ann / Bo Berg");
  EXPECT_EQ(entryDisplayName(nullptr, store), "");
  Json placeholder = J(R"({"_id":"<zel-no-partner>","type":"pre-registration-no-partner"})");
  EXPECT_EQ(entryDisplayName(&placeholder, store), "N.N.");
  EXPECT_EQ(entryIdsOf(t), (std::vector<std::string>{"a_b_gone_<null>", "a", "b", "gone"}));
  EXPECT_TRUE(isSingleEntry(J(R"({"type":"team_name"})")));
  EXPECT_FALSE(isSingleEntry(t));
}
