/*
 * The tests play knockout brackets, double elimination, direct playoffs and poules up to a given
 * point and check which place each entry has and whether it is final. The order of the round()
 * calls matters, because a mode reads the meaning of a match from the position of its round; a
 * round without matches still has to be opened to keep the later ones in place. places() reduces
 * the computed rows to pairs of place and final flag. In the elimination modes an entry that is
 * still in play has place 0 and is not final.
 */
#include <gtest/gtest.h>

#include <map>

#include "standings/calculator.hpp"
#include "standings_fixture.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace places_test {

using namespace zel;
using namespace zel::standings;
using zel::standings::test::GroupBuilder;

namespace {
// The map is keyed by entry id, so the order of the rows has no influence on the comparison;
// RowsStillInTheBracketRankFirst checks that order separately.
std::map<std::string, std::pair<int, bool>> places(const std::vector<Json>& rows) {
  std::map<std::string, std::pair<int, bool>> out;
  for (const auto& r : rows) out[r["entryId"]] = {r["result"].get<int>(), r["finalResult"].get<bool>()};
  return out;
}

// Plays eight entries down to the final, the lower number winning each decided match. The round
// for third place comes before the final and is added in all variants, as a skipped, open or
// played match, so the final is in round 4 each time.
GroupBuilder eightEntryElimination(bool thirdPlace, bool playThirdPlace, bool playFinal) {
  Json options = standings::test::defaultOptions();
  options["eliminationThirdPlace"] = thirdPlace;
  GroupBuilder b("elimination", {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}, options, true);
  b.in.stage["standingsConfig"]["columns"] = standings::test::sortedColumns({"result"});
  b.round();
  b.win("e1", "e8");
  b.win("e4", "e5");
  b.win("e3", "e6");
  b.win("e2", "e7");
  b.round();
  b.win("e1", "e4");
  b.win("e2", "e3");
  b.round();
  if (!thirdPlace)
    b.skipped("e3", "e4");
  else if (playThirdPlace)
    b.win("e3", "e4");
  else
    b.open("e3", "e4");
  b.round();
  if (playFinal)
    b.win("e1", "e2");
  else
    b.open("e1", "e2");
  return b;
}
}  // namespace

// The four losers of the first round share place 5, the best of the places 5 to 8. Only the two
// matches of the last rounds separate places 1 to 4.
TEST(EliminationPlaces, WithThirdPlaceMatch) {
  auto p = places(eightEntryElimination(true, true, true).rows());
  const std::map<std::string, std::pair<int, bool>> expected = {{"e1", {1, true}}, {"e2", {2, true}}, {"e3", {3, true}},
                                                                {"e4", {4, true}}, {"e5", {5, true}}, {"e6", {5, true}},
                                                                {"e7", {5, true}}, {"e8", {5, true}}};
  EXPECT_EQ(p, expected);
}

// e3 and e4 can still become third or fourth, so their place stays open like that of the
// finalists. e8 lost in the first round and its place 5 is final at once.
TEST(EliminationPlaces, SemiFinalLosersWaitForTheThirdPlaceMatch) {
  auto p = places(eightEntryElimination(true, false, false).rows());
  EXPECT_EQ(p["e3"], std::make_pair(0, false));
  EXPECT_EQ(p["e4"], std::make_pair(0, false));
  EXPECT_EQ(p["e1"], std::make_pair(0, false));
  EXPECT_EQ(p["e8"], std::make_pair(5, true));
}

// The skipped match does not hold anything up here: with the option off, both semi-final losers
// get the final place 3 and no entry is fourth.
TEST(EliminationPlaces, WithoutThirdPlaceSemiFinalLosersShareThree) {
  auto p = places(eightEntryElimination(false, false, true).rows());
  EXPECT_EQ(p["e3"], std::make_pair(3, true));
  EXPECT_EQ(p["e4"], std::make_pair(3, true));
  EXPECT_EQ(p["e1"], std::make_pair(1, true));
  EXPECT_EQ(p["e2"], std::make_pair(2, true));
}

TEST(EliminationPlaces, RowsStillInTheBracketRankFirst) {
  // `result` sorts ascending and open places (0) come first; among final
  // places the lower one ranks first.
  const auto rows = eightEntryElimination(true, false, false).rows();
  std::vector<std::string> top;
  for (std::size_t i = 0; i < 4; ++i) top.push_back(rows[i]["entryId"]);
  EXPECT_EQ(top, (std::vector<std::string>{"e1", "e2", "e3", "e4"}));
  // rank is the position in the list and result the place reached, so the first row has rank 1
  // while its place is still open.
  EXPECT_EQ(rows[0]["rank"], 1);
  EXPECT_EQ(rows[0]["result"], 0);
}

// An entry is out after its second loss, and the round of that loss gives its place. 7 and 8 lose
// in rounds 1 and 2 and share place 7; 5 and 6 lose again in round 4 and share 5; 4 is out in
// round 5 and 3 in round 7.
TEST(DoubleEliminationPlaces, EightEntries) {
  GroupBuilder b("double_elimination", {"1", "2", "3", "4", "5", "6", "7", "8"}, standings::test::defaultOptions(),
                 true);
  b.round();  // base round
  b.win("1", "8");
  b.win("4", "5");
  b.win("3", "6");
  b.win("2", "7");
  b.round();  // 1. loser round
  b.win("5", "8");
  b.win("6", "7");
  b.round();  // 1. winner round
  b.win("1", "4");
  b.win("2", "3");
  b.round();  // 2. loser round
  b.win("3", "5");
  b.win("4", "6");
  b.round();  // 3. loser round
  b.win("3", "4");
  b.round();  // 2. winner round
  b.win("1", "2");
  b.round();  // loser bracket final
  b.win("2", "3");
  b.round();  // final
  // The second side wins the final 7:3. For entry 1 this is the first loss, yet it ends the
  // bracket and makes it second, while 2 wins in spite of its loss in round 6.
  b.played("1", "2", Json::parse("[[[3,7]]]"), Json::array({0, 1}));
  const std::map<std::string, std::pair<int, bool>> expected = {{"1", {2, true}}, {"2", {1, true}}, {"3", {3, true}},
                                                                {"4", {4, true}}, {"5", {5, true}}, {"6", {5, true}},
                                                                {"7", {7, true}}, {"8", {7, true}}};
  EXPECT_EQ(places(b.rows()), expected);
}

TEST(DoubleEliminationPlaces, LosersOfTheFirstFourLoserRoundsOfSixteen) {
  // 16 entries have 11 rounds; an entry out after its second loss in round t.
  struct Case {
    int secondLossRound;
    int place;
  };
  // The places are the best of each shared range: out in round 2 means 13 to 16, in round 4 means
  // 9 to 12. Only seven entries take part here, so the size of the bracket cannot come from their
  // number but follows from the 11 rounds.
  const std::vector<Case> cases = {{2, 13}, {4, 9}, {5, 7}, {7, 5}, {8, 4}, {10, 3}};
  GroupBuilder b("double_elimination", {"x2", "x4", "x5", "x7", "x8", "x10", "w"}, standings::test::defaultOptions(),
                 true);
  for (int t = 1; t <= 11; ++t) {
    // Rounds 3, 6, 9 and 11 stay empty, but they must exist so that the losses fall into the
    // intended rounds. Each x entry loses to w in round 1 and once more in the round of its name.
    b.round();
    for (const auto& c : cases)
      if (t == 1 || t == c.secondLossRound) b.win("w", "x" + std::to_string(c.secondLossRound));
  }
  const auto p = places(b.rows());
  for (const auto& c : cases)
    EXPECT_EQ(p.at("x" + std::to_string(c.secondLossRound)), std::make_pair(c.place, true)) << c.secondLossRound;
}

TEST(DoubleEliminationPlaces, OneLossKeepsTheEntryInTheBracket) {
  // Base round only: the losers have one loss each.
  GroupBuilder c("double_elimination", {"1", "2", "3", "4"}, standings::test::defaultOptions(), true);
  c.round();
  c.win("1", "4");
  c.win("2", "3");
  // Adds the remaining rounds without matches, five in all, so that the bracket is seen as
  // unfinished.
  for (int t = 0; t < 4; ++t) c.round();
  const auto p = places(c.rows());
  EXPECT_EQ(p.at("4"), std::make_pair(0, false));
  EXPECT_EQ(p.at("1"), std::make_pair(0, false));
}

// The match of round n decides the places 2n - 1 and 2n, whoever the entries are. In round 2 e4
// wins and is third, e3 fourth. The open match of round 3 shows its better place, 5, for both
// sides, but not as final, while the bye in round 4 settles place 7 for e7. e8 has no match and
// shows its result from the previous stage.
TEST(DirectPlayoffsPlaces, EachMatchDecidesTwoPlaces) {
  GroupBuilder b("direct_playoffs", {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}, standings::test::defaultOptions(),
                 true);
  b.in.hasPreviousStage = true;
  b.in.previousResults["e8"] = 9;
  b.round();
  b.win("e1", "e2");
  b.round();
  b.played("e3", "e4", Json::parse("[[[2,7]]]"), Json::array({0, 1}));
  b.round();
  b.open("e5", "e6");
  b.round();
  b.bye("e7");
  const std::map<std::string, std::pair<int, bool>> expected = {
      {"e1", {1, true}},  {"e2", {2, true}},  {"e3", {4, true}}, {"e4", {3, true}},
      {"e5", {5, false}}, {"e6", {5, false}}, {"e7", {7, true}}, {"e8", {9, false}}};
  EXPECT_EQ(places(b.rows()), expected);
}

// The winner of the winners' match is first and the loser of the losers' match fourth, both before
// the barrage is played. The barrage between e1 and e4 then decides places 2 and 3.
TEST(PoulePlaces, FinishedPouleAndUnplayedBarrage) {
  auto build = [](bool barragePlayed) {
    GroupBuilder b("poules", {"e1", "e2", "e3", "e4"});
    b.round();
    b.win("e1", "e4");
    b.win("e3", "e2");
    b.round();
    b.win("e3", "e1");  // winners' match
    b.win("e4", "e2");  // losers' match
    b.round();
    if (barragePlayed)
      b.win("e4", "e1");
    else
      b.open("e1", "e4");
    return b;
  };
  const std::map<std::string, std::pair<int, bool>> finished = {
      {"e3", {1, true}}, {"e4", {2, true}}, {"e1", {3, true}}, {"e2", {4, true}}};
  EXPECT_EQ(places(build(true).rows()), finished);
  const auto open = places(build(false).rows());
  EXPECT_EQ(open.at("e3"), std::make_pair(1, true));
  EXPECT_EQ(open.at("e2"), std::make_pair(4, true));
  EXPECT_FALSE(open.at("e1").second);  // prelimResult -1, then the rank
  // The rank used here starts at 1, so even an undecided entry shows a place above 0. Which one it
  // is stays unchecked.
  EXPECT_GT(open.at("e1").first, 0);
}

}  // namespace places_test
