/*
 * Tests the fixed-length bracket modes: single and double elimination, lord_have_mercy and direct
 * playoffs, with the seeders and column arithmetic under them. A seeder turns ranked entries into
 * first-round matches, and updateBracket recomputes all later columns from that seed and a matrix
 * of winners, where 0 or 1 names the winning side, -1 a draw and nullopt an open match. The winner
 * matrix must have the column layout of the bracket it belongs to. Small brackets are compared
 * literally using a short text notation, and random playouts then check loss counts over many
 * field sizes.
 */
#include "modes/elimination.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bridge/registry.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace elimination_test {

using namespace zel;
using namespace zel::modes;

namespace {

// Ids are the ranks themselves, "1" being the best seed, so expected matches can be read as seed
// numbers and converted back with stoi.
std::vector<Side> entries(int n) {
  std::vector<Side> out;
  for (int i = 1; i <= n; ++i) out.emplace_back(std::to_string(i));
  return out;
}

// A match written as text: "1-8", "1" (bye), "" (no sides), "_" an empty place.
MatchSides m(const std::string& text) {
  MatchSides match;
  if (text.empty()) return match;
  // The first dash splits the sides, so an id used with this helper must not contain one.
  std::size_t dash = text.find('-');
  auto side = [](const std::string& s) { return s == "_" ? Side() : Side(s); };
  // A text without a dash gives a match of one place. "_" is therefore one empty place, which
  // differs from "", a match with no places at all.
  if (dash == std::string::npos) return MatchSides{side(text)};
  return MatchSides{side(text.substr(0, dash)), side(text.substr(dash + 1))};
}

// Builds one column of a bracket, top match first, from the notation of m.
DrawRound col(std::initializer_list<const char*> matches) {
  DrawRound out;
  for (const char* t : matches) out.push_back(m(t));
  return out;
}

// Catches EngineError alone; another exception type escapes and fails the test. The fixed text at
// the end makes a missing refusal readable in the failure output.
std::string errorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EngineError& e) {
    return e.what();
  }
  return "no error";
}

// A side made of two player slots rather than one entry id, the form that lord_have_mercy needs to
// split teams.
Side team(const char* a, const char* b) { return Side(PlayerSlots{std::string(a), std::string(b)}); }

}  // namespace

// From size 4 up, the winner bracket has a third-place column just before the final, which is why
// its match counts end in 1, 1. For size 8 that gives 4, 2, 1, 1.
TEST(BracketArithmetic, ColumnsAndMatchesPerColumn) {
  struct Case {
    int size, winnerColumns, loserColumns;
    std::vector<int> winnerMatches, loserMatches;
  };
  const Case cases[] = {
      {2, 1, 1, {1}, {1}},
      {4, 3, 3, {2, 1, 1}, {1, 1, 1}},
      {8, 4, 5, {4, 2, 1, 1}, {2, 2, 1, 1, 1}},
      {16, 5, 7, {8, 4, 2, 1, 1}, {4, 4, 2, 2, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(winnerBracketColumns(c.size), c.winnerColumns) << c.size;
    ASSERT_EQ(loserBracketColumns(c.size), c.loserColumns) << c.size;
    for (int i = 0; i < c.winnerColumns; ++i) EXPECT_EQ(matchesInWinnerColumn(i, c.winnerColumns), c.winnerMatches[i]);
    for (int i = 0; i < c.loserColumns; ++i) EXPECT_EQ(matchesInLoserColumn(i, c.loserColumns), c.loserMatches[i]);
  }
  // A single entry still gets one column.
  EXPECT_EQ(winnerBracketColumns(1), 1);
  EXPECT_EQ(errorText([] { matchesInWinnerColumn(5, 4); }), "Index 5 is out of bounds for column count 4");
  EXPECT_EQ(errorText([] { matchesInLoserColumn(5, 5); }), "Index 5 is out of bounds for column count 5");
  EXPECT_EQ(powerOfTwoAtLeast(5), 8);
  EXPECT_EQ(powerOfTwoAtLeast(8), 8);
  EXPECT_EQ(playableCount(11), 8);
  EXPECT_EQ(playableCount(11, 1), 10);
  // 1.005 has no exact binary form and is stored slightly below that value, so plain scaling by
  // 100 and rounding would give 1.0. The expected 1.01 pins rounding by the decimal reading.
  EXPECT_DOUBLE_EQ(roundTo2Decimals(1.005), 1.01);
  EXPECT_DOUBLE_EQ(roundTo2Decimals(2.0 / 3.0), 0.67);
}

// Powers of two and column counts near the limits of an int: answers that fit
// are given, others refused with a named error (the answer is never wrapped,
// and no loop runs past 2^30).
TEST(EliminationBracket, ArithmeticRefusesAnswersBeyondAnInt) {
  struct Case {
    const char* command;
    const char* args;
    Json answer;  // null: refused
    const char* name;
    const char* message;
  };
  // 2^30 = 1073741824 is the largest power of two in a signed 32-bit int, so one more is refused.
  // Size 2147483647 rounds up to 2^31, giving 31+1=32 winner columns and 2*31-1=61 loser columns,
  // although 2^31 itself would not fit.
  const Case cases[] = {
      {"eliminationBracket.powerOfTwoAtLeast", R"({"n":1073741824})", 1073741824, "", ""},
      {"eliminationBracket.powerOfTwoAtLeast", R"({"n":-7})", 1, "", ""},
      {"eliminationBracket.powerOfTwoAtLeast", R"({"n":1073741825})", nullptr, "RangeError",
       "No power of two at least 1073741825 fits in a 32-bit whole number"},
      {"eliminationBracket.powerOfTwoAtLeast", R"({"n":2147483648})", nullptr, "RangeError",
       "No power of two at least 2147483648 fits in a 32-bit whole number"},
      {"eliminationBracket.powerOfTwoAtLeast", R"({"n":18446744073709551615})", nullptr, "RangeError",
       "n must be from -9223372036854775808 to 9223372036854775807"},
      {"eliminationBracket.winnerBracketColumns", R"({"size":2147483647})", 32, "", ""},
      {"eliminationBracket.loserBracketColumns", R"({"size":2147483647})", 61, "", ""},
      {"eliminationBracket.winnerBracketColumns", R"({"size":4294967296})", nullptr, "RangeError",
       "size must be from -2147483648 to 2147483647"},
      {"eliminationBracket.matchesInWinnerColumn", R"({"column":0,"columnCount":32})", 1073741824, "", ""},
      {"eliminationBracket.matchesInWinnerColumn", R"({"column":-40,"columnCount":10})", nullptr, "Error",
       "Index -40 is out of bounds for column count 10"},
      {"eliminationBracket.matchesInLoserColumn", R"({"column":-100,"columnCount":7})", nullptr, "Error",
       "Index -100 is out of bounds for column count 7"},
  };
  for (const Case& c : cases) {
    // dispatch takes and returns JSON text, and a refusal comes back as an "error" object with a
    // name and message instead of as an exception.
    Json answer = Json::parse(bridge::dispatch(c.command, c.args));
    if (!c.answer.is_null()) {
      EXPECT_EQ(answer["ok"], c.answer) << c.command << " " << c.args;
      continue;
    }
    // Stops here if an answer was given after all, and prints it, since the checks below read
    // fields of the error object.
    ASSERT_TRUE(answer.contains("error")) << c.command << " " << c.args << ": " << answer.dump();
    EXPECT_EQ(answer["error"]["name"], c.name) << c.args;
    EXPECT_EQ(answer["error"]["message"], c.message) << c.args;
  }
}

// The list is read in pairs of zero-based ranks: for size 8 these are 0-7, 4-3, 2-5 and 6-1, each
// adding up to 7. Rank 0 opens the first half and rank 1 closes the second, so the two best can
// meet no earlier than the final.
TEST(EliminationSeeder, FoldPutsBestSeedsApart) {
  EXPECT_EQ(EliminationSeeder::fold(8), (std::vector<int>{0, 7, 4, 3, 2, 5, 6, 1}));
  EXPECT_EQ(EliminationSeeder::fold(16), (std::vector<int>{0, 15, 8, 7, 4, 11, 12, 3, 2, 13, 10, 5, 6, 9, 14, 1}));
  EXPECT_EQ(EliminationSeeder::fold(2), (std::vector<int>{0, 1}));
}

// Places beyond the number of entries are dropped from the fold. With five entries, 1-8, 5-4, 3-6,
// 7-2 becomes 1, 5-4, 3, 2. One entry alone keeps an open place beside it ("1-_") instead of
// becoming a bye.
TEST(EliminationSeeder, CreateFromTableWithByes) {
  EXPECT_EQ(EliminationSeeder::createFromTable(entries(4)), col({"1-4", "3-2"}));
  EXPECT_EQ(EliminationSeeder::createFromTable(entries(8)), col({"1-8", "5-4", "3-6", "7-2"}));
  EXPECT_EQ(EliminationSeeder::createFromTable(entries(5)), col({"1", "5-4", "3", "2"}));
  EXPECT_EQ(EliminationSeeder::createFromTable(entries(3)), col({"1", "3-2"}));
  EXPECT_EQ(EliminationSeeder::createFromTable(entries(2)), col({"1-2"}));
  EXPECT_EQ(EliminationSeeder::createFromTable(entries(1)), col({"1-_"}));
}

TEST(EliminationBracket, FiveEntriesSeedOneMeetsWinnerOfFiveFour) {
  Seed seed = EliminationSeeder::createFromTable(entries(5));
  Bracket open = EliminationBracket::updateBracket(seed);
  ASSERT_EQ(open.size(), 4u);
  EXPECT_EQ(open[1], col({"1-_", "3-2"}));  // byes move on at once
  // The argument is the bracket size, 8, not the five entries; the matrix then fits the columns
  // that updateBracket builds.
  WinnerMatrix winners = EliminationBracket::createEmptyWinners(8);
  winners[0][1] = 1;  // 4 beats 5
  EXPECT_EQ(EliminationBracket::updateBracket(seed, winners)[1], col({"1-4", "3-2"}));
  winners[0][1] = -1;  // a draw names no side
  // A draw leaves the next place open, exactly as if no result had been entered.
  EXPECT_EQ(EliminationBracket::updateBracket(seed, winners)[1], col({"1-_", "3-2"}));
}

TEST(EliminationBracket, FourEntriesThirdPlaceAndNames) {
  Seed seed = EliminationSeeder::createFromTable(entries(4));
  // Rows follow the columns: semi-finals, third place, final. Here 1 beats 4 and 2 beats 3; the
  // third-place match is still open.
  WinnerMatrix winners = {{0, 1}, {std::nullopt}, {1}};
  Bracket bracket = EliminationBracket::updateBracket(seed, winners);
  ASSERT_EQ(bracket.size(), 3u);
  EXPECT_EQ(bracket[1], col({"4-3"}));  // third place: the semi-final losers
  EXPECT_EQ(bracket[2], col({"1-2"}));
  EliminationMode mode;
  // The denominator is the number of matches in the column, so the semi-finals of a three-column
  // bracket give 2 and the final gives 1.
  auto name0 = mode.generateRoundName(0, 3), name1 = mode.generateRoundName(1, 3), name2 = mode.generateRoundName(2, 3);
  EXPECT_EQ(toJson(*name0), Json::parse(R"({"name":"FINALS","nameParams":{"denominator":2}})"));
  EXPECT_EQ(toJson(*name1), Json::parse(R"({"name":"THIRD_PLACE","nameParams":{}})"));
  EXPECT_EQ(toJson(*name2), Json::parse(R"({"name":"FINALS","nameParams":{"denominator":1}})"));
  // newRound recomputes from the first stored round.
  EXPECT_EQ(mode.newRound({}, bracket, winners, Json::object(), "single", {}), bracket);
  // Without a stored first round there is no seed to recompute from, so the result is empty.
  EXPECT_TRUE(mode.newRound({}, {}, {}, Json::object(), "single", {}).empty());
}

// Three matches hold six sides, which rounds up to size 8 and would need four matches. In the
// second case a bracket of four entries has three columns, but the matrix has only two rows.
TEST(EliminationBracket, Errors) {
  EXPECT_EQ(errorText([] {
              EliminationBracket::seedElimination(col({"1-2", "3-4", "5-6"}));
            }),
            "Invalid number of entries in seed (3) for elimination of size 8");
  EXPECT_EQ(errorText([] {
              EliminationBracket::updateBracket(col({"1-4", "3-2"}), {{0, 0}, {std::nullopt}});
            }),
            "Invalid number of winners (2) for bracket of size 3");
}

// These helpers change the match in place. Shortening removes one place per call and prefers to
// keep a filled side, so "_-b" becomes "b" and not an empty place.
TEST(EliminationBracket, MatchHelpers) {
  MatchSides two = m("a-b");
  EliminationBracket::reduceMatchLength(two);
  EXPECT_EQ(two, m("a"));
  MatchSides secondFilled = m("_-b");
  EliminationBracket::reduceMatchLength(secondFilled);
  EXPECT_EQ(secondFilled, m("b"));
  MatchSides none = m("_-_");
  EliminationBracket::reduceMatchLength(none);
  EXPECT_EQ(none, MatchSides{Side()});
  // A second shortening takes the last place away, leaving a match without places.
  EliminationBracket::reduceMatchLength(none);
  EXPECT_TRUE(none.empty());
  // Writing a side into a match without places must not make it grow again; a vanished match stays
  // vanished.
  EliminationBracket::updateMatch(none, Side("x"), true);
  EXPECT_TRUE(none.empty());
  // The lone side of a bye counts as winner without any recorded result, which is how byes move on
  // by themselves.
  EXPECT_EQ(*EliminationBracket::getWinner(m("a"), std::nullopt), Side("a"));
  // A bye has no loser, even when a result is recorded for it.
  EXPECT_FALSE(EliminationBracket::getLoser(m("a"), 0).has_value());
  EXPECT_EQ(*EliminationBracket::getLoser(m("a-b"), 0), Side("b"));
  EXPECT_FALSE(EliminationBracket::getWinner(m("a-b"), -1).has_value());
}

// Gives the place in the loser column for the loser of each winner-bracket match. Each expected
// row is a permutation, so no two losers land in the same slot; the order changes from column to
// column.
TEST(DoubleElimination, LoserDropSlots) {
  struct Case {
    int column, matches;
    std::vector<int> slots;
  };
  const Case cases[] = {
      {1, 4, {3, 2, 1, 0}},              // size 16, column 1
      {2, 2, {0, 1}},                    // size 16, column 2
      {2, 4, {1, 0, 3, 2}},              // size 32, column 2
      {3, 8, {5, 4, 7, 6, 1, 0, 3, 2}},  // size 128, column 3
  };
  for (const auto& c : cases) {
    std::vector<int> got;
    for (int i = 0; i < c.matches; ++i) got.push_back(DoubleEliminationBracket::loserDropSlot(c.column, c.matches, i));
    EXPECT_EQ(got, c.slots) << c.column << "/" << c.matches;
  }
}

TEST(DoubleElimination, EightEntriesFullRun) {
  DoubleEliminationMode mode;
  // Eight rounds come from four winner columns without the third-place one, plus five loser
  // columns: 3+5=8.
  DrawRounds rounds = mode.initializeFromSeed(EliminationSeeder::createFromTable(entries(8)), Json::object());
  ASSERT_EQ(rounds.size(), 8u);
  // W0 side 0 wins everywhere; W1 and the winner final too; the loser final goes to side 1.
  WinnerMatrix winners = {{0, 0, 0, 0}, {0, 0}, {0, 0}, {0, 0}, {0}, {0}, {1}, {std::nullopt}};
  // The winner rows follow the mixed order of the rounds, here W0, L0, W1, L1, L2, W2, L3, L4, and
  // not one bracket after the other.
  DrawRounds played = mode.newRound({}, rounds, winners, Json::object(), "single", {});
  ASSERT_EQ(played.size(), 8u);
  EXPECT_EQ(played[0], col({"1-8", "5-4", "3-6", "7-2"}));
  EXPECT_EQ(played[1], col({"8-4", "6-2"}));  // losers of matches 1+2 and 3+4 meet
  EXPECT_EQ(played[2], col({"1-5", "3-7"}));
  EXPECT_EQ(played[3], col({"8-7", "6-5"}));  // W1 losers drop in crosswise
  EXPECT_EQ(played[4], col({"8-6"}));
  EXPECT_EQ(played[5], col({"1-3"}));
  EXPECT_EQ(played[6], col({"8-3"}));  // the winner final's loser drops into the loser final
  EXPECT_EQ(played[7], col({"1-3"}));  // grand final

  const char* names[] = {"BASE_ROUND",    "LOSER_BRACKET",  "WINNER_BRACKET", "LOSER_BRACKET",
                         "LOSER_BRACKET", "WINNER_BRACKET", "THIRD_PLACE",    "FINALS"};
  // The index counts columns within a bracket, leaving out the base round, so W1 is winner bracket
  // 1 and W2 is 2. A 0 here marks a round whose index is not checked.
  const int indexes[] = {0, 1, 1, 2, 3, 2, 0, 0};
  for (int i = 0; i < 8; ++i) {
    auto name = mode.generateRoundName(i, 8);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->name, names[i]) << i;
    if (indexes[i] != 0) {
      EXPECT_EQ(name->nameParams.at("index"), indexes[i]) << i;
    }
  }
  EXPECT_EQ(mode.generateRoundName(7, 8)->nameParams.at("denominator"), 1);
}

// The grand final keeps two places from the start, one for each bracket's finalist, and fills them
// independently.
TEST(DoubleElimination, GrandFinalWaitsForAFeeder) {
  Seed seed = EliminationSeeder::createFromTable(entries(4));
  // The second argument holds the loser bracket's results and the third the winner bracket's. An
  // empty matrix stands for no results yet.
  auto open = DoubleEliminationBracket::updateBracket(seed, {}, {});
  EXPECT_EQ(open.second.back(), col({"_-_"}));
  // 1 beats 4 and 3 beats 2, then 1 beats 3 in the winner final, which is row 2 because row 1
  // belongs to the third-place column.
  WinnerMatrix w = {{0, 0}, {std::nullopt}, {0}};
  auto decided = DoubleEliminationBracket::updateBracket(seed, {}, w);
  EXPECT_EQ(decided.second.back(), col({"1-_"}));
  EXPECT_EQ(decided.second[1], col({"_-3"}));  // winner final loser waits in the loser final
}

TEST(DoubleElimination, FirstRoundByesShortenTheLoserBracket) {
  Seed seed = EliminationSeeder::createFromTable(entries(5));  // 1, 5-4, 3, 2
  // The first loser column pairs neighbouring first-round matches. The bye of 1 sends no loser, so
  // its match waits for the loser of 5-4 alone, while the byes of 3 and 2 leave the other match
  // with no feeder.
  auto open = DoubleEliminationBracket::updateBracket(seed, {}, {});
  EXPECT_EQ(open.second[0], col({"_", ""}));  // one feeder left; two byes make it vanish
  EXPECT_EQ(open.second[1][1].size(), 1u);    // the vanished match shortens its target
  WinnerMatrix w = EliminationBracket::createEmptyWinners(8);
  w[0][1] = 1;  // 4 beats 5: 5 has a bye in the loser bracket and moves on at once
  w[1][0] = 0;  // 1 beats 4: 4 drops into the shortened match, a bye again
  w[1][1] = 0;  // 3 beats 2
  // With two matches in the column, losers drop in crosswise: 4, from W1 match 0, goes to slot 1,
  // and 2, from W1 match 1, goes to slot 0, where it meets 5.
  auto played = DoubleEliminationBracket::updateBracket(seed, {}, w);
  EXPECT_EQ(played.second[0], col({"5", ""}));
  EXPECT_EQ(played.second[1], col({"5-2", "4"}));
  // 4 has moved on by its bye and waits for the winner of 5-2.
  EXPECT_EQ(played.second[2], col({"_-4"}));
}

// bracketToRounds interleaves both brackets into one playing order and leaves out the third-place
// column. For 16 entries that makes (5-1)+7=11 rounds.
TEST(DoubleElimination, RoundOrderAndItsInverse) {
  struct Case {
    int entries;
    std::size_t rounds;
  };
  for (const Case c : {Case{4, 5}, Case{8, 8}, Case{16, 11}}) {
    Seed seed = EliminationSeeder::createFromTable(entries(c.entries));
    auto brackets = DoubleEliminationBracket::updateBracket(seed, {}, {});
    DrawRounds rounds = DoubleEliminationBracket::bracketToRounds(brackets.first, brackets.second);
    ASSERT_EQ(rounds.size(), c.rounds) << c.entries;
    auto back = DoubleEliminationBracket::roundsToBrackets(rounds);
    ASSERT_EQ(back.first.size(), brackets.first.size());
    EXPECT_EQ(back.second, brackets.second);
    for (std::size_t i = 0; i < back.first.size(); ++i) {
      // The third-place column sits second to last. The rounds do not carry it, so the way back
      // can only restore it as an empty column that keeps the final at its index.
      if (i + 2 == back.first.size())
        EXPECT_TRUE(back.first[i].empty());  // the third-place column comes back empty
      else
        EXPECT_EQ(back.first[i], brackets.first[i]);
    }
  }
  // Size 16 ends W2, L3, L4, W-final, L5, L6.
  Seed seed = EliminationSeeder::createFromTable(entries(16));
  auto b = DoubleEliminationBracket::updateBracket(seed, {}, {});
  DrawRounds rounds = DoubleEliminationBracket::bracketToRounds(b.first, b.second);
  EXPECT_EQ(rounds[5].size(), 2u);   // W2
  // Column 4 and not 3, because index 3 of the winner bracket is the third-place column.
  EXPECT_EQ(rounds[8], b.first[4]);  // W-final
  EXPECT_EQ(rounds[10], b.second[6]);
}

// The size 3 in the message is the number of loser columns for four entries, against one row
// given.
TEST(DoubleElimination, WrongLoserWinnerShape) {
  EXPECT_EQ(errorText([] {
              DoubleEliminationBracket::updateBracket(col({"1-4", "3-2"}), {{std::nullopt}}, {});
            }),
            "Invalid number of entries in looserWinners (1) for elimination of size 3");
}

// Groups are listed best first. The separation order ranks all group winners ahead of all seconds,
// then rearranges the later places so that the fold keeps members of one group apart.
TEST(SeparationSeeder, GroupsMeetAsLateAsPossible) {
  auto group = [](const std::string& name, int n) {
    std::vector<Side> g;
    for (int i = 1; i <= n; ++i) g.emplace_back(name + std::to_string(i));
    return g;
  };
  auto text = [](const std::vector<Side>& order) {
    std::string out;
    for (const auto& s : order) out += (out.empty() ? "" : " ") + s.entryId();
    return out;
  };
  EXPECT_EQ(text(SeparationSeeder::createSeparationOrder({group("A", 4), group("B", 4)})), "A1 B1 A2 B2 A3 B3 A4 B4");
  EXPECT_EQ(text(SeparationSeeder::createSeparationOrder({group("A", 3), group("B", 3), group("C", 3), group("D", 3)})),
            "A1 B1 C1 D1 C2 D2 A2 B2 D3 C3 B3 A3");
  // The empty group adds nothing; the order is that of the four filled groups.
  std::vector<std::vector<Side>> pairs = {group("A", 2), {}, group("B", 2), group("C", 2), group("D", 2)};
  EXPECT_EQ(text(SeparationSeeder::createSeparationOrder(pairs)), "A1 B1 C1 D1 C2 D2 A2 B2");
  // The fold of 8 applied to that order pairs ranks 0-7 (A1-B2), 4-3 (C2-D1), 2-5 (C1-D2) and 6-1
  // (A2-B1). The two members of each group land in different halves, so they can meet in the final
  // at the earliest.
  EXPECT_EQ(EliminationSeeder::createFromGroups(pairs), col({"A1-B2", "C2-D1", "C1-D2", "A2-B1"}));
}

// Partners become opponents in the next match. The winners a/b and g/h give a+g against b+h, and
// the losers c/d and e/f are split the same way for third place.
TEST(LordHaveMercy, WinningTeamsAreSplitAcrossTheNextMatch) {
  Seed seed = {{team("a", "b"), team("c", "d")}, {team("e", "f"), team("g", "h")}};
  WinnerMatrix winners = {{0, 1}, {std::nullopt}, {std::nullopt}};
  Bracket bracket = LordHaveMercyService::updateBracket(seed, winners);
  EXPECT_EQ(bracket[2], (DrawRound{{team("a", "g"), team("b", "h")}}));  // final
  EXPECT_EQ(bracket[1], (DrawRound{{team("c", "e"), team("d", "f")}}));  // third place
  // With one semi-final decided, its winners already stand on opposite sides, each with an open
  // partner slot.
  Bracket open = LordHaveMercyService::updateBracket(seed, {{0, std::nullopt}, {std::nullopt}, {std::nullopt}});
  Side half(PlayerSlots{std::string("a"), std::nullopt});
  Side otherHalf(PlayerSlots{std::string("b"), std::nullopt});
  EXPECT_EQ(open[2], (DrawRound{{half, otherHalf}}));
  // A side holding a single entry id has no slots to split, so it is refused once it wins.
  EXPECT_EQ(errorText([] {
              LordHaveMercyService::updateBracket(col({"1-4", "3-2"}), {{0, 0}, {std::nullopt}, {std::nullopt}});
            }),
            "LordHaveMercyService.updateMatch: winner must be an array");
}

// Neighbours in the ranking play one match per round for two adjacent places, and an odd last
// entry stands alone.
TEST(DirectPlayoffs, SevenEntries) {
  DirectPlayoffsMode mode;
  EntryIds ids = {"1", "2", "3", "4", "5", "6", "7"};
  DrawRounds rounds = mode.newRound(ids, {}, {}, Json::object(), "single", {});
  EXPECT_EQ(rounds, (DrawRounds{col({"1-2"}), col({"3-4"}), col({"5-6"}), col({"7"})}));
  // Rounds that are already stored come back unchanged instead of being drawn again.
  EXPECT_EQ(mode.newRound(ids, rounds, {}, Json::object(), "single", {}), rounds);
  // Round 3 decides places 2*3+1=7 and 2*3+2=8, even though only seven entries take part.
  EXPECT_EQ(toJson(*mode.generateRoundName(3, 4)),
            Json::parse(R"({"name":"DIRECT_PLAYOFFS_PLACE","nameParams":{"winner":7,"loser":8}})"));
  // Each match of a given seed becomes a round of its own.
  EXPECT_EQ(mode.initializeFromSeed(col({"1-4", "2-3"}), Json::object()), (DrawRounds{col({"1-4"}), col({"2-3"})}));
  EXPECT_EQ(DirectPlayoffsSeeder::createSeedFromGroups({{Side("A1"), Side("A2")}, {Side("B1"), Side("B2")}}),
            col({"A1-B1", "A2-B2"}));
}

TEST(EliminationModes, RegisteredAndBridged) {
  for (const char* id : {"elimination", "double_elimination", "lord_have_mercy", "direct_playoffs"}) {
    auto mode = createMode(id);
    EXPECT_EQ(mode->id(), id);
    EXPECT_TRUE(mode->getConfig().fixedRoundLength);
  }
  EXPECT_FALSE(createMode("lord_have_mercy")->generateRoundName(0, 3).has_value());
  // Four entries in playing order: W0, L0, winner final, L1, grand final. An empty place is null
  // in JSON, and the split below puts an empty third-place column back before the winner final.
  Json rounds = Json::parse(R"([[["1","4"],["3","2"]],[["4","2"]],[["1","3"]],[["4","3"]],[[null,null]]])");
  Json split = bridge::Registry::instance().call("doubleEliminationBracket.roundsToBrackets", {{"rounds", rounds}});
  EXPECT_EQ(split, Json::parse(R"([[[["1","4"],["3","2"]],[],[["1","3"]]],[[["4","2"]],[["4","3"]],[[null,null]]]])"));
  EXPECT_EQ(bridge::Registry::instance().call("eliminationSeeder.createFromTable",
                                              {{"entries", Json::array({"1", "2", "3"})}}),
            Json::parse(R"([["1"],["3","2"]])"));
}

namespace {

// Plays a fixed-length bracket to its end: every match with two known sides
// gets a random winner, and the mode recomputes the bracket after each pass.
struct Played {
  DrawRounds rounds;
  WinnerMatrix winners;
};

// Recomputing after each pass carries the new winners and losers into later matches, which the
// next pass can then decide. The seed stays in round 0, so the bracket can be rebuilt from it each
// time.
Played playOut(TournamentMode& mode, const Seed& seed, RandomSource& random) {
  Played p;
  p.rounds = mode.initializeFromSeed(seed, Json::object());
  // Gives each match, byes included, its own open result, so the matrix has the shape that
  // newRound expects.
  for (const auto& round : p.rounds) p.winners.emplace_back(round.size(), std::nullopt);
  // The cap only bounds the loop if passes keep adding results; normally a pass that decides
  // nothing ends it.
  for (int pass = 0; pass < 200; ++pass) {
    p.rounds = mode.newRound({}, p.rounds, p.winners, Json::object(), "single", {});
    bool changed = false;
    for (std::size_t r = 0; r < p.rounds.size(); ++r) {
      for (std::size_t i = 0; i < p.rounds[r].size(); ++i) {
        const MatchSides& match = p.rounds[r][i];
        // A recorded result is never redrawn, since changing it would alter who plays in matches
        // already decided further on. Byes get no result because they have one place.
        if (match.size() == 2 && match[0].isFilled() && match[1].isFilled() && !p.winners[r][i]) {
          p.winners[r][i] = static_cast<int>(random.nextBelow(2));
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
  return p;
}

}  // namespace

// Checks double elimination on random playouts, three for each count from 3 to 33, so that full
// brackets and many bye patterns are covered. The fixed seed makes a failure repeatable.
TEST(DoubleElimination, EveryEntryIsOutAfterTwoLossesForAnyCount) {
  SeededRandomSource random(2024);
  DoubleEliminationMode mode;
  for (int n = 3; n <= 33; ++n) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      Played p = playOut(mode, EliminationSeeder::createFromTable(entries(n)), random);
      std::map<std::string, int> losses;
      for (std::size_t r = 0; r < p.rounds.size(); ++r) {
        std::set<std::string> inRound;
        for (std::size_t i = 0; i < p.rounds[r].size(); ++i) {
          for (const auto& side : p.rounds[r][i]) {
            if (side.isFilled()) {
              // insert reports false for an id already present, so an entry placed twice in the
              // same round is caught.
              EXPECT_TRUE(inRound.insert(side.entryId()).second) << n << " round " << r;
            }
          }
          // 1 minus the winning side is the losing side. Byes are left out, as nobody loses there.
          if (p.rounds[r][i].size() == 2 && p.winners[r][i]) ++losses[p.rounds[r][i][1 - *p.winners[r][i]].entryId()];
        }
      }
      const MatchSides& grandFinal = p.rounds.back().at(0);
      ASSERT_EQ(grandFinal.size(), 2u) << n;
      ASSERT_TRUE(grandFinal[0].isFilled() && grandFinal[1].isFilled()) << n;
      ASSERT_TRUE(p.winners.back()[0].has_value()) << n;
      // Entries outside the grand final must have lost exactly twice. Finalists may have fewer
      // losses, because the grand final is a single match.
      for (int e = 1; e <= n; ++e) {
        std::string id = std::to_string(e);
        if (id == grandFinal[0].entryId() || id == grandFinal[1].entryId())
          EXPECT_LE(losses[id], 2) << n << " entry " << id;
        else
          EXPECT_EQ(losses[id], 2) << n << " entry " << id;
      }
      // Side 0 comes through the winner bracket unbeaten, so its only possible loss is the grand
      // final itself.
      EXPECT_EQ(losses[grandFinal[0].entryId()], 0 + (*p.winners.back()[0] == 1 ? 1 : 0))
          << n;  // winner-bracket champion
    }
  }
}

TEST(EliminationBracket, EveryEntryButTheChampionLosesOnceForAnyCount) {
  SeededRandomSource random(77);
  EliminationMode mode;
  for (int n = 2; n <= 33; ++n) {
    Played p = playOut(mode, EliminationSeeder::createFromTable(entries(n)), random);
    const std::size_t columns = p.rounds.size();
    std::map<std::string, int> losses;
    for (std::size_t c = 0; c < columns; ++c) {
      // Semi-final losers play here after being knocked out, and counting it would give one of
      // them a second loss. Two entries give a single column, hence the size check.
      if (columns >= 3 && c == columns - 2) continue;  // the third-place match does not eliminate
      for (std::size_t i = 0; i < p.rounds[c].size(); ++i)
        if (p.rounds[c][i].size() == 2 && p.winners[c][i]) ++losses[p.rounds[c][i][1 - *p.winners[c][i]].entryId()];
    }
    int champions = 0;
    for (int e = 1; e <= n; ++e) {
      // Indexing the map adds an entry that never lost with a count of 0, which is how the
      // champion is found.
      int l = losses[std::to_string(e)];
      EXPECT_LE(l, 1) << n;
      if (l == 0) ++champions;
    }
    EXPECT_EQ(champions, 1) << n;
  }
}

// For five entries the size is 8, so 8-5=3 byes must go to seeds 1, 2 and 3. At a full count such
// as 64 the expected set is empty.
TEST(EliminationSeeder, ByesGoToTheBestSeedsAndEveryEntryPlaysOnce) {
  for (int n = 3; n <= 64; ++n) {
    Seed seed = EliminationSeeder::createFromTable(entries(n));
    const int size = powerOfTwoAtLeast(n);
    ASSERT_EQ(static_cast<int>(seed.size()), size / 2) << n;
    std::set<int> seen, byes;
    for (const auto& match : seed) {
      // A repeated id fails on insert; together with the count below, this shows that all n
      // entries are placed exactly once.
      for (const auto& side : match) EXPECT_TRUE(seen.insert(std::stoi(side.entryId())).second) << n;
      if (match.size() == 1) byes.insert(std::stoi(match[0].entryId()));
    }
    EXPECT_EQ(static_cast<int>(seen.size()), n);
    std::set<int> best;
    for (int b = 1; b <= size - n; ++b) best.insert(b);
    EXPECT_EQ(byes, best) << n;
  }
}

// The smallest bracket has no semi-finals and so no third-place column: its one round is the
// final.
TEST(EliminationModes, TwoEntriesGiveOneFinal) {
  Seed seed = EliminationSeeder::createFromTable(entries(2));
  EliminationMode elimination;
  EXPECT_EQ(elimination.initializeFromSeed(seed, Json::object()), (DrawRounds{col({"1-2"})}));
  EXPECT_EQ(toJson(*elimination.generateRoundName(0, 1)),
            Json::parse(R"({"name":"FINALS","nameParams":{"denominator":1}})"));
  DoubleEliminationMode doubleElimination;
  DrawRounds rounds = doubleElimination.initializeFromSeed(seed, Json::object());
  ASSERT_FALSE(rounds.empty());
  EXPECT_EQ(rounds[0], col({"1-2"}));
  // Recording a win for 1 must leave the first round as seeded.
  DrawRounds after = doubleElimination.newRound({}, rounds, {{0}, {std::nullopt}}, Json::object(), "single", {});
  EXPECT_EQ(after[0], col({"1-2"}));
}

}  // namespace elimination_test
