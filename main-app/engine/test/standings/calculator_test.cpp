/*
 * The tests feed small hand-made groups to the standings calculation and compare the rows it
 * returns, from byes and sets through tie breaks to the fields of a row. GroupBuilder takes the
 * mode, the entry ids in draw order and the options; round() opens a round and win, bye or played
 * put matches into the round opened last, so a round must be opened first. What the options do not
 * cover is set on the builder's public input b.in before rows() is called. rows() then computes
 * from that input and can be called again after a change to it. Rows come back in ranking order,
 * so a test looks a row up by its entry id or compares the order as a whole.
 */
#include "standings/calculator.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "standings_fixture.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace calculator_test {

using namespace zel;
using namespace zel::standings;
using zel::standings::test::GroupBuilder;
using zel::standings::test::matchConfig;

namespace {
// The result is a reference, so the callers keep the vector from rows() in a named variable for as
// long as they use the row.
const Json& rowOf(const std::vector<Json>& rows, const std::string& id) { return GroupBuilder::row(rows, id); }

// Keeps the order of the rows as it is, since that order is what the tie-break tests check.
std::vector<std::string> orderOf(const std::vector<Json>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r["entryId"]);
  return out;
}
}  // namespace

// Without byeRating the bye shows only in lastRound. It is no match, so firstRound stays at its
// start value of -1 and A gets neither points nor an opponent.
TEST(StandingsByes, WithoutRatingOnlyTheLastRoundMoves) {
  GroupBuilder b("swiss", {"A", "B", "C"});
  b.round();
  b.win("B", "C");
  b.bye("A");
  const auto rows = b.rows();
  const Json& a = rowOf(rows, "A");
  EXPECT_EQ(a["lastRound"], 1);
  EXPECT_EQ(a["firstRound"], -1);
  EXPECT_EQ(a["matches"], 0);
  EXPECT_EQ(a["points"], 0);
  EXPECT_EQ(a["opponents"], Json::object());
}

// A rated bye is entered as a match won in a set to 7. The missing side gets half of the winning
// goals, rounded up, so goalsIn is not 0 and goalsDiff is 3.
TEST(StandingsByes, RatedByeOfOneEncounterIsAWonSet7To4) {
  Json options = standings::test::defaultOptions();
  options["byeRating"] = true;
  GroupBuilder b("swiss", {"A", "B", "C"}, options);
  b.round();
  b.win("B", "C");
  b.bye("A");
  const auto rows = b.rows();
  const Json& a = rowOf(rows, "A");
  EXPECT_EQ(a["matches"], 1);
  EXPECT_EQ(a["matchesWon"], 1);
  EXPECT_EQ(a["points"], 2);
  EXPECT_EQ(a["setsWon"], 1);
  EXPECT_EQ(a["setsLost"], 0);
  EXPECT_EQ(a["goals"], 7);
  EXPECT_EQ(a["goalsIn"], 4);  // round(3.5) = 4
  EXPECT_EQ(a["firstRound"], 1);
  // In the opponents map 1 stands for a win. A bye has no real opponent, so the result is kept
  // under a placeholder id.
  EXPECT_EQ(a["opponents"].dump(), R"({"<dummy>":1})");
}

// With an even number of encounters the bye takes one and gives one away. Each side then has 7 + 4
// = 11 goals, and A gets the single point of a draw instead of the 2 for a win.
TEST(StandingsByes, RatedByeOfTwoEncountersIsADraw) {
  Json options = standings::test::defaultOptions();
  options["byeRating"] = true;
  options["hasMatchConfiguration"] = true;
  // Each configuration stands for one encounter, so two of them make the bye a match of two
  // encounters.
  options["matchConfigurations"] = Json::array({matchConfig(7, 1), matchConfig(7, 1)});
  GroupBuilder b("swiss", {"A", "B"}, options);
  b.round();
  b.bye("A");
  const auto rows = b.rows();
  const Json& a = rowOf(rows, "A");
  EXPECT_EQ(a["matchesDraw"], 1);
  EXPECT_EQ(a["points"], 1);
  EXPECT_EQ(a["encounterWon"], 1);
  EXPECT_EQ(a["encounterLost"], 1);
  EXPECT_EQ(a["goals"], 11);
  EXPECT_EQ(a["goalsIn"], 11);
}

// Two won sets decide this match, and the bye also gives one set away. The losing side of a set to
// 5 gets round(2.5) = 3 goals, which makes 13 goals for A. Where one won set decides, as in the
// 7:4 test, no set is lost.
TEST(StandingsByes, RatedByeBestOfThreeWinsTwoSetsAndLosesOne) {
  Json options = standings::test::defaultOptions();
  options["byeRating"] = true;
  options["matchConfigurations"] = Json::array({matchConfig(5, 2)});
  GroupBuilder b("swiss", {"A", "B"}, options);
  b.round();
  b.bye("A");
  const auto rows = b.rows();
  const Json& a = rowOf(rows, "A");
  EXPECT_EQ(a["setsWon"], 2);
  EXPECT_EQ(a["setsLost"], 1);
  EXPECT_EQ(a["goals"], 5 + 5 + 3);  // [5,3], [5,3], [3,5]
  EXPECT_EQ(a["matchesWon"], 1);
}

// In this mode the entered numbers only say who is ahead. A side that is not behind gets one goal
// and the other none, so 7:3 is stored as 1:0 and 1:1 stays 1:1. A level set is won by neither
// side and makes the match a draw.
TEST(StandingsPlayed, QuickEntrySetsCountOneForEachSideNotBehind) {
  // The text nests encounters, then sets, then the two values of a set, A's first. So [[[7,3]]] is
  // one encounter with one set, which A takes 7:3.
  struct Case {
    const char* encounters;
    int goalsA, goalsInA, setsWonA, setsWonB, drawA;
  };
  const std::vector<Case> cases = {
      {"[[[0,1]]]", 0, 1, 0, 1, 0},
      {"[[[1,1]]]", 1, 1, 0, 0, 1},
      {"[[[7,3]]]", 1, 0, 1, 0, 0},
  };
  Json options = standings::test::defaultOptions();
  options["matchConfigurations"] = Json::array({matchConfig(7, 1, true, true)});
  for (const auto& c : cases) {
    GroupBuilder b("swiss", {"A", "B"}, options);
    b.round();
    b.played("A", "B", Json::parse(c.encounters));
    const auto rows = b.rows();
    const Json& a = rowOf(rows, "A");
    EXPECT_EQ(a["goals"], c.goalsA) << c.encounters;
    EXPECT_EQ(a["goalsIn"], c.goalsInA) << c.encounters;
    EXPECT_EQ(a["setsWon"], c.setsWonA) << c.encounters;
    EXPECT_EQ(rowOf(rows, "B")["setsWon"], c.setsWonB) << c.encounters;
    EXPECT_EQ(a["matchesDraw"], c.drawA) << c.encounters;
  }
}

// A match whose goal difference is at most closeMatchDifference splits its points by the
// closeMatchPoints options. With the limit at 1, 7:6 gives 2 and 1, while 7:5 falls back to
// pointsForWin and gives 3 and 0.
TEST(StandingsPlayed, CloseMatchRating) {
  struct Case {
    const char* encounters;
    int winnerPoints, loserPoints;
  };
  const std::vector<Case> cases = {
      {"[[[7,6]]]", 2, 1},  // difference 1: close
      {"[[[7,5]]]", 3, 0},  // difference 2: a plain win
  };
  Json options = standings::test::defaultOptions();
  options["pointsForWin"] = 3;
  options["useCloseMatchRating"] = true;
  options["closeMatchDifference"] = 1;
  options["closeMatchPointsWin"] = 2;
  options["closeMatchPointsLoose"] = 1;
  for (const auto& c : cases) {
    GroupBuilder b("swiss", {"A", "B"}, options);
    b.round();
    b.played("A", "B", Json::parse(c.encounters));
    const auto rows = b.rows();
    EXPECT_EQ(rowOf(rows, "A")["points"], c.winnerPoints) << c.encounters;
    EXPECT_EQ(rowOf(rows, "B")["points"], c.loserPoints) << c.encounters;
    // The point for a close loss does not change the match result: B has lost in both cases.
    EXPECT_EQ(rowOf(rows, "B")["matchesLost"], 1);
  }
}

// A set with a missing value is left out as a whole. If 7:null counted as 7:0, A would have 14
// goals, not 7. The match is still decided by the complete set 7:3.
TEST(StandingsPlayed, MissingSetValuesAreSetsNotCounted) {
  GroupBuilder b("swiss", {"A", "B", "C", "D"});
  b.round();
  b.played("A", "B", Json::parse("[[[7,null],[7,3]]]"));
  b.played("C", "D", nullptr);  // a played match without any result
  const auto rows = b.rows();
  const Json& a = rowOf(rows, "A");
  EXPECT_EQ(a["goals"], 7);
  EXPECT_EQ(a["goalsIn"], 3);
  EXPECT_EQ(a["matchesWon"], 1);
  // Goes over each row, also those of C and D whose match has no result at all: the numeric fields
  // must hold numbers there too and not null.
  for (const auto& r : rows)
    for (const char* f : {"points", "pointsPerMatch", "goals", "goalsIn", "bh1", "averageBh1", "sb"})
      EXPECT_TRUE(r[f].is_number()) << r["entryId"] << " " << f << " " << r[f];
  // With no sets to compare, neither side is ahead, so the played match counts as a draw.
  EXPECT_EQ(rowOf(rows, "C")["matchesDraw"], 1);
}

// bh1 adds up the points of the opponents and bh2 their bh1. A met B (0 points) and C (2), so its
// bh1 is 2; both of them have a bh1 of 6, so its bh2 is 12. sb adds the points of beaten opponents
// only: 0 + 2 = 2 for A, but 0 for D, which beat just B.
TEST(StandingsPlayed, BuchholzAndSonnebornBerger) {
  GroupBuilder b("swiss", {"A", "B", "C", "D"});
  b.round();
  b.win("A", "B");
  b.win("C", "D");
  b.round();
  b.win("A", "C");
  b.win("D", "B");
  const auto rows = b.rows();
  struct Expected {
    const char* id;
    double points, bh1, bh2, averageBh1, averageBh2, sb;
  };
  // The averages use points per match in place of points. A's opponents B and C stand at 0/2 = 0
  // and 2/2 = 1, so averageBh1 is 0.5. averageBh2 is the mean of their averageBh1 values, (1.5 +
  // 1.5) / 2 = 1.5.
  const std::vector<Expected> expected = {
      {"A", 4, 2, 12, 0.5, 1.5, 2},
      {"B", 0, 6, 4, 1.5, 0.5, 0},
      {"C", 2, 6, 4, 1.5, 0.5, 2},
      {"D", 2, 2, 12, 0.5, 1.5, 0},
  };
  for (const auto& e : expected) {
    const Json& r = rowOf(rows, e.id);
    EXPECT_EQ(r["points"].get<double>(), e.points) << e.id;
    EXPECT_EQ(r["bh1"].get<double>(), e.bh1) << e.id;
    EXPECT_EQ(r["bh2"].get<double>(), e.bh2) << e.id;
    EXPECT_EQ(r["averageBh1"].get<double>(), e.averageBh1) << e.id;
    EXPECT_EQ(r["averageBh2"].get<double>(), e.averageBh2) << e.id;
    EXPECT_EQ(r["sb"].get<double>(), e.sb) << e.id;
  }
  // points, then bh1
  EXPECT_EQ(orderOf(rows), (std::vector<std::string>{"A", "C", "D", "B"}));
  // rank counts from 1 and order from 0. In this mode result is filled from the ranking too, so B,
  // the last of four, has 4.
  EXPECT_EQ(rowOf(rows, "A")["rank"], 1);
  EXPECT_EQ(rowOf(rows, "A")["order"], 0);
  EXPECT_EQ(rowOf(rows, "B")["result"], 4);
}

// A ends with 2 + 1 = 3 points, B with 1 and C with 0. The halves make sb a fraction, so it has to
// be read as a double.
TEST(StandingsPlayed, DrawsGiveHalfSonnebornBerger) {
  GroupBuilder b("swiss", {"A", "B", "C"});
  b.round();
  b.win("A", "C");
  b.round();
  b.played("A", "B", Json::parse("[[[5,5]]]"));
  const auto rows = b.rows();
  // A: win over C (0 points) + half of B's 1 point; B: half of A's 3 points.
  EXPECT_EQ(rowOf(rows, "A")["sb"].get<double>(), 0.5);
  EXPECT_EQ(rowOf(rows, "B")["sb"].get<double>(), 1.5);
}

// Sonneborn-Berger decides a match by the raw set values: a set of a value that is not finite
// counts for it though not for the match's own result.
TEST(StandingsPlayed, SonnebornBergerCountsSetsTheResultLeavesOut) {
  // JSON text cannot express infinity, so these encounters are built as values and not parsed from
  // a string as in the other tests.
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Json encounters;
    double pointsA, pointsB, sbA, sbB;
  };
  // In the first case the result skips the set inf:3, so B wins by 3:7 and has 2 points to A's 0.
  // Sonneborn-Berger sees one encounter for each side, a draw, and gives A half of B's 2 points,
  // which is 1, and B half of A's 0. The second case is the mirror image. In the third B wins both
  // encounters and gets the full 0 points of A.
  const Case cases[] = {
      // The result: B by the second encounter; Sonneborn-Berger: one encounter each, a draw.
      {Json::array({Json::array({Json::array({inf, 3})}), Json::array({Json::array({3, 7})})}), 0, 2, 1, 0},
      {Json::array({Json::array({Json::array({3, inf})}), Json::array({Json::array({7, 3})})}), 2, 0, 0, 1},
      // No special values: both count alike.
      {Json::array({Json::array({Json::array({2, 3})}), Json::array({Json::array({3, 7})})}), 0, 2, 0, 0},
  };
  for (const Case& c : cases) {
    GroupBuilder b("swiss", {"A", "B"});
    b.round();
    b.played("A", "B", c.encounters);
    const auto rows = b.rows();
    EXPECT_EQ(rowOf(rows, "A")["points"].get<double>(), c.pointsA) << c.encounters;
    EXPECT_EQ(rowOf(rows, "B")["points"].get<double>(), c.pointsB) << c.encounters;
    EXPECT_EQ(rowOf(rows, "A")["sb"].get<double>(), c.sbA) << c.encounters;
    EXPECT_EQ(rowOf(rows, "B")["sb"].get<double>(), c.sbB) << c.encounters;
  }
}

// When a side is a list of players, each player has an own row and gets the full points of the
// match. The opponents map names every player of the other side and, in addition, their team.
TEST(StandingsPlayed, PlayerListsCreditEachPlayerAndTheTeam) {
  GroupBuilder b("monster_dyp", {"p1", "p2", "p3", "p4"});
  b.round();
  // p2 stands before p1 here. The opponents of p3 keep that order for the single ids, but the team
  // id joins the sorted ids and reads p1_p2.
  b.win(Json::array({"p2", "p1"}), Json::array({"p3", "p4"}));
  const auto rows = b.rows();
  EXPECT_EQ(rowOf(rows, "p1")["points"], 2);
  EXPECT_EQ(rowOf(rows, "p2")["points"], 2);
  EXPECT_EQ(rowOf(rows, "p3")["points"], 0);
  EXPECT_EQ(rowOf(rows, "p1")["opponents"].dump(), R"({"p3":1,"p4":1,"p3_p4":1})");
  EXPECT_EQ(rowOf(rows, "p3")["opponents"].dump(), R"({"p2":-1,"p1":-1,"p1_p2":-1})");
  // Each player of the losing team has two opponents with 2 points each.
  EXPECT_EQ(rowOf(rows, "p3")["bh1"], 4);
  // The team id in the opponents map does not count as a third opponent: the sum stays 4 and is
  // divided by two players, which gives 2.
  EXPECT_EQ(rowOf(rows, "p3")["averageBh1"], 2);
  EXPECT_EQ(rowOf(rows, "p1")["sb"], 0);
}

// When the sorted columns leave entries equal, the direct match between them decides; if they have
// not met, the draw order does.
TEST(StandingsTieBreaks, HeadToHeadThenStartIndex) {
  {
    GroupBuilder b("swiss", {"B", "A", "C"});  // B draws before A
    // Points are the only sorted column, so A and B, with 2 points each, stay tied up to the
    // direct match. A won it and goes first although B was drawn before it.
    b.in.stage["standingsConfig"]["columns"] = standings::test::sortedColumns({"points"});
    b.round();
    b.win("A", "B");
    b.round();
    b.win("B", "C");
    EXPECT_EQ(orderOf(b.rows()), (std::vector<std::string>{"A", "B", "C"}));
  }
  {
    GroupBuilder b("swiss", {"B", "A", "C", "D"});
    b.in.stage["standingsConfig"]["columns"] = standings::test::sortedColumns({"points"});
    b.round();
    // A and B both have 2 points but have not played each other, and the same holds for C and D
    // with 0. Both pairs keep their draw order.
    b.win("A", "C");
    b.win("B", "D");
    EXPECT_EQ(orderOf(b.rows()), (std::vector<std::string>{"B", "A", "C", "D"}));
  }
}

// An entry with meta fields has its rows built before they are sorted; without
// any, the entries are ranked before their rows are built. Both rank alike,
// circular head-to-head results, deactivated and paused entries, previous
// results and entries without matches included, and give the same rows.
TEST(StandingsTieBreaks, RowsWithAndWithoutMetaFieldsRankAlike) {
  const std::vector<std::vector<std::string>> columnSets = {{"points"},
                                                            {"points", "bh1", "bh2", "sb"},
                                                            {"goalsDiff", "matchesWon"},
                                                            {"prelimResult", "points"},
                                                            {"lastRound", "name", "points"}};
  for (const auto& columns : columnSets)
    for (bool hideRemoved : {true, false}) {
      // Builds the same group twice, with the meta field of F as the only difference, so a
      // difference in order can only come from the way the rows were built.
      auto build = [&](bool meta) {
        GroupBuilder b("swiss", {"A", "B", "C", "D", "E", "F"});
        b.in.stage["standingsConfig"]["columns"] = standings::test::sortedColumns(columns);
        b.in.stage["standingsConfig"]["hideRemoved"] = hideRemoved;
        b.in.stage["standingsConfig"]["hidePaused"] = true;
        // Index 4 is E and index 5, used below, is F, which plays no match. D is paused, so the
        // group holds one entry of each special kind next to A, B and C.
        b.in.assignments[4]["deactivated"] = true;
        b.in.pausedEntries.insert("D");
        b.in.hasPreviousStage = true;
        // A and C share a previous result and D, E and F have none, so sorting by prelimResult
        // meets both ties and missing values.
        b.in.previousResults = {{"A", 2}, {"B", 1}, {"C", 2}};
        if (meta) b.in.assignments[5]["entryMeta"] = {{"seed", 1}};
        b.round();
        b.win("A", "B");
        b.win("D", "E");
        b.round();
        b.win("B", "C");
        b.played("D", "E", Json::parse("[[[5,5]]]"));
        b.round();
        // Closes the circle: A beat B, B beat C and C beat A. Each has one win in two matches, so
        // the direct results give no order among the three.
        b.win("C", "A");
        return b.rows();
      };
      const auto plain = build(false);
      auto withMeta = build(true);
      // The loop below reads both vectors by the same index, so the test must stop here if their
      // sizes differ.
      ASSERT_EQ(plain.size(), withMeta.size());
      EXPECT_EQ(orderOf(withMeta), orderOf(plain));
      for (std::size_t i = 0; i < plain.size(); ++i) {
        // The meta field adds the key seed to one row, and the hash of that row changes with it.
        // Both keys are taken out before the comparison; erasing a key that a row does not have
        // does nothing.
        Json row = withMeta[i];
        row.erase("seed");
        row.erase("hash");
        Json expected = plain[i];
        expected.erase("hash");
        EXPECT_EQ(row, expected) << columns[0] << " " << hideRemoved << " " << i;
      }
    }
}

// hideRemoved moves deactivated rows to the end but does not drop them, so four rows come back
// either way. With it the winners A and B land behind C and D; without it their 2 points keep them
// in front. An entry counts as deactivated by its own assignment, like A, or by the group's set,
// like B.
TEST(StandingsTieBreaks, DeactivatedRowsSortLastOnlyWithHideRemoved) {
  for (bool hideRemoved : {true, false}) {
    GroupBuilder b("swiss", {"A", "B", "C", "D"});
    b.in.stage["standingsConfig"]["hideRemoved"] = hideRemoved;
    b.in.assignments[0]["deactivated"] = true;
    b.in.deactivatedEntries.insert("B");  // deactivated in another discipline of the group
    b.round();
    b.win("A", "C");
    b.win("B", "D");
    const auto rows = b.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rowOf(rows, "A")["deactivated"].get<bool>());
    EXPECT_TRUE(rowOf(rows, "B")["deactivated"].get<bool>());
    if (hideRemoved)
      EXPECT_EQ(orderOf(rows), (std::vector<std::string>{"C", "D", "A", "B"}));
    else
      EXPECT_EQ(orderOf(rows), (std::vector<std::string>{"A", "B", "C", "D"}));
  }
}

// A won the match and would rank first; the paused flag outweighs the points. The row stays in the
// list, only at its end.
TEST(StandingsTieBreaks, PausedRowsSortLastWithHidePaused) {
  GroupBuilder b("swiss", {"A", "B"});
  b.in.stage["standingsConfig"]["hidePaused"] = true;
  b.in.pausedEntries.insert("A");
  b.round();
  b.win("A", "B");
  const auto rows = b.rows();
  EXPECT_EQ(orderOf(rows), (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(rowOf(rows, "A")["paused"].get<bool>());
}

TEST(StandingsTieBreaks, EntryWithoutMatchesSortsByItsColumns) {
  GroupBuilder b("swiss", {"A", "B", "C"});
  b.in.stage["standingsConfig"]["columns"] = standings::test::sortedColumns({"points"});
  b.round();
  b.played("A", "B", Json::parse("[[[3,7]]]"));  // B wins, A has 0 points from one match
  const auto rows = b.rows();
  // C has no match and 0 points like A: the zero-match rule is off, so the
  // draw order decides.
  EXPECT_EQ(orderOf(rows), (std::vector<std::string>{"B", "A", "C"}));
}

// Rows are compared as ordered JSON: the keys must come out in exactly this sequence, with the
// fields of entryMeta between paused and matches. A new field in the row therefore needs its place
// in the list below.
TEST(StandingsRows, FieldOrderIdsMetaAndHash) {
  GroupBuilder b("swiss", {"A", "B"});
  b.in.assignments[0]["entryMeta"] = {{"bucketAssignments", Json::array()}, {"lives", 99}};
  // Without a draw order B needs a start index from elsewhere; it must not collide with the 0 that
  // A has.
  b.in.assignments[1].erase("drawOrder");
  b.round();
  b.win("A", "B");
  const auto rows = b.rows();
  const Json& a = rowOf(rows, "A");
  std::vector<std::string> keys;
  for (auto it = a.begin(); it != a.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {"_id",
                                             "entryId",
                                             "tournamentId",
                                             "stageId",
                                             "disciplineId",
                                             "groupId",
                                             "startIndex",
                                             "order",
                                             "deactivated",
                                             "paused",
                                             "bucketAssignments",
                                             "lives",
                                             "matches",
                                             "points",
                                             "pointsPerMatch",
                                             "correctedPointsPerMatch",
                                             "hasCorrectedValue",
                                             "matchesWon",
                                             "matchesLost",
                                             "matchesDraw",
                                             "matchesDiff",
                                             "setsWon",
                                             "setsLost",
                                             "setsDiff",
                                             "encounterWon",
                                             "encounterLost",
                                             "encounterDraw",
                                             "encounterDiff",
                                             "goals",
                                             "goalsIn",
                                             "goalsDiff",
                                             "bh1",
                                             "bh2",
                                             "averageBh1",
                                             "averageBh2",
                                             "sb",
                                             "opponents",
                                             "rank",
                                             "result",
                                             "prelimResult",
                                             "lastRound",
                                             "firstRound",
                                             "finalResult",
                                             "hash"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(a["_id"], "g_A");
  EXPECT_EQ(a["lives"], 0);  // the stats value wins over the meta field
  EXPECT_EQ(a["hash"].get<std::string>().size(), 40u);
  // B has no draw order: the count of assignments that have one (1) plus a
  // running counter.
  EXPECT_EQ(rowOf(rows, "B")["startIndex"], 1);

  // The same input has to give the same hash when the rows are computed a second time.
  const auto again = b.rows();
  EXPECT_EQ(rowOf(again, "A")["hash"], a["hash"]);
  // A still wins at 7:4, so its points and won matches stay as they were. The hash must change
  // through the goals alone.
  b.in.matches[0]["encounters"] = Json::parse("[[[7,4]]]");
  const auto changed = b.rows();
  EXPECT_NE(rowOf(changed, "A")["hash"], a["hash"]);
}

// An entry that joined after round 1 and has played too few matches gets a corrected average, in
// which the missing matches pull its value down. Entries that started in round 1 keep their plain
// points per match.
TEST(StandingsRows, CorrectedPointsPerMatchForLateEntries) {
  Json options = standings::test::defaultOptions();
  options["pointsForWin"] = 1;
  GroupBuilder b("monster_dyp", {"A", "B", "C", "D", "E", "F", "G"}, options);
  b.round();
  b.win("A", "B");
  b.win("C", "D");
  b.round();
  b.win("A", "C");
  b.win("B", "D");
  b.win("F", "G");
  b.round();
  b.win("E", "A");
  b.win("B", "C");
  // Byes are not rated here and add no match. A and B therefore have four matches and C and D
  // three, which gives the 3.5 and the 4 in the threshold below.
  b.bye("D");
  b.win("G", "F");
  b.round();
  b.win("E", "D");
  b.win("A", "B");
  b.bye("C");
  b.win("F", "G");
  const auto rows = b.rows();
  const Json& e = rowOf(rows, "E");
  // Regular entries A-D: mean points per match (0.75 + 0.5 + 0.33 + 0) / 4,
  // threshold min(round(0.75 x 3.5), round(0.75 x 4)) = 3; E started in
  // round 3 with 2 matches: (2 + (2 - 3) x 0.395) / 2 = 0.8025.
  EXPECT_TRUE(e["hasCorrectedValue"].get<bool>());
  EXPECT_EQ(e["pointsPerMatch"].get<double>(), 1);
  // The 0.8025 is rounded to two decimals. pointsPerMatch above keeps the uncorrected 2 / 2 = 1.
  EXPECT_EQ(e["correctedPointsPerMatch"].get<double>(), 0.8);
  EXPECT_FALSE(rowOf(rows, "A")["hasCorrectedValue"].get<bool>());
  // C won one of three matches. It started in round 1, so its corrected value is just 1/3 rounded
  // to two decimals.
  EXPECT_EQ(rowOf(rows, "C")["correctedPointsPerMatch"].get<double>(), 0.33);
  // F and G started in round 2 with exactly the threshold of 3 matches: not below it, so not corrected.
  for (const char* late : {"F", "G"}) {
    EXPECT_EQ(rowOf(rows, late)["matches"], 3) << late;
    EXPECT_FALSE(rowOf(rows, late)["hasCorrectedValue"].get<bool>()) << late;
    EXPECT_EQ(rowOf(rows, late)["correctedPointsPerMatch"], rowOf(rows, late)["pointsPerMatch"]) << late;
  }
}

// Lives are maxLostMatches minus the lost matches plus the entry's own offset. A lost none and
// keeps 2, B lost two and has 0.
TEST(StandingsRows, LivesOfLastOneStanding) {
  Json options = standings::test::defaultOptions();
  options["maxLostMatches"] = 2;
  GroupBuilder b("last_one_standing", {"A", "B", "C"}, options);
  // The offset is a meta field of the assignment, so it raises the lives of C alone and also
  // appears as a field in its row.
  b.in.assignments[2]["entryMeta"] = {{"maxLostMatchesOffset", 1}};
  b.round();
  b.win("A", "B");
  b.round();
  b.win("A", "C");
  b.round();
  b.win("C", "B");
  const auto rows = b.rows();
  EXPECT_EQ(rowOf(rows, "A")["lives"], 2);
  EXPECT_EQ(rowOf(rows, "B")["lives"], 0);
  EXPECT_EQ(rowOf(rows, "C")["lives"], 2);  // 2 - 1 + offset 1
  EXPECT_EQ(rowOf(rows, "C")["maxLostMatchesOffset"], 1);
}

// B has no place from the previous stage and gets -1, even though such a stage exists. Its win in
// this stage does not change that.
TEST(StandingsRows, PrelimResultComesFromThePreviousStage) {
  GroupBuilder b("swiss", {"A", "B"});
  b.in.hasPreviousStage = true;
  b.in.previousResults["A"] = 3;
  b.round();
  b.win("B", "A");
  const auto rows = b.rows();
  EXPECT_EQ(rowOf(rows, "A")["prelimResult"], 3);
  EXPECT_EQ(rowOf(rows, "B")["prelimResult"], -1);
}

}  // namespace calculator_test
