/*
 * Checks how stages and groups are started, drawn, scored, paused, reset and taken back, by
 * calling StageManager and GroupManager and reading the stored records through p.reader. Managers
 * are mostly built afresh for a single call, so what one call leaves for the next is in the store.
 * Match records held in locals are copies that go stale after a write, which is why the tests call
 * reload() before they compare or pass a match on. The bracket tests look their matches up by
 * round index, because results in early rounds fill the sides of later ones.
 */
#include "manager/group_manager.hpp"

#include <gtest/gtest.h>

#include "core/record.hpp"
#include "group_manager_fixture.hpp"
#include "manager/group_manager_support.hpp"
#include "util/core_error.hpp"

namespace zel::test {
namespace {

// Only the tournament is made up front. The tests build their own stages, since mode, entry count
// and options differ from test to test.
class GroupFlowTest : public FlowTest {
 protected:
  void SetUp() override { makeTournament(); }
};

TEST(MatchStateFromSides, Table) {
  // One row: the sides as JSON text, the state the match has now, and the state expected from
  // both.
  struct Case {
    const char* sides;
    const char* current;
    const char* state;
  };
  // The number of sides counts before the current state: a single side is a bye even for a played
  // match. A planned match stays planned with a null side, whereas paused is dropped and worked
  // out anew, so two known sides give open. The nested rows are teams, where one null member is
  // enough for incomplete.
  const Case cases[] = {
      {R"([])", "", "bye"},
      {R"(["a"])", "played", "bye"},
      {R"(["a","b"])", "", "open"},
      {R"(["a",null])", "", "incomplete"},
      {R"([["a",null],["b","c"]])", "", "incomplete"},
      {R"([["a","d"],["b","c"]])", "", "open"},
      {R"(["a","b"])", "running", "running"},
      {R"(["a",null])", "planned", "planned"},
      {R"(["a","b"])", "paused", "open"},
  };
  // EXPECT lets the remaining rows run after a mismatch, so the message carries both inputs to
  // tell which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(managers::stateFromSides(Json::parse(c.sides), c.current), c.state) << c.sides << " " << c.current;
}

// No group is made by hand here: start() has to create it, move the entries in and draw the first
// round in a single call.
TEST_F(GroupFlowTest, StartingAStageWithoutGroupsCreatesTheCommonGroupWithItsEntries) {
  std::string s = makeStage("swiss", 6);
  Json stage = StageManager(services, s).start();
  EXPECT_EQ(str(stage, "state"), "running");
  Json groups = p.reader.groupsByStage(s);
  // ASSERT and not EXPECT, because groups[0] is read right below and an empty list would have no
  // such element.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(str(groups[0], "name"), "COMMON-QUALIFICATION");
  EXPECT_EQ(str(groups[0], "state"), "running");
  EXPECT_EQ(p.reader.entryIdsByGroup(str(groups[0], "_id")).size(), 6u);
  // Every entry got a draw position and plays exactly once in the first round.
  Json matches = matchesOf(str(groups[0], "_id"));
  // Six entries paired two by two give 6 / 2 = 3 matches.
  ASSERT_EQ(matches.size(), 3u);
  // insert() reports false for an id that is already in the set, which catches an entry drawn
  // twice. The size check after the loop catches one that was left out.
  std::set<std::string> seen;
  for (const auto& m : matches) {
    EXPECT_EQ(str(m, "state"), "open");
    for (const auto& id : strings(m, "entryIds")) EXPECT_TRUE(seen.insert(id).second) << id;
  }
  EXPECT_EQ(seen.size(), 6u);
  for (const auto& rel : p.reader.entryAssignmentsByGroup(str(groups[0], "_id")))
    EXPECT_TRUE(field(rel, "drawOrder") != nullptr);
  // Starting it again changes nothing.
  auto before = p.changeHandler.getNewTransactions(false);
  // The count covers the whole store and not just this group, so a second start that made another
  // group with its own matches would show up too.
  std::size_t matchCount = p.store().matches.size();
  StageManager(services, s).start();
  EXPECT_EQ(p.store().matches.size(), matchCount);
}

// The first start() stops at group-creation and makes no group. Calling start(true) from that
// state skips the step and takes the stage on to running.
TEST_F(GroupFlowTest, GroupModesGoToGroupCreationUnlessSkipped) {
  std::string s = makeStage("round_robin", 4);
  EXPECT_EQ(str(StageManager(services, s).start(), "state"), "group-creation");
  EXPECT_TRUE(p.reader.groupsByStage(s).empty());
  EXPECT_EQ(str(StageManager(services, s).start(true), "state"), "running");
  // Four entries have 4 * 3 / 2 = 6 pairings, so the start makes all rounds. A first round alone
  // would hold 2 matches.
  EXPECT_EQ(matchesOf(onlyGroup(s)).size(), 6u);  // the whole round robin of four
}

// Unpreparing has two outcomes: a lone group is removed with the stage back to planned, while
// several groups survive, emptied of their matches.
TEST_F(GroupFlowTest, UnpreparingRemovesASingleGroupButKeepsSeveral) {
  std::string s1 = makeStage("swiss", 4, flowOptions(), "a");
  StageManager(services, s1).start();
  StageManager(services, s1).unprepare();
  EXPECT_TRUE(p.reader.groupsByStage(s1).empty());
  EXPECT_EQ(str(p.reader.stageById(s1), "state"), "planned");

  // Made with zero entries, because the entries are put straight into the two groups below.
  std::string s2 = makeStage("round_robin", 0, flowOptions(), "b");
  StageManager st(services, s2);
  Json g1 = st.addGroup("A", Json::object(), Json());
  Json g2 = st.addGroup("B", Json::object(), Json());
  Json d = p.reader.disciplinesByStage(s2)[0];
  Json list = Json::array({flowPlayer("b1"), flowPlayer("b2"), flowPlayer("b3")});
  // The last argument names the group, so b1 to b3 land in A, and the next call puts b4 to b6 in
  // B.
  p.writer.addEntriesToDiscipline(list, t, str(d, "_id"), s2, str(g1, "_id"));
  p.writer.addEntriesToDiscipline(Json::array({flowPlayer("b4"), flowPlayer("b5"), flowPlayer("b6")}), t, str(d, "_id"),
                                  s2, str(g2, "_id"));
  st.start(true);
  // Three entries have 3 * 2 / 2 = 3 pairings. Byes are subtracted because an odd group leaves one
  // entry without an opponent in a round.
  EXPECT_EQ(matchesOf(str(g1, "_id")).size() - matchesIn(str(g1, "_id"), "bye").size(), 3u);
  st.unprepare();
  // The groups are read again, since g1 and g2 still hold the records as they were when the groups
  // were added.
  Json groups = p.reader.groupsByStage(s2);
  ASSERT_EQ(groups.size(), 2u);
  for (const auto& g : groups) {
    EXPECT_EQ(str(g, "state"), "planned");
    EXPECT_TRUE(matchesOf(str(g, "_id")).empty());
  }
}

// Two entries have just one possible pairing. The first round uses it up, so the next draw has
// nothing left to offer.
TEST_F(GroupFlowTest, NoNewRoundSetsTheFlagAndRemovingTheRoundResetsIt) {
  std::string s = makeStage("swiss", 2);
  StageManager(services, s).start();
  std::string g = onlyGroup(s);
  save(matchesOf(g)[0], 7, 3);
  // Caught by hand instead of with EXPECT_THROW, so that the name carried by the error can be
  // checked as well.
  try {
    StageManager(services, s).newRound();
    ADD_FAILURE() << "expected NoNewRoundPossibleError";
  } catch (const NoNewRoundPossibleError& e) {
    EXPECT_EQ(e.name(), "NoNewRoundPossibleError");
  }
  // The flag is stored although the call threw, so this error does leave a change in the group at
  // this level.
  EXPECT_TRUE(flag(p.reader.groupById(g), "noNewRoundPossible"));
  StageManager(services, s).removeLastRound();
  EXPECT_FALSE(flag(p.reader.groupById(g), "noNewRoundPossible"));
  // With its round gone the pairing is free again: the same two entries are drawn and the group is
  // back to one match.
  StageManager(services, s).newRound();  // the first round again
  EXPECT_EQ(matchesOf(g).size(), 1u);
  EXPECT_FALSE(flag(p.reader.groupById(g), "noNewRoundPossible"));
}

// Walks through the kinds of result in turn: live, draw, win and incomplete. The stage is made
// with draws allowed, without which 7:7 would not count as a result.
TEST_F(GroupFlowTest, RecordingResults) {
  std::string s = makeStage("swiss", 4, flowOptions(true));
  StageManager(services, s).start();
  std::string g = onlyGroup(s);
  Json m = matchesOf(g)[0];

  // A live result changes points and the live flag, never the state.
  save(m, 3, 2, true);
  Json live = reload(m);
  EXPECT_EQ(str(live, "state"), "open");
  EXPECT_EQ(live["points"], Json::array({3, 2}));
  EXPECT_TRUE(flag(live, "isLiveResult"));
  EXPECT_FALSE(field(live, "winner"));

  // A complete tie where draws are allowed: winner -1 and draw.
  save(m, 7, 7);
  Json drawn = reload(m);
  EXPECT_EQ(str(drawn, "state"), "played");
  // -1 stands for a match without a winner, since 0 and 1 are the indexes of the sides.
  EXPECT_EQ(drawn["winner"], -1);
  EXPECT_EQ(drawn["draw"], true);
  EXPECT_EQ(drawn["adminConfirmation"], true);
  // The end time comes from the test's own clock, which is why it can be compared exactly.
  EXPECT_EQ(str(drawn, "endTime"), isoTime(clock.now()));

  // A complete win names the first side with the most points.
  Json other = matchesOf(g)[1];
  // 2:7 gives the second side the most points, and sides are counted from 0, hence winner 1.
  save(other, 2, 7);
  EXPECT_EQ(reload(other)["winner"], 1);
  EXPECT_EQ(reload(other)["draw"], false);

  // An incomplete entry for a match not yet played keeps state and winner.
  Json third = matchesOf(g)[0];
  Json open = Json();
  // Four entries give two first-round matches, and both got a result above. When the search finds
  // no open match, a new round has to supply one.
  for (const auto& x : matchesOf(g))
    if (str(x, "state") == "open") open = x;
  if (open.is_null()) {
    StageManager(services, s).newRound();
    for (const auto& x : matchesOf(g))
      if (str(x, "state") == "open") open = x;
  }
  ASSERT_TRUE(open.is_object());
  // The nesting is encounters, then sets, then points: one encounter with one set of 3 against a
  // missing score. The null keeps the result incomplete, so the match stays open and is not marked
  // as confirmed.
  StageManager(services, s)
      .saveMatchResult(open, Json::array({Json::array({Json::array({3, nullptr})})}), false, true, Json());
  Json partial = reload(open);
  EXPECT_EQ(str(partial, "state"), "open");
  EXPECT_FALSE(field(partial, "winner"));
  EXPECT_EQ(partial["adminConfirmation"], false);
}

TEST_F(GroupFlowTest, ACorrectionWithIncompleteInputUndoesThePlayedState) {
  std::string s = makeStage("swiss", 4);
  StageManager(services, s).start();
  Json m = matchesOf(onlyGroup(s))[0];
  save(m, 7, 1);
  // One encounter without any sets is the incomplete input. The match is reloaded first, so that
  // the manager is handed the played record and not the open one from before save().
  StageManager(services, s).saveMatchResult(reload(m), Json::array({Json::array()}), false, true, Json());
  Json after = reload(m);
  EXPECT_EQ(str(after, "state"), "open");
  // The old outcome is set to null and not left standing, otherwise an open match would still show
  // a winner.
  EXPECT_TRUE(after["winner"].is_null());
  EXPECT_TRUE(after["points"].is_null());
  EXPECT_TRUE(after["draw"].is_null());
}

// Proposals come from entries, here a and b. The test follows how the confirmations of one
// encounter grow, stay the same and start over.
TEST_F(GroupFlowTest, ProposalsConfirmOrReplaceTheEncounter) {
  std::string s = makeStage("swiss", 4);
  StageManager(services, s).start();
  Json m = matchesOf(onlyGroup(s))[0];
  std::string a = str(m["entries"], 0), b;
  a = m["entries"][0].get<std::string>();
  b = m["entries"][1].get<std::string>();
  // Just the sets of one encounter: its index, 0, is passed to proposeEncounterResult()
  // separately.
  Json sets = Json::array({Json::array({7, 4})});
  StageManager(services, s).proposeEncounterResult(a, m, Json::array({"c1"}), 0, sets);
  Json first = reload(m);
  // A single proposal is enough to make the match played. It does not count as an admin
  // confirmation, which stays false.
  EXPECT_EQ(str(first, "state"), "played");
  // The outer array has one list per encounter, and the inner one holds the entries that agreed to
  // it.
  EXPECT_EQ(first["confirmations"], Json::array({Json::array({a})}));
  EXPECT_EQ(first["courts"], Json::array({"c1"}));
  EXPECT_EQ(first["adminConfirmation"], false);
  // The same sets again only add the proposer.
  StageManager(services, s).proposeEncounterResult(b, first, Json::array(), 0, sets);
  Json second = reload(m);
  EXPECT_EQ(second["confirmations"], Json::array({Json::array({a, b})}));
  // The second proposal passed an empty court list, which must not wipe the court stored by the
  // first.
  EXPECT_EQ(second["courts"], Json::array({"c1"}));
  // The same entry proposing the same sets twice must not be listed twice.
  StageManager(services, s).proposeEncounterResult(b, second, Json::array(), 0, sets);
  EXPECT_EQ(reload(m)["confirmations"], Json::array({Json::array({a, b})}));
  // Other sets replace the encounter and restart the confirmations.
  StageManager(services, s).proposeEncounterResult(b, reload(m), Json::array(), 0, Json::array({Json::array({2, 7})}));
  Json third = reload(m);
  EXPECT_EQ(third["confirmations"], Json::array({Json::array({b})}));
  // 2:7 turns the earlier 7:4 around, so the winner moves from side 0 to side 1, and a's agreement
  // to the old score no longer counts.
  EXPECT_EQ(third["winner"], 1);
}

// Pausing applies to a match still to be played. Once it is played, the call leaves the state
// alone, as the last step shows.
TEST_F(GroupFlowTest, PauseAndResume) {
  std::string s = makeStage("swiss", 4);
  StageManager(services, s).start();
  std::string g = onlyGroup(s);
  Json m = matchesOf(g)[0];
  StageManager(services, s).pauseMatch(m);
  EXPECT_EQ(str(reload(m), "state"), "paused");
  StageManager(services, s).resumeMatch(reload(m));
  EXPECT_EQ(str(reload(m), "state"), "open");
  save(m, 7, 0);
  StageManager(services, s).pauseMatch(reload(m));
  EXPECT_EQ(str(reload(m), "state"), "played");
}

// The group is pushed through its states with p.writer directly, so that the refusals can be
// reached without playing anything. The order matters: an expectation relies on the state written
// just before it.
TEST_F(GroupFlowTest, ErrorTexts) {
  std::string s = makeStage("swiss", 4);
  Json group = StageManager(services, s).addGroup("A", Json::object(), Json());
  std::string g = str(group, "_id");
  Json d = p.reader.disciplinesByStage(s)[0];
  p.writer.updateEntryAssignments({"p1", "p2", "p3", "p4"}, s, g, true);
  // A finished group refuses both start and deletion, with a different text for each.
  p.writer.updateGroup(g, Json{{"state", "finished"}});
  EXPECT_ENGINE_ERROR(GroupManager(services, g).start("swiss", flowOptions()), "Group not ready");
  EXPECT_ENGINE_ERROR(GroupManager(services, g).deleteGroup(), "Group already started");
  p.writer.updateGroup(g, Json{{"state", "planned"}});
  EXPECT_ENGINE_ERROR(GroupManager(services, "nope").start("swiss", flowOptions()), "Group not found: nope");
  // This match is never stored. The refusal is about the group's state, so it comes before
  // anything that would depend on the match being there.
  Json fake = Json{{"_id", "x"}, {"groupId", g}, {"entries", Json::array({"p1", "p2"})}, {"state", "open"}};
  EXPECT_ENGINE_ERROR(
      GroupManager(services, g).saveMatchResult(fake, "swiss", flowOptions(), oneSet(7, 1), false, true, Json()),
      "Cannot save result: group is not running");
  // Ready is tried as well as planned: neither is enough to take results.
  p.writer.updateGroup(g, Json{{"state", "ready"}});
  EXPECT_ENGINE_ERROR(
      GroupManager(services, g).saveMatchResult(fake, "swiss", flowOptions(), oneSet(7, 1), false, true, Json()),
      "Cannot save result: group is not running");
  // Back to planned, so that the next errors are about the mode and not about the group's state.
  p.writer.updateGroup(g, Json{{"state", "planned"}});
  EXPECT_ENGINE_ERROR(GroupManager(services, g).removeLastRound("round_robin"),
                      "Removing the last round is not allowed for this mode");
  EXPECT_ENGINE_ERROR(GroupManager(services, g).start("no_such_mode", flowOptions()), "Unsupported tournament mode");
  // With a second group the target for new entries is no longer clear, so leaving out the group
  // turns into an error.
  StageManager(services, s).addGroup("B", Json::object(), Json());
  EXPECT_ENGINE_ERROR(StageManager(services, s).addEntries(Json::array({flowPlayer("p9")}), "single", str(d, "_id")),
                      "Cannot add entries to stage with multiple groups, without specifying the group");
  EXPECT_ENGINE_ERROR(StageManager(services, "nope").newRound(), "Stage not found: nope");
  // The failed calls wrote nothing: the group is still planned without rounds.
  EXPECT_EQ(str(p.reader.groupById(g), "state"), "planned");
  EXPECT_TRUE(p.reader.roundsByGroup(g).empty());
  // Deletion now goes through because the group is planned, where the finished state refused it
  // above. groupOrNullById() answers with null for the missing group.
  GroupManager(services, g).deleteGroup();
  EXPECT_TRUE(p.reader.groupOrNullById(g).is_null());
}

// The five entries all end up in the one common group, which is too large for a poule. The error
// has to name the count and the group.
TEST_F(GroupFlowTest, PouleBracketsNeedThreeOrFourEntries) {
  std::string s = makeStage("poules", 5);
  try {
    StageManager(services, s).start(true);
    ADD_FAILURE() << "expected InvalidPouleSizeError";
  } catch (const InvalidPouleSizeError& e) {
    EXPECT_EQ(e.details()["count"], 5);
    EXPECT_EQ(e.details()["pouleName"], "COMMON-QUALIFICATION");
  }
  // Four entries is the upper bound that still works, so the same call must produce matches.
  std::string s4 = makeStage("poules", 4, flowOptions(), "q");
  StageManager(services, s4).start(true);
  EXPECT_FALSE(matchesOf(onlyGroup(s4)).empty());
}

// Both cases give null and not an error: first the option is off, then the mode has no pre-draw at
// all.
TEST_F(GroupFlowTest, PreDrawFollowsTheModeAndItsOption) {
  std::string s = makeStage("swiss", 6);
  StageManager(services, s).start();
  std::string g = onlyGroup(s);
  EXPECT_TRUE(StageManager(services, s).preDrawMatch(g).is_null());  // preDrawMatches off
  std::string s2 = makeStage("round_robin", 4, flowOptions(), "r");
  StageManager(services, s2).start(true);
  EXPECT_TRUE(StageManager(services, s2).preDrawMatch(onlyGroup(s2)).is_null());  // no pre-draw in the mode
}

TEST_F(GroupFlowTest, LateCheckInIntoASwissGroup) {
  std::string d;
  // The last argument receives the id of the discipline, which addEntries() needs below.
  std::string s = makeStage("swiss", 4, flowOptions(), "p", &d);
  StageManager(services, s).start();
  std::string g = onlyGroup(s);
  // No group is named. That is allowed here because the stage has a single group, so p5 can only
  // go there.
  StageManager(services, s).addEntries(Json::array({flowPlayer("p5")}), "single", d);
  EXPECT_EQ(p.reader.entryIdsByGroup(g).size(), 5u);
  // The newcomer is drawn in: no entry twice in the first round.
  std::set<std::string> seen;
  // Being assigned to the group is not enough: p5 must also appear in one of its matches.
  bool newcomer = false;
  for (const auto& m : matchesOf(g))
    for (const auto& id : strings(m, "entryIds")) {
      EXPECT_TRUE(seen.insert(id).second) << id;
      newcomer = newcomer || id == "p5";
    }
  EXPECT_TRUE(newcomer);
}

// Four entries in a knock-out bracket: two semi-finals, the third-place match
// and the final, by round index.
class BracketFlowTest : public GroupFlowTest {
 protected:
  // Filled in by startBracket(), which has to run before any of the lookups below.
  std::string s, g;
  void startBracket(bool thirdPlace) {
    s = makeStage("elimination", 4, flowOptions(false, Json{{"eliminationThirdPlace", thirdPlace}}));
    StageManager(services, s).start();
    g = onlyGroup(s);
  }
  // Searches by the stored index and not by position in the list. An unknown index gives an empty
  // array, so callers that take [0] need a round that exists.
  Json roundMatches(int index) {
    for (const auto& r : p.reader.roundsByGroup(g))
      if (integer(r, "index") == index) return p.reader.matchesByRound(str(r, "_id"));
    return Json::array();
  }
  // The final is the last round and the third-place match the one before it: with four entries the
  // rounds are 0 for the semi-finals, 1 for third place and 2 for the final.
  Json final() { return roundMatches(static_cast<int>(p.reader.roundsByGroup(g).size()) - 1)[0]; }
  Json third() { return roundMatches(static_cast<int>(p.reader.roundsByGroup(g).size()) - 2)[0]; }
};

TEST_F(BracketFlowTest, WinnersMoveOnAndTheBracketEndsWithOneChampion) {
  startBracket(true);
  ASSERT_EQ(p.reader.roundsByGroup(g).size(), 3u);
  Json semis = roundMatches(0);
  ASSERT_EQ(semis.size(), 2u);
  // Before any semi-final is decided the final exists without its sides, hence incomplete.
  EXPECT_EQ(str(final(), "state"), "incomplete");
  save(semis[0], 7, 2);
  save(semis[1], 3, 7);
  Json f = final();
  EXPECT_EQ(str(f, "state"), "open");
  // 7:2 sends side 0 of the first semi-final on and 3:7 sends side 1 of the second. They keep the
  // order of the semi-finals, and the third-place match gets the other two in the same order.
  EXPECT_EQ(f["entries"], Json::array({semis[0]["entries"][0], semis[1]["entries"][1]}));
  EXPECT_EQ(third()["entries"], Json::array({semis[0]["entries"][1], semis[1]["entries"][0]}));
  EXPECT_EQ(str(third(), "state"), "open");
  save(f, 7, 5);
  EXPECT_EQ(final()["winner"], 0);
}

// The round for third place is still created when the option is off. Its match is skipped, even
// after both losers are known.
TEST_F(BracketFlowTest, TheThirdPlaceMatchIsSkippedWhenSwitchedOff) {
  startBracket(false);
  Json semis = roundMatches(0);
  save(semis[0], 7, 2);
  save(semis[1], 3, 7);
  EXPECT_EQ(str(third(), "state"), "skipped");
  // A skipped match stays skipped through pause and resume.
  StageManager(services, s).pauseMatch(third());
  StageManager(services, s).resumeMatch(third());
  EXPECT_EQ(str(third(), "state"), "skipped");
}

// The bracket is started without draws, so 7:7 decides nothing: the match stays open and nobody
// moves on to the final.
TEST_F(BracketFlowTest, ATieIsNoResultInAKnockOutMatch) {
  startBracket(true);
  Json semi = roundMatches(0)[0];
  save(semi, 7, 7);
  Json stored = reload(semi);
  EXPECT_EQ(str(stored, "state"), "open");
  EXPECT_FALSE(field(stored, "winner"));
  EXPECT_EQ(str(final(), "state"), "incomplete");
}

TEST_F(BracketFlowTest, ChangedSidesClearALaterResult) {
  startBracket(true);
  Json semis = roundMatches(0);
  save(semis[0], 7, 2);
  save(semis[1], 3, 7);
  save(final(), 7, 1);
  ASSERT_EQ(str(final(), "state"), "played");
  // Correcting the first semi-final gives the final another side: its result
  // goes, and the match can be played anew.
  save(reload(semis[0]), 1, 7);
  Json f = final();
  EXPECT_EQ(f["entries"][0], semis[0]["entries"][1]);
  EXPECT_EQ(str(f, "state"), "open");
  EXPECT_TRUE(f["winner"].is_null());
  EXPECT_EQ(f["encounters"], Json::array());
  // Resetting it leaves the final with a missing side.
  StageManager(services, s).resetMatch(reload(semis[0]));
  EXPECT_EQ(str(reload(semis[0]), "state"), "open");
  EXPECT_EQ(str(final(), "state"), "incomplete");
  EXPECT_TRUE(final()["entries"][0].is_null());
  // An incomplete correction of the other semi-final takes its winner out of
  // the final too.
  StageManager(services, s).saveMatchResult(reload(semis[1]), Json::array({Json::array()}), false, true, Json());
  EXPECT_EQ(str(reload(semis[1]), "state"), "open");
  EXPECT_TRUE(final()["entries"][1].is_null());
}

// With one court and two matches ready, just one can be placed. Which of them it is does not
// matter, since the reset takes a side from both.
TEST_F(BracketFlowTest, AMatchOnACourtThatLosesASideLeavesTheCourt) {
  startBracket(true);
  Json semis = roundMatches(0);
  save(semis[0], 7, 2);
  save(semis[1], 3, 7);
  CourtManager courts(services);
  courts.addCourts(t, 1);
  courts.moveCourtsToStage(s);
  courts.assignMatches(t);
  // The third-place match or the final is planned on the only court.
  ASSERT_EQ(p.reader.activeMatchesByTournament(t).size(), 1u);
  std::string onCourt = str(p.reader.activeMatchesByTournament(t)[0], "matchId");
  ASSERT_EQ(str(p.reader.matchById(onCourt), "state"), "planned");
  // Resetting a semi-final takes a side out of both later matches: the one on
  // the court is no longer playable and must not stay planned there.
  StageManager(services, s).resetMatch(reload(semis[0]));
  Json m = p.reader.matchById(onCourt);
  EXPECT_EQ(str(m, "state"), "incomplete");
  // A second assignment must not bring the incomplete match back on the court either.
  courts.assignMatches(t);
  for (const auto& am : p.reader.activeMatchesByTournament(t))
    EXPECT_NE(str(am, "matchId"), onCourt) << "a match with a missing side is on a court";
}

// Resuming works the state out from the sides and does not simply open the match: the final has no
// sides yet, so it goes back to incomplete.
TEST_F(BracketFlowTest, APausedMatchWithAMissingSideResumesIncomplete) {
  startBracket(true);
  StageManager(services, s).pauseMatch(final());
  EXPECT_EQ(str(final(), "state"), "paused");
  StageManager(services, s).resumeMatch(final());
  EXPECT_EQ(str(final(), "state"), "incomplete");
}

}  // namespace
}  // namespace zel::test
