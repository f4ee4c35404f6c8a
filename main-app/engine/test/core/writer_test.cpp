/*
 * Runs the tournament writer against a seeded store and checks both sides of each call: what ends
 * up in the store and which changes the handler has pending. The handler works in manual mode, so
 * changes gather until a test turns them into a transaction, and the manual clock gives repeatable
 * times. Calls that are refused or have nothing to do are checked by a pending count of zero. The
 * order of the changes matters too, as a removal is made of several steps.
 */
#include "core/writer.hpp"

#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "core_fixture.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

namespace {

// The order of the members matters: handler and writer are built on store and clock, so these two
// are declared first and destroyed last.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    ChangeHandlerOptions o;
    o.manualMode = true;
    o.timestampGenerator = &clock;
    handler = std::make_unique<ChangeHandler>(store, o);
    writer = std::make_unique<TournamentWriter>(store, *handler, &clock);
    // Seeding goes straight to the store and past the handler, so a test starts with records in
    // place but no pending changes.
    seed(store);
  }
  // Gives the message of an EngineError, or an empty string if nothing was thrown. An exception of
  // another type passes through and fails the test.
  template <typename Fn>
  std::string errorOf(Fn&& fn) {
    try {
      fn();
    } catch (const EngineError& e) {
      return e.what();
    }
    return "";
  }
  // Takes the pending changes out: creating a transaction empties the list, so the next call gives
  // only what was written since. A bare call therefore serves to drop the changes of the
  // preparation. With nothing to send there is no transaction, and an empty list is returned.
  Json changes() {
    auto t = handler->createTransaction();
    return t ? (*t)["changes"] : Json::array();
  }
  // Goes through changes(), so reading the types also uses the changes up.
  std::vector<std::string> types() {
    std::vector<std::string> out;
    for (const auto& c : changes()) out.push_back(c["change"]);
    return out;
  }
  TournamentRepos store{"t1"};
  ManualClock clock{1700000000000LL};
  std::unique_ptr<ChangeHandler> handler;
  std::unique_ptr<TournamentWriter> writer;
};

Json jsonList(std::vector<Json> items) {
  Json out = Json::array();
  for (auto& i : items) out.push_back(i);
  return out;
}

}  // namespace

TEST_F(Writer, IdChecksNameTheKindAndRunBeforeAnyChange) {
  EXPECT_EQ(errorOf([&] { writer->updateStage("x", Json::object()); }), "ID Validation failed: stage (x) not found");
  // One unknown id is enough to refuse the whole call, even though d1 in the same list exists.
  EXPECT_EQ(errorOf([&] {
              writer->addGroup("t1", {"d1", "nope"}, "s1", Json::object());
            }),
            "ID Validation failed: discipline (nope) not found");
  EXPECT_EQ(errorOf([&] { writer->addDiscipline("t2", Json::object()); }), "Tournament not found (t1)");
  EXPECT_EQ(errorOf([&] { writer->announceMatches({"m9"}); }), "ID Validation failed: match (m9) not found");
  // Court c9 and match m9 are both unknown; the message shows that the court is checked first.
  EXPECT_EQ(errorOf([&] { writer->addActiveMatch("c9", "m9", true); }), "ID Validation failed: court (c9) not found");
  EXPECT_EQ(handler->pendingChangeCount(), 0u);
}

TEST_F(Writer, NewRecordsGetIdsOrdersAndDefaults) {
  Json d = writer->addDiscipline("t1", J(R"({"name":"Doubles","shortName":"D","entryType":"byp"})"));
  // The seed already holds one discipline in t1, so the count 1 becomes the order of the next one.
  EXPECT_EQ(d["order"], 1);
  // rfind with start 0 can match only at the very beginning, so a result of 0 means that the id
  // starts with the prefix.
  EXPECT_EQ(d["_id"].get<std::string>().rfind("zel:", 0), 0u);
  EXPECT_EQ(store.disciplines.get(d["_id"])->dump(), d.dump());
  Json s = writer->addStage("t1", {"d1"}, J(R"({"name":"Final","state":"running","tournamentMode":"elimination"})"));
  EXPECT_EQ(s["state"], "planned");  // always planned
  EXPECT_EQ(s["order"], 1);
  Json g = writer->addGroup("t1", {"d1"}, "s1", J(R"({"name":"B","state":"planned"})"));
  EXPECT_EQ(g["order"], 1);
  Json r = writer->addRound("t1", "s1", "g1", 0, J(R"({"index":1})"));
  EXPECT_EQ(r["order"], 1);
  EXPECT_EQ(types(), (std::vector<std::string>{"ADD_DISCIPLINE", "ADD_STAGE", "ADD_GROUP", "ADD_ROUND"}));
}

TEST_F(Writer, AddMatchesCountsPerRoundAndLetsMatchFieldsWin) {
  // An empty list gives an empty list back and leaves no change behind.
  EXPECT_EQ(writer->addMatches("t1", "s1", "g1", "r1", 0, Json::array()), Json::array());
  EXPECT_EQ(handler->pendingChangeCount(), 0u);
  Json first = writer->addMatches("t1", "s1", "g1", "r1", 0, jsonList({J(R"({"_id":"m1","state":"open"})")}));
  // The order goes on from the matches already in the round: m1 had 0, so m2 gets 1 and m3 gets 2.
  Json more = writer->addMatches("t1", "s1", "g1", "r1", 0,
                                 jsonList({J(R"({"_id":"m2","state":"open"})"), J(R"({"_id":"m3","roundOrder":5})")}));
  EXPECT_EQ(
      first[0].dump(),
      R"({"tournamentId":"t1","stageId":"s1","groupId":"g1","roundId":"r1","roundOrder":0,"order":0,"_id":"m1","state":"open"})");
  EXPECT_EQ(more[0]["order"], 1);
  EXPECT_EQ(more[1]["order"], 2);
  // The fields of the match are laid over the ones taken from the arguments, so m3 keeps its own 5
  // instead of the 0 passed in.
  EXPECT_EQ(more[1]["roundOrder"], 5);
}

TEST_F(Writer, TheSameNewEntryTwiceIsAddedOnce) {
  // Both items carry the id a, so the repeat inside the list is dropped before the change is
  // built.
  writer->addEntries(jsonList({player("a"), player("a", "Other")}));
  Json c = changes();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]["entries"].size(), 1u);
  // Here a is already in the store, so nothing is left to add and no change is written.
  writer->addEntries(jsonList({player("a")}));
  EXPECT_EQ(handler->pendingChangeCount(), 0u);
}

TEST_F(Writer, TeamMembersMayComeLaterInTheListButMustExist) {
  // The team stands before its players, so the check has to look through the whole list as well as
  // the store.
  writer->addEntries(jsonList({team({"p", "q"}, "p_q"), player("p"), player("q")}));
  EXPECT_EQ(store.entries.size(), 3u);
  EXPECT_EQ(errorOf([&] {
              writer->addEntries(jsonList({team({"x", "p"}, "p_x"), player("y")}));
            }),
            "ID Validation failed: entry (p_x) references missing player (x)");
  // The check covers the whole list before anything is added: y itself is valid but is not stored,
  // because the team next to it was refused.
  EXPECT_EQ(store.entries.get("y"), nullptr);
}

TEST_F(Writer, AddEntriesToDisciplineChecksTheEntryTypeAfterAdding) {
  writer->addEntriesToDiscipline(Json::array(), "t1", "d1");
  EXPECT_EQ(handler->pendingChangeCount(), 0u);
  Json names = jsonList({J(R"({"_id":"tn","type":"team_name","name":"Reds"})")});
  EXPECT_EQ(errorOf([&] { writer->addEntriesToDiscipline(names, "t1", "d1"); }),
            "None of the entries fits the entry type (single) of discipline d1");
  // The entries are added before their type is checked, so tn stays in the store after the error.
  // A caller that catches it must not assume that nothing was written.
  EXPECT_NE(store.entries.get("tn"), nullptr);
  EXPECT_EQ(store.entryRelations.size(), 0u);
  // Without a stage id the entries go to stage s1, which shows in the relation keys a-d1-s1 and
  // b-d1-s1.
  writer->addEntriesToDiscipline(jsonList({player("a"), player("b")}), "t1", "d1", std::nullopt, std::string("g1"));
  EXPECT_EQ(str(*store.entryRelations.get("a-d1-s1"), "groupId"), "g1");  // the discipline's first stage
  // The second relation has order 2, whereas the second pre-registration in the next test has
  // order 1.
  EXPECT_EQ(integer(*store.entryRelations.get("b-d1-s1"), "order"), 2);
}

TEST_F(Writer, PreRegistrationSkipsEntriesAlreadyPreRegistered) {
  writer->addEntriesToDisciplinePreRegistration(jsonList({player("a")}), "t1", "d1");
  writer->addEntriesToDisciplinePreRegistration(jsonList({player("a"), player("b")}), "t1", "d1");
  Json c = changes();
  // Each of the two calls leaves a change for its new entry and one for its pre-registration. The
  // last of the four names only b, as a was already registered.
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[3].dump(),
            R"({"entryIds":["b"],"tournamentId":"t1","disciplineId":"d1","change":"ADD_PRE_REGISTRATION"})");
  EXPECT_EQ(store.preRegistrations.size(), 2u);
  EXPECT_EQ(integer(*store.preRegistrations.get("b-t1-d1"), "order"), 1);
}

TEST_F(Writer, MarkDisciplinesAsPaidWritesOnlyDifferences) {
  writer->addEntries(jsonList({player("a")}));
  writer->markDisciplinesAsPaid("t1", "a", J(R"([{"disciplineId":"d1","paid":true}])"));
  // Drops the changes so far, so that the count below covers the repeated call alone.
  changes();
  writer->markDisciplinesAsPaid("t1", "a", J(R"([{"disciplineId":"d1","paid":true}])"));
  EXPECT_EQ(handler->pendingChangeCount(), 0u);
  writer->markDisciplinesAsPaid("t1", "a", J(R"([{"disciplineId":"d1","paid":false}])"));
  EXPECT_EQ(types(), (std::vector<std::string>{"MARK_DISCIPLINES_PAID"}));
}

TEST_F(Writer, RemovalsKeepTheirChangeOrder) {
  writer->addEntries(jsonList({player("a"), player("b")}));
  writer->addMatches("t1", "s1", "g1", "r1", 0, jsonList({match("m1", {"a", "b"})}));
  writer->addCourts(J(R"([{"_id":"c1","number":1,"name":"1"}])"));
  writer->addActiveMatch("c1", "m1", true);
  // This leaves a reannouncement for m1, which removing the active match has to clear as well.
  writer->reannounce("a", "m1");
  changes();
  // The start time was set by announcing the match and comes from the manual clock: 1700000000000
  // is 22:13:20 UTC on that day.
  EXPECT_EQ(str(*store.matches.get("m1"), "startTime"), "2023-11-14T22:13:20.000Z");
  writer->removeActiveMatch("t1", "c1");
  EXPECT_EQ(types(), (std::vector<std::string>{"CLEAR_REANNOUNCEMENTS", "REMOVE_ACTIVE_MATCHES"}));
  // What belongs to a parent goes first: the matches before their round, and the group's data
  // before the group.
  writer->removeRound("r1");
  EXPECT_EQ(types(), (std::vector<std::string>{"REMOVE_MATCHES", "REMOVE_ROUND"}));
  writer->removeGroup("g1");
  EXPECT_EQ(types(), (std::vector<std::string>{"REMOVE_GROUP_DATA", "REMOVE_GROUP"}));
}

TEST_F(Writer, AddActiveMatchPlansOrAnnounces) {
  writer->addEntries(jsonList({player("a"), player("b")}));
  writer->addMatches("t1", "s1", "g1", "r1", 0, jsonList({match("m1", {"a", "b"})}));
  writer->addCourts(J(R"([{"_id":"c1","number":1,"name":"1"}])"));
  changes();
  // With false the match is only planned: the active match is stored as not announced, and a
  // second change sets the match to planned.
  writer->addActiveMatch("c1", "m1", false);
  Json c = changes();
  EXPECT_EQ(
      c[0].dump(),
      R"({"activeMatches":[{"courtId":"c1","matchId":"m1","tournamentId":"t1","stageId":"s1","groupId":"g1","entryIds":["a","b"],"announced":false}],"change":"ADD_ACTIVE_MATCHES"})");
  EXPECT_EQ(c[1]["change"], "PLAN_MATCHES");
  EXPECT_EQ(str(*store.matches.get("m1"), "state"), "planned");
}

TEST_F(Writer, StandingsAreComparedByHashAndTransient) {
  writer->updateStandings("g1", Json::array());
  writer->updateStandings(
      "g1", J(R"([{"_id":"g1_a","groupId":"g1","hash":"h1"},{"_id":"g1_b","groupId":"g1","hash":"h2"}])"));
  // Standings changes reach the store but are left out of transactions, so there is none to create
  // although two rows were written. The call still clears the pending list, which the count of 1
  // below relies on.
  EXPECT_FALSE(handler->createTransaction().has_value());
  EXPECT_EQ(store.standings.size(), 2u);
  // g1_a comes with the same hash and is skipped, while g1_b is no longer in the list and is
  // removed.
  writer->updateStandings("g1", J(R"([{"_id":"g1_a","groupId":"g1","hash":"h1"}])"));
  EXPECT_EQ(store.standings.size(), 1u);
  EXPECT_EQ(handler->pendingChangeCount(), 1u);  // only REMOVE_STANDINGS: the unchanged row is not written
}

TEST_F(Writer, RemoveEntrySwallowsAFailedCheck) {
  // Empties the log first, so that messages from earlier tests are not counted.
  bridge::takeLogs();
  // The failed id check does not reach the caller; a warning in the log is the only trace of it.
  writer->removeEntry("ghost");
  Json logs = bridge::takeLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["level"], "warn");
  EXPECT_EQ(logs[0]["message"], "Failed to remove entry: ghost");
  EXPECT_EQ(handler->pendingChangeCount(), 0u);
}

TEST_F(Writer, EmptyRequestsWriteNothing) {
  writer->removeMatches({});
  writer->unassignEntries({}, "d1");
  writer->announceMatches({});
  writer->addCourts(Json::array());
  writer->updateTournamentOptions("t1", Json::object());
  writer->savePreRegistrationOrder({}, "d1");
  EXPECT_EQ(handler->pendingChangeCount(), 0u);
  writer->updateEntryAssignments({}, "s1", std::nullopt, false);  // written also for an empty list
  EXPECT_EQ(handler->pendingChangeCount(), 1u);
}

TEST_F(Writer, UpdatesGiveTheUpdatedRecord) {
  EXPECT_EQ(writer->updateTournament("t1", J(R"({"name":"Open"})"))["name"], "Open");
  EXPECT_EQ(writer->updateGroup("g1", J(R"({"name":"Z"})"))["name"], "Z");
  Json patch = Json::object();
  // A patch can remove a field through absent(), and the returned record must no longer have it.
  patch["tournamentMode"] = absent();
  EXPECT_FALSE(writer->updateStage("s1", patch).contains("tournamentMode"));
  // Neither a nor zz is in the store; the error names the last argument.
  EXPECT_EQ(errorOf([&] { writer->replaceEntryInDiscipline("d1", "a", "zz"); }),
            "ID Validation failed: entry (zz) not found");
}
