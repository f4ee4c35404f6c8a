/*
 * Checks the queries of TournamentReader against a small tournament held in memory. The fixture
 * seeds a store with a discipline d1, its running stage s1, the group g1 and the round r1; each
 * test then adds records by applying changes, the way the program's own writes reach a store. The
 * reader works on that same store, so a change shows in the next query. Results are compared as id
 * lists where the choice and order of records matter, and as whole JSON values where their shape
 * does.
 */
#include "core/reader.hpp"

#include <gtest/gtest.h>

#include "core/record.hpp"
#include "core_fixture.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

namespace {

class Reader : public ::testing::Test {
 protected:
  void SetUp() override { seed(store); }
  void add(const char* type, const char* payload) { apply(store, type, J(payload)); }
  void addMatches(std::vector<Json> matches) {
    Json p = Json::object();
    p["matches"] = Json::array();
    for (auto& m : matches) p["matches"].push_back(m);
    apply(store, change::ADD_MATCHES, p);
  }
  // Each player gets the first name P and its id as last name, so the display name of a is "P a"
  // in the expectations below.
  void addPlayers(std::vector<std::string> ids) {
    Json p = Json::object();
    p["entries"] = Json::array();
    for (auto& id : ids) p["entries"].push_back(player(id, "P", id));
    apply(store, change::ADD_ENTRIES, p);
  }
  // Gives the message of an EngineError, or empty text if nothing was thrown, so a call that
  // wrongly succeeds fails the comparison. Exceptions of other types pass through and fail the
  // test.
  template <typename Fn>
  std::string errorOf(Fn&& fn) {
    try {
      fn();
    } catch (const EngineError& e) {
      return e.what();
    }
    return "";
  }
  // Takes lists of plain ids as well as lists of records, so queries of both kinds can be compared
  // in the same way.
  std::vector<std::string> ids(const Json& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.is_string() ? r.get<std::string>() : str(r, "_id"));
    return out;
  }
  // Members are built in the order they are declared, so the store has to stand before the reader
  // that is given it.
  TournamentRepos store{"t1"};
  TournamentReader reader{store};
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(Reader, ByIdQueriesFailWithTheRecordNameAndOrNullGivesNull) {
  EXPECT_EQ(errorOf([&] { reader.disciplineById("x"); }), "Discipline not found: x");
  EXPECT_EQ(errorOf([&] { reader.stageById("x"); }), "Stage not found: x");
  EXPECT_EQ(errorOf([&] { reader.groupById("x"); }), "Group not found: x");
  EXPECT_EQ(errorOf([&] { reader.entryById("x"); }), "Entry not found: x");
  EXPECT_EQ(errorOf([&] { reader.matchById("x"); }), "Match not found: x");
  EXPECT_EQ(errorOf([&] { reader.roundById("x"); }), "Round not found: x");
  // The message names the store's own tournament, t1, and not the t2 that was asked for.
  EXPECT_EQ(errorOf([&] { reader.tournamentById("t2"); }), "Tournament not found (t1)");
  EXPECT_EQ(errorOf([&] { reader.latestStageByDiscipline("dx"); }), "No stage found for discipline dx");
  EXPECT_EQ(errorOf([&] { reader.assignmentByEntryAndStageId("e", "s1"); }), "Assignment not found: e s1");
  // The variants ending in OrNull give null both for an id without a record and for no id at all.
  EXPECT_TRUE(reader.stageOrNullById(std::string("x")).is_null());
  EXPECT_TRUE(reader.disciplineOrNullById(std::nullopt).is_null());
  TournamentRepos empty("t0");
  EXPECT_EQ(errorOf([&] { TournamentReader(empty).tournamentId(); }), "No tournaments found");
  EXPECT_EQ(reader.tournamentState("t1"), "planned");
}

TEST_F(Reader, LatestStageCanSkipCancelledStages) {
  add(change::ADD_STAGE,
      R"({"stage":{"_id":"s2","tournamentId":"t1","disciplineIds":["d1"],"order":1,"state":"cancelled"}})");
  // s2 has the higher order, so it is the latest stage although it is cancelled. Only the option
  // makes the query fall back to s1.
  EXPECT_EQ(str(reader.latestStageByDiscipline("d1"), "_id"), "s2");
  EXPECT_EQ(str(reader.latestStageByDiscipline("d1", J(R"({"includeCancelled":false})")), "_id"), "s1");
  EXPECT_EQ(str(reader.previousStageOrNull("s2"), "_id"), "s1");
  EXPECT_TRUE(reader.previousStageOrNull("s1").is_null());
  EXPECT_EQ(ids(reader.runningDisciplinesByTournament("t1")), V{"d1"});  // s1 is running
}

TEST_F(Reader, SharedStagesCountOnceAndNamesJoin) {
  add(change::ADD_DISCIPLINE,
      R"({"discipline":{"_id":"d2","tournamentId":"t1","order":1,"name":"Doubles","shortName":"D","entryType":"byp"}})");
  // s1 now belongs to both disciplines. The running stages must still list it once, not once for
  // each discipline.
  add(change::UPDATE_STAGE, R"({"stageId":"s1","stage":{"disciplineIds":["d1","d2"]}})");
  EXPECT_EQ(ids(reader.runningStagesByTournament("t1")), V{"s1"});
  // With several disciplines the short names are joined and the full name stays empty; with a
  // single one, as below, both are filled.
  EXPECT_EQ(reader.disciplineNameByStage("s1"), J(R"({"shortName":"S, D","name":""})"));
  add(change::UPDATE_STAGE, R"({"stageId":"s1","stage":{"disciplineIds":["d1"]}})");
  EXPECT_EQ(reader.disciplineNameByStage("s1"), J(R"({"shortName":"S","name":"Singles"})"));
  add(change::ADD_STAGE,
      R"({"stage":{"_id":"s3","tournamentId":"t1","disciplineIds":["d2"],"order":0,"state":"planned"}})");
  EXPECT_EQ(ids(reader.plannedStagesByTournament("t1")), V{"s3"});
  EXPECT_EQ(ids(reader.plannedDisciplinesByTournament("t1")), V{"d2"});
  // The option adds planned stages to the running ones instead of replacing them.
  EXPECT_EQ(ids(reader.runningStagesByTournament("t1", J(R"({"includePlanned":true})"))), (V{"s1", "s3"}));
}

TEST_F(Reader, MatchLabelsHoldOnlyTheNamesOfTheStageGroupAndRound) {
  add(change::ADD_DISCIPLINE,
      R"({"discipline":{"_id":"d2","tournamentId":"t1","order":1,"name":"Doubles","shortName":"D","entryType":"byp"}})");
  // No discipline has the id "gone", so it adds nothing to the joined short name.
  add(change::UPDATE_STAGE, R"({"stageId":"s1","stage":{"disciplineIds":["d1","d2","gone"]}})");
  add(change::ADD_ROUND,
      R"({"round":{"_id":"r2","tournamentId":"t1","stageId":"s1","groupId":"g1","groupOrder":0,"order":1,"index":3,"name":"FINAL","nameParams":{"n":2}}})");
  // Stands for an id that was not given, while "gone" below is given but has no record. Both lead
  // to the same empty labels.
  const std::optional<std::string> none;
  const std::string gone = "gone";
  struct Case {
    std::optional<std::string> stage, group, round;
    const char* labels;
  };
  // Each part is looked up by itself: with only g1 given, the group is filled while the short name
  // stays empty and the round is null. The label of r1 is its index alone; r2 also brings its name
  // and the parameters for it.
  for (
      const Case& c : std::vector<Case>{
          {"s1", "g1", "r1", R"({"shortName":"S, D","group":{"name":"A","order":0},"round":{"index":0}})"},
          {"s1", "g1", "r2",
           R"({"shortName":"S, D","group":{"name":"A","order":0},"round":{"index":3,"name":"FINAL","nameParams":{"n":2}}})"},
          {gone, gone, gone, R"({"shortName":"","group":null,"round":null})"},
          {none, none, none, R"({"shortName":"","group":null,"round":null})"},
          {none, "g1", none, R"({"shortName":"","group":{"name":"A","order":0},"round":null})"},
      })
    EXPECT_EQ(reader.matchLabels(c.stage, c.group, c.round), J(c.labels)) << c.labels;
}

TEST_F(Reader, NamedEntriesCarryTheirDisplayNamesAndATeamItsMembers) {
  addPlayers({"a", "b"});
  apply(store, change::ADD_ENTRY, [] {
    Json p = Json::object();
    // Four slots: a known player, an empty one, an id without a record, and another known player.
    p["entry"] = team({"a", "", "gone", "b"}, "t");
    return p;
  }());
  EXPECT_EQ(reader.namedEntryById(std::string("a")),
            J(R"({"entry":{"_id":"a","type":"player","firstName":"P","lastName":"a"},"name":"P a"})"));
  Json named = reader.namedEntryById(std::string("t"));
  EXPECT_EQ(named["entry"], *store.entries.get("t"));
  EXPECT_EQ(named["name"], Json("P a / P b"));
  // The members keep one place for each slot, with null for the empty one and for the unknown id,
  // so positions still match the team's own list. The joined name above skips both.
  EXPECT_EQ(named["members"], J(R"([{"entry":{"_id":"a","type":"player","firstName":"P","lastName":"a"},"name":"P a"},
      null, null, {"entry":{"_id":"b","type":"player","firstName":"P","lastName":"b"},"name":"P b"}])"));
  EXPECT_TRUE(reader.namedEntryById(std::string("gone")).is_null());
  EXPECT_TRUE(reader.namedEntryById(std::nullopt).is_null());
}

TEST_F(Reader, PlannedRoundLimits) {
  add(change::UPDATE_GROUP, R"({"groupId":"g1","group":{"options":{"minPlannedRounds":0,"numRoundsPlanned":5}}})");
  // The group's stored minimum of 0 comes out as 1. No maximum is set yet, so that answer is 20,
  // and the last round number is the planned 5.
  EXPECT_EQ(reader.minPlannedRoundsByGroup("g1"), 1);
  EXPECT_EQ(reader.maxPlannedRoundsByGroup("g1"), 20);
  EXPECT_EQ(reader.lastRoundNumberByGroup("g1"), 5);
  EXPECT_EQ(errorOf([&] { reader.minPlannedRoundsByGroup("nope"); }), "Group not found: nope");
  add(change::UPDATE_STAGE, R"({"stageId":"s1","stage":{"options":{"maxPlannedRounds":7}}})");
  EXPECT_EQ(reader.maxPlannedRoundsByGroup("g1"), 7);  // the stage's option shows through
}

TEST_F(Reader, AllNextMatchesSharesTheLimitBetweenGroups) {
  add(change::ADD_GROUP,
      R"({"group":{"_id":"g2","tournamentId":"t1","disciplineIds":["d1"],"stageId":"s1","order":1,"state":"running"}})");
  add(change::ADD_ROUND,
      R"({"round":{"_id":"r2","tournamentId":"t1","stageId":"s1","groupId":"g2","groupOrder":1,"order":0,"index":0}})");
  std::vector<Json> ms;
  for (int i = 0; i < 4; ++i) {
    // All eight matches have the same two entries and all are listed, so waiting in one match does
    // not make an entry busy for another.
    ms.push_back(match("a" + std::to_string(i), {"x", "y"}, i, "r1", "g1"));
    ms.push_back(match("b" + std::to_string(i), {"x", "y"}, i, "r2", "g2"));
  }
  addMatches(ms);
  Json next = reader.allNextMatches("t1", J(R"({"limit":5})"));
  // The groups take turns, so of the 5 places g1 gets three and g2 two. Filling up group by group
  // would give a0 to a3 and then b0, and leave g2 almost without courts.
  EXPECT_EQ(ids(next), (V{"a0", "b0", "a1", "b1", "a2"}));
  EXPECT_EQ(reader.allNextMatches("t1").size(), 8u);
  EXPECT_EQ(ids(reader.nextMatchesByGroup("g1", J(R"({"limit":2})"))), (V{"a0", "a1"}));
}

TEST_F(Reader, GroupOrderRotatesAndThenFavoursTheLongestWaiting) {
  for (int k = 2; k <= 3; ++k) {
    Json p = J(R"({"group":{"tournamentId":"t1","disciplineIds":["d1"],"stageId":"s1","state":"running"}})");
    p["group"]["_id"] = "g" + std::to_string(k);
    p["group"]["order"] = k - 1;
    apply(store, change::ADD_GROUP, p);
  }
  V groups = {"g1", "g2", "g3"};
  // While no match has a start time, the order begins at the group with the given position and
  // runs backwards round the list: 0 gives g1, g3, g2 and 1 gives g2, g1, g3.
  EXPECT_EQ(ids(reader.groupOrderByLastCourtAssignment(groups, 0)), (V{"g1", "g3", "g2"}));
  EXPECT_EQ(ids(reader.groupOrderByLastCourtAssignment(groups, 1)), (V{"g2", "g1", "g3"}));
  Json m = match("m1", {"x", "y"}, 0, "r1", "g1");
  // A start time makes g1 the group served last, so it moves to the end while g3 and g2 keep their
  // order.
  m["startTime"] = "2024-01-01T10:00:00.000Z";
  addMatches({m});
  EXPECT_EQ(ids(reader.groupOrderByLastCourtAssignment(groups, 0)), (V{"g3", "g2", "g1"}));
  add(change::UPDATE_GROUP, R"({"groupId":"g2","group":{"state":"finished"}})");
  // A finished group is left out even when it is the only one asked for.
  EXPECT_EQ(ids(reader.groupOrderByLastCourtAssignment({"g2"}, 0)), V{});
}

TEST_F(Reader, NextMatchSkipsPausedAndBusyEntries) {
  addPlayers({"a", "b", "c", "d", "e", "f"});
  addMatches({match("m1", {"a", "b"}, 0), match("m2", {"c", "d"}, 1), match("m3", {"e", "f"}, 2)});
  // Blocks m1, the first match in order, through one of its two entries.
  add(change::PAUSE_ENTRY, R"({"entryId":"a"})");
  // Makes c busy through the entry ids of the active match itself. That is enough to block m2,
  // although d is free, so m3 is the first match that can be played.
  add(change::ADD_ACTIVE_MATCHES,
      R"({"activeMatches":[{"courtId":"c9","matchId":"mx","tournamentId":"t1","stageId":"s1","groupId":"g1","entryIds":["c"],"announced":true}]})");
  EXPECT_EQ(str(reader.nextMatchByGroup("g1"), "_id"), "m3");
  EXPECT_FALSE(reader.checkIfMatchCanBePlayed(*store.matches.get("m2")));
  add(change::ADD_COURTS, R"({"courts":[{"_id":"c1","number":1,"name":"1"}]})");
  // The assignment ties court c1 to g1, and the court's next matches come from there. c2 has no
  // assignment and gets an empty list.
  add(change::SAVE_COURT_ASSIGNMENTS,
      R"({"assignments":[{"_id":"c1_t1","tournamentId":"t1","courtId":"c1","active":true,"disciplineIds":["d1"],"groupIds":["g1"]}]})");
  EXPECT_EQ(ids(reader.nextMatchesByCourt("t1", "c1")), V{"m3"});
  EXPECT_EQ(ids(reader.nextMatchesByCourt("t1", "c2")), V{});
  EXPECT_EQ(ids(reader.courtIdsByTournament("t1")), V{"c1"});
}

TEST_F(Reader, RoundColumnsOfAStage) {
  add(change::ADD_GROUP,
      R"({"group":{"_id":"g2","tournamentId":"t1","disciplineIds":["d1"],"stageId":"s1","order":1,"state":"running"}})");
  add(change::ADD_ROUND,
      R"({"round":{"_id":"r1b","tournamentId":"t1","stageId":"s1","groupId":"g1","groupOrder":0,"order":1,"index":1}})");
  add(change::ADD_ROUND,
      R"({"round":{"_id":"r2a","tournamentId":"t1","stageId":"s1","groupId":"g2","groupOrder":1,"order":0,"index":0}})");
  // swiss shows the newest round first
  EXPECT_EQ(reader.roundIdsByStage("s1"), J(R"([["r1b"],["r2a","r1"]])"));
  EXPECT_EQ(reader.roundIdsByGroup("g1"), J(R"(["r1b","r1"])"));
  // Elimination lines the groups up at their last rounds instead, so the only round of g2 moves
  // from the side of r1 to the side of r1b.
  add(change::UPDATE_STAGE, R"({"stageId":"s1","stage":{"tournamentMode":"elimination"}})");
  // distance from the group's last round: r1 (1), r1b (0), r2a (0)
  EXPECT_EQ(reader.roundIdsByStage("s1"), J(R"([["r1"],["r2a","r1b"]])"));
  EXPECT_EQ(reader.roundIdsByGroup("g1"), J(R"(["r1","r1b"])"));
  // Round numbers count from 1. Without any match g1 stands at the second of its two rounds, the
  // match added below brings it back to the first, and an unknown group gives 0.
  EXPECT_EQ(reader.currentRoundNumberByGroup("g1"), 2);
  addMatches({match("m1", {"x", "y"})});
  EXPECT_EQ(reader.currentRoundNumberByGroup("g1"), 1);
  EXPECT_EQ(reader.currentRoundNumberByGroup("nope"), 0);
}

TEST_F(Reader, NormalisedSidesSwapEverythingOfTheMatch) {
  Json m = match("m1", {"a", "b"});
  m["points"] = J("[2,0]");
  m["encounters"] = J("[[[5,3],[5,4]]]");
  m["confirmations"] = J(R"([["a"],[]])");
  addMatches({m});
  // Asks for b on the left although it was stored on the right, so each pair that belongs to the
  // sides has to turn round: points 2 to 0 become 0 to 2, and the sets 5:3 and 5:4 become 3:5 and
  // 4:5. The order of the sets stays.
  Json left = reader.matchesByEntryAndStage({"b"}, "s1", J(R"({"normalizeEntries":"left"})"));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["entries"], J(R"(["b","a"])"));
  EXPECT_EQ(left[0]["points"], J("[0,2]"));
  EXPECT_EQ(left[0]["encounters"], J("[[[3,5],[4,5]]]"));
  EXPECT_EQ(left[0]["confirmations"], J(R"([[],["a"]])"));
  // a is already on the left, so the same option leaves the match as it was stored.
  Json plain = reader.matchesByEntryAndStage({"a"}, "s1", J(R"({"normalizeEntries":"left"})"));
  EXPECT_EQ(plain[0]["entries"], J(R"(["a","b"])"));
}

TEST_F(Reader, PreRegistrationCountsWithWaitingList) {
  add(change::UPDATE_DISCIPLINE, R"({"disciplineId":"d1","discipline":{"preRegistrationLimit":8}})");
  V players;
  for (int i = 0; i < 10; ++i) players.push_back("p" + std::to_string(i));
  addPlayers(players);
  Json p = J(R"({"tournamentId":"t1","disciplineId":"d1"})");
  p["entryIds"] = toJsonList(players);
  apply(store, change::ADD_PRE_REGISTRATION, p);
  // The limit of 8 splits the ten players into 8 registered and 10 - 8 = 2 waiting. The simpler
  // counts below ignore the limit and give 10.
  EXPECT_EQ(reader.numberOfPreRegisteredPlayers("t1"), J(R"({"num":8,"waitingList":2,"total":10})"));
  EXPECT_EQ(reader.simpleNumberOfPreRegisteredPlayers("t1"), 10);
  EXPECT_EQ(reader.numberOfPreRegistrationEntriesByDiscipline("d1"), 10);
  EXPECT_EQ(reader.numberOfPreRegisteredTeams("t1"), J(R"({"num":0,"waitingList":0,"total":0})"));
}

TEST_F(Reader, EntriesRelationsAndPlayers) {
  addPlayers({"a", "b", "c"});
  apply(store, change::ADD_ENTRY, [] {
    Json p = Json::object();
    p["entry"] = team({"a", "b"}, "a_b");
    return p;
  }());
  // Only c and the team a_b are assigned. The players a and b take part through the team and have
  // no assignment of their own.
  add(change::ASSIGN_ENTRIES,
      R"({"entryIds":["c","a_b"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","groupId":"g1","replaceOrder":true})");
  // Takes c out of d1 but keeps its assignment, which is why the option below can still bring it
  // back.
  add(change::DEACTIVATE_ENTRY, R"({"entryId":"c","disciplineId":"d1"})");
  EXPECT_EQ(ids(reader.entryIdsByDiscipline("d1")), V{"a_b"});
  EXPECT_EQ(ids(reader.entryIdsByDiscipline("d1", J(R"({"includeDeactivated":true})"))), (V{"c", "a_b"}));
  EXPECT_EQ(ids(reader.entryIdsByGroup("g1")), V{"a_b"});
  EXPECT_EQ(ids(reader.playerIdsByDiscipline("d1")), (V{"a", "b"}));
  // For the whole tournament c still counts in spite of being deactivated, which makes three
  // players; the query for d1 above leaves it out.
  EXPECT_EQ(ids(reader.playerIdsByTournament("t1")), (V{"c", "a", "b"}));
  EXPECT_EQ(reader.numberOfCheckedInPlayers("t1"), 3);
  EXPECT_EQ(reader.numberOfTeams("t1"), 1);
  EXPECT_EQ(reader.numberOfPlayersByDiscipline("d1"), 1);
  EXPECT_TRUE(reader.isPlayerCheckedIn("t1", "a"));
  // a is checked in as a player, through the team, but not as an entry, because the entry that was
  // assigned is a_b.
  EXPECT_FALSE(reader.isEntryCheckedIn("t1", "a"));
  EXPECT_EQ(ids(reader.teamsByPlayerId("b")), V{"a_b"});
  EXPECT_EQ(reader.simpleEntryById(std::string("a_b")),
            J(R"({"_id":"a_b","name":"P a / P b","entries":[{"_id":"a","name":"P a"},{"_id":"b","name":"P b"}]})"));
  EXPECT_EQ(ids(reader.allAssignmentsByEntryId("t1", "a_b")), V{"a_b-d1-s1"});
  // Asked for the player a, the query finds the assignment of the team that a plays in.
  EXPECT_EQ(str(reader.assignmentByEntryAndStageId("a", "s1"), "_id"), "a_b-d1-s1");
  EXPECT_FALSE(reader.allGroupsEmpty("d1"));
  EXPECT_EQ(reader.maxNumberOfEntriesInGroup("d1"), 1);
  EXPECT_EQ(reader.maxNumEliminationTrees("d1", 4), 1);
  // The payment is looked up for the player and not for the team, so a owes for d1 through a_b
  // until the flag for d1 is set under a's own id.
  EXPECT_TRUE(reader.hasUnPaidDisciplines("t1", "a"));
  add(change::MARK_DISCIPLINES_PAID, R"({"playerId":"a","paymentFlags":[{"disciplineId":"d1","paid":true}]})");
  EXPECT_FALSE(reader.hasUnPaidDisciplines("t1", "a"));
  EXPECT_EQ(reader.entriesGroupedByDisciplines("t1"), J(R"([{"disciplineId":"d1","entryIds":["a_b"]}])"));
}

TEST_F(Reader, StandingsFilters) {
  addPlayers({"a", "b"});
  add(change::ASSIGN_ENTRIES,
      R"({"entryIds":["a","b"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","groupId":"g1","replaceOrder":true})");
  // The rows arrive with order 1 before order 0, so the first check below passes only if the query
  // sorts them.
  add(change::UPDATE_STANDINGS,
      R"({"standings":[{"_id":"g1_b","entryId":"b","stageId":"s1","disciplineId":"d1","groupId":"g1","order":1,"paused":true},{"_id":"g1_a","entryId":"a","stageId":"s1","disciplineId":"d1","groupId":"g1","order":0}]})");
  EXPECT_EQ(ids(reader.standingsByGroup("g1")), (V{"g1_a", "g1_b"}));
  // Paused entries are part of the standings unless the caller leaves them out.
  EXPECT_EQ(ids(reader.standingsByGroup("g1", J(R"({"includePaused":false})"))), V{"g1_a"});
  add(change::DEACTIVATE_ENTRY, R"({"entryId":"a","disciplineId":"d1"})");
  // Deactivating a hides its row without a new UPDATE_STANDINGS, and the row of b keeps its place
  // although it is paused.
  EXPECT_EQ(ids(reader.standingsByGroup("g1")), V{"g1_b"});
  EXPECT_EQ(str(reader.standingsEntryInStage("b", "s1"), "_id"), "g1_b");
  // One item for each group, and only g1 has rows in s1.
  EXPECT_EQ(reader.standingsByStageGrouped("s1").size(), 1u);
}
