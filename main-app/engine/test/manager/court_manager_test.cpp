/*
 * Runs CourtManager against an in-memory tournament and checks which match ends up on which court.
 * The usual path is to start a stage so that its group has matches, add courts, save an assignment
 * that tells each court which groups it serves, and then call assignMatches. The tests read the
 * outcome back through p.reader instead of keeping their own picture of it. Courts are addressed
 * by their position in courtIds, so courts have to be recorded there before any helper is given an
 * index.
 */
#include "manager/court_manager.hpp"

#include <gtest/gtest.h>

#include <set>

#include "core/record.hpp"
#include "group_manager_fixture.hpp"

namespace zel::test {
namespace {

class CourtFlowTest : public FlowTest {
 protected:
  CourtManager courts{services};
  // Ids in the order the courts were recorded. Helper indexes are positions in this list and start
  // at 0, while court numbers start at 1, so index 4 is the fifth court.
  std::vector<std::string> courtIds;

  // Uses the fixture's default "manual" announcement, so placed matches stay planned unless a test
  // changes that option.
  void SetUp() override { makeTournament(); }

  // Appends, so a later call continues the indexes: after addCourts(2), addCourts(1) creates the
  // court at index 2.
  void addCourts(int n) {
    for (const auto& c : courts.addCourts(t, n)) courtIds.push_back(str(c, "_id"));
  }

  // Gives null while no match is on the court. The index is not checked, so the court must already
  // be in courtIds.
  Json onCourt(int index) { return p.reader.activeMatchByCourt(t, courtIds[static_cast<std::size_t>(index)]); }

  // The court's record only carries the match id, so the match itself is read in a second step. A
  // free court gives an empty Json.
  Json matchOnCourt(int index) {
    Json am = onCourt(index);
    return am.is_object() ? p.reader.matchById(str(am, "matchId")) : Json();
  }

  // Every court serves only the given groups.
  void serve(int court, const std::vector<std::string>& groups, bool active = true) {
    std::string c = courtIds[static_cast<std::size_t>(court)];
    // The id joins court and tournament, so each court has one assignment per tournament. This
    // only saves the record; the tests place matches with a separate assignMatches call.
    p.writer.saveCourtAssignments(Json::array({Json{{"_id", c + "_" + t},
                                                    {"tournamentId", t},
                                                    {"courtId", c},
                                                    {"active", active},
                                                    {"disciplineIds", Json::array()},
                                                    {"groupIds", toJsonList(groups)}}}));
  }

  // The prefix becomes part of the player ids, so stages with different prefixes share no players
  // and cannot block each other's matches.
  std::string startedStage(const std::string& mode, int entries, const std::string& prefix) {
    std::string s = makeStage(mode, entries, flowOptions(), prefix);
    StageManager(services, s).start(true);
    return s;
  }
};

TEST_F(CourtFlowTest, AddCourtsNumbersOnFromTheExistingOnes) {
  addCourts(4);
  Json added = courts.addCourts(t, 2);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0]["number"], 5);
  EXPECT_EQ(added[0]["name"], "5");
  EXPECT_EQ(added[1]["number"], 6);
  EXPECT_EQ(added[1]["name"], "6");
  EXPECT_EQ(courts.addCourts(t, 1, 0)[0]["number"], 7);  // 0 counts as no start
  // The start value is the last number taken, not the first one given: 10 leads to 11.
  EXPECT_EQ(courts.addCourts(t, 1, 10)[0]["number"], 11);
}

// All three courts list the groups in the same order. Group a alone has enough players for two
// matches at once, so courts that each began at the head of the list would not spread over a, b
// and c.
TEST_F(CourtFlowTest, FreeCourtsStartAtDifferentGroups) {
  std::string a = onlyGroup(startedStage("round_robin", 4, "a"));
  std::string b = onlyGroup(startedStage("round_robin", 4, "b"));
  std::string c = onlyGroup(startedStage("round_robin", 4, "c"));
  addCourts(3);
  for (int k = 0; k < 3; ++k) serve(k, {a, b, c});
  // The return value lists the courts that are still without a match.
  Json empty = courts.assignMatches(t);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(str(onCourt(0), "groupId"), a);
  EXPECT_EQ(str(onCourt(1), "groupId"), b);
  EXPECT_EQ(str(onCourt(2), "groupId"), c);
  // Manual announcement only plans.
  EXPECT_EQ(str(matchOnCourt(0), "state"), "planned");
  EXPECT_FALSE(flag(onCourt(0), "announced"));
}

TEST_F(CourtFlowTest, AutomaticAnnouncementStartsTheMatch) {
  // Has to be set before assignMatches, which decides at placement whether the match is announced
  // as well.
  p.writer.updateTournamentOptions(t, Json{{"matchAnnouncement", "automatic"}});
  std::string a = onlyGroup(startedStage("swiss", 4, "a"));
  addCourts(1);
  serve(0, {a});
  courts.assignMatches(t);
  EXPECT_TRUE(flag(onCourt(0), "announced"));
  EXPECT_EQ(str(matchOnCourt(0), "state"), "running");
  // The clock stands still during the test, so the start time can be compared exactly.
  EXPECT_EQ(str(matchOnCourt(0), "startTime"), isoTime(clock.now()));
}

TEST_F(CourtFlowTest, BusyAndPausedEntriesAreSkipped) {
  // Two disciplines with the same four players: a match of the second group
  // that shares a player with the first court's match must wait.
  std::string a = onlyGroup(startedStage("round_robin", 4, "p"));
  // Created without entries because the players must be the ones from the first stage; the prefix
  // only shows in the discipline's name here.
  std::string s2 = makeStage("round_robin", 0, flowOptions(), "x");
  Json d2 = p.reader.disciplinesByStage(s2)[0];
  // These ids equal the ones makeStage built from the prefix "p", which makes them the same
  // players in both disciplines.
  Json same = Json::array({flowPlayer("p1"), flowPlayer("p2"), flowPlayer("p3"), flowPlayer("p4")});
  p.writer.addEntriesToDiscipline(same, t, str(d2, "_id"), s2);
  StageManager(services, s2).start(true);
  std::string b = onlyGroup(s2);
  addCourts(2);
  serve(0, {a});
  serve(1, {b});
  courts.assignMatches(t);
  std::set<std::string> busy;
  for (const auto& id : strings(matchOnCourt(0), "entryIds")) busy.insert(id);
  // B's matches in play order: the first one free of court 1's players is
  // placed, and an earlier one had to wait.
  std::vector<Json> ordered;
  for (const auto& m : p.reader.matchesByGroup(b)) ordered.push_back(m);
  // Play order is the round's order first and the match's order within it second, so (0, 1) comes
  // before (1, 0).
  std::stable_sort(ordered.begin(), ordered.end(), [](const Json& x, const Json& y) {
    if (integer(x, "roundOrder") != integer(y, "roundOrder"))
      return integer(x, "roundOrder") < integer(y, "roundOrder");
    return integer(x, "order") < integer(y, "order");
  });
  int skipped = 0;
  Json expected;
  for (const auto& m : ordered) {
    bool free = true;
    // One busy player is enough to rule a match out. Of the six pairings of four players, only one
    // avoids both players of a given match.
    for (const auto& id : strings(m, "entryIds")) free = free && !busy.count(id);
    if (free) {
      expected = m;
      break;
    }
    ++skipped;
  }
  ASSERT_TRUE(expected.is_object());
  EXPECT_EQ(str(onCourt(1), "matchId"), str(expected, "_id"));
  // Makes sure the case really occurred: if the first match had been free, the check above would
  // also pass without busy players being considered.
  EXPECT_GT(skipped, 0);

  // A paused entry's matches are never placed.
  std::string s3 = makeStage("round_robin", 0, flowOptions(), "y");
  Json d3 = p.reader.disciplinesByStage(s3)[0];
  p.writer.addEntriesToDiscipline(Json::array({flowPlayer("y1"), flowPlayer("y2")}), t, str(d3, "_id"), s3);
  StageManager(services, s3).start(true);
  // Paused after the start, so the match already exists. It is the only one in a group of two,
  // which leaves the court nothing else to take.
  p.writer.pauseEntry("y1");
  addCourts(1);
  serve(2, {onlyGroup(s3)});
  Json empty = courts.assignMatches(t);
  // The first two courts still hold their unplayed matches, so only the new court is reported.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(str(empty[0], "_id"), courtIds[2]);
}

// Eight players give four matches in the first swiss round, enough for three courts. The third one
// stays empty because its assignment is inactive, not for lack of matches.
TEST_F(CourtFlowTest, InactiveAssignmentsAndTheirMatches) {
  std::string a = onlyGroup(startedStage("swiss", 8, "a"));
  addCourts(3);
  serve(0, {a});
  serve(1, {a});
  serve(2, {a}, false);
  Json empty = courts.assignMatches(t);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(str(empty[0], "_id"), courtIds[2]);
  // Court 2's match is announced, court 1's only planned; both lose their court.
  Json announced = matchOnCourt(1);
  p.writer.announceMatches({str(announced, "_id")});
  Json planned = matchOnCourt(0);
  Json off = Json::array();
  for (int k = 0; k < 2; ++k) {
    std::string c = courtIds[static_cast<std::size_t>(k)];
    // The same id that serve builds, so this addresses the existing assignment. Both records go
    // into one array because they are applied in one call.
    off.push_back(Json{{"_id", c + "_" + t},
                       {"tournamentId", t},
                       {"courtId", c},
                       {"active", false},
                       {"disciplineIds", Json::array()},
                       {"groupIds", Json::array({a})}});
  }
  p.writer.saveCourtAssignments(off);
  courts.applyCourtAssignments(off);
  EXPECT_TRUE(onCourt(0).is_null());
  EXPECT_EQ(str(reload(planned), "state"), "open");
  // The running match stays on its court although the assignment is now inactive; only the planned
  // one was taken off and opened again.
  EXPECT_EQ(str(onCourt(1), "matchId"), str(announced, "_id"));
  EXPECT_EQ(str(reload(announced), "state"), "running");
}

// Six players give three matches in the first round, so another match is waiting when the first
// one is done.
TEST_F(CourtFlowTest, APlayedMatchFreesItsCourtForTheNextOne) {
  std::string s = startedStage("swiss", 6, "a");
  std::string a = onlyGroup(s);
  addCourts(1);
  serve(0, {a});
  courts.assignMatches(t);
  Json first = matchOnCourt(0);
  save(first, 7, 3);
  // The result alone is not expected to bring the next match; this second call places it.
  courts.assignMatches(t);
  Json second = matchOnCourt(0);
  ASSERT_TRUE(second.is_object());
  EXPECT_NE(str(second, "_id"), str(first, "_id"));
  EXPECT_EQ(str(second, "state"), "planned");
}

TEST_F(CourtFlowTest, ManualPlacementMovesOrSwaps) {
  std::string a = onlyGroup(startedStage("swiss", 8, "a"));
  // Only indexes 1 and 2 serve a group. The fifth court serves none, so placing by hand works
  // without an assignment.
  addCourts(5);
  serve(1, {a});
  serve(2, {a});
  courts.assignMatches(t);
  Json m2 = matchOnCourt(1);
  Json m3 = matchOnCourt(2);
  // Onto the empty fifth court: it moves.
  courts.assignMatch(t, str(m2, "_id"), courtIds[4]);
  EXPECT_TRUE(onCourt(1).is_null());
  EXPECT_EQ(str(onCourt(4), "matchId"), str(m2, "_id"));
  EXPECT_EQ(str(reload(m2), "state"), "planned");
  // Onto a court holding another match: the two swap.
  courts.assignMatch(t, str(m2, "_id"), courtIds[2]);
  EXPECT_EQ(str(onCourt(2), "matchId"), str(m2, "_id"));
  EXPECT_EQ(str(onCourt(4), "matchId"), str(m3, "_id"));
  // An unplaced match onto an occupied court takes its place; the other is open again.
  Json open;
  // Two of the four first-round matches are on courts, so open ones remain; the loop keeps the
  // last it finds.
  for (const auto& m : p.reader.matchesByGroup(a))
    if (str(m, "state") == "open") open = m;
  ASSERT_TRUE(open.is_object());
  courts.assignMatch(t, str(open, "_id"), courtIds[4]);
  EXPECT_EQ(str(onCourt(4), "matchId"), str(open, "_id"));
  EXPECT_EQ(str(reload(m3), "state"), "open");
  // Swapping with an empty court does nothing.
  courts.swapMatches(t, courtIds[0], courtIds[4]);
  EXPECT_EQ(str(onCourt(4), "matchId"), str(open, "_id"));
}

// Index 0 holds a running match, index 1 a played one, and both courts are removed. Index 2 stays,
// which is why one court is left at the end.
TEST_F(CourtFlowTest, RemovingCourtsResetsOnlyMatchesInPlay) {
  std::string a = onlyGroup(startedStage("swiss", 6, "a"));
  addCourts(3);
  for (int k = 0; k < 3; ++k) serve(k, {a});
  courts.assignMatches(t);
  Json running = matchOnCourt(0);
  p.writer.announceMatches({str(running, "_id")});
  Json played = matchOnCourt(1);
  // A result saved while the match is still on its court.
  StageManager(services, str(played, "stageId")).saveMatchResult(reload(played), oneSet(7, 2), false, true, Json());
  courts.removeCourtsAndResetMatches(t, {courtIds[0], courtIds[1]});
  EXPECT_EQ(p.reader.courtsByTournament(t).size(), 1u);
  Json reset = reload(running);
  EXPECT_EQ(str(reset, "state"), "open");
  EXPECT_TRUE(reset["startTime"].is_null());
  Json kept = reload(played);
  EXPECT_EQ(str(kept, "state"), "played");
  // The winner is the index of the side, so 0 is the first entry, which won 7:2.
  EXPECT_EQ(kept["winner"], 0);
}

TEST_F(CourtFlowTest, EnsureCourtsAndMovingCourtsToAStage) {
  std::string d;
  std::string s = makeStage("swiss", 4, flowOptions(), "a", &d);
  StageManager(services, s).start();
  // Called after the stage has started, because the new courts are expected to serve its group.
  courts.ensureCourts(t, 2);
  Json list = p.reader.courtsByTournament(t);
  ASSERT_EQ(list.size(), 2u);
  for (const auto& c : list) courtIds.push_back(str(c, "_id"));
  Json first = p.reader.courtAssignmentById(t, courtIds[0]);
  EXPECT_EQ(str(first, "_id"), courtIds[0] + "_" + t);
  EXPECT_EQ(first["groupIds"], Json::array({onlyGroup(s)}));
  EXPECT_EQ(first["disciplineIds"], Json::array({d}));
  EXPECT_TRUE(flag(first, "active"));
  courts.ensureCourts(t, 1);  // never fewer
  EXPECT_EQ(p.reader.courtsByTournament(t).size(), 2u);

  // A second stage of the discipline takes over the courts; an inactive
  // court stays inactive.
  serve(1, {onlyGroup(s)}, false);
  // Added directly to the same discipline, since makeStage would create a new one and the courts
  // would have nothing to follow.
  Json next = p.writer.addStage(t, {d}, Json{{"name", "F"}, {"tournamentMode", "swiss"}, {"options", flowOptions()}});
  std::string s2 = str(next, "_id");
  p.writer.updateEntryAssignments({}, s2, std::nullopt, false);
  // The courts are pointed at the groups of the new stage, so it needs one before they are moved.
  StageManager(services, s2).addGroup("X", Json::object(), Json());
  courts.moveCourtsToStage(s2);
  std::string g2 = onlyGroup(s2);
  EXPECT_EQ(p.reader.courtAssignmentById(t, courtIds[0])["groupIds"], Json::array({g2}));
  Json second = p.reader.courtAssignmentById(t, courtIds[1]);
  EXPECT_EQ(second["groupIds"], Json::array({g2}));
  EXPECT_EQ(second["disciplineIds"], Json::array({d}));
  EXPECT_FALSE(flag(second, "active"));
}

TEST_F(CourtFlowTest, AFreeCourtIsFilledByAPreDraw) {
  // With pre-draw on, the courts freed by the last results of a swiss round
  // get the next round's matches without anyone drawing it.
  std::string s = makeStage("swiss", 8, flowOptions(false, Json{{"preDrawMatches", true}}), "a");
  StageManager(services, s).start();
  std::string a = onlyGroup(s);
  addCourts(4);
  for (int k = 0; k < 4; ++k) serve(k, {a});
  courts.assignMatches(t);
  // Scores run from 7:0 to 7:3, so each match has a winner, as these options do not allow draws.
  for (int k = 0; k < 4; ++k) save(matchOnCourt(k), 7, k);
  Json empty = courts.assignMatches(t);
  EXPECT_TRUE(empty.empty());
  ASSERT_EQ(p.reader.roundsByGroup(a).size(), 2u);
  for (int k = 0; k < 4; ++k) {
    Json m = matchOnCourt(k);
    ASSERT_TRUE(m.is_object()) << k;
    // Round indexes start at 0, so 1 is the second round.
    EXPECT_EQ(integer(p.reader.roundById(str(m, "roundId")), "index"), 1);
  }
}

}  // namespace
}  // namespace zel::test
