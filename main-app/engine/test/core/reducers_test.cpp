/*
 * Applies changes to a tournament store one at a time and checks the records they leave, often
 * down to the exact JSON text and key order. Fixture tests start from a seeded store holding the
 * entries a, b and c, then look records up by ids composed of their parts, such as
 * entry-discipline-stage for a relation. Changes within a test build on each other, so their order
 * is part of the scenario. Expected failures go through a helper that turns the thrown error into
 * text. The last test applies nothing and checks how old transactions are rewritten to the current
 * format.
 */
#include <gtest/gtest.h>

#include "core/changes.hpp"
#include "core/record.hpp"
#include "core_fixture.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

namespace {

// Gives the message of the EngineError a change raises, or an empty string when it is applied
// without one, so a change that wrongly succeeds shows up as a text mismatch. An exception of
// another type isn't caught here and fails the running test.
std::string errorOf(TournamentRepos& store, const Json& c) {
  try {
    applyChangeToStore(store, c);
  } catch (const EngineError& e) {
    // Returning std::string copies the text before the exception object is destroyed at the end of
    // the handler.
    return e.what();
  }
  return "";
}

// Wraps entries in the payload shape of ADD_ENTRIES. The array is set before the loop, so an empty
// vector still yields an "entries" key holding an empty array.
Json addEntries(std::vector<Json> entries) {
  Json p = Json::object();
  p["entries"] = Json::array();
  for (auto& e : entries) p["entries"].push_back(e);
  return p;
}

// Lists the orders in the store's own sequence of relations, not sorted by order. With a, b and c
// assigned in that sequence, {2, 1, 0} therefore reads a=2, b=1, c=0. The fallback -99 is a value
// no test expects, so a relation without an order can't pass for one with order 0.
std::vector<std::int64_t> relationOrders(const TournamentRepos& store) {
  std::vector<std::int64_t> out;
  for (const Json* r : store.entryRelations.all()) out.push_back(integer(*r, "order", -99));
  return out;
}

// GoogleTest builds a new fixture object for each test, so changes applied in one test never reach
// another.
class Reducers : public ::testing::Test {
 protected:
  void SetUp() override {
    seed(store);
    // Puts the three players among the entries without assigning them to a stage. Tests that need
    // relations create them with ASSIGN_ENTRIES, and the first order handed out can be checked
    // against a store without any.
    apply(store, change::ADD_ENTRIES, addEntries({player("a"), player("b"), player("c")}));
  }
  // The id matches the tournamentId in the payloads, and it also appears in one of the expected
  // error texts.
  TournamentRepos store{"t1"};
};

}  // namespace

// The set drops duplicates, so two types sharing a name lower the count just as a lost type does.
// Adding or removing a change type means adjusting this number.
TEST(ChangeTypes, ThereAreFiftyFiveDistinctTypes) {
  std::set<std::string> names(changeTypes().begin(), changeTypes().end());
  EXPECT_EQ(names.size(), 55u);
  EXPECT_TRUE(isChange(makeChange(change::ADD_ENTRY, Json::object()), change::ADD_ENTRY));
  // The text comparison fixes the layout: the payload's keys come first, then "change", then
  // "transient" for a type that is transient. UPDATE_MATCH below is one that isn't.
  EXPECT_EQ(makeChange(change::REMOVE_STANDINGS, J(R"({"standingIds":[]})")).dump(),
            R"({"standingIds":[],"change":"REMOVE_STANDINGS","transient":true})");
  EXPECT_FALSE(isTransient(makeChange(change::UPDATE_MATCH, Json::object())));
}

// With replaceOrder the position in entryIds decides the order, starting at 1: a=1, b=2, c=3.
TEST_F(Reducers, AssignWithReplaceOrderCountsFromOne) {
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["a","b","c"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":true})"));
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{1, 2, 3}));
  const Json* r = store.entryRelations.get("a-d1-s1");
  ASSERT_NE(r, nullptr);
  // Comparing the dump also proves what is absent: the payload names no group, so the relation has
  // no groupId key at all. For a single player, playerIds holds the entry's own id.
  EXPECT_EQ(
      r->dump(),
      R"({"_id":"a-d1-s1","entryId":"a","playerIds":["a"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","order":1})");
}

// These two changes number from 0, unlike ASSIGN_ENTRIES, so the same list of entries gives
// different orders depending on the change that carries it.
TEST_F(Reducers, UpdateAssignmentsAndCheckInOrderCountFromZero) {
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["a","b","c"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":true})"));
  // The payload lists c, b, a, which get 0, 1, 2. Read back in the store's sequence a, b, c, that
  // is 2, 1, 0.
  apply(store, change::UPDATE_ENTRY_ASSIGNMENTS,
        J(R"({"entryIds":["c","b","a"],"stageId":"s1","groupId":"g1","replaceOrder":true})"));
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{2, 1, 0}));
  EXPECT_EQ(str(*store.entryRelations.get("a-d1-s1"), "groupId"), "g1");
  // b=0, a=1, c=2, read back as 1, 0, 2. The change names no group, yet it reorders entries that
  // are in g1.
  apply(store, change::UPDATE_CHECK_IN_ORDER, J(R"({"entryIds":["b","a","c"],"disciplineId":"d1","stageId":"s1"})"));
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{1, 0, 2}));
  // without groupId the entries leave their group, orders stay
  apply(store, change::UPDATE_ENTRY_ASSIGNMENTS, J(R"({"entryIds":["a"],"stageId":"s1","replaceOrder":false})"));
  // A null pointer means the key is gone. A groupId stored as JSON null would give a pointer to
  // that null value and fail here.
  EXPECT_EQ(field(*store.entryRelations.get("a-d1-s1"), "groupId"), nullptr);
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{1, 0, 2}));
}

// Without replaceOrder a new relation gets the highest existing order plus one. Resetting a to 0
// in the middle tells this rule apart from counting relations: with one relation of order 0, the
// highest plus one is 1, while a count plus one would give 2.
TEST_F(Reducers, AssignWithoutOrderUsesHighestOrderPlusOne) {
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["a"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":false})"));
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{1}));  // empty store: 1
  apply(store, change::UPDATE_CHECK_IN_ORDER, J(R"({"entryIds":["a"],"disciplineId":"d1","stageId":"s1"})"));
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{0}));
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["b"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":false})"));
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{0, 1}));  // only relation has order 0: 1
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["c"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":false})"));
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{0, 1, 2}));
}

// A batch must number its entries as separate assignments would. Entries that already have a
// relation in the stage keep their order and use up no number, and a missing replaceOrder works
// like false.
TEST_F(Reducers, AssignManyWithoutOrderCountsOnFromTheHighestOrderAsOneAtATime) {
  apply(store, change::ADD_ENTRIES, addEntries({player("d"), player("e")}));
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["a"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":true})"));
  apply(store, change::UPDATE_CHECK_IN_ORDER, J(R"({"entryIds":["a"],"disciplineId":"d1","stageId":"s1"})"));
  // a is held (order 0, kept); b, c follow 0 as when assigned alone; the second b is held by then
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["b","a","c","b"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1"})"));
  // Trace of b, a, c, b: the highest order is 0, so b gets 1; a is skipped; c gets 2, not 3; the
  // repeated b is skipped.
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{0, 1, 2}));
  // another stage's batch counts on from the highest of every relation
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["d","e","a"],"tournamentId":"t1","disciplineId":"d1","stageId":"s2","replaceOrder":false})"));
  // The highest order so far is 2, held in s1, so d, e and a get 3, 4 and 5 in s2. Here a isn't
  // skipped, because its existing relation belongs to the other stage.
  EXPECT_EQ(relationOrders(store), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(integer(*store.entryRelations.get("a-d1-s2"), "order", -99), 5);
}

// An unknown id raises an error instead of leaving a relation that points to no entry.
TEST_F(Reducers, AssigningAMissingEntryFails) {
  EXPECT_EQ(errorOf(store, mk(change::ASSIGN_ENTRIES,
                              J(R"({"entryIds":["zz"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1"})"))),
            "Entry (zz) not found");
}

// A team with one open slot still has an id with a part for that slot, and the relation's id takes
// it over unchanged. The list of players must hold real ids alone, since other changes search
// relations by player.
TEST_F(Reducers, TeamWithEmptySlotLeavesItOutOfPlayerIds) {
  Json t = team({"b", ""}, "b_<null>");
  // The lambda is called on the spot, so the nested payload is built inside the argument and needs
  // no name outside it.
  apply(store, change::ADD_ENTRY, [&] {
    Json p = Json::object();
    p["entry"] = t;
    return p;
  }());
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["b_<null>"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":true})"));
  EXPECT_EQ((*store.entryRelations.get("b_<null>-d1-s1"))["playerIds"], J(R"(["b"])"));
}

// The single change treats an existing id as an error, while the batch passes over it and goes on
// with the rest. The stored record wins in both cases.
TEST_F(Reducers, AddEntryTwiceFailsAndAddEntriesSkipsDuplicates) {
  EXPECT_EQ(errorOf(store, mk(change::ADD_ENTRY, J(R"({"entry":{"_id":"a","type":"player"}})"))),
            "Entry (a) already exists");
  // a is already stored and the second d repeats one from the same batch, so just one entry is
  // added: 3 + 1 = 4. The names checked below show that neither duplicate overwrote the first
  // record.
  apply(store, change::ADD_ENTRIES, addEntries({player("a", "X"), player("d"), player("d", "Y")}));
  EXPECT_EQ(store.entries.size(), 4u);
  EXPECT_EQ(str(*store.entries.get("a"), "firstName"), "F");
  EXPECT_EQ(str(*store.entries.get("d"), "firstName"), "F");
}

// The wording differs from change to change, some texts with the id and some without, and is
// compared exactly, so a reworded message breaks this test.
TEST_F(Reducers, MergeFailuresHaveTheirTexts) {
  struct Case {
    const char* type;
    const char* payload;
    const char* message;
  };
  // The rows share one store, so each has to fail for a later row to meet the same data.
  // UPDATE_TOURNAMENT reports the store's id t1 although the payload asks for x, while
  // UPDATE_TOURNAMENT_OPTIONS reports the requested x.
  const std::vector<Case> cases = {
      {change::UPDATE_DISCIPLINE, R"({"disciplineId":"x","discipline":{}})", "Discipline not found"},
      {change::UPDATE_GROUP, R"({"groupId":"x","group":{}})", "Group not found"},
      {change::REMOVE_GROUP, R"({"groupId":"x"})", "Group not found"},
      {change::UPDATE_MATCH, R"({"matchId":"x","match":{}})", "Match x not found"},
      {change::UPDATE_ROUND, R"({"roundId":"x","round":{}})", "Round not found"},
      {change::UPDATE_STAGE, R"({"stageId":"x","stage":{}})", "Stage not found"},
      {change::UPDATE_TOURNAMENT, R"({"tournamentId":"x","tournament":{}})", "Tournament not found (t1)"},
      {change::UPDATE_TOURNAMENT_OPTIONS, R"({"tournamentId":"x","options":{}})", "Tournament with id x not found"},
      {change::MARK_ENTRY, R"({"entryId":"x","color":"red"})", "Entry (x) not found"},
      {change::PAUSE_ENTRY, R"({"entryId":"x"})", "Entry (x) not found"},
      {change::UNPAUSE_ENTRY, R"({"entryId":"x"})", "Entry (x) not found"},
      {change::MARK_DISCIPLINES_PAID, R"({"playerId":"a","paymentFlags":[{"disciplineId":"x","paid":true}]})",
       "Discipline not found: x"},
      {change::ADD_PRE_REGISTRATION, R"({"entryIds":["x"],"tournamentId":"t1","disciplineId":"d1"})",
       "Entry not found"},
  };
  // The type is streamed into the assertion because the loop has a single line for all rows;
  // without it a failure wouldn't say which one it was.
  for (const auto& c : cases) EXPECT_EQ(errorOf(store, mk(c.type, J(c.payload))), c.message) << c.type;
}

// Data with types or fields the engine doesn't know must pass through without an error and without
// losing those fields.
TEST_F(Reducers, UnknownTypesAndUnknownFieldsSurvive) {
  apply(store, "SOMETHING_NEW", J(R"({"x":1})"));
  apply(store, change::ADD_MATCHES, [&] {
    Json m = match("m1", {"a", "b"});
    m["futureField"] = J(R"({"k":[1,2]})");
    Json p = Json::object();
    p["matches"] = Json::array({m});
    return p;
  }());
  // The update is merged into the match: named keys are set, others stay. A null is stored as a
  // value and doesn't delete its key, which is why "other" exists afterwards.
  apply(store, change::UPDATE_MATCH, J(R"({"matchId":"m1","match":{"state":"played","other":null}})"));
  const Json& m = *store.matches.get("m1");
  EXPECT_EQ(m["futureField"], J(R"({"k":[1,2]})"));
  EXPECT_TRUE(m["other"].is_null());
  EXPECT_EQ(m["state"], "played");
}

// Follows one match through planned, running, planned, running and open. State, start time and the
// court's active match change separately, so the test checks them after the steps that touch them.
TEST_F(Reducers, AnnouncingTwiceMovesStartTimeAndUnplanDropsIt) {
  Json p = Json::object();
  p["matches"] = Json::array({match("m1", {"a", "b"})});
  apply(store, change::ADD_MATCHES, p);
  apply(
      store, change::ADD_ACTIVE_MATCHES,
      J(R"({"activeMatches":[{"courtId":"c1","matchId":"m1","tournamentId":"t1","stageId":"s1","groupId":"g1","entryIds":["a","b"],"announced":false}]})"));
  apply(store, change::PLAN_MATCHES, J(R"({"matchIds":["m1"]})"));
  EXPECT_EQ(str(*store.matches.get("m1"), "state"), "planned");
  apply(store, change::ANNOUNCE_MATCHES, J(R"({"matchIds":["m1"],"startTime":"2024-01-01T10:00:00.000Z"})"));
  // Announcing a running match again is allowed and replaces the start time, here 10:00 by 10:05,
  // while the state stays running.
  apply(store, change::ANNOUNCE_MATCHES, J(R"({"matchIds":["m1"],"startTime":"2024-01-01T10:05:00.000Z"})"));
  EXPECT_EQ(str(*store.matches.get("m1"), "startTime"), "2024-01-01T10:05:00.000Z");
  EXPECT_EQ(str(*store.matches.get("m1"), "state"), "running");
  EXPECT_TRUE(flag(*store.activeMatches.get("c1"), "announced"));
  // Takes back the announcement but not the court: the active match stays under c1 with announced
  // false, and the match returns to planned without a start time.
  apply(store, change::UNANNOUNCE_MATCHES, J(R"({"matchIds":["m1"]})"));
  EXPECT_EQ(str(*store.matches.get("m1"), "state"), "planned");
  EXPECT_EQ(field(*store.matches.get("m1"), "startTime"), nullptr);
  EXPECT_FALSE(flag(*store.activeMatches.get("c1"), "announced"));
  apply(store, change::ANNOUNCE_MATCHES, J(R"({"matchIds":["m1"],"startTime":"2024-01-01T11:00:00.000Z"})"));
  // The active match carries no disciplineId, so it has to be found through the other ids it
  // holds. Removing it puts the match back to open but leaves the start time in place.
  apply(store, change::REMOVE_ACTIVE_MATCHES_FROM_DISCIPLINE, J(R"({"disciplineId":"d1"})"));
  EXPECT_EQ(store.activeMatches.size(), 0u);
  EXPECT_EQ(str(*store.matches.get("m1"), "state"), "open");
  EXPECT_EQ(str(*store.matches.get("m1"), "startTime"), "2024-01-01T11:00:00.000Z");
  // The match is already open, yet this change still has work to do: it drops the start time left
  // by the step before.
  apply(store, change::UNPLAN_MATCHES, J(R"({"matchIds":["m1"]})"));
  EXPECT_EQ(field(*store.matches.get("m1"), "startTime"), nullptr);
}

TEST_F(Reducers, ReannouncementOnlyForAMatchOnACourt) {
  Json p = Json::object();
  p["matches"] = Json::array({match("m1", {"a", "b"})});
  apply(store, change::ADD_MATCHES, p);
  // No active match exists for m1 yet, so the change is ignored without an error and creates no
  // record.
  apply(store, change::ADD_REANNOUNCEMENT, J(R"({"entryId":"a","matchId":"m1","time":"2024-01-01T10:00:00.000Z"})"));
  EXPECT_EQ(store.reannouncements.size(), 0u);
  apply(
      store, change::ADD_ACTIVE_MATCHES,
      J(R"({"activeMatches":[{"courtId":"c1","matchId":"m1","tournamentId":"t1","stageId":"s1","groupId":"g1","entryIds":["a","b"],"announced":true}]})"));
  apply(store, change::ADD_REANNOUNCEMENT, J(R"({"entryId":"a","matchId":"m1","time":"2024-01-01T10:00:00.000Z"})"));
  // The second call for the same match and entry extends the record m1_a instead of replacing it,
  // so both times are kept in sequence. The payload has no stage or group; the record gets them
  // from stored data.
  apply(store, change::ADD_REANNOUNCEMENT, J(R"({"entryId":"a","matchId":"m1","time":"2024-01-01T10:01:00.000Z"})"));
  EXPECT_EQ(
      store.reannouncements.get("m1_a")->dump(),
      R"({"_id":"m1_a","tournamentId":"t1","stageId":"s1","groupId":"g1","matchId":"m1","entryId":"a","active":true,"reannouncements":[{"time":"2024-01-01T10:00:00.000Z","cleared":false},{"time":"2024-01-01T10:01:00.000Z","cleared":false}]})");
  // Clearing keeps the calls as history: the record becomes inactive and both of its times are
  // marked cleared.
  apply(store, change::CLEAR_REANNOUNCEMENTS, J(R"({"entryId":"a","matchId":"m1"})"));
  const Json& r = *store.reannouncements.get("m1_a");
  EXPECT_FALSE(flag(r, "active"));
  EXPECT_TRUE(r["reannouncements"][0]["cleared"].get<bool>());
  EXPECT_TRUE(r["reannouncements"][1]["cleared"].get<bool>());
}

// Removing a group touches the groups after it as well as the relations and court assignments that
// name it.
TEST_F(Reducers, RemovingAGroupKeepsOrdersDenseAndFreesItsRelations) {
  for (const char* id : {"g2", "g3"}) {
    Json p = Json::object();
    p["group"] = J(R"({"tournamentId":"t1","disciplineIds":["d1"],"stageId":"s1","name":"B"})");
    p["group"]["_id"] = id;
    // Continues after g1, which has order 0, so the three groups are 0, 1, 2 before the removal.
    p["group"]["order"] = std::string(id) == "g2" ? 1 : 2;
    apply(store, change::ADD_GROUP, p);
  }
  apply(
      store, change::ASSIGN_ENTRIES,
      J(R"({"entryIds":["a"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","groupId":"g2","replaceOrder":true})"));
  apply(
      store, change::SAVE_COURT_ASSIGNMENTS,
      J(R"({"assignments":[{"_id":"c1_t1","tournamentId":"t1","courtId":"c1","active":true,"disciplineIds":["d1"],"groupIds":["g1","g2"]}]})"));
  // Taking out g2 closes the gap, so g3 moves from 2 to 1 and g1 stays at 0. The relation of a
  // loses its groupId but keeps its order, and c1 keeps g1 alone.
  apply(store, change::REMOVE_GROUP, J(R"({"groupId":"g2"})"));
  EXPECT_EQ(integer(*store.groups.get("g1"), "order"), 0);
  EXPECT_EQ(integer(*store.groups.get("g3"), "order"), 1);
  EXPECT_EQ(store.groups.get("g2"), nullptr);
  EXPECT_EQ(field(*store.entryRelations.get("a-d1-s1"), "groupId"), nullptr);
  EXPECT_EQ(integer(*store.entryRelations.get("a-d1-s1"), "order"), 1);
  EXPECT_EQ((*store.courtAssignments.get("c1_t1"))["groupIds"], J(R"(["g1"])"));
}

TEST_F(Reducers, RemoveGroupDataClearsEverythingOfTheGroup) {
  Json p = Json::object();
  p["matches"] = Json::array({match("m1", {"a", "b"})});
  apply(store, change::ADD_MATCHES, p);
  apply(
      store, change::ADD_ACTIVE_MATCHES,
      J(R"({"activeMatches":[{"courtId":"c1","matchId":"m1","tournamentId":"t1","stageId":"s1","groupId":"g1","entryIds":["a","b"],"announced":true}]})"));
  apply(store, change::ADD_REANNOUNCEMENT, J(R"({"entryId":"a","matchId":"m1","time":"t"})"));
  apply(store, change::UPDATE_STANDINGS, J(R"({"standings":[{"_id":"g1_a","groupId":"g1","entryId":"a"}]})"));
  apply(store, change::REMOVE_GROUP_DATA, J(R"({"groupId":"g1"})"));
  // Sizes can't be negative, so a sum of 0 proves that all five collections are empty. The group
  // itself must survive, unlike with REMOVE_GROUP.
  EXPECT_EQ(store.rounds.size() + store.matches.size() + store.standings.size() + store.activeMatches.size() +
                store.reannouncements.size(),
            0u);
  EXPECT_NE(store.groups.get("g1"), nullptr);
}

// Relations, pre-registrations, payments and active matches depend on the discipline and go with
// it. A court assignment can serve several disciplines, so it merely loses d1 from its list and
// keeps d2.
TEST_F(Reducers, RemoveDisciplineRemovesItsDependantsButNotItsStages) {
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["a"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":true})"));
  apply(store, change::ADD_PRE_REGISTRATION, J(R"({"entryIds":["b"],"tournamentId":"t1","disciplineId":"d1"})"));
  apply(store, change::MARK_DISCIPLINES_PAID,
        J(R"({"playerId":"a","paymentFlags":[{"disciplineId":"d1","paid":true}]})"));
  apply(
      store, change::SAVE_COURT_ASSIGNMENTS,
      J(R"({"assignments":[{"_id":"c1_t1","tournamentId":"t1","courtId":"c1","active":true,"disciplineIds":["d1","d2"],"groupIds":[]}]})"));
  apply(
      store, change::ADD_ACTIVE_MATCHES,
      J(R"({"activeMatches":[{"courtId":"c1","matchId":"m1","tournamentId":"t1","stageId":"s1","groupId":"g1","entryIds":[],"announced":true}]})"));
  // The payment's id is player and discipline joined by an underscore. Checking it before the
  // removal makes sure there was a payment to remove.
  EXPECT_EQ(store.entryFeePayments.get("a_d1")->dump(),
            R"({"_id":"a_d1","tournamentId":"t1","disciplineId":"d1","playerId":"a","paid":true})");
  apply(store, change::REMOVE_DISCIPLINE, J(R"({"disciplineId":"d1"})"));
  EXPECT_EQ(store.disciplines.size(), 0u);
  EXPECT_EQ(store.entryRelations.size() + store.preRegistrations.size() + store.entryFeePayments.size() +
                store.activeMatches.size(),
            0u);
  EXPECT_EQ((*store.courtAssignments.get("c1_t1"))["disciplineIds"], J(R"(["d2"])"));
  EXPECT_EQ(store.stages.size(), 1u);
}

TEST_F(Reducers, RemovingAStageRemovesItsEntryRelationsOnly) {
  apply(
      store, change::ADD_STAGE,
      J(R"({"stage":{"_id":"s2","tournamentId":"t1","disciplineIds":["d1"],"order":1,"state":"planned","name":"F","tournamentMode":"elimination","options":{}}})"));
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["a","b","c"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":true})"));
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["a","b"],"tournamentId":"t1","disciplineId":"d1","stageId":"s2","replaceOrder":true})"));
  // Stops the test here if the setup is off: 3 relations in s1 plus 2 in s2. Removing s2 then has
  // to leave 3, and the loop confirms that they are those of s1.
  ASSERT_EQ(store.entryRelations.size(), 5u);
  apply(store, change::REMOVE_STAGE, J(R"({"stageId":"s2"})"));
  EXPECT_EQ(store.stages.get("s2"), nullptr);
  EXPECT_EQ(store.entryRelations.size(), 3u);
  for (const Json* r : store.entryRelations.all()) EXPECT_EQ((*r)["stageId"], "s1");
}

TEST_F(Reducers, MarkEntrySetsColourFlagsOnlyWithAColour) {
  apply(store, change::MARK_ENTRY, J(R"({"entryId":"a","color":"red","isPublic":true,"glow":true})"));
  EXPECT_TRUE(flag(*store.entries.get("a"), "colorPublic"));
  EXPECT_TRUE(flag(*store.entries.get("a"), "colorGlow"));
  // Without a colour the change clears the marking, even though isPublic is true. The whole record
  // is compared with a fresh player, so a leftover flag or a key stored as false would fail.
  apply(store, change::MARK_ENTRY, J(R"({"entryId":"a","isPublic":true,"glow":false})"));
  EXPECT_EQ(store.entries.get("a")->dump(), player("a").dump());
}

// Pre-registrations are numbered from 0 and a later batch counts on, so c gets 2 after a and b.
TEST_F(Reducers, PreRegistrationOrdersAndRemoval) {
  apply(store, change::ADD_PRE_REGISTRATION, J(R"({"entryIds":["a","b"],"tournamentId":"t1","disciplineId":"d1"})"));
  apply(store, change::ADD_PRE_REGISTRATION, J(R"({"entryIds":["c"],"tournamentId":"t1","disciplineId":"d1"})"));
  EXPECT_EQ(integer(*store.preRegistrations.get("c-t1-d1"), "order"), 2);
  // Renumbers by position: c=0, a=1, b=2.
  apply(store, change::UPDATE_PRE_REGISTRATION_ORDER, J(R"({"entryIds":["c","a","b"],"disciplineId":"d1"})"));
  EXPECT_EQ(integer(*store.preRegistrations.get("c-t1-d1"), "order"), 0);
  EXPECT_EQ(integer(*store.preRegistrations.get("b-t1-d1"), "order"), 2);
  apply(store, change::UPDATE_PRE_REGISTRATION_BUCKETS,
        J(R"({"entryId":"a","disciplineId":"d1","bucketAssignments":[{"categoryId":"k","bucketId":"b1"}]})"));
  EXPECT_EQ((*store.preRegistrations.get("a-t1-d1"))["entryMeta"]["bucketAssignments"][0]["bucketId"], "b1");
  apply(store, change::REMOVE_PRE_REGISTRATION, J(R"({"entryIds":["a"],"disciplineId":"d1"})"));
  EXPECT_EQ(store.preRegistrations.size(), 2u);
}

// Ids built from the entry's id have to change along with the references: a-d1-s1 becomes n-d1-s1,
// a_d1 becomes n_d1 and g1_a becomes g1_n. A collection left out would keep pointing to the
// replaced entry.
TEST_F(Reducers, ReplaceEntryInDisciplineRewritesEveryCollection) {
  apply(store, change::ADD_ENTRY, J(R"({"entry":{"_id":"n","type":"player","firstName":"N","lastName":"N"}})"));
  apply(
      store, change::ASSIGN_ENTRIES,
      J(R"({"entryIds":["a","b"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","groupId":"g1","replaceOrder":true})"));
  apply(store, change::UPDATE_ENTRY_BUCKETS,
        J(R"({"entryId":"a","disciplineId":"d1","stageId":"s1","bucketAssignments":[]})"));
  apply(store, change::MARK_DISCIPLINES_PAID,
        J(R"({"playerId":"a","paymentFlags":[{"disciplineId":"d1","paid":true}]})"));
  Json m = match("m1", {"a", "b"});
  // The ids sit one level deeper here than in entryIds, so the replacement has to reach into
  // nested lists.
  m["confirmations"] = J(R"([["a"]])");
  Json p = Json::object();
  p["matches"] = Json::array({m});
  apply(store, change::ADD_MATCHES, p);
  apply(
      store, change::ADD_ACTIVE_MATCHES,
      J(R"({"activeMatches":[{"courtId":"c1","matchId":"m1","tournamentId":"t1","stageId":"s1","groupId":"g1","entryIds":["a","b"],"announced":true}]})"));
  apply(store, change::ADD_REANNOUNCEMENT, J(R"({"entryId":"a","matchId":"m1","time":"t"})"));
  // The rows name opponents as object keys, not values. In b's row the key a must become n with
  // its -1 kept, and the unrelated x must stay.
  apply(
      store, change::UPDATE_STANDINGS,
      J(R"({"standings":[{"_id":"g1_a","entryId":"a","stageId":"s1","groupId":"g1","opponents":{"b":1}},{"_id":"g1_b","entryId":"b","stageId":"s1","groupId":"g1","opponents":{"a":-1,"x":0}}]})"));
  // The payload lists the stages to rewrite. Transactions of the older format lack this list and
  // get it during migration.
  apply(store, change::REPLACE_ENTRY_IN_DISCIPLINE,
        J(R"({"disciplineId":"d1","stageIds":["s1"],"oldEntryId":"a","newEntryId":"n"})"));
  EXPECT_EQ(store.entryRelations.get("a-d1-s1"), nullptr);
  const Json& rel = *store.entryRelations.get("n-d1-s1");
  EXPECT_EQ(str(rel, "groupId"), "g1");
  EXPECT_EQ(integer(rel, "order"), 1);
  // The new entry takes over the group and the order 1, but no entryMeta, although a was given
  // bucket assignments above.
  EXPECT_EQ(field(rel, "entryMeta"), nullptr);
  EXPECT_NE(store.entryFeePayments.get("n_d1"), nullptr);
  EXPECT_EQ(store.entryFeePayments.get("a_d1"), nullptr);
  const Json& mm = *store.matches.get("m1");
  EXPECT_EQ(mm["entries"], J(R"(["n","b"])"));
  EXPECT_EQ(mm["entryIds"], J(R"(["n","b"])"));
  EXPECT_EQ(mm["confirmations"], J(R"([["n"]])"));
  EXPECT_EQ((*store.activeMatches.get("c1"))["entryIds"], J(R"(["n","b"])"));
  // The exception among the ids: this record stays under m1_a and just its entryId changes to n,
  // so code must read the entry from the field, not from the id.
  EXPECT_EQ(str(*store.reannouncements.get("m1_a"), "entryId"), "n");
  EXPECT_EQ(store.standings.get("g1_a"), nullptr);
  EXPECT_EQ(str(*store.standings.get("g1_n"), "entryId"), "n");
  EXPECT_EQ((*store.standings.get("g1_b"))["opponents"], J(R"({"n":-1,"x":0})"));
}

// Both records are moved under new ids, since a relation's id contains discipline and stage and a
// standing's id contains the group: g1_a becomes g9_a. The target group comes from the payload.
TEST_F(Reducers, MoveEntryToDisciplineMovesRelationAndStandings) {
  apply(
      store, change::ADD_DISCIPLINE,
      J(R"({"discipline":{"_id":"d2","tournamentId":"t1","order":1,"name":"D","shortName":"D","entryType":"single"}})"));
  apply(store, change::ADD_STAGE, J(R"({"stage":{"_id":"s2","tournamentId":"t1","disciplineIds":["d2"],"order":0}})"));
  apply(
      store, change::ASSIGN_ENTRIES,
      J(R"({"entryIds":["a"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","groupId":"g1","replaceOrder":true})"));
  apply(store, change::UPDATE_STANDINGS,
        J(R"({"standings":[{"_id":"g1_a","entryId":"a","disciplineId":"d1","stageId":"s1","groupId":"g1"}]})"));
  apply(
      store, change::MOVE_ENTRY_TO_DISCIPLINE,
      J(R"({"entryId":"a","fromDisciplineId":"d1","fromStageId":"s1","toDisciplineId":"d2","toStageId":"s2","groupId":"g9"})"));
  EXPECT_EQ(store.entryRelations.get("a-d1-s1"), nullptr);
  EXPECT_EQ(str(*store.entryRelations.get("a-d2-s2"), "groupId"), "g9");
  const Json& row = *store.standings.get("g9_a");
  EXPECT_EQ(str(row, "disciplineId"), "d2");
  EXPECT_EQ(str(row, "stageId"), "s2");
}

TEST_F(Reducers, DeactivateUnassignPauseAndRemove) {
  apply(store, change::ADD_ENTRY, [&] {
    Json p = Json::object();
    p["entry"] = team({"a", "b"}, "a_b");
    return p;
  }());
  apply(store, change::ASSIGN_ENTRIES,
        J(R"({"entryIds":["a_b","c"],"tournamentId":"t1","disciplineId":"d1","stageId":"s1","replaceOrder":true})"));
  // The change names no stage, so the relation is found by entry and discipline.
  apply(store, change::DEACTIVATE_ENTRY, J(R"({"entryId":"c","disciplineId":"d1"})"));
  EXPECT_TRUE(flag(*store.entryRelations.get("c-d1-s1"), "deactivated"));
  apply(store, change::REACTIVATE_ENTRY, J(R"({"entryId":"c","disciplineId":"d1"})"));
  // Reactivating leaves the key in place with the value false, so the stored value itself is
  // compared.
  EXPECT_EQ((*store.entryRelations.get("c-d1-s1"))["deactivated"], false);
  apply(store, change::PAUSE_ENTRY, J(R"({"entryId":"c"})"));
  EXPECT_TRUE(flag(*store.entries.get("c"), "paused"));
  apply(store, change::UNASSIGN_ENTRIES, J(R"({"entryIds":["a"],"disciplineId":"d1"})"));
  EXPECT_EQ(store.entryRelations.get("a_b-d1-s1"), nullptr);  // a relation holding the player goes too
  // Removing the entry takes its relation along. The team's relation went in the step before, so
  // none is left.
  apply(store, change::REMOVE_ENTRY, J(R"({"entryId":"c"})"));
  EXPECT_EQ(store.entries.get("c"), nullptr);
  EXPECT_EQ(store.entryRelations.size(), 0u);
}

TEST_F(Reducers, CourtsAndTournamentOptions) {
  apply(store, change::ADD_COURTS,
        J(R"({"courts":[{"_id":"c1","number":1,"name":"1"},{"_id":"c2","number":2,"name":"2"}]})"));
  // Saving merges by id: the name changes, while the number, which the payload leaves out, stays
  // 1.
  apply(store, change::SAVE_COURTS, J(R"({"courts":[{"_id":"c1","name":"Centre"}]})"));
  EXPECT_EQ(store.courts.get("c1")->dump(), R"({"_id":"c1","number":1,"name":"Centre"})");
  apply(
      store, change::SAVE_COURT_ASSIGNMENTS,
      J(R"({"assignments":[{"_id":"c1_t1","tournamentId":"t1","courtId":"c1","active":true,"disciplineIds":[],"groupIds":[]}]})"));
  apply(store, change::ADD_ACTIVE_MATCHES,
        J(R"({"activeMatches":[{"courtId":"c1","matchId":"m1","announced":false}]})"));
  // Removing a court also removes its assignment and the match placed on it; c2 is untouched.
  apply(store, change::REMOVE_COURTS, J(R"({"courtIds":["c1"]})"));
  EXPECT_EQ(store.courts.size(), 1u);
  EXPECT_EQ(store.courtAssignments.size() + store.activeMatches.size(), 0u);
  apply(store, change::UPDATE_TOURNAMENT_OPTIONS,
        J(R"({"tournamentId":"t1","options":{"matchAnnouncement":"manual"}})"));
  // Options are merged too: preRegistration keeps its value and the new key is added behind it.
  EXPECT_EQ((*store.tournament())["options"].dump(), R"({"preRegistration":false,"matchAnnouncement":"manual"})");
}

// The migration reads the store to fill in what old transactions don't say, so the store is seeded
// first. A transaction without a "format" key counts as the old one.
TEST(Migration, FormatOneGainsDisciplineIdsAndStageIds) {
  TournamentRepos store("t1");
  seed(store);
  Json tx = J(R"({"tournamentId":"t1","timestamp":1,"changes":[
    {"group":{"_id":"g2","disciplineId":"d1","stageId":"s1"},"change":"ADD_GROUP"},
    {"stageId":"s1","stage":{"disciplineId":"d1","name":"x"},"change":"UPDATE_STAGE"},
    {"disciplineId":"d1","oldEntryId":"a","newEntryId":"b","change":"REPLACE_ENTRY_IN_DISCIPLINE"}],
    "number":0,"basedOn":null,"name":"n","internalId":"i"})");
  // Rewrites the transaction in place. A single disciplineId becomes the list disciplineIds at the
  // end of the object, both in the full group and in the partial stage update. The replacement
  // gets s1 as its stage list, looked up from d1, and the format is set to 2 so that a second run
  // would leave it alone.
  migrateTransaction(tx, store);
  EXPECT_EQ(tx["changes"][0]["group"].dump(), R"({"_id":"g2","stageId":"s1","disciplineIds":["d1"]})");
  EXPECT_EQ(tx["changes"][1]["stage"].dump(), R"({"name":"x","disciplineIds":["d1"]})");
  EXPECT_EQ(tx["changes"][2]["stageIds"], J(R"(["s1"])"));
  EXPECT_EQ(tx["format"], 2);
  // A transaction already marked as format 2 is left as it is, even if it contains the old key.
  Json current = J(R"({"format":2,"changes":[{"group":{"disciplineId":"d1"},"change":"ADD_GROUP"}]})");
  migrateTransaction(current, store);
  EXPECT_TRUE(current["changes"][0]["group"].contains("disciplineId"));
}
