/*
 * Checks the whist schedules from the stored tables up to the bridge commands. The tables are
 * compared with known rows, then expanded by roundsByIndex into rounds of player indexes, which
 * verify counts pair by pair. calculateWhist is tested on names, and the check-in rule must agree
 * with the list of counts that have a schedule. expectedCounts builds that list independently of
 * the service, so it is the yardstick for several tests here.
 */
#include "modes/whist.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace whist_test {

using namespace zel;
using namespace zel::modes;

namespace {

// Gives 24 multiples of 4 from 4 to 96, 24 counts with remainder 1 from 5 to 97, and 101 on its
// own: 49 in total, in ascending order.
std::vector<int> expectedCounts() {
  std::vector<int> counts;
  for (int n = 4; n <= 97; ++n)
    if (n % 4 == 0 || n % 4 == 1) counts.push_back(n);
  counts.push_back(101);
  return counts;
}

// Checks the schedule's property over the expanded rounds: the number of
// rounds and matches, each player at most once per round (for odd n exactly
// one rests, each player once over the schedule), every pair partners exactly
// once and opponents exactly twice. Answers the first fault, or "".
std::string verify(int n) {
  const auto rounds = WhistService::roundsByIndex(n);
  // Partnering each of the n - 1 others once takes n - 1 rounds; for odd n each player also sits
  // out one round, which adds one. So 8 players need 7 rounds and 9 players need 9.
  const int wantRounds = n % 2 == 0 ? n - 1 : n;
  if (static_cast<int>(rounds.size()) != wantRounds) return "rounds: " + std::to_string(rounds.size());
  std::vector<int> partner(n * n, 0), opponent(n * n, 0), rests(n, 0);
  for (std::size_t r = 0; r < rounds.size(); ++r) {
    // The integer division drops the resting player: 9 / 4 gives 2 matches and 101 / 4 gives 25.
    if (static_cast<int>(rounds[r].size()) != n / 4)
      return "round " + std::to_string(r) + " has " + std::to_string(rounds[r].size()) + " matches";
    std::vector<int> seen(n, 0);
    for (const auto& match : rounds[r])
      for (const auto& team : match)
        for (int p : team) {
          // The range check has to come before any indexing: seen is read on the next line, and
          // the later loops use the same numbers to address the partner and opponent tables.
          if (p < 0 || p >= n) return "player out of range";
          // The old value is tested before the increment, so the first appearance passes and the
          // second is reported.
          if (seen[p]++) return "player " + std::to_string(p) + " twice in round " + std::to_string(r);
        }
    for (int p = 0; p < n; ++p)
      if (!seen[p]) rests[p]++;
    for (const auto& match : rounds[r]) {
      for (const auto& team : match) {
        // The n by n table is stored flat and written in both orders. With n = 4 the team 1,3
        // raises cells 7 and 13, so the final check need only read pairs with a < b, whichever way
        // round a team was listed.
        partner[team[0] * n + team[1]]++;
        partner[team[1] * n + team[0]]++;
      }
      // Each match adds four opposing pairs: 0,1 against 2,3 gives 0-2, 0-3, 1-2 and 1-3.
      for (int a : match[0])
        for (int b : match[1]) {
          opponent[a * n + b]++;
          opponent[b * n + a]++;
        }
    }
  }
  for (int p = 0; p < n; ++p)
    if (rests[p] != (n % 2)) return "player " + std::to_string(p) + " rests " + std::to_string(rests[p]) + " times";
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) {
      if (partner[a * n + b] != 1)
        return "pair " + std::to_string(a) + "," + std::to_string(b) + " partners " +
               std::to_string(partner[a * n + b]) + " times";
      // Two opponents per match fit this count: with 8 players, 7 matches each give 14 meetings,
      // twice for each of the 7 others.
      if (opponent[a * n + b] != 2)
        return "pair " + std::to_string(a) + "," + std::to_string(b) + " opponents " +
               std::to_string(opponent[a * n + b]) + " times";
    }
  return "";
}

// Names start at 1 while the tables count from 0, so table index 2 shows up as p3 in the expected
// rounds.
std::vector<std::string> playerNames(int n) {
  std::vector<std::string> players;
  for (int i = 1; i <= n; ++i) {
    std::string name = "p";
    name += std::to_string(i);
    players.push_back(name);
  }
  return players;
}

}  // namespace

TEST(WhistSchedules, ExistForExactlyTheFortyNineCounts) {
  std::vector<int> counts;
  for (const auto& entry : WhistService::schedules()) counts.push_back(entry.first);
  EXPECT_EQ(counts, expectedCounts());
  EXPECT_EQ(counts.size(), 49u);
}

TEST(WhistSchedules, EveryScheduleHasThePropertyAndLayout) {
  for (int n : expectedCounts()) {
    const WhistSchedule* s = WhistService::schedule(n);
    ASSERT_NE(s, nullptr) << n;
    if (n == 9) {
      EXPECT_EQ(s->type, WhistSchedule::Type::Direct);
      // The direct table spells out the whole schedule: 9 rounds of 2 matches with 4 players make
      // 72 numbers. A cyclical table holds one round only, and the others come from rotating the
      // players.
      EXPECT_EQ(s->table.size(), 72u);
    } else {
      EXPECT_EQ(s->type, WhistSchedule::Type::Cyclical) << n;
      // n positions for even n; n - 1 for odd n (the left-out one rests)
      std::set<int> positions(s->table.begin(), s->table.end());
      EXPECT_EQ(s->table.size(), static_cast<std::size_t>(n % 2 == 0 ? n : n - 1)) << n;
      // The set drops duplicates, so equal sizes mean that no position occurs twice. Together with
      // the bounds below, an even n must use each position from 0 to n - 1 exactly once.
      EXPECT_EQ(positions.size(), s->table.size()) << n;
      EXPECT_GE(*positions.begin(), 0) << n;
      EXPECT_LT(*positions.rbegin(), n) << n;
    }
    EXPECT_EQ(verify(n), "") << n << " players";
  }
}

TEST(WhistSchedules, TellingRowsAsGiven) {
  struct Row {
    int n;
    WhistSchedule::Type type;
    std::vector<int> table;
  };
  using T = WhistSchedule::Type;
  // The property check would accept other valid tables too, so these rows pin the exact numbers; a
  // changed but still valid table would alter the draw without verify noticing.
  const std::vector<Row> rows = {
      {4, T::Cyclical, {0, 1, 2, 3}},
      {5, T::Cyclical, {2, 3, 4, 1}},
      {8, T::Cyclical, {2, 3, 4, 6, 5, 1, 7, 0}},
      {9, T::Direct, {1, 2, 3, 6, 4, 8, 5, 7, 2, 0, 4, 7, 5, 6, 3, 8, 0, 1, 5, 8, 3, 7, 4, 6,
                      4, 5, 6, 0, 7, 2, 8, 1, 5, 3, 7, 1, 8, 0, 6, 2, 3, 4, 8, 2, 6, 1, 7, 0,
                      7, 8, 0, 3, 1, 5, 2, 4, 8, 6, 1, 4, 2, 3, 0, 5, 6, 7, 2, 5, 0, 4, 1, 3}},
      {12, T::Cyclical, {2, 3, 1, 6, 8, 10, 4, 7, 5, 9, 11, 0}},
      {13, T::Cyclical, {3, 4, 2, 8, 5, 7, 10, 1, 9, 12, 6, 11}},
      {16, T::Cyclical, {12, 13, 3, 9, 4, 6, 14, 2, 7, 11, 5, 10, 1, 8, 15, 0}},
      {17, T::Cyclical, {14, 15, 2, 4, 5, 8, 7, 13, 12, 16, 1, 9, 6, 11, 3, 10}},
  };
  for (const auto& row : rows) {
    const WhistSchedule* s = WhistService::schedule(row.n);
    ASSERT_NE(s, nullptr) << row.n;
    EXPECT_EQ(s->type, row.type) << row.n;
    EXPECT_EQ(s->table, row.table) << row.n;
  }
}

TEST(CalculateWhist, FourPlayers) {
  const auto rounds = WhistService::calculateWhist(playerNames(4));
  // The table is 0,1,2,3, so each round reads the rotated list straight through: p1 p2 p3 p4, then
  // p1 p3 p4 p2, then p1 p4 p2 p3.
  const std::vector<WhistRound> expected = {
      {{WhistTeam{"p1", "p2"}, WhistTeam{"p3", "p4"}}},
      {{WhistTeam{"p1", "p3"}, WhistTeam{"p4", "p2"}}},
      {{WhistTeam{"p1", "p4"}, WhistTeam{"p2", "p3"}}},
  };
  EXPECT_EQ(rounds, expected);
}

TEST(CalculateWhist, EightPlayersFirstTwoRoundsFollowTheRotation) {
  // Table 2,3,4,6,5,1,7,0; rotation keeps index 0 and moves index 1 to the end.
  const auto rounds = WhistService::calculateWhist(playerNames(8));
  ASSERT_EQ(rounds.size(), 7u);
  const WhistRound first = {{WhistTeam{"p3", "p4"}, WhistTeam{"p5", "p7"}},
                            {WhistTeam{"p6", "p2"}, WhistTeam{"p8", "p1"}}};
  // After one step the player order is 0,2,3,4,5,6,7,1. Table positions 2,3,4,6 now hold indexes
  // 3,4,5,7, which are p4, p5, p6 and p8, while p1 stays in place.
  const WhistRound second = {{WhistTeam{"p4", "p5"}, WhistTeam{"p6", "p8"}},
                             {WhistTeam{"p7", "p3"}, WhistTeam{"p2", "p1"}}};
  EXPECT_EQ(rounds[0], first);
  EXPECT_EQ(rounds[1], second);
}

TEST(CalculateWhist, FivePlayersRestInTurn) {
  // 5 rounds of one match; in round k + 1 the player at rotation position 0
  // (the k-th player) rests, so each player rests once.
  const auto rounds = WhistService::roundsByIndex(5);
  ASSERT_EQ(rounds.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    ASSERT_EQ(rounds[k].size(), 1u);
    std::set<int> playing;
    for (const auto& team : rounds[k][0])
      for (int p : team) playing.insert(p);
    EXPECT_EQ(playing.size(), 4u);
    // The table 2,3,4,1 leaves out position 0, so whoever stands there rests. The rotation
    // therefore has to move all five players, unlike the eight-player case, where index 0 keeps
    // its place.
    EXPECT_EQ(playing.count(k), 0u) << "round " << k + 1;
  }
}

TEST(CalculateWhist, NinePlayersUseTheDirectTable) {
  const auto rounds = WhistService::roundsByIndex(9);
  ASSERT_EQ(rounds.size(), 9u);
  for (const auto& round : rounds) EXPECT_EQ(round.size(), 2u);
  // first round: 1,2 - 3,6 and 4,8 - 5,7 (indexes); player 0 rests
  EXPECT_EQ(rounds[0], (WhistIndexRound{{WhistIndexTeam{1, 2}, WhistIndexTeam{3, 6}},
                                        {WhistIndexTeam{4, 8}, WhistIndexTeam{5, 7}}}));
  EXPECT_EQ(verify(9), "");
}

TEST(CalculateWhist, HundredAndOnePlayers) {
  const auto rounds = WhistService::calculateWhist(playerNames(101));
  ASSERT_EQ(rounds.size(), 101u);
  for (const auto& round : rounds) EXPECT_EQ(round.size(), 25u);
}

TEST(CalculateWhist, ARestingPlayerGetsNoByeMatch) {
  // These counts all leave remainder 1 when divided by 4, so one player rests and the others fill
  // whole matches: with 21 players, 20 play in 5 matches.
  for (int n : {5, 9, 13, 21, 101}) {
    for (const auto& round : WhistService::roundsByIndex(n)) {
      std::set<int> playing;
      for (const auto& match : round)
        for (const auto& team : match)
          for (int p : team) playing.insert(p);
      // every match is two full teams; the one player left out appears nowhere
      EXPECT_EQ(playing.size(), static_cast<std::size_t>(n - 1)) << n;
    }
  }
}

TEST(CalculateWhist, CountsWithoutScheduleThrow) {
  // 100, 104 and 105 satisfy the remainder rule but lie in the gap after 97 or beyond 101.
  for (int n : {0, 1, 2, 3, 6, 10, 100, 104, 105}) {
    std::vector<std::string> players = playerNames(n);
    try {
      WhistService::calculateWhist(players);
      // ADD_FAILURE records the fault and lets the loop go on, where FAIL would leave the test at
      // the first bad count.
      ADD_FAILURE() << n << " players gave a schedule";
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), "no Whist schedule found") << n;
    }
  }
}

TEST(WhistCheckIn, AdmitsExactlyTheCountsWithASchedule) {
  const std::vector<int> counts = expectedCounts();
  const std::set<int> admitted(counts.begin(), counts.end());
  // Running past 101 to 120 also catches a rule that has no upper end.
  for (int n = 0; n <= 120; ++n) EXPECT_EQ(WhistService::isCheckInValid(n), admitted.count(n) == 1) << n;
  // the mod-4 rule alone would admit these, and the stage start would fail
  for (int n : {0, 1, 100}) EXPECT_FALSE(WhistService::isCheckInValid(n)) << n;
}

TEST(WhistBridge, Commands) {
  auto& registry = bridge::Registry::instance();
  Json rounds = registry.call("whist.calculateWhist", {{"players", {"a", "b", "c", "d"}}});
  // The nesting is rounds, matches, teams, players; these are the same three rounds as in the
  // four-player test, with a to d in place of p1 to p4.
  EXPECT_EQ(rounds.dump(), R"([[[["a","b"],["c","d"]]],[[["a","c"],["d","b"]]],[[["a","d"],["b","c"]]]])");
  EXPECT_EQ(registry.call("whist.schedule", {{"playerCount", 5}}).dump(), R"({"type":"cyclical","table":[2,3,4,1]})");
  EXPECT_EQ(registry.call("whist.schedule", {{"playerCount", 9}})["type"], "direct");
  EXPECT_TRUE(registry.call("whist.schedule", {{"playerCount", 100}}).is_null());
  EXPECT_EQ(registry.call("whist.scheduleCounts", Json::object()).size(), 49u);
  EXPECT_EQ(registry.call("whist.isCheckInValid", {{"entries", {"a", "b", "c", "d"}}}), true);
  // The command takes either a list of entries or a bare count.
  EXPECT_EQ(registry.call("whist.isCheckInValid", {{"count", 100}}), false);
  // Registry::call lets the EngineError through to the caller instead of turning it into an
  // answer.
  EXPECT_THROW(registry.call("whist.calculateWhist", {{"players", Json::array()}}), EngineError);
}

}  // namespace whist_test
