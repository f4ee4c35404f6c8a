/*
 * Drives the tournament manager's operations and checks what surrounds each call: the records
 * written, the pending transaction and its name, the log lines, and whether free courts were
 * filled. Most tests bring the shared fixture into a known state, run one operation and read the
 * result back through the reader or the store. Three table-driven tests carry the general
 * contract: how operations are logged and named, how bad input is refused, and how an operation
 * refused halfway is undone. Set-up calls also write, log and name batches, so tests flush and
 * drain them before counting changes or comparing lines.
 */
#include "manager/tournament_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/ids.hpp"
#include "core/record_hasher.hpp"
#include "standings/qualification_seeder.hpp"
#include "tournament_manager_fixture.hpp"
#include "util/core_error.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

namespace {

// Wraps one pair of points in three arrays, so enc(7, 3) gives [[[7,3]]]. That is one level deeper
// than the [[7,3]] handed to proposeEncounterResult, which addresses a single encounter by its
// index.
Json enc(int a, int b) { return Json::array({Json::array({Json::array({a, b})})}); }

// Turns the store into one string so that two moments can be compared with ==. A changed value, a
// missing or added record and a different record order each alter the text. The collection name is
// written before each record, so a record that moved to another collection also shows, while an
// empty collection adds nothing.
std::string fingerprint(TournamentRepos& store) {
  std::string out = store.tournament() ? store.tournament()->dump() : "";
  for (Collection* c : store.collections())
    for (const Json* r : c->all()) out += c->name() + r->dump();
  return out;
}

}  // namespace

// ---- shared helpers --------------------------------------------------------------

TEST(BuildDefaultStageOptions, GivesEveryDefaultWithOneMatchConfiguration) {
  Json o = buildDefaultStageOptions();
  // Comparing the dumped text pins the order of the keys as well as the values, because the JSON
  // type keeps insertion order. A new default therefore has to be added here at the same position
  // as in the builder.
  EXPECT_EQ(o.dump(), Json::parse(R"({"pointsForWin":2,"pointsForDraw":1,"courtsPerMatch":1,"maxLostMatches":3,
    "byeRating":false,"useCloseMatchRating":false,"closeMatchDifference":1,"closeMatchPointsWin":2,
    "closeMatchPointsLoose":1,"numPlayersPerTeam":1,"hasMatchConfiguration":false,
    "matchConfigurations":[{"name":"Default","draw":false,"numPoints":7,"numSets":1,"twoAhead":false,"quickEntry":false}],
    "eliminationThirdPlace":true,"preventByes":false,"preDrawMatches":false,"pairingStyle":"monrad",
    "randomizeEntries":true})")
                          .dump());
}

// Each case overrides a few fields and looks at one place in the result. Fields of a match
// configuration are given flat at the top level but must land in the single default configuration:
// {"numPoints":11,"numSets":3} changes those two there and leaves "name", "draw", "twoAhead" and
// "quickEntry" at their defaults.
TEST(BuildDefaultStageOptions, InputFieldsReplaceTheirDefaults) {
  struct Case {
    const char* input;
    // A JSON pointer into the built options, for instance /matchConfigurations/0/name for the name
    // inside the first configuration.
    const char* path;
    // JSON text rather than a plain value, so an expected string carries its own quotes, as in
    // "dutch".
    const char* expected;
  };
  const Case cases[] = {
      {R"({"pointsForWin":3})", "/pointsForWin", "3"},
      {R"({"maxLostMatches":2})", "/maxLostMatches", "2"},
      {R"({"pairingStyle":"dutch"})", "/pairingStyle", R"("dutch")"},
      {R"({"randomizeEntries":false})", "/randomizeEntries", "false"},
      {R"({"eliminationThirdPlace":false})", "/eliminationThirdPlace", "false"},
      {R"({"name":"Main"})", "/matchConfigurations/0/name", R"("Main")"},
      {R"({"numPoints":11,"numSets":3})", "/matchConfigurations/0",
       R"({"name":"Default","draw":false,"numPoints":11,"numSets":3,"twoAhead":false,"quickEntry":false})"},
      {R"({"draw":true,"twoAhead":true,"quickEntry":true})", "/matchConfigurations/0",
       R"({"name":"Default","draw":true,"numPoints":7,"numSets":1,"twoAhead":true,"quickEntry":true})"},
      {R"({"numRoundsPlanned":5})", "/numRoundsPlanned", "5"},
      {R"({"bucketCategories":[{"categoryId":"c","buckets":[]}]})", "/bucketCategories",
       R"([{"categoryId":"c","buckets":[]}])"},
  };
  for (const auto& c : cases) {
    Json o = buildDefaultStageOptions(Json::parse(c.input));
    EXPECT_EQ(o.at(Json::json_pointer(c.path)).dump(), Json::parse(c.expected).dump()) << c.input;
    // Overrides must edit the default configuration in place; appending a second one would pass
    // the pointer check for some cases but not this one.
    EXPECT_EQ(o["matchConfigurations"].size(), 1u);
  }
  // These two fields have no default. They are missing from the options unless the input gives
  // them, so a reader must allow for their absence.
  EXPECT_FALSE(buildDefaultStageOptions().contains("numRoundsPlanned"));
  EXPECT_FALSE(buildDefaultStageOptions().contains("bucketCategories"));
}

TEST(NotSetBucket, IsTheMutedDashItem) {
  // The id is a JSON null, not an empty string, and the code is an en dash, which dump() writes as
  // plain UTF-8 instead of an escape.
  EXPECT_EQ(notSetBucket("No bucket").dump(), R"({"bucketId":null,"name":"No bucket","code":"–","color":"muted"})");
}

// ---- creation --------------------------------------------------------------------------

TEST_F(ManagerTest, CreateTournamentWritesTheDefaultsAndStartsFromNothing) {
  // Fills a tournament with a discipline and entries first, so that the empty collections checked
  // below prove that creating a tournament clears the previous one.
  checkIn(4);
  // A planned table count of 0 goes in here, and the expected record below has 1, so the count is
  // raised to at least one on creation.
  m.createTournament("boule", Json{{"name", "Open"}, {"code", "X1"}, {"numTablesPlanned", 0}},
                     Json{{"matchAnnouncement", "manual"}});
  EXPECT_EQ(store.disciplines.size(), 0u);
  EXPECT_EQ(store.entries.size(), 0u);
  // Numbering restarts with the tournament: -1 means that none has been made yet, which is why the
  // first transaction below gets number 0.
  EXPECT_EQ(p.changeHandler.lastTransactionNumber(), -1);
  Json t = *store.tournament();
  std::string now = isoTime(clock.now());
  Json expected = Json::parse(R"({"_id":"t1","code":"X1","sport":"boule","name":"Open","description":"",
    "startTime":"","endTime":"","entryFee":false,"numTablesPlanned":1,"options":{"brasquelAppEnabled":false,
    "appCheckInAllowed":false,"disableSingleDisciplineCheckInMode":false,"shareOnResultPage":false,
    "multiDisciplineTournament":false,"matchAnnouncement":"manual","activeMatchSize":"normal",
    "longMatchIndicatorEnabled":true,"longMatchIndicatorThreshold":0,"preRegistration":false,
    "preRegistrationPublicWaitlist":false},"adminIds":[],"state":"planned","createdAt":"","updatedAt":""})");
  // The four times are blank in the literal and filled from the fixture clock. Assigning to a key
  // that already exists keeps its position, so the dumped texts can still be compared.
  for (const char* k : {"startTime", "endTime", "createdAt", "updatedAt"}) expected[k] = now;
  EXPECT_EQ(t.dump(), expected.dump());
  Json tx = *p.changeHandler.createTransaction();
  EXPECT_EQ(tx["name"], "CREATE_TOURNAMENT");
  EXPECT_EQ(tx["number"], 0);
  // The batch holds the new tournament alone. Clearing the old one leaves no removal changes in
  // it, and the earlier check-in changes are gone as well.
  EXPECT_EQ(tx["changes"].size(), 1u);
  EXPECT_EQ(tx["changes"][0]["change"], "ADD_TOURNAMENT");
}

TEST_F(ManagerTest, AddDisciplineWithStageGivesTheDisciplineAndAPlannedStage) {
  m.createTournament("table_soccer");
  // The last object carries extra fields for the discipline itself, so preRegistrationLimit ends
  // up next to the name and not in the options of the stage.
  Json discipline =
      m.addDisciplineWithStage("Doubles", "D", "Qualification", "byp", "swiss", buildDefaultStageOptions(),
                               Json{{"columns", Json::array()}}, Json{{"preRegistrationLimit", 16}});
  EXPECT_EQ(discipline["name"], "Doubles");
  EXPECT_EQ(discipline["shortName"], "D");
  EXPECT_EQ(discipline["entryType"], "byp");
  EXPECT_EQ(discipline["preRegistrationLimit"], 16);
  EXPECT_EQ(discipline["order"], 0);
  Json stages = p.reader.stagesByDiscipline(str(discipline, "_id"));
  // Stops the test here if the stage is missing, since the next lines index into the list.
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_EQ(stages[0]["name"], "Qualification");
  EXPECT_EQ(stages[0]["tournamentMode"], "swiss");
  EXPECT_EQ(stages[0]["state"], "planned");
  EXPECT_EQ(stages[0]["standingsConfig"], Json({{"columns", Json::array()}}));
}

// ---- log lines, transaction names and the court assignment -------------------------------

// Every locked operation: its info line, the name it gives the pending
// transaction and, where it can be seen, whether it ends with the automatic
// court assignment. Set-ups: "C" check-in with p1..p8 in a swiss singles
// discipline; "K" the same with two courts; "R" the stage running on two courts
// with every court emptied again; "P" check-in with p9 pre-registered.
TEST_F(ManagerTest, OperationsLogTheirCallNameTheTransactionAndAssignCourtsAsListed) {
  // NO demands that no match is on a court after the operation, YES that at least one is. UNSEEN
  // skips the check for rows where that count would not tell whether the automatic assignment ran.
  enum Assign { NO, YES, UNSEEN };
  struct Case {
    const char* setup;
    std::function<std::string()> op;  // runs the operation, gives the expected line
    const char* transaction;
    Assign assign;
  };
  // Ids are looked up when an operation runs, not when the table is built, because the set-up of a
  // case runs later. The table's lambdas capture by reference for the same reason.
  auto g = [&] { return groupId(); };
  // Courts are addressed by their position in the reader's list, so 0 and 1 are valid in the
  // set-ups with two courts.
  auto court = [&](int k) { return str(p.reader.courtsByTournament("t1")[static_cast<std::size_t>(k)], "_id"); };
  auto firstEntry = [&](const std::string& mid) { return str(p.reader.matchById(mid)["entryIds"], "0"); };
  (void)firstEntry;
  // The expected lines pin how arguments are printed: ids and lists of ids in full, larger objects
  // as "...", and several omitted optional arguments as "undefined". For example, checking in n1
  // without a stage or group gives addEntriesToDiscipline([n1], <discipline>, undefined,
  // undefined).
  const std::vector<Case> cases = {
      {"C",
       [&] {
         m.updateTournament(Json{{"name", "N"}});
         return std::string("updateTournament(...)");
       },
       "UPDATE_TOURNAMENT", UNSEEN},
      {"C",
       [&] {
         m.addDisciplineWithStage("Doubles", "D", "Q", "byp", "elimination", Json::object(), Json::object());
         return std::string("addDisciplineWithStage(Doubles, D, Q, byp, elimination, ..., ..., ...)");
       },
       "ADD_DISCIPLINE_WITH_STAGE", UNSEEN},
      {"C",
       [&] {
         m.addDiscipline("Doubles", "D", "byp");
         return std::string("addDiscipline(Doubles, D, byp, ...)");
       },
       "ADD_DISCIPLINE", UNSEEN},
      {"R",
       [&] {
         m.updateDiscipline(d, Json{{"name", "X"}});
         return "updateDiscipline(" + d + ", ...)";
       },
       "UPDATE_DISCIPLINE", NO},
      {"C",
       [&] {
         m.deleteDiscipline(d);
         return "deleteDiscipline(" + d + ")";
       },
       "DELETE_DISCIPLINE", UNSEEN},
      {"R",
       [&] {
         // Changing options ends with a court assignment, while updateDiscipline above, which
         // changes plain fields, leaves the courts empty.
         m.updateOptionsForDiscipline(d, Json{{"pointsForWin", 3}});
         return "updateOptionsForDiscipline(" + d + ", ...)";
       },
       "UPDATE_DISCIPLINE_OPTIONS", YES},
      {"R",
       [&] {
         m.addStage("Final", "elimination", Json::object(), Json::object(), {d});
         return "addStage(Final, elimination, ..., ..., [" + d + "])";
       },
       "ADD_STAGE", NO},
      {"R",
       [&] {
         m.updateStage(s, Json{{"name", "Q2"}});
         return "updateStage(" + s + ", ...)";
       },
       "UPDATE_STAGE", NO},
      {"R",
       [&] {
         m.updateStageAndGroups(s, "swiss", Json::object(), Json::object(), true);
         return "updateStageAndGroups(" + s + ", swiss, ..., ..., true, undefined)";
       },
       "UPDATE_STAGE_AND_GROUPS", YES},
      {"R",
       [&] {
         m.updateOptionsForStage(s, Json::object());
         return "updateOptionsForStage(" + s + ", ...)";
       },
       "UPDATE_STAGE_OPTIONS", YES},
      {"C",
       [&] {
         m.prepareForCheckIn(2);
         return std::string("prepareForCheckIn(2)");
       },
       "PREPARE_FOR_CHECK_IN", UNSEEN},
      {"C",
       [&] {
         m.switchToPreRegistration();
         return std::string("switchToPreRegistration()");
       },
       "SWITCH_TO_PRE_REGISTRATION", UNSEEN},
      {"C",
       [&] {
         m.switchToCheckIn();
         return std::string("switchToCheckIn()");
       },
       "SWITCH_TO_CHECK_IN", UNSEEN},
      {"C",
       [&] {
         m.addEntriesToDiscipline(playerList(1, "n"), d);
         return "addEntriesToDiscipline([n1], " + d + ", undefined, undefined)";
       },
       "ADD_ENTRIES_TO_DISCIPLINE", UNSEEN},
      {"C",
       [&] {
         m.addPreRegistration(playerList(1, "n"), d);
         return "addPreRegistration([n1], " + d + ", undefined)";
       },
       "ADD_PRE_REGISTRATION", UNSEEN},
      {"P",
       [&] {
         m.savePreRegistrationOrder({"p9"}, d);
         return "savePreRegistrationOrder([p9], " + d + ")";
       },
       "SAVE_PRE_REGISTRATION_ORDER", UNSEEN},
      {"P",
       [&] {
         m.replacePreRegistration("p9", playerList(1, "n"), d);
         return "replacePreRegistration(p9, [n1], " + d + ", undefined)";
       },
       "REPLACE_PRE_REGISTRATION", UNSEEN},
      {"C",
       [&] {
         m.saveCheckInOrder({"p2", "p1"}, d);
         return "saveCheckInOrder([p2, p1], " + d + ")";
       },
       "SAVE_CHECK_IN_ORDER", UNSEEN},
      {"C",
       [&] {
         m.replaceEntryInDiscipline(d, "p1", playerEntry("n1"));
         return "replaceEntryInDiscipline(" + d + ", p1, ...)";
       },
       "REPLACE_ENTRY_IN_DISCIPLINE", UNSEEN},
      {"C",
       [&] {
         m.removeEntryFromDiscipline("p1", d);
         return "removeEntryFromDiscipline(p1, " + d + ")";
       },
       "REMOVE_ENTRY_FROM_DISCIPLINE", UNSEEN},
      {"R",
       [&] {
         m.updateEntryBuckets("p1", d, Json::array());
         return "updateEntryBuckets(p1, " + d + ", [])";
       },
       "UPDATE_ENTRY_BUCKETS", NO},
      {"P",
       [&] {
         m.updatePreRegistrationBuckets("p9", d, Json::array());
         return "updatePreRegistrationBuckets(p9, " + d + ", [])";
       },
       "UPDATE_PRE_REGISTRATION_BUCKETS", UNSEEN},
      {"P",
       [&] {
         m.removePreRegistration("p9", d);
         return "removePreRegistration(p9, " + d + ")";
       },
       "REMOVE_PRE_REGISTRATION", UNSEEN},
      {"C",
       [&] {
         m.removeEntryFromTournament("p1");
         return std::string("removeEntryFromTournament(p1)");
       },
       "REMOVE_ENTRY_FROM_TOURNAMENT", UNSEEN},
      {"P",
       [&] {
         // The logged name is shorter than the method's: the line says
         // removeAllPreRegistrationsFor, while the transaction name keeps the full wording.
         m.removeAllPreRegistrationsForEntry("p9");
         return std::string("removeAllPreRegistrationsFor(p9)");
       },
       "REMOVE_ALL_PRE_REGISTRATIONS_FOR_ENTRY", UNSEEN},
      {"R",
       [&] {
         m.assignEntriesToGroup({"p1"}, s, g());
         return "assignEntriesToGroup([p1], " + s + ", " + g() + ")";
       },
       "ASSIGN_ENTRIES_TO_GROUP", NO},
      {"R",
       [&] {
         m.markDisciplinesAsPaid("p1", Json::array({Json{{"disciplineId", d}, {"paid", true}}}));
         return std::string("markDisciplinesAsPaid(p1, ...)");
       },
       "MARK_DISCIPLINES_PAID", NO},
      {"K",
       [&] {
         // This set-up has courts but a stage that has not started, so any match found on a court
         // afterwards was placed by the start itself.
         m.startStages({s});
         return "startStages([" + s + "], ...)";
       },
       "START_STAGES", YES},
      {"R",
       [&] {
         m.addGroup(d, s, "B", Json::object(), "swiss");
         return "addGroup(" + d + ", " + s + ", B, ..., swiss)";
       },
       "ADD_GROUP", NO},
      {"R",
       [&] {
         // The id is read before the removal because the expected line still needs it once the
         // group is gone.
         std::string id = g();
         m.removeGroup(id);
         return "removeGroup(" + id + ")";
       },
       "REMOVE_GROUP", UNSEEN},
      {"R",
       [&] {
         // The proposing entry is taken from the match's own entryIds. An entry that does not play
         // in the match is refused with "Entry not part of match", as the table of bad input
         // shows.
         std::string mid = matchId(0), e = str(p.reader.matchById(mid)["entryIds"][0], "");
         e = p.reader.matchById(mid)["entryIds"][0].get<std::string>();
         m.proposeEncounterResult(e, mid, 0, Json::parse("[[7,3]]"));
         return "proposeEncounterResult(" + e + ", " + mid + ", 0, ...)";
       },
       "PROPOSE_ENCOUNTER_RESULT", YES},
      {"R",
       [&] {
         std::string mid = matchId(0);
         // The fourth argument is left to its default and still appears in the line, as an empty
         // list.
         m.saveMatchResult(mid, enc(7, 3), true);
         return "saveMatchResult(" + mid + ", ..., true, [])";
       },
       "SAVE_MATCH_RESULT", YES},
      {"R",
       [&] {
         std::string mid = matchId(0);
         m.saveLiveMatchResult(mid, enc(3, 1));
         return "saveLiveMatchResult(" + mid + ", ...)";
       },
       "SAVE_LIVE_MATCH_RESULT", YES},
      {"R",
       [&] {
         std::string mid = matchId(0);
         m.resetMatch(mid);
         return "resetMatch(" + mid + ")";
       },
       "RESET_MATCH", YES},
      {"R",
       [&] {
         std::string mid = matchId(0);
         // The line logs this call as deactivateMatch, and resumeMatch below as activateMatch,
         // while the transactions are named PAUSE_MATCH and RESUME_MATCH. Anything that searches
         // the log has to use the logged names.
         m.pauseMatch(mid);
         return "deactivateMatch(" + mid + ")";
       },
       "PAUSE_MATCH", YES},
      {"R",
       [&] {
         std::string mid = matchId(0);
         m.resumeMatch(mid);
         return "activateMatch(" + mid + ")";
       },
       "RESUME_MATCH", YES},
      {"R",
       [&] {
         m.updateStandingsConfig(s, Json::object());
         return "updateStandingsConfig(" + s + ", ...)";
       },
       "UPDATE_STANDINGS_CONFIG", NO},
      {"R",
       [&] {
         m.addCourts(1);
         return std::string("addCourts(1, undefined)");
       },
       "ADD_COURTS", YES},
      {"R",
       [&] {
         // Goes from two courts to three and leaves them unfilled, unlike addCourts above, which
         // ends with a court assignment.
         m.ensureCourts(3);
         return std::string("ensureCourts(3)");
       },
       "ENSURE_COURTS", NO},
      {"R",
       [&] {
         std::string c = court(0);
         m.removeCourts({c});
         return "removeCourts([" + c + "])";
       },
       "REMOVE_COURTS", YES},
      {"R",
       [&] {
         Json c = p.reader.courtsByTournament("t1")[0];
         c["name"] = "Centre";
         m.saveCourts(Json::array({c}));
         return "saveCourts([" + str(c, "_id") + "])";
       },
       "SAVE_COURTS", YES},
      {"R",
       [&] {
         // The row goes back exactly as it was read, yet the operation still names the batch and
         // still fills the courts.
         Json a = p.reader.courtAssignmentById("t1", court(0));
         m.saveCourtAssignments(Json::array({a}));
         return "saveCourtAssignments([" + str(a, "_id") + "])";
       },
       "SAVE_COURT_ASSIGNMENTS", YES},
      {"R",
       [&] {
         m.markParticipant("p1", "red", true, false);
         return std::string("markParticipant(p1, red, true, false)");
       },
       "MARK_PARTICIPANT", NO},
      {"R",
       [&] {
         std::string mid = matchId(0);
         m.announceMatch(mid);
         return "announceMatch(" + mid + ")";
       },
       "ANNOUNCE_MATCH", UNSEEN},
      {"R",
       [&] {
         m.announceAllMatches();
         return std::string("announceAllMatches()");
       },
       "ANNOUNCE_ALL_MATCHES", NO},
      {"R",
       [&] {
         std::string mid = matchId(0);
         m.unannounceMatch(mid);
         return "unannounceMatch(" + mid + ")";
       },
       "UNANNOUNCE_MATCH", UNSEEN},
      {"R",
       [&] {
         m.updateTournamentSettings(Json{{"activeMatchSize", "small"}});
         return std::string("updateTournamentSettings(...)");
       },
       "UPDATE_TOURNAMENT_SETTINGS", NO},
      {"R",
       [&] {
         // Puts a match on a court itself, so a count above zero would say nothing about the
         // automatic assignment.
         std::string mid = matchId(0), c = court(1);
         m.assignMatch(mid, c);
         return "assignMatch(" + mid + ", " + c + ")";
       },
       "ASSIGN_MATCH", UNSEEN},
      {"R",
       [&] {
         std::string mid = matchId(0);
         m.reannounce("p1", mid);
         return "reannounce(p1, " + mid + ")";
       },
       "REANNOUNCE_ENTRY", NO},
      {"R",
       [&] {
         std::string mid = matchId(0);
         m.clearReannouncements("p1", mid);
         return "clearReannouncements(p1, " + mid + ")";
       },
       "CLEAR_REANNOUNCEMENTS", NO},
      {"R",
       [&] {
         // The entry is paused without being taken off the courts, and the free courts stay empty.
         // The removing variant, which does refill them, has its own test below.
         m.pauseEntry("p1");
         return std::string("pauseEntry(p1, false)");
       },
       "PAUSE_ENTRY", NO},
      {"R",
       [&] {
         m.unpauseEntry("p1");
         return std::string("unpauseEntry(p1)");
       },
       "UNPAUSE_ENTRY", NO},
      {"R",
       [&] {
         m.deactivateEntry("p1", {d});
         return "deactivateEntry(p1, [" + d + "])";
       },
       "DEACTIVATE_ENTRY", NO},
      {"R",
       [&] {
         m.reactivateEntry("p1", {d});
         return "reactivateEntry(p1, [" + d + "])";
       },
       "REACTIVATE_ENTRY", NO},
      {"R",
       [&] {
         m.resetDisciplineToCheckIn(d);
         return "resetDisciplineToCheckIn(" + d + ")";
       },
       "RESET_DISCIPLINE_TO_CHECK_IN", UNSEEN},
      {"R",
       [&] {
         m.forceStage(s, false);
         return "forceStage(" + s + ", false)";
       },
       "FORCE_STAGE", YES},
      {"R",
       [&] {
         m.endTournament();
         return std::string("endTournament()");
       },
       "END_TOURNAMENT", UNSEEN},
      {"R",
       [&] {
         m.finishDiscipline(d);
         return "finishDiscipline(" + d + ")";
       },
       "FINISH_DISCIPLINE", UNSEEN},
      {"R",
       [&] {
         m.deleteStage(s);
         return "deleteStage(" + s + ")";
       },
       "DELETE_STAGE", UNSEEN},
  };
  for (const auto& c : cases) {
    std::string setup = c.setup;
    if (setup == "R") {
      running(8, 2);
      // Empties the courts that the set-up filled. Without this the matches already running would
      // make each NO row fail and each YES row pass for no reason.
      freeAllCourts();
    } else {
      checkIn(8);
      if (setup == "K") m.ensureCourts(2);
      if (setup == "P") m.addPreRegistration(Json::array({playerEntry("p9")}), d);
      // The set-up operations log lines and name a batch too. Both are cleared here, so the first
      // line and the pending name read below belong to the operation under test.
      flush();
      drain();
    }
    std::string expected;
    // The operation runs and returns its expected line in one step, since the ids in that line are
    // known only then. A throw ends the whole test, not just this case.
    ASSERT_NO_THROW(expected = c.op()) << c.transaction;
    std::vector<std::string> lines = infoLines();
    ASSERT_FALSE(lines.empty()) << c.transaction;
    // Compares the first line only, because an operation may log more after announcing its own
    // call.
    EXPECT_EQ(lines.front(), expected) << c.transaction;
    EXPECT_EQ(p.changeHandler.pendingName().value_or("<none>"), c.transaction);
    // Checks both directions with one comparison: a YES row with no active match fails, and so
    // does a NO row with one.
    if (c.assign != UNSEEN) EXPECT_EQ(activeMatches() > 0, c.assign == YES) << c.transaction;
  }
}

// A batch keeps the name of its first operation until a transaction is made from it. The two marks
// and the update here end in one transaction with three changes, all under MARK_PARTICIPANT.
TEST_F(ManagerTest, TwoOperationsOfOneBatchShareTheFirstName) {
  checkIn(4);
  m.markParticipant("p1", "red", false, false);
  m.markParticipant("p2", "blue", false, false);
  m.updateTournament(Json{{"name", "Renamed"}});
  Json tx = *p.changeHandler.createTransaction();
  EXPECT_EQ(tx["name"], "MARK_PARTICIPANT");
  EXPECT_EQ(tx["changes"].size(), 3u);
}

// An operation names the batch even when it has nothing to write. The switch to pre-registration
// that follows is therefore recorded under SWITCH_TO_CHECK_IN, although it moves the tournament
// the other way.
TEST_F(ManagerTest, SwitchToCheckInInCheckInWritesNothingButNamesTheBatch) {
  checkIn(4);
  m.switchToCheckIn();
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
  EXPECT_EQ(p.changeHandler.pendingName().value_or(""), "SWITCH_TO_CHECK_IN");
  m.switchToPreRegistration();
  EXPECT_EQ(str(*store.tournament(), "state"), "pre-registration");
  EXPECT_EQ(p.changeHandler.createTransaction().value()["name"], "SWITCH_TO_CHECK_IN");
  m.switchToCheckIn();
  EXPECT_EQ(str(*store.tournament(), "state"), "check-in");
}

// The tournament's preRegistration option decides which state the preparation leads to:
// pre-registration when it is set, check-in otherwise.
TEST_F(ManagerTest, PrepareForCheckInFollowsThePreRegistrationOptionAndEnsuresCourts) {
  m.createTournament("table_soccer", Json(), Json{{"preRegistration", true}});
  m.prepareForCheckIn(3);
  EXPECT_EQ(str(*store.tournament(), "state"), "pre-registration");
  // Asking for three courts also creates three court assignments, one row for each court.
  EXPECT_EQ(store.courts.size(), 3u);
  EXPECT_EQ(store.courtAssignments.size(), 3u);
  m.createTournament("table_soccer");
  // Without a count no court is created, and the three from the first half went away with the old
  // tournament, so the list is empty.
  m.prepareForCheckIn();
  EXPECT_EQ(str(*store.tournament(), "state"), "check-in");
  EXPECT_EQ(store.courts.size(), 0u);
}

// ---- bad input ----------------------------------------------------------------------------

namespace {}  // namespace

// Every case fails with its text (and class) before anything is written; the
// failed operation's name does not label the next transaction, and the
// tournament goes on working. Set-ups as above, plus "2": two disciplines,
// p1 checked in to both; "X": a second discipline with a stage of its own.
TEST_F(ManagerTest, BadInputFailsWithItsTextBeforeAnythingIsWritten) {
  struct Case {
    const char* setup;
    std::function<void()> op;
    // A function rather than a string, because some texts contain the discipline id, which exists
    // only after the set-up has run.
    std::function<std::string()> message;
    // The name the error reports about itself. Most refusals use the plain "Error"; a few have a
    // name of their own that callers can tell apart.
    const char* errorName;
  };
  // Wraps a fixed text as a function, so that it fits the same field as the texts built from ids.
  auto text = [](std::string t) { return [t] { return t; }; };
  // Filled in by the set-ups "2" and "X". The operations capture it by reference and so see the id
  // made for the current case.
  std::string d2;
  Json noPartner = Json{{"_id", NO_PARTNER_ENTRY_ID}, {"type", "pre-registration-no-partner"}};
  const std::vector<Case> cases = {
      {"C", [&] { m.updateDiscipline("nope", Json::object()); }, text("Discipline not found: nope"), "Error"},
      {"C", [&] { m.deleteDiscipline("nope"); }, text("Discipline not found: nope"), "Error"},
      {"C", [&] { m.updateOptionsForDiscipline("nope", Json::object()); }, text("Discipline not found: nope"), "Error"},
      {"C", [&] { m.addStage("F", "elimination", Json::object(), Json::object(), {"nope"}); },
       text("Discipline not found: nope"), "Error"},
      {"C", [&] { m.addStage("F", "chess", Json::object(), Json::object(), {d}); }, text("Unknown mode chess"),
       "Error"},
      {"C", [&] { m.addDiscipline("Quads", "Q", "quad"); }, text("Unreachable case: \"quad\""), "UnreachableCaseError"},
      {"C", [&] { m.addDisciplineWithStage("Q", "Q", "S", "single", "chess", Json::object(), Json::object()); },
       text("Unknown mode chess"), "Error"},
      {"C", [&] { m.updateStage("nope", Json::object()); }, text("Stage not found: nope"), "Error"},
      {"C", [&] { m.updateStageAndGroups("nope", "swiss", Json::object(), Json::object(), true); },
       text("Stage not found: nope"), "Error"},
      {"C", [&] { m.updateOptionsForStage("nope", Json::object()); }, text("Stage not found: nope"), "Error"},
      {"C", [&] { m.addEntriesToDiscipline(Json::array({noPartner}), d); },
       text("Tried to check in a pre-registration entry with no partner"), "Error"},
      {"C",
       [&] {
         // Both players exist, so the refusal comes from the entry type alone: a team does not fit
         // a discipline for singles.
         m.addEntriesToDiscipline(Json::array({teamEntry({"p1", "p2"})}), d);
       },
       [&] { return "None of the entries fits the entry type (single) of discipline " + d; }, "Error"},
      {"C",
       [&] {
         // This team does not fit the discipline either, but its players are unknown, and that is
         // the error reported. The check of references therefore comes before the check of the
         // entry type, and it names the first missing player.
         m.addEntriesToDiscipline(Json::array({teamEntry({"n1", "n2"})}), d);
       },
       text("ID Validation failed: entry (n1_n2) references missing player (n1)"), "Error"},
      {"C", [&] { m.addEntriesToDiscipline(playerList(1, "n"), "nope"); }, text("Discipline not found: nope"), "Error"},
      {"C", [&] { m.addEntriesToDiscipline(playerList(1, "n"), d, std::string("nope")); },
       text("Stage not found: nope"), "Error"},
      {"R", [&] { m.addEntriesToDiscipline(playerList(1, "n"), d, s, std::string("nope")); },
       text("Group not found: nope"), "Error"},
      {"E", [&] { m.addEntriesToDiscipline(playerList(1, "n"), d); }, text("ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE"),
       "InvalidTournamentStateError"},
      {"R", [&] { m.addPreRegistration(playerList(1, "n"), d); }, text("ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE"),
       "InvalidTournamentStateError"},
      {"C",
       [&] {
         // Pre-registration applies the same type check as check-in and answers with the same
         // text.
         m.addPreRegistration(Json::array({teamEntry({"p1", "p2"})}), d);
       },
       [&] { return "None of the entries fits the entry type (single) of discipline " + d; }, "Error"},
      {"C", [&] { m.replacePreRegistration("p1", playerList(1, "n"), d); }, text("Pre-registration not found"),
       "Error"},
      {"P",
       [&] {
         // p9 really is pre-registered here, so the call gets past "Pre-registration not found"
         // and fails on the type of the replacement.
         m.replacePreRegistration("p9", Json::array({teamEntry({"p1", "p2"})}), d);
       },
       [&] { return "None of the entries fits the entry type (single) of discipline " + d; }, "Error"},
      {"C", [&] { m.saveCheckInOrder({"p1"}, "nope"); }, text("Stage not found"), "Error"},
      {"C", [&] { m.replaceEntryInDiscipline(d, "nope", playerEntry("n1")); }, text("Entry not found: nope"), "Error"},
      {"C", [&] { m.removeEntryFromDiscipline("p1", "nope"); }, text("Discipline not found: nope"), "Error"},
      {"P", [&] { m.moveEntryToDiscipline("p9", d); }, text("Entry is not assigned to any discipline"), "Error"},
      {"2", [&] { m.moveEntryToDiscipline("p1", d2); }, text("Entry is assigned to multiple disciplines"), "Error"},
      {"X", [&] { m.moveEntryToDiscipline("p1", d2); }, text("New discipline is not part of the current stage"),
       "Error"},
      {"P", [&] { m.updateEntryBuckets("p9", d, Json::array()); }, text("Entry is not assigned to this discipline"),
       "Error"},
      {"C", [&] { m.updatePreRegistrationBuckets("p1", d, Json::array()); },
       text("Entry is not pre-registered to this discipline"), "Error"},
      {"C", [&] { m.removeEntryFromTournament("nope"); }, text("Entry not found: nope"), "Error"},
      {"C", [&] { m.removeAllPreRegistrationsForEntry("nope"); }, text("Entry not found: nope"), "Error"},
      {"R", [&] { m.assignEntriesToGroup({"p1"}, s, "nope"); }, text("Group not found: nope"), "Error"},
      {"R", [&] { m.assignEntriesToGroup({"p1"}, "nope"); }, text("Stage not found: nope"), "Error"},
      {"C",
       [&] {
         // The known stage comes first in the list. The fingerprint taken around the call shows
         // that it is not left started when a later id is refused.
         m.startStages({s, "nope"});
       },
       text("Stage not found: nope"), "Error"},
      {"C", [&] { m.addGroup(d, std::string("nope"), "B", Json::object(), "swiss"); }, text("Stage not found"),
       "Error"},
      {"C", [&] { m.addGroup("nope", std::nullopt, "B", Json::object(), "swiss"); }, text("Stage not found"), "Error"},
      {"C", [&] { m.removeGroup("nope"); }, text("Group not found: nope"), "Error"},
      {"R", [&] { m.proposeEncounterResult("p99", matchId(0), 0, Json::parse("[[7,1]]")); },
       text("Entry not part of match"), "Error"},
      {"F",
       [&] {
         // The set-up has already confirmed a result for this match. The proposal comes from one
         // of its own entries, so the refusal can only be about the confirmation and not about
         // membership.
         std::string mid = matchId(0);
         m.proposeEncounterResult(p.reader.matchById(mid)["entryIds"][0], mid, 0, Json::parse("[[7,1]]"));
       },
       text("Match is already confirmed"), "Error"},
      {"R", [&] { m.saveMatchResult("nope", enc(7, 1), true); }, text("Match not found: nope"), "Error"},
      {"R", [&] { m.saveLiveMatchResult("nope", enc(7, 1)); }, text("Match not found: nope"), "Error"},
      {"R", [&] { m.resetMatch("nope"); }, text("Match not found: nope"), "Error"},
      {"R", [&] { m.pauseMatch("nope"); }, text("Match not found: nope"), "Error"},
      {"R", [&] { m.resumeMatch("nope"); }, text("Match not found: nope"), "Error"},
      {"R", [&] { m.announceMatch("nope"); }, text("Match not found: nope"), "Error"},
      {"R", [&] { m.newRound("nope"); }, text("Stage not found: nope"), "Error"},
      {"R", [&] { m.removeLastRound("nope"); }, text("Stage not found: nope"), "Error"},
      {"R", [&] { m.deleteStage("nope"); }, text("Stage not found: nope"), "Error"},
      {"R", [&] { m.forceStage("nope", true); }, text("Stage not found: nope"), "Error"},
      {"C", [&] { m.createStageFromSeeds("nope", "F", Json::object(), Json::array()); },
       text("Discipline not found: nope"), "Error"},
      {"R", [&] { m.removeCourts({"nope"}); }, text("ID Validation failed: court (nope) not found"), "Error"},
      {"R", [&] { m.assignMatch(matchId(0), "nope"); }, text("ID Validation failed: court (nope) not found"), "Error"},
      {"R", [&] { m.pauseEntry("nope"); }, text("Entry not found: nope"), "Error"},
      {"R", [&] { m.unpauseEntry("nope"); }, text("Entry not found: nope"), "Error"},
      {"R",
       [&] {
         // As with the stages above, the valid id comes first and must not be acted on when the
         // second is refused.
         m.deactivateEntry("p1", {d, "nope"});
       },
       text("Discipline not found: nope"), "Error"},
      {"R", [&] { m.reactivateEntry("p1", {"nope"}); }, text("Discipline not found: nope"), "Error"},
      {"R", [&] { m.reannounce("p1", "nope"); }, text("Match not found: nope"), "Error"},
      {"R", [&] { m.resumeTournament(); }, text("Cannot Resume: Tournament is not finished"), "Error"},
      {"R", [&] { m.resumeDiscipline(d); }, text("Cannot Resume: Discipline is not finished"), "Error"},
      {"R", [&] { m.finishDiscipline("nope"); }, text("Discipline not found: nope"), "Error"},
      {"R", [&] { m.resetDisciplineToCheckIn("nope"); }, text("Discipline not found: nope"), "Error"},
  };
  for (const auto& c : cases) {
    std::string setup = c.setup;
    if (setup == "R" || setup == "F") {
      running(8, 2);
      if (setup == "F") m.saveMatchResult(matchId(0), enc(7, 1), true);
    } else if (setup == "E") {
      // Set-up "E" creates a tournament with a discipline but never prepares it for check-in. It
      // is still planned, which is why checking in an entry is refused for its state.
      m.createTournament("table_soccer");
      d = str(m.addDisciplineWithStage("S", "S", "Q", "single", "swiss", Json::object(), Json::object()), "_id");
    } else {
      checkIn(8);
      if (setup == "P") m.addPreRegistration(Json::array({playerEntry("p9")}), d);
      if (setup == "2") {
        // Set-up "2" goes on to check p1 in here as well, so the entry has two disciplines and a
        // move cannot tell which one to leave.
        d2 = str(m.addDisciplineWithStage("S2", "S2", "Q", "single", "swiss", Json::object(), Json::object()), "_id");
        m.addEntriesToDiscipline(Json::array({playerEntry("p1")}), d2);
      }
      // Set-up "X" leaves the second discipline without entries. It has a stage of its own, so
      // moving p1 there would take the entry out of its current stage.
      if (setup == "X")
        d2 = str(m.addDisciplineWithStage("S2", "S2", "Q", "single", "swiss", Json::object(), Json::object()), "_id");
    }
    flush();
    drain();
    // Taken as a baseline instead of assuming zero, since the set-up may leave recalculated rows
    // in the batch.
    const std::size_t pendingBefore = p.changeHandler.pendingChangeCount();
    std::string before = fingerprint(store);
    std::string expected = c.message();
    try {
      // Only engine errors are caught below. Any other exception escapes the loop and fails the
      // test, which keeps a stray library error from passing as a proper refusal.
      c.op();
      ADD_FAILURE() << "no error: " << expected;
    } catch (const EngineError& e) {
      EXPECT_EQ(e.what(), expected);
      EXPECT_EQ(e.name(), c.errorName) << expected;
    }
    // The batch is as it was: at most the standings rows the last flush recalculated (transient).
    EXPECT_EQ(p.changeHandler.pendingChangeCount(), pendingBefore) << expected;
    // A refused call must not leave its name behind, because the next operation would then be
    // recorded under it.
    EXPECT_FALSE(p.changeHandler.pendingName().has_value()) << expected;
    EXPECT_EQ(fingerprint(store), before) << expected;
    // Proves that the tournament is still usable and that the next transaction carries the name of
    // this update, not that of the refused call.
    m.updateTournament(Json{{"description", "still working"}});
    auto tx = p.changeHandler.createTransaction();
    ASSERT_TRUE(tx.has_value()) << expected;
    EXPECT_EQ((*tx)["name"], "UPDATE_TOURNAMENT") << expected;
  }
}

// An operation refused after it began writing is all or nothing: the store
// (records and their order), the pending batch and the stored log are as
// before the call, the streams hear nothing, and the tournament then goes on
// as if the operation had never been tried.
TEST_F(ManagerTest, AnOperationRefusedMidwayLeavesNoTrace) {
  struct Case {
    std::string name;
    std::function<void()> setup;
    std::function<void()> op;
    std::string error;
    std::function<void()> after;  // the tournament goes on
  };
  // Enough entries now: check-in goes on and the stage starts.
  auto startsWith = [&](int total) {
    // The total is copied because the returned function outlives this call. Everything else is
    // read through the fixture when the function runs, after the set-up of the case.
    return [&, total] {
      // Tops the discipline up to the wanted total. For the round robin case one entry is present
      // and four are wanted, so x1 to x3 are added; for Whist it is five on top of three.
      int have = static_cast<int>(p.reader.entryIdsByDiscipline(d).size());
      m.addEntriesToDiscipline(playerList(total - have, "x"), d);
      m.startStages({s}, StartStageFlags{true, false});
      EXPECT_EQ(str(p.reader.stageById(s), "state"), "running");
    };
  };
  // Shared by most modes, which is why the table below repeats the name and not the text.
  const std::string noRound = "ZEL_CORE-ERROR-NO_NEW_ROUND_POSSIBLE";
  const std::string noSeed = "Invalid number of entries in seed (0) for elimination of size 1";
  struct TooFew {
    const char* mode;
    // Entries checked in before the refused start; the last field is the total with which the
    // start then succeeds.
    int entries;
    std::string error;
    int enough;
  };
  // The refused count depends on the mode. Swiss is tried with no entry and round robin with one,
  // while poules are refused with two and Whist with three because neither can be formed from so
  // few.
  const TooFew tooFew[] = {
      {"round_robin", 1, noRound, 4},
      {"rounds", 1, noRound, 4},
      {"swiss", 0, noRound, 4},
      {"snake_draw", 1, noRound, 4},
      {"poules", 2, "ZEL_CORE-ERROR-INVALID_POULE_SIZE", 4},
      {"elimination", 0, noSeed, 4},
      {"double_elimination", 0, noSeed, 4},
      {"lord_have_mercy", 1, noSeed, 4},
      {"monster_dyp", 0, noRound, 4},
      {"last_one_standing", 0, noRound, 4},
      {"whist", 3, "no Whist schedule found", 8},
  };
  std::vector<Case> cases;
  for (const TooFew& t : tooFew)
    cases.push_back({std::string(t.mode) + ": start with " + std::to_string(t.entries) + " entries",
                     [&, t] { checkIn(t.entries, t.mode); },
                     [&] {
                       m.startStages({s}, StartStageFlags{true, false});
                     },
                     t.error, startsWith(t.enough)});
  // The bracket is already being played when the late entry arrives, so it is refused. Afterwards
  // a result is saved for the first match on a court, to show that play goes on.
  cases.push_back(
      {"late check-in refused by the running bracket", [&] { running(8, 2, "elimination"); },
       [&] { m.addEntriesToDiscipline(playerList(1, "late"), d); }, "ZEL_CORE-ERROR-LATE_CHECK_IN_NOT_POSSIBLE",
       [&] { m.saveMatchResult(str(p.reader.activeMatchesByTournament("t1")[0], "matchId"), enc(7, 1), true); }});
  cases.push_back({"no new round in the second group",
                   [&] {
                     // Group A gets four entries and group B just p5 and p6, who have a single
                     // possible pairing. A second round therefore fails in group B, and whatever
                     // was already done for group A must be undone with it.
                     checkIn(6, "swiss");
                     Json a = m.addGroup(d, s, "A", Json::object(), "swiss");
                     Json b = m.addGroup(d, s, "B", Json::object(), "swiss");
                     m.assignEntriesToGroup({"p1", "p2", "p3", "p4"}, s, str(a, "_id"));
                     m.assignEntriesToGroup({"p5", "p6"}, s, str(b, "_id"));
                     m.startStages({s}, StartStageFlags{true, false});
                   },
                   [&] { m.newRound(s); }, "ZEL_CORE-ERROR-NO_NEW_ROUND_POSSIBLE",
                   [&] {
                     m.updateTournament(Json{{"description", "still working"}});
                   }});
  cases.push_back({"a forced start that deletes the following stage first",
                   [&] {
                     // No entry is checked in, so the forced start fails for lack of a round, but
                     // only after it has begun to remove the stage that follows.
                     checkIn(0, "swiss");
                     m.addStage("Finals", "elimination", Json::object(), Json::object(), {d});
                   },
                   [&] { m.forceStage(s, true); }, noRound,
                   [&] {
                     // The following stage must be back: two stages again, after which the start
                     // succeeds with four entries.
                     EXPECT_EQ(p.reader.stagesByDiscipline(d).size(), 2u);
                     startsWith(4)();
                   }});
  // Collects what the store reports to its listener. It is cleared right before each operation, so
  // writes of the set-up do not count.
  std::vector<RepoChange> heard;
  store.setListener([&](const RepoChange& c) { heard.push_back(c); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    flush();
    drain();
    const std::string before = fingerprint(store);
    // Copied before the call, because the stored log must be unchanged afterwards too, not just
    // the pending batch.
    const Json log = p.changeHandler.getTransactionLog();
    heard.clear();
    try {
      c.op();
      ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.what(), c.error);
    }
    EXPECT_EQ(fingerprint(store), before);
    // What follows << is evaluated only when the check fails, so heard[0] is never read from an
    // empty list.
    EXPECT_TRUE(heard.empty()) << heard.size() << " notifications, the first of " << heard[0].repo;
    // Stricter than in the table of bad input, which allows what was pending before: here nothing
    // at all may be left.
    EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
    EXPECT_FALSE(p.changeHandler.pendingName().has_value());
    // With nothing pending no transaction comes out, and the comparison below confirms that asking
    // for one has not added to the log.
    EXPECT_FALSE(p.changeHandler.createTransaction().has_value());
    EXPECT_EQ(p.changeHandler.getTransactionLog(), log);
    c.after();
    EXPECT_TRUE(p.changeHandler.createTransaction().has_value());
  }
}

// ---- behaviour of single operations ---------------------------------------------------------

namespace {
// Picks the manager's own debug messages out of the collected log. Other loggers and levels are
// dropped, so a test can compare the whole list and notice an unexpected extra line.
std::vector<std::string> debugLines() {
  std::vector<std::string> out;
  for (const auto& line : bridge::takeLogs())
    if (line["level"] == "debug" && line["name"] == "TournamentManager") out.push_back(line["message"]);
  return out;
}
}  // namespace

TEST_F(ManagerTest, CheckingInAnEntryAgainWritesNothingAndAssignsNoCourt) {
  running(8, 2);
  freeAllCourts();
  // p3 is already checked in, so the call ends early: it writes nothing and also skips the court
  // assignment, which leaves both free courts empty although matches are waiting.
  m.addEntriesToDiscipline(Json::array({playerEntry("p3")}), d);
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
  EXPECT_EQ(activeMatches(), 0u);
  EXPECT_EQ(debugLines(), std::vector<std::string>{"All entries are already assigned to discipline, skipping"});
}

TEST_F(ManagerTest, StartingAStageSetsTheTournamentRunningAndARunningStageIsLeftAlone) {
  checkIn(8);
  // The courts must exist before the start, since it is the start that fills them.
  m.ensureCourts(2);
  m.startStages({s});
  EXPECT_EQ(str(*store.tournament(), "state"), "running");
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "running");
  // Eight entries give four matches in the first round, and the two courts take two of them.
  EXPECT_EQ(activeMatches(), 2u);
  // Starting the stage also ties each court to the stage's group, which the courts were not told
  // explicitly.
  for (const auto& a : store.courtAssignments.all()) EXPECT_EQ((*a)["groupIds"], Json::array({groupId()}));
  flush();
  std::string before = fingerprint(store);
  m.startStages({s});  // already running: nothing taken off the courts
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
  EXPECT_EQ(fingerprint(store), before);
}

TEST_F(ManagerTest, EndAndResumeTournament) {
  running(8, 2);
  // Ending the tournament carries down: its discipline and the discipline's stage are finished
  // along with it.
  m.endTournament();
  EXPECT_EQ(str(*store.tournament(), "state"), "finished");
  EXPECT_TRUE(flag(p.reader.disciplineById(d), "finished"));
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "finished");
  flush();
  // Ending it a second time writes nothing, so a repeated request adds no change to the batch.
  m.endTournament();
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
  // Resuming reopens the tournament alone. The discipline and its stage stay finished and have to
  // be resumed by a call of their own, as the next test does.
  m.resumeTournament();
  EXPECT_EQ(str(*store.tournament(), "state"), "running");
  EXPECT_TRUE(flag(p.reader.disciplineById(d), "finished"));
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "finished");
}

TEST_F(ManagerTest, FinishAndResumeDiscipline) {
  running(8, 2);
  m.finishDiscipline(d);
  EXPECT_TRUE(flag(p.reader.disciplineById(d), "finished"));
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "finished");
  // Finishing also takes the running matches off the courts, so they are free for other
  // disciplines.
  EXPECT_EQ(activeMatches(), 0u);
  flush();
  m.finishDiscipline(d);
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
  // Puts the stage back to running and fills both courts again in the same call.
  m.resumeDiscipline(d);
  EXPECT_FALSE(flag(p.reader.disciplineById(d), "finished"));
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "running");
  EXPECT_EQ(activeMatches(), 2u);
}

TEST_F(ManagerTest, RemovingACourtResetsItsRunningMatchAndRefillsTheOthers) {
  // Four matches on three courts, so one match is left waiting for the first court that becomes
  // free.
  running(8, 3);
  Json courts = p.reader.courtsByTournament("t1");
  std::string c1 = str(courts[0], "_id"), c2 = str(courts[1], "_id");
  std::string running1 = str(p.reader.activeMatchByCourt("t1", c1), "matchId");
  std::string onC2 = str(p.reader.activeMatchByCourt("t1", c2), "matchId");
  m.saveMatchResult(onC2, enc(7, 2), true);  // c2 now takes the fourth match
  std::string fourth = str(p.reader.activeMatchByCourt("t1", c2), "matchId");
  EXPECT_NE(fourth, onC2);
  // the played match is on no court; its stored courts stay
  m.removeCourts({c1});
  Json reset = p.reader.matchById(running1);
  EXPECT_EQ(reset["state"], "open");
  // A cleared start time may be missing or null; both count as not started.
  EXPECT_TRUE(!reset.contains("startTime") || reset["startTime"].is_null());
  EXPECT_EQ(reset["encounters"], Json::array());
  EXPECT_EQ(p.reader.matchById(onC2)["state"], "played");
  EXPECT_EQ(store.courts.size(), 2u);
  EXPECT_EQ(activeMatches(), 2u);  // the reset match is placed again on the remaining court
}

TEST_F(ManagerTest, PausingAnEntryWithRemovalFromCourtsFreesItsMatchesAndRefills) {
  running(8, 2);
  std::string c1 = str(p.reader.courtsByTournament("t1")[0], "_id");
  Json am = p.reader.activeMatchByCourt("t1", c1);
  std::string mid = str(am, "matchId");
  std::string entry = am["entryIds"][0];
  // Of the four matches the one with the paused entry drops out, and two of the other three fill
  // both courts. The loop below checks that none of them involves the paused entry.
  m.pauseEntry(entry, true);
  EXPECT_TRUE(flag(p.reader.entryById(entry), "paused"));
  EXPECT_EQ(p.reader.matchById(mid)["state"], "open");
  EXPECT_EQ(activeMatches(), 2u);
  for (const auto& a : p.reader.activeMatchesByTournament("t1")) EXPECT_FALSE(listHas(a, "entryIds", entry));
  flush();
  std::string before = fingerprint(store);
  m.pauseEntry(entry, true);  // already paused
  EXPECT_EQ(fingerprint(store), before);
  EXPECT_FALSE(p.changeHandler.createTransaction().has_value());
  // Empties the courts so that matches found after the unpause must have been placed by it.
  freeAllCourts();
  // The courts fill again because the entry really was paused. In the table of operations p1 was
  // not, and the same call left the courts empty.
  m.unpauseEntry(entry);
  EXPECT_FALSE(flag(p.reader.entryById(entry), "paused"));
  EXPECT_EQ(activeMatches(), 2u);
}

// An entry stays in the store as long as something holds it, be it a check-in or a
// pre-registration. p1 starts with both here and is deleted only when the second one goes.
TEST_F(ManagerTest, OrphanedEntriesAreRemovedWithTheirLastHold) {
  checkIn(4);
  m.addPreRegistration(Json::array({playerEntry("p1")}), d);
  flush();
  drain();
  m.removeEntryFromDiscipline("p1", d);  // still pre-registered: kept
  EXPECT_TRUE(store.entries.has("p1"));
  m.removePreRegistration("p1", d);
  EXPECT_FALSE(store.entries.has("p1"));
  EXPECT_EQ(debugLines(), std::vector<std::string>{"Remove orphaned entry: p1"});
  // Needs no separate step for the discipline: the entry leaves the store and the discipline's
  // list together, so p3 and p4 remain.
  m.removeEntryFromTournament("p2");
  EXPECT_FALSE(store.entries.has("p2"));
  EXPECT_EQ(p.reader.entryIdsByDiscipline(d), Json::array({"p3", "p4"}));
}

TEST_F(ManagerTest, ReplacingAMemberRebuildsTheTeamsOfTheDiscipline) {
  m.createTournament("table_soccer");
  d = str(m.addDisciplineWithStage("Doubles", "D", "Q", "byp", "swiss", Json::object(), Json::object()), "_id");
  m.prepareForCheckIn();
  // The list brings the two players along with their team, because a team whose players are
  // unknown is refused.
  Json entries = Json::array({playerEntry("a"), playerEntry("b"), teamEntry({"a", "b"})});
  m.addEntriesToDiscipline(entries, d);
  // Replacing one player changes the team as well. The new id lists the players in sorted order,
  // b_c, while the team's own list keeps the positions: c takes the place of a, giving ["c","b"].
  m.replaceEntryInDiscipline(d, "a", playerEntry("c"));
  EXPECT_EQ(p.reader.entryIdsByDiscipline(d), Json::array({"b_c"}));
  EXPECT_TRUE(store.entries.has("c"));
  EXPECT_FALSE(store.entries.has("a_b"));
  EXPECT_FALSE(store.entries.has("a"));
  EXPECT_EQ(p.reader.entryById("b_c")["players"], Json::array({"c", "b"}));
}

TEST_F(ManagerTest, MovingAnEntryToAnotherDisciplineOfItsStage) {
  checkIn(4);
  Json d2 = m.addDiscipline("Women", "W", "single");
  // Widens the stage to hold both disciplines. Without this the move is refused with "New
  // discipline is not part of the current stage".
  m.updateStage(s, Json{{"disciplineIds", Json::array({d, d2["_id"]})}});
  m.moveEntryToDiscipline("p1", str(d2, "_id"));
  Json rel = p.reader.directAssignmentsByEntryId("t1", "p1");
  // Exactly one assignment must be left: the entry is moved, not added to a second discipline, and
  // it keeps its stage.
  ASSERT_EQ(rel.size(), 1u);
  EXPECT_EQ(rel[0]["disciplineId"], d2["_id"]);
  EXPECT_EQ(rel[0]["stageId"], s);
}

TEST_F(ManagerTest, OptionsOfADisciplineOrStageAreLaidOverEachGroup) {
  running(8, 2);
  std::string g = groupId();
  // Sets the group's options directly to give a known start. The stage update then replaces the
  // points, {2, 4} to {3, 4}, and the discipline update the lost matches, {3, 4} to {3, 1}. Keys
  // that are not given keep their value.
  p.writer.updateGroup(g, Json{{"options", Json{{"pointsForWin", 2}, {"maxLostMatches", 4}}}});
  m.updateOptionsForStage(s, Json{{"pointsForWin", 3}});
  EXPECT_EQ(p.reader.groupById(g)["options"], Json({{"pointsForWin", 3}, {"maxLostMatches", 4}}));
  m.updateOptionsForDiscipline(d, Json{{"maxLostMatches", 1}});
  EXPECT_EQ(p.reader.groupById(g)["options"], Json({{"pointsForWin", 3}, {"maxLostMatches", 1}}));
  // The discipline's value reaches the group without being written into the options of the stage
  // in between.
  EXPECT_FALSE(p.reader.stageById(s)["options"].contains("maxLostMatches") &&
               p.reader.stageById(s)["options"]["maxLostMatches"] == 1);
}

TEST_F(ManagerTest, AssigningWithoutAGroupTakesEntriesOutOfTheirGroupsInTheGivenOrder) {
  checkIn(6, "swiss");
  std::string a = str(m.addGroup(d, s, "A", Json::object(), "swiss"), "_id");
  // Only p5 and p6 are left without a group now, in the order of their check-in.
  m.assignEntriesToGroup({"p1", "p2", "p3", "p4"}, s, a);
  ASSERT_EQ(p.reader.entriesWithoutGroup({d}), Json({"p5", "p6"}));

  // The list without a group as the group page saves it after a drag out of group A.
  m.assignEntriesToGroup({"p6", "p3", "p5"}, s);
  // The order handed over is kept as it is, so p6 now stands first. p3 has left group A, whose
  // remaining entries keep their own order.
  EXPECT_EQ(p.reader.entriesWithoutGroup({d}), Json({"p6", "p3", "p5"}));
  EXPECT_EQ(p.reader.entryIdsByGroup(a), Json({"p1", "p2", "p4"}));

  // Clearing: every entry back without a group.
  m.assignEntriesToGroup({"p1", "p2", "p3", "p4", "p5", "p6"}, s);
  EXPECT_EQ(p.reader.entriesWithoutGroup({d}), Json({"p1", "p2", "p3", "p4", "p5", "p6"}));
  EXPECT_EQ(p.reader.entryIdsByGroup(a), Json::array());
}

TEST_F(ManagerTest, RemovingAPouleRenamesTheOthersByPosition) {
  checkIn(0, "poules");
  std::vector<std::string> ids;
  for (const char* n : {"A", "B", "C"}) ids.push_back(str(m.addGroup(d, s, n, Json::object(), "poules"), "_id"));
  // Poules are named by position. With the first one gone, the former B moves up and becomes A and
  // the former C becomes B, while their ids stay the same, so other records should refer to the id
  // and not to the name.
  m.removeGroup(ids[0]);
  Json groups = p.reader.groupsByStage(s);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]["name"], "A");
  EXPECT_EQ(groups[1]["name"], "B");
  EXPECT_EQ(groups[0]["_id"], ids[1]);
}

TEST_F(ManagerTest, AnnounceAllMatchesAnnouncesThePlannedOnes) {
  checkIn(8);
  // With manual announcement a match gets a court but stays planned until someone announces it.
  // The setting has to be in place before the start, which would otherwise put the matches on the
  // courts under the old one.
  m.updateTournamentSettings(Json{{"matchAnnouncement", "manual"}});
  m.ensureCourts(2);
  m.startStages({s});
  for (const auto& am : p.reader.activeMatchesByTournament("t1")) {
    EXPECT_FALSE(flag(am, "announced"));
    EXPECT_EQ(p.reader.matchById(str(am, "matchId"))["state"], "planned");
  }
  m.announceAllMatches();
  for (const auto& am : p.reader.activeMatchesByTournament("t1")) {
    EXPECT_TRUE(flag(am, "announced"));
    EXPECT_EQ(p.reader.matchById(str(am, "matchId"))["state"], "running");
  }
  flush();
  // Nothing is left to announce, so the second call writes no change.
  m.announceAllMatches();
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
}

TEST_F(ManagerTest, CheckNextStageNamesTheBatchAndNeedsEnoughEntries) {
  checkIn(8);
  // A check that writes nothing but still claims the batch. The mark made afterwards is therefore
  // recorded under CHECK_NEXT_STAGE. The logged name, checkNextStage, is shorter than the
  // method's.
  EXPECT_TRUE(m.checkPrerequisitesForNextStage(s));
  EXPECT_EQ(infoLines(), std::vector<std::string>{"checkNextStage(" + s + ")"});
  EXPECT_EQ(p.changeHandler.pendingName().value_or(""), "CHECK_NEXT_STAGE");
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
  m.markParticipant("p1", "red", false, false);
  EXPECT_EQ(p.changeHandler.createTransaction().value()["name"], "CHECK_NEXT_STAGE");
  // Two entries are too few for the check, which answers with an error rather than false, so
  // callers have to handle both.
  checkIn(2);
  try {
    m.checkPrerequisitesForNextStage(s);
    ADD_FAILURE();
  } catch (const NotEnoughEntriesError& e) {
    // The error carries the names of the discipline, so a caller can show which one is short of
    // entries.
    EXPECT_EQ(e.details(), Json({{"disciplineName", "Singles"}, {"disciplineShortName", "S"}}));
  }
}

TEST_F(ManagerTest, CreateTestRoundPreviewsABracketWithoutWriting) {
  checkIn(4);
  Json seed = Json{{"tournamentMode", "elimination"}, {"seed", Json::parse(R"([["p1","p2"],["p3","p4"]])")}};
  Json rounds = m.createTestRound(d, seed);
  // Four entries need two first matches and a final, hence at least two rounds. The first of them
  // must repeat the seed exactly.
  ASSERT_GE(rounds.size(), 2u);
  EXPECT_EQ(rounds[0], Json::parse(R"([["p1","p2"],["p3","p4"]])"));
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
  EXPECT_EQ(infoLines(), std::vector<std::string>{"createTestRound(" + d + ", ...)"});
  seed["tournamentMode"] = "swiss";
  // EXPECT_THROW looks at the type alone. The inner block checks the text and then throws again,
  // for without the second throw the outer check would report that nothing was thrown.
  EXPECT_THROW(
      try { m.createTestRound(d, seed); } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "Unsupported tournament mode");
        throw;
      },
      EngineError);
}

TEST_F(ManagerTest, MetaCountsPreRegisteredInPreRegistrationAndCheckedInOtherwise) {
  m.createTournament("table_soccer", Json{{"name", "Cup"}, {"wizzard", "ravk-challenger"}},
                     Json{{"preRegistration", true}});
  d = str(m.addDisciplineWithStage("Doubles", "D", "Q", "byp", "swiss", Json::object(), Json::object()), "_id");
  m.prepareForCheckIn();
  Json noPartner = Json{{"_id", NO_PARTNER_ENTRY_ID}, {"type", "pre-registration-no-partner"}};
  m.addPreRegistration(Json::array({playerEntry("a"), playerEntry("b"), playerEntry("c"), noPartner,
                                    teamEntry({"a", "b"}), teamEntry({"c", NO_PARTNER_ENTRY_ID})}),
                       d);
  drain();
  Json meta = m.getMeta("table_soccer");
  EXPECT_EQ(infoLines(), std::vector<std::string>{"getMeta()"});
  EXPECT_EQ(meta["numPlayers"], 3);
  EXPECT_EQ(meta["numTeams"], 2);
  EXPECT_EQ(meta["state"], "pre-registration");
  EXPECT_EQ(meta["seriesFormat"], "ravk-challenger");
  // Walks the keys in the order they are stored, so the list below pins that order, with the hash
  // last.
  std::vector<std::string> keys;
  for (auto it = meta.begin(); it != meta.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"_id",
                                            "adminIds",
                                            "brasquelAppEnabled",
                                            "appCheckInAllowed",
                                            "description",
                                            "startTime",
                                            "endTime",
                                            "name",
                                            "sport",
                                            "disciplines",
                                            "numPlayers",
                                            "numTeams",
                                            "state",
                                            "stage",
                                            "seriesId",
                                            "entryFee",
                                            "createdAt",
                                            "updatedAt",
                                            "shareOnResultPage",
                                            "seriesFormat",
                                            "hash"}));
  EXPECT_EQ(
      meta["disciplines"],
      Json::parse(R"([{"_id":")" + d + R"(","shortName":"D","name":"Doubles","modes":["swiss"],"entryType":"byp"}])"));
  EXPECT_EQ(meta["seriesId"], "none");
  EXPECT_EQ(meta["stage"], 1);
  // Hashes the finished object, which already contains its own hash. This can hold only if the
  // hasher gives the same value with that field present.
  EXPECT_EQ(meta["hash"], RecordHasher::hashObject(meta));
  // From here on checked-in entries are counted instead of pre-registered ones: the one team a_b
  // gives 2 players and 1 team, and the changed counts must change the hash.
  m.switchToCheckIn();
  m.addEntriesToDiscipline(Json::array({teamEntry({"a", "b"})}), d);
  Json checkedIn = m.getMeta("table_soccer");
  EXPECT_EQ(checkedIn["numPlayers"], 2);
  EXPECT_EQ(checkedIn["numTeams"], 1);
  EXPECT_NE(checkedIn["hash"], meta["hash"]);
}

TEST_F(ManagerTest, DisciplineSummaryAndSnapshotAreReadOnly) {
  checkIn(4);
  // Adds a second stage so that the summary has two modes to list, in the order of the stages.
  m.addStage("Final", "elimination", Json::object(), Json::object(), {d});
  flush();
  drain();
  Json summary = m.getDisciplineSummary();
  EXPECT_EQ(summary[0]["modes"], Json::array({"swiss", "elimination"}));
  Json snapshot = m.getSnapshot("1.0.0", "table_soccer");
  EXPECT_EQ(snapshot["appVersion"], "1.0.0");
  EXPECT_EQ(snapshot["entryRelations"].size(), 4u);
  EXPECT_EQ(infoLines(), (std::vector<std::string>{"getDisciplineSummary()", "getSnapshot()"}));
  EXPECT_EQ(p.changeHandler.pendingChangeCount(), 0u);
  // Reading leaves the batch without a name, unlike checkPrerequisitesForNextStage, which claims
  // it.
  EXPECT_FALSE(p.changeHandler.pendingName().has_value());
}

TEST_F(ManagerTest, DeletingADisciplineRemovesItsStagesAndOrphanedEntries) {
  checkIn(4);
  Json d2 = m.addDisciplineWithStage("Women", "W", "Q", "single", "swiss", Json::object(), Json::object());
  // Checks p1 in to the second discipline too. When the first is deleted, p2 to p4 have nothing
  // left to hold them and go, while p1 stays.
  m.addEntriesToDiscipline(Json::array({playerEntry("p1")}), str(d2, "_id"));
  m.deleteDiscipline(d);
  EXPECT_EQ(store.disciplines.size(), 1u);
  EXPECT_TRUE(p.reader.stageOrNullById(s).is_null());
  EXPECT_TRUE(store.entries.has("p1"));
  EXPECT_FALSE(store.entries.has("p2"));
  EXPECT_EQ(store.entries.size(), 1u);
}

TEST_F(ManagerTest, ResettingADisciplineToCheckIn) {
  running(8, 2);
  m.resetDisciplineToCheckIn(d);
  EXPECT_EQ(str(p.reader.stageById(s), "state"), "planned");
  EXPECT_EQ(str(*store.tournament(), "state"), "check-in");
  // The matches are deleted, not just taken off their courts, so results entered before the reset
  // are lost.
  EXPECT_EQ(store.matches.size(), 0u);
  EXPECT_EQ(activeMatches(), 0u);
}

TEST_F(ManagerTest, MatchStartAndEndTimesComeFromTheEngineClock) {
  // The local clock runs an hour off the engine clock (the writer's, which is
  // the server-corrected one in the app): a match's duration must not mix the
  // two.
  ManualClock local{clock.now() + 3600000};
  // Built here instead of using the fixture's manager, so that it gets the clock running an hour
  // ahead. The fixed seed keeps its random choices the same on each run.
  TournamentManager manager{"t1", p, &local, std::make_shared<SeededRandomSource>(5)};
  manager.createTournament("table_soccer", Json{{"name", "Cup"}}, Json{{"matchAnnouncement", "automatic"}});
  Json discipline = manager.addDisciplineWithStage("Singles", "S", "Q", "single", "swiss", buildDefaultStageOptions(),
                                                   Json::object());
  std::string stage = str(p.reader.stagesByDiscipline(str(discipline, "_id"))[0], "_id");
  manager.prepareForCheckIn(1);
  manager.addEntriesToDiscipline(playerList(4), str(discipline, "_id"));
  manager.startStages({stage});
  std::string mid = str(p.reader.activeMatchesByTournament("t1")[0], "matchId");
  Json started = p.reader.matchById(mid);
  EXPECT_EQ(started["startTime"], isoTime(clock.now()));
  // The clocks advance by different amounts so that a mix-up shows. A start from the engine clock
  // and an end from the local one would give 3605000 milliseconds instead of 90000.
  clock.advance(90000);
  local.advance(5000);
  manager.saveMatchResult(mid, enc(7, 3), true);
  Json played = p.reader.matchById(mid);
  EXPECT_EQ(str(played, "state"), "played");
  EXPECT_EQ(played["endTime"], isoTime(clock.now()));
  EXPECT_EQ(*parseIsoTime(str(played, "endTime")) - *parseIsoTime(str(played, "startTime")), 90000);
}

TEST_F(ManagerTest, ABracketGroupTakesItsFirstRoundFromTheQualificationSeeder) {
  for (const char* mode : {"elimination", "poules"}) {
    SCOPED_TRACE(mode);
    checkIn(std::string(mode) == "poules" ? 4 : 6, mode);
    m.startStages({s}, StartStageFlags{true, false});
    std::string g = groupId();
    // No result yet, so the standings the group was seeded from are the ones
    // the seeder reads now.
    Json transition = {{"name", "Elimination"},
                       {"mode", mode},
                       {"options", p.reader.groupById(g)["options"]},
                       {"createTeams", false},
                       {"teamSeedingMode", "firstWithSecond"},
                       {"entrySeedingMode", "elimination"},
                       {"source", Json{{"groupId", g}}}};
    // Asks the seeder for a seed from the group's own standings and the group's own options, to be
    // compared with what the start actually drew.
    Json seed = standings::QualificationSeeder(p.reader, s).getSeed(transition)["seed"];
    // Collects the entries of the matches in the round with index 0, in the order the reader gives
    // them.
    Json first = Json::array();
    for (const auto& r : p.reader.roundsByGroup(g))
      if (integer(r, "index") == 0)
        for (const auto& mt : p.reader.matchesByRound(str(r, "_id"))) first.push_back(mt["entries"]);
    // Guards against a hollow pass, since an empty seed would equal an empty first round.
    ASSERT_FALSE(seed.empty());
    if (std::string(mode) == "elimination") {
      EXPECT_EQ(first, seed);
    } else {
      // The poule's first round pairs the seeded sides' entries.
      std::set<std::string> seeded, drawn;
      // Poules arrange their first matches in their own way, so just the set of entries is
      // compared. Sides that are not a string id are skipped.
      for (const auto& sides : seed)
        for (const auto& side : sides)
          if (side.is_string()) seeded.insert(side.get<std::string>());
      for (const auto& sides : first)
        for (const auto& side : sides)
          if (side.is_string()) drawn.insert(side.get<std::string>());
      EXPECT_EQ(drawn, seeded);
    }
  }
}

TEST_F(ManagerTest, LordHaveMercyPairsPlayersEvenWithTheDefaultTeamSizeOfOne) {
  checkIn(8, "lord_have_mercy");
  // Confirms the premise: the option really is one player per team, so the pairs found below come
  // from the mode and not from the option.
  ASSERT_EQ(integer(p.reader.stageById(s)["options"], "numPlayersPerTeam", 0), 1);
  m.startStages({s}, StartStageFlags{true, false});
  flush();
  std::string g = groupId();
  for (const auto& r : p.reader.roundsByGroup(g))
    if (integer(r, "index") == 0)
      for (const auto& mt : p.reader.matchesByRound(str(r, "_id")))
        for (const auto& side : mt["entries"]) {
          // Stops at a side that is not a list, because size() gives 1 for a plain string id and
          // would hide the real cause.
          ASSERT_TRUE(side.is_array()) << mt.dump();
          EXPECT_EQ(side.size(), 2u) << mt.dump();
        }
  // Played to the end, the bracket has a champion instead of waiting forever.
  for (int step = 0; step < 20; ++step) {
    std::string next;
    // Takes the first match that can still be played and looks again from the start after each
    // result, since a saved result can open or settle other matches.
    for (const auto& mt : p.reader.matchesByGroup(g))
      if (str(mt, "state") == "open" || str(mt, "state") == "planned" || str(mt, "state") == "running") {
        next = str(mt, "_id");
        break;
      }
    if (next.empty()) break;
    // The second score runs from 0 to 6 and starts over, so step 6 gives 7:6 and step 7 gives 7:0.
    // It never reaches 7, which rules out a draw that would leave the bracket without a winner.
    m.saveMatchResult(next, enc(7, step % 7), true);
    flush();
  }
  // A match in any other state means that the bracket is still waiting for something, such as an
  // opponent who never arrives.
  for (const auto& mt : p.reader.matchesByGroup(g)) {
    std::string state = str(mt, "state");
    EXPECT_TRUE(state == "played" || state == "bye" || state == "skipped") << mt.dump();
  }
}
