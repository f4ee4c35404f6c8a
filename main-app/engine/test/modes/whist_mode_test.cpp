/*
 * Exercises the whist mode through the general mode interface that createMode returns. One draw
 * must deliver the complete schedule, check-in must accept only player counts that have one, and
 * seeding must be refused. The draw test hands the rounds it received back to newRound, so the
 * second call sees a stored schedule and has to answer with an empty draw.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "modes/mode.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace whist_mode_test {

using namespace zel;
using namespace zel::modes;

namespace {
EntryIds players(int n) {
  EntryIds ids;
  for (int i = 0; i < n; ++i) ids.push_back("p" + std::to_string(i));
  return ids;
}
}  // namespace

TEST(WhistMode, DrawsTheWholeScheduleOnceWithTwoPlayerSides) {
  auto mode = createMode(WHIST);
  const EntryIds ids = players(8);
  DrawRounds rounds = mode->newRound(ids, {}, {}, Json::object(), "monster_dyp", {});
  // Each of the 8 players has 7 possible partners and meets one per round, hence 7 rounds.
  ASSERT_EQ(rounds.size(), 7u);
  std::map<std::pair<std::string, std::string>, int> partners;
  for (const auto& round : rounds) {
    ASSERT_EQ(round.size(), 2u);
    std::set<std::string> seen;
    for (const auto& match : round) {
      ASSERT_EQ(match.size(), 2u);
      for (const auto& side : match) {
        Json team = side.toJson();
        ASSERT_TRUE(team.is_array());
        ASSERT_EQ(team.size(), 2u);
        std::string a = team[0], b = team[1];
        EXPECT_TRUE(seen.insert(a).second && seen.insert(b).second) << "a player twice in one round";
        // The smaller name goes first in the key, so p3 with p1 and p1 with p3 count on the same
        // entry; otherwise a repeated pair could pass as two pairs.
        partners[{std::min(a, b), std::max(a, b)}]++;
      }
    }
  }
  EXPECT_EQ(partners.size(), 28u);  // every pair of 8 players partners exactly once
  for (const auto& [pair, count] : partners) EXPECT_EQ(count, 1);
  // Asked again once the schedule is stored: no new round.
  EXPECT_TRUE(isEmptyDraw(mode->newRound(ids, rounds, {}, Json::object(), "monster_dyp", {})));
}

TEST(WhistMode, CheckInAdmitsOnlyCountsWithASchedule) {
  auto mode = createMode(WHIST);
  struct Case {
    int count;
    bool valid;
  };
  // 0 and 100 are divisible by 4 and 1 leaves remainder 1, yet all three are refused.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{4, true}, Case{9, true}, Case{10, false}, Case{100, false},
                        Case{101, true}}) {
    EXPECT_EQ(mode->isCheckInValid("monster_dyp", players(c.count)), c.valid) << c.count;
  }
}

TEST(WhistMode, HasNoSeeds) {
  auto mode = createMode(WHIST);
  try {
    mode->initializeFromSeed({}, Json::object());
    FAIL() << "expected an error";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Initialize from seed not supported for whist");
  }
}

}  // namespace whist_mode_test
