/*
 * Runs the standings calculator against real stores: which transaction types call for a
 * recalculation, which groups one recomputes, which rows are written or removed, and how the
 * persistence service starts the calculator. Store sets up one group with a played match. Most
 * tests apply a change, close it with createTransaction, recalculate and then read the rows back
 * or count the pending changes. That count is the measure of what a recalculation wrote, so
 * earlier changes must be closed before it is read.
 */
#include "standings/standings_store.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/change_handler.hpp"
#include "core/changes.hpp"
#include "core/persistence.hpp"
#include "core/reader.hpp"
#include "core/record.hpp"
#include "core/record_hasher.hpp"
#include "core/repos.hpp"
#include "core/writer.hpp"
#include "util/errors.hpp"

// The tests' own namespace: a unity build compiles several test files as one unit.
namespace standings_store_test {

using namespace zel;
using namespace zel::standings;

namespace {

// One tournament with a single stage and group, in which b has beaten c and a has not played. No
// standings are computed yet, so each test decides when the first rows appear.
struct Store {
  // The order of these members matters: each is built with references to the ones above it, and
  // C++ initializes members in the order of their declaration.
  TournamentRepos store{"t"};
  ChangeHandler handler{store, manual()};
  TournamentWriter writer{store, handler};
  TournamentReader reader{store};

  // Static, because it is called while the handler member is being initialized, before the
  // constructor body runs. In manual mode the tests close transactions themselves by calling
  // createTransaction.
  static ChangeHandlerOptions manual() {
    ChangeHandlerOptions o;
    o.manualMode = true;
    return o;
  }

  // Hands a change straight to the handler, without the writer, so a test controls the exact type
  // and payload. The store shows the effect at once; only the transaction waits for
  // createTransaction.
  void apply(const char* type, Json payload) { handler.applyChange(makeChange(type, std::move(payload))); }

  // Adds parents before children: tournament, discipline, stage, group, entries, assignment,
  // round, match. Each record names the ids of those before it.
  Store() {
    apply("ADD_TOURNAMENT", Json{{"tournament",
                                  {{"_id", "t"},
                                   {"sport", "table_soccer"},
                                   {"name", "Cup"},
                                   {"state", "running"},
                                   {"options", Json::object()}}}});
    apply("ADD_DISCIPLINE", Json{{"discipline",
                                  {{"_id", "d"},
                                   {"tournamentId", "t"},
                                   {"order", 0},
                                   {"name", "S"},
                                   {"shortName", "S"},
                                   {"entryType", "single"}}}});
    // A win gives 2 points, which is the value the first row shows later on. The match's own
    // points, 7 and 2, are not what the table adds up.
    Json stageOptions = {{"pointsForWin", 2},
                         {"pointsForDraw", 1},
                         {"matchConfigurations", Json::parse(R"([{"numPoints":7,"numSets":1}])")}};
    apply("ADD_STAGE", Json{{"stage",
                             {{"_id", "s"},
                              {"tournamentId", "t"},
                              {"disciplineIds", {"d"}},
                              {"order", 0},
                              {"state", "running"},
                              {"name", "Q"},
                              {"tournamentMode", "swiss"},
                              {"options", stageOptions},
                              {"standingsConfig",
                               {{"columns", Json::parse(R"([{"_id":"points","visible":true,"sort":true}])")},
                                {"direction", "rtl"},
                                {"hidePaused", false},
                                {"hideRemoved", true}}}}}});
    apply("ADD_GROUP", Json{{"group",
                             {{"_id", "g"},
                              {"tournamentId", "t"},
                              {"disciplineIds", {"d"}},
                              {"stageId", "s"},
                              {"order", 0},
                              {"name", "A"},
                              {"options", Json::object()},
                              {"state", "running"}}}});
    Json entries = Json::array();
    for (const char* id : {"a", "b", "c"}) entries.push_back({{"_id", id}, {"type", "player_name"}, {"name", id}});
    apply("ADD_ENTRIES", Json{{"entries", entries}});
    // All three entries join the group, but only b and c get a match. This makes a the row that
    // should stay the same when the result of that match is turned round.
    apply("ASSIGN_ENTRIES", Json{{"entryIds", {"a", "b", "c"}},
                                 {"tournamentId", "t"},
                                 {"disciplineId", "d"},
                                 {"stageId", "s"},
                                 {"groupId", "g"},
                                 {"replaceOrder", true}});
    apply("ADD_ROUND", Json{{"round",
                             {{"_id", "r"},
                              {"tournamentId", "t"},
                              {"stageId", "s"},
                              {"groupId", "g"},
                              {"groupOrder", 0},
                              {"order", 0},
                              {"index", 0}}}});
    apply("ADD_MATCHES", Json{{"matches", Json::array({{{"_id", "m"},
                                                        {"tournamentId", "t"},
                                                        {"stageId", "s"},
                                                        {"groupId", "g"},
                                                        {"roundId", "r"},
                                                        {"roundOrder", 0},
                                                        {"order", 0},
                                                        {"entries", {"b", "c"}},
                                                        {"entryIds", {"b", "c"}},
                                                        {"state", "played"},
                                                        {"encounters", Json::parse("[[[7,2]]]")},
                                                        {"points", {7, 2}},
                                                        {"winner", 0}}})}});
    // Closes the set-up, so that the tests start with no pending changes and their counts show
    // only what they did themselves.
    handler.createTransaction();
  }
};

// The entry ids in the order in which the reader gives the rows of g, for comparison with a plain
// list.
std::vector<std::string> standingsOrder(const TournamentReader& reader) {
  std::vector<std::string> out;
  for (const Json& row : reader.standingsByGroup("g")) out.push_back(row["entryId"]);
  return out;
}

}  // namespace

TEST(StandingsTriggers, ExactlyTheSixteenTypes) {
  const std::vector<std::string> triggers = {"ADD_ENTRIES",
                                             "ASSIGN_ENTRIES",
                                             "UPDATE_ENTRY_ASSIGNMENTS",
                                             "UNASSIGN_ENTRIES",
                                             "REPLACE_ENTRY_IN_DISCIPLINE",
                                             "PAUSE_ENTRY",
                                             "UNPAUSE_ENTRY",
                                             "DEACTIVATE_ENTRY",
                                             "REACTIVATE_ENTRY",
                                             "UPDATE_CHECK_IN_ORDER",
                                             "UPDATE_DRAW_ORDER",
                                             "MOVE_ENTRY_TO_DISCIPLINE",
                                             "ADD_MATCHES",
                                             "UPDATE_MATCH",
                                             "REMOVE_ROUND",
                                             "UPDATE_STAGE"};
  // Compares whole lists, so the order of the types counts as well as their number. A new trigger
  // type has to be added at the same place in both.
  EXPECT_EQ(standingsTriggerTypes(), triggers);
  // The trigger stands second, behind a type that is none, so a check that looked only at the
  // first change would fail here.
  for (const auto& type : triggers)
    EXPECT_TRUE(
        transactionAffectsStandings(Json{{"changes", Json::array({{{"change", "MARK_ENTRY"}}, {{"change", type}}})}}))
        << type;
  // Includes near misses such as ADD_ENTRY beside the trigger ADD_ENTRIES. UPDATE_STANDINGS and
  // REMOVE_STANDINGS are here too: changes to the rows themselves do not call for another
  // calculation.
  for (const char* type : {"MARK_ENTRY", "ANNOUNCE_MATCHES", "REMOVE_MATCHES", "ADD_ROUND", "UPDATE_GROUP",
                           "UPDATE_STANDINGS", "REMOVE_STANDINGS", "ADD_ENTRY", "REMOVE_ENTRY"})
    EXPECT_FALSE(transactionAffectsStandings(Json{{"changes", Json::array({{{"change", type}}})}})) << type;
  // A transaction without a list of changes counts as one that affects nothing, and raises no
  // error.
  EXPECT_FALSE(transactionAffectsStandings(Json::object()));
}

TEST(StandingsStore, RecalculateGroupWritesTransientRowsOnce) {
  Store s;
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
  // b leads by its win. Neither a nor c has won, and a, assigned before c, stays ahead of it.
  EXPECT_EQ(standingsOrder(s.reader), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(s.handler.pendingChangeCount(), 1u);            // one UPDATE_STANDINGS
  // The call gives no transaction but still clears the pending change. Otherwise the count after
  // the next recalculation would be 1 even if that one wrote nothing.
  EXPECT_FALSE(s.handler.createTransaction().has_value());  // transient: no transaction

  // Nothing changed: nothing is written.
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
  EXPECT_EQ(s.handler.pendingChangeCount(), 0u);

  // A changed result rewrites only what changed.
  s.apply("UPDATE_MATCH", Json{{"matchId", "m"}, {"match", {{"encounters", Json::parse("[[[2,7]]]")}}}});
  s.handler.createTransaction();
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
  // Only the encounters were changed: the stored winner and points still speak for b. That c now
  // leads shows that the ranking is worked out from the encounters.
  EXPECT_EQ(standingsOrder(s.reader), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(StandingsStore, RowsOfEntriesLeavingTheGroupAreRemoved) {
  Store s;
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
  s.handler.createTransaction();
  // Names the stage but no group, which takes a out of g while its assignment to the stage
  // remains.
  s.apply("UPDATE_ENTRY_ASSIGNMENTS", Json{{"entryIds", {"a"}}, {"stageId", "s"}, {"replaceOrder", false}});
  s.handler.createTransaction();
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
  EXPECT_EQ(standingsOrder(s.reader), (std::vector<std::string>{"b", "c"}));
  // Looks into the repository itself, under the group id and entry id joined by an underscore, to
  // make sure that the row is gone and not just passed over by the reader.
  EXPECT_EQ(s.store.standings.get("g_a"), nullptr);
}

// The transactions here are only described, not applied to the store: what counts is the type of
// their changes. The first leaves the group without rows, the second fills it.
TEST(StandingsStore, FromTransactionOnlyForTriggerTypes) {
  Store s;
  StandingsCalculator::recalculateFromTransaction(
      s.reader, s.writer, Json{{"tournamentId", "t"}, {"changes", Json::array({{{"change", "MARK_ENTRY"}}})}});
  EXPECT_TRUE(s.reader.standingsByGroup("g").empty());
  StandingsCalculator::recalculateFromTransaction(
      s.reader, s.writer, Json{{"tournamentId", "t"}, {"changes", Json::array({{{"change", "UPDATE_MATCH"}}})}});
  // This UPDATE_MATCH does not say which match it means, and the rows of g are computed all the
  // same.
  EXPECT_EQ(s.reader.standingsByGroup("g").size(), 3u);
}

// The fixture with a second group of its stage (g4), a later stage of its
// discipline (group g2) and a stage of another discipline (group g3), one entry
// in each of these, no standings computed yet.
struct ThreeStages : Store {
  // Adds a stage with one group and one entry. Options and standings settings are copied from
  // stage s, so the stages differ only in discipline, order and members.
  void stage(const char* id, const char* discipline, int order, const char* group, const char* entry) {
    apply("ADD_STAGE", Json{{"stage",
                             {{"_id", id},
                              {"tournamentId", "t"},
                              {"disciplineIds", {discipline}},
                              {"order", order},
                              {"state", "running"},
                              {"tournamentMode", "swiss"},
                              {"options", store.stages.get("s")->at("options")},
                              {"standingsConfig", store.stages.get("s")->at("standingsConfig")}}}});
    apply("ADD_GROUP", Json{{"group",
                             {{"_id", group},
                              {"tournamentId", "t"},
                              {"disciplineIds", {discipline}},
                              {"stageId", id},
                              {"order", 0},
                              {"options", Json::object()},
                              {"state", "running"}}}});
    apply("ASSIGN_ENTRIES", Json{{"entryIds", {entry}},
                                 {"tournamentId", "t"},
                                 {"disciplineId", discipline},
                                 {"stageId", id},
                                 {"groupId", group},
                                 {"replaceOrder", true}});
  }
  // The constructor of Store has already run at this point, so stage s exists when stage() reads
  // its settings.
  ThreeStages() {
    apply("ADD_DISCIPLINE", Json{{"discipline",
                                  {{"_id", "e"},
                                   {"tournamentId", "t"},
                                   {"order", 1},
                                   {"name", "D"},
                                   {"shortName", "D"},
                                   {"entryType", "single"}}}});
    apply("ADD_ENTRIES", Json{{"entries", Json::array({{{"_id", "x"}, {"type", "player_name"}, {"name", "x"}},
                                                       {{"_id", "y"}, {"type", "player_name"}, {"name", "y"}}})}});
    apply("ADD_GROUP", Json{{"group",
                             {{"_id", "g4"},
                              {"tournamentId", "t"},
                              {"disciplineIds", {"d"}},
                              {"stageId", "s"},
                              {"order", 1},
                              {"options", Json::object()},
                              {"state", "running"}}}});
    apply("ASSIGN_ENTRIES", Json{{"entryIds", {"y"}},
                                 {"tournamentId", "t"},
                                 {"disciplineId", "d"},
                                 {"stageId", "s"},
                                 {"groupId", "g4"},
                                 {"replaceOrder", true}});
    // s2 follows s in discipline d and takes over entry a, so its group depends on earlier
    // results. s3 belongs to discipline e and has only x.
    stage("s2", "d", 1, "g2", "a");
    stage("s3", "e", 0, "g3", "x");
    handler.createTransaction();
  }
};

TEST(StandingsStore, FromTransactionOnlyTheGroupsAndStagesItChangesAndTheirLaterStages) {
  // A settings change that leaves the order of the stages alone, in contrast to the case "a stage
  // moved" below.
  const Json config = Json{{"standingsConfig", {{"hidePaused", true}}}};
  struct Case {
    const char* name;
    Json change;  // one change or a list of them
    std::vector<std::string> recomputed;
  };
  // Handed to the calculator but not applied to the store. The test is about which groups are
  // chosen, not about the new result.
  const Json result = Json{{"change", "UPDATE_MATCH"}, {"matchId", "m"}, {"match", {{"winner", 1}}}};
  // A result in m reaches its own group g and the later stage's g2, but not g4, a sister group in
  // the same stage, nor g3 in another discipline. New matches in g4 reach g4 and g2 for the same
  // reason. Where the change moves a match or a stage, names a match that is not stored or pauses
  // an entry, all four groups are computed. One such change is enough: a result together with an
  // announcement of an unknown match also gives all four.
  const std::vector<Case> cases = {
      {"a result", result, {"g", "g2"}},
      {"a result and a match announced",
       Json::array({result, Json{{"change", "ANNOUNCE_MATCHES"}, {"matchIds", {"m"}}, {"startTime", "x"}}}),
       {"g", "g2"}},
      {"a result and a match given back",
       Json::array({result, Json{{"change", "UNPLAN_MATCHES"}, {"matchIds", {"m"}}}}),
       {"g", "g2"}},
      {"a match moved to another group",
       Json{{"change", "UPDATE_MATCH"}, {"matchId", "m"}, {"match", {{"groupId", "g4"}}}},
       {"g", "g2", "g3", "g4"}},
      {"a later stage's settings", Json{{"change", "UPDATE_STAGE"}, {"stageId", "s2"}, {"stage", config}}, {"g2"}},
      {"another discipline's stage", Json{{"change", "UPDATE_STAGE"}, {"stageId", "s3"}, {"stage", config}}, {"g3"}},
      {"new matches of a stage",
       Json{{"change", "ADD_MATCHES"}, {"matches", Json::array({{{"_id", "n"}, {"stageId", "s3"}}})}},
       {"g3"}},
      {"new matches of a group",
       Json{{"change", "ADD_MATCHES"}, {"matches", Json::array({{{"_id", "n"}, {"stageId", "s"}, {"groupId", "g4"}}})}},
       {"g2", "g4"}},
      {"a stage moved",
       Json{{"change", "UPDATE_STAGE"}, {"stageId", "s3"}, {"stage", {{"order", 2}}}},
       {"g", "g2", "g3", "g4"}},
      {"a match not stored",
       Json{{"change", "UPDATE_MATCH"}, {"matchId", "nope"}, {"match", Json::object()}},
       {"g", "g2", "g3", "g4"}},
      {"a result and a match not stored announced",
       Json::array({result, Json{{"change", "ANNOUNCE_MATCHES"}, {"matchIds", {"m", "nope"}}}}),
       {"g", "g2", "g3", "g4"}},
      {"a paused entry", Json{{"change", "PAUSE_ENTRY"}, {"entryId", "x"}}, {"g", "g2", "g3", "g4"}},
  };
  for (const Case& c : cases) {
    // A new store for each case. Rows left by an earlier case would make a group look recomputed.
    ThreeStages s;
    // Court and active-match changes beside it read nothing the standings use.
    Json changes = Json::array({Json{{"change", "ADD_COURTS"}}});
    // Brings a single change and a list of changes into one form. Either way the loop runs over a
    // temporary copy, which lives until the loop ends.
    for (const Json& change : c.change.is_array() ? c.change : Json::array({c.change})) changes.push_back(change);
    StandingsCalculator::recalculateFromTransaction(s.reader, s.writer,
                                                    Json{{"tournamentId", "t"}, {"changes", changes}});
    std::vector<std::string> recomputed;
    // No group had rows before the call, so a group with rows now was recomputed. The groups are
    // asked in a fixed order, and the expected lists follow it; the order of calculation is not
    // tested here.
    for (const char* g : {"g", "g2", "g3", "g4"})
      if (!s.reader.standingsByGroup(g).empty()) recomputed.push_back(g);
    EXPECT_EQ(recomputed, c.recomputed) << c.name;
  }
}

TEST(StandingsStore, DeactivatedEntryKeepsItsRow) {
  Store s;
  s.apply("DEACTIVATE_ENTRY", Json{{"entryId", "b"}, {"disciplineId", "d"}});
  // Runs without createTransaction in between, because an applied change is already visible in the
  // store.
  StandingsCalculator::recalculateTournament(s.reader, s.writer, "t");
  // The option asks the reader for deactivated entries as well, since the row of b is the one to
  // be examined.
  const Json rows = s.reader.standingsByGroup("g", Json{{"includeDeactivated", true}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2]["entryId"], "b");  // hideRemoved: last despite its win
  EXPECT_TRUE(rows[2]["deactivated"].get<bool>());
}

// Both lookups must end in an EngineError with the exact text. ADD_FAILURE is reached only if the
// call returns without throwing, which would otherwise pass unnoticed.
TEST(StandingsStore, MissingGroupOrStage) {
  Store s;
  try {
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "nope");
    ADD_FAILURE();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Group not found");
  }
  // The group is asked for again after its stage has been removed. The message now names the
  // stage, so the group itself was still found.
  s.apply("REMOVE_STAGE", Json{{"stageId", "s"}});
  try {
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
    ADD_FAILURE();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Stage not found");
  }
}

// Follows the way of the running program: nobody calls the calculator here, the hooks given to the
// service do it when a transaction is replayed or created.
TEST(StandingsPersistence, EveryTriggeringTransactionRecomputesTheStandings) {
  TournamentRepos store("t");
  ChangeHandlerOptions options;
  options.manualMode = true;
  PersistenceService p(store, options, calculatorHooks());
  Store seed;  // the same records, replayed into the service's store
  const Json log = seed.handler.getTransactionLog();
  for (const Json& tx : log) p.changeHandler.replayTransaction(tx);
  // Replaying with emit runs the calculator.
  EXPECT_EQ(standingsOrder(p.reader), (std::vector<std::string>{"b", "a", "c"}));

  // A group option change is no trigger: the rows stay as they are.
  p.writer.updateGroup("g", Json{{"options", {{"pointsForWin", 5}}}});
  // The new value of 5 is stored in the group, but the row keeps the 2 points from the last
  // calculation, as UPDATE_GROUP is not a trigger type.
  p.changeHandler.createTransaction();
  EXPECT_EQ(p.reader.standingsByGroup("g")[0]["points"], 2);
  // Pausing an entry is one.
  p.writer.pauseEntry("b");
  // Creating the transaction is what starts the calculation; the pause alone would leave the rows
  // as they were.
  ASSERT_TRUE(p.changeHandler.createTransaction().has_value());
  const Json rows = p.reader.standingsByGroup("g");
  // The calculation also picks up the group option changed earlier: one win at 5 points. b stays
  // first although paused, because hidePaused is false in the stage.
  EXPECT_EQ(rows[0]["points"], 5);
  EXPECT_TRUE(rows[0]["paused"].get<bool>());
  // The standings writes themselves never become a transaction.
  EXPECT_FALSE(p.changeHandler.createTransaction().has_value());
}

TEST(StandingsPersistence, LoadingRecomputesOnce) {
  Store seed;
  TournamentRepos store("t");
  // The store is declared before the service that works on it, so it is destroyed after the
  // service.
  auto service = persistenceWithStandings(store);
  PersistenceService& p = *service;
  p.loadTournament(seed.handler.getTransactionLog());
  EXPECT_EQ(standingsOrder(p.reader), (std::vector<std::string>{"b", "a", "c"}));
  // The rows computed while loading leave nothing behind that would become a transaction.
  EXPECT_FALSE(p.changeHandler.createTransaction().has_value());
}

TEST(StandingsStore, RecalculatedRowsCarryTheRecordHash) {
  Store s;
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
  s.handler.createTransaction();
  // A copy of the rows, so the next calculation cannot change what is compared below.
  const Json before = s.reader.standingsByGroup("g");
  s.apply("UPDATE_MATCH", Json{{"matchId", "m"}, {"match", {{"encounters", Json::parse("[[[2,7]]]")}}}});
  s.handler.createTransaction();
  StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
  const Json after = s.reader.standingsByGroup("g");
  ASSERT_EQ(after.size(), 3u);
  // The stored row already contains its hash. The comparison still works because the hasher leaves
  // a top-level "hash" out of the text it hashes.
  for (const Json& row : after) EXPECT_EQ(row["hash"], RecordHasher::hashObject(row)) << row["_id"];
  // The entry without a match keeps its row (rank 2 both times) and its hash.
  EXPECT_EQ(before[1]["_id"], "g_a");
  // Equality covers every field, the hash included, so the middle row must come through the turned
  // result untouched.
  EXPECT_EQ(after[1], before[1]);
  EXPECT_NE(after[0]["hash"], before[2]["hash"]);  // c: from last to first
}

// Recalculated rows that did not change are not written again, with or
// without meta fields of their entries; the rows held are always whole and
// equal to the group's rows computed afresh.
TEST(StandingsStore, UnchangedRowsAreKeptAndHeldRowsAreWhole) {
  // Runs twice, without and with extra data on the assignment of a, which then becomes part of the
  // comparison with freshly computed rows.
  for (bool meta : {false, true}) {
    Store s;
    // Writes the extra data directly into the repository and not through the handler, so no change
    // is recorded for it.
    if (meta)
      for (const Json* relation : s.store.entryRelations.where("entryId", "a"))
        s.store.entryRelations.modify(str(*relation, "_id"), [](Json& r) { r["entryMeta"] = {{"seed", 3}}; });
    // Computes the rows again from the records and compares them one by one with those held. The
    // size check comes first because the loop indexes both lists; if it fails, it leaves only this
    // lambda, and the test goes on.
    auto heldRowsAreFresh = [&] {
      const std::vector<Json> fresh = calculateGroupStandings(groupStandingsInput(s.reader, "g"));
      const Json held = s.reader.standingsByGroup("g");
      ASSERT_EQ(held.size(), fresh.size()) << meta;
      for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(held[i], fresh[i]) << meta << " " << i;
    };
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
    s.handler.createTransaction();
    heldRowsAreFresh();
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
    EXPECT_EQ(s.handler.pendingChangeCount(), 0u) << meta;

    // c wins instead of b: the rows of b and c change places, a's row stays.
    const Json rowOfA = *s.store.standings.get("g_a");
    s.apply("UPDATE_MATCH", Json{{"matchId", "m"}, {"match", {{"encounters", Json::parse("[[[2,7]]]")}}}});
    s.handler.createTransaction();
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
    s.handler.createTransaction();
    heldRowsAreFresh();
    // rowOfA is a copy taken before the result was turned, so this compares the content then and
    // now.
    EXPECT_EQ(*s.store.standings.get("g_a"), rowOfA) << meta;
    // A further run must settle again: after the rows of b and c have been rewritten, there is
    // nothing left to write.
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
    EXPECT_EQ(s.handler.pendingChangeCount(), 0u) << meta;
  }
}

// A recalculation recognizes an unchanged row by its hash. Each case puts a wrong hash on the
// otherwise correct row of a and expects exactly one repair.
TEST(StandingsStore, StoredRowsWithAnotherHashAreRewritten) {
  struct Case {
    const char* name;
    // Takes the store because one case borrows the hash of another row, which exists only after
    // the first calculation. The number 7 stands for a hash that is not even text and must count
    // as different, not raise an error.
    std::function<Json(const Store&)> hashOfA;
  };
  const std::vector<Case> cases = {
      {"a hash of nothing", [](const Store&) { return Json("0000000000000000000000000000000000000000"); }},
      {"the hash of another row", [](const Store& s) { return (*s.store.standings.get("g_b"))["hash"]; }},
      {"no text", [](const Store&) { return Json(7); }},
  };
  for (const auto& c : cases) {
    Store s;
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
    s.handler.createTransaction();
    Json row = *s.store.standings.get("g_a");
    const Json hash = row["hash"];
    row["hash"] = c.hashOfA(s);
    s.apply("UPDATE_STANDINGS", Json{{"standings", Json::array({row})}});
    s.handler.createTransaction();
    // Makes sure that the wrong hash really reached the store. If it had been replaced on the way
    // in, the rest of the case would prove nothing.
    ASSERT_NE((*s.store.standings.get("g_a"))["hash"], hash) << c.name;

    // The same content under another hash: the row is written again with its own.
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
    EXPECT_EQ(s.handler.pendingChangeCount(), 1u) << c.name;
    EXPECT_EQ((*s.store.standings.get("g_a"))["hash"], hash) << c.name;
    s.handler.createTransaction();
    StandingsCalculator::recalculateGroup(s.reader, s.writer, "g");
    // With its own hash back in place, the row is recognized as unchanged and no further write
    // follows.
    EXPECT_EQ(s.handler.pendingChangeCount(), 0u) << c.name;
  }
}

// A later stage whose group comes first by group order: its rows take the earlier stage's
// results, so the earlier stage's groups are computed first, live and from scratch alike.
TEST(StandingsStore, LaterStagesReadTheCurrentResultsOfEarlierStages) {
  Store s;
  // Puts g behind h, which gets order 0 below. Going by group order alone, h would be computed
  // before the results it takes from g exist.
  s.apply("UPDATE_GROUP", Json{{"groupId", "g"}, {"group", {{"order", 1}}}});
  s.apply("ADD_STAGE", Json{{"stage",
                             {{"_id", "s2"},
                              {"tournamentId", "t"},
                              {"disciplineIds", {"d"}},
                              {"order", 1},
                              {"state", "running"},
                              {"tournamentMode", "swiss"},
                              {"options", s.store.stages.get("s")->at("options")},
                              {"standingsConfig", s.store.stages.get("s")->at("standingsConfig")}}}});
  s.apply("ADD_GROUP", Json{{"group",
                             {{"_id", "h"},
                              {"tournamentId", "t"},
                              {"disciplineIds", {"d"}},
                              {"stageId", "s2"},
                              {"order", 0},
                              {"options", Json::object()},
                              {"state", "running"}}}});
  // Only b and c go on to the second stage. They are the two whose results in g change places when
  // the match is turned.
  s.apply("ASSIGN_ENTRIES", Json{{"entryIds", {"b", "c"}},
                                 {"tournamentId", "t"},
                                 {"disciplineId", "d"},
                                 {"stageId", "s2"},
                                 {"groupId", "h"},
                                 {"replaceOrder", true}});
  s.handler.createTransaction();
  // entry -> its result in g, and entry -> the previous result its row in h carries
  auto results = [&](const char* group, const char* field) {
    // Maps each entry to one field of its row. A row without the field gives null, so a missing
    // previous result shows up as a difference.
    std::map<std::string, Json> out;
    for (const Json& row : s.reader.standingsByGroup(group)) out[str(row, "entryId")] = row.value(field, Json());
    return out;
  };
  auto expectCurrent = [&](const char* when) {
    const std::map<std::string, Json> inG = results("g", "result");
    const std::map<std::string, Json> inH = results("h", "prelimResult");
    // The two rows of h must be there first: with an empty map the loop below would pass without
    // comparing anything.
    ASSERT_EQ(inH.size(), 2u) << when;
    for (const auto& [entryId, prelim] : inH) EXPECT_EQ(prelim, inG.at(entryId)) << when << ": " << entryId;
  };

  StandingsCalculator::recalculateTournament(s.reader, s.writer, "t");
  expectCurrent("from scratch");
  // b and c must have different results in g. If they were equal, rows of h with outdated values
  // could not be told from current ones.
  EXPECT_NE(results("g", "result")["b"], results("g", "result")["c"]);

  // Turns the match completely, with winner, points and encounters all in favour of c. This
  // applies it to the store, and the change built next only tells the calculator where to look.
  s.apply(
      "UPDATE_MATCH",
      Json{{"matchId", "m"}, {"match", {{"winner", 1}, {"points", {2, 7}}, {"encounters", Json::parse("[[[2,7]]]")}}}});
  const Json result = Json{{"change", "UPDATE_MATCH"}, {"matchId", "m"}, {"match", {{"winner", 1}}}};
  StandingsCalculator::recalculateFromTransaction(s.reader, s.writer,
                                                  Json{{"tournamentId", "t"}, {"changes", Json::array({result})}});
  expectCurrent("after the result");
  const Json h = s.reader.standingsByGroup("h");
  // Compares the two ways of calculating: the rows of h left by the transaction must equal those
  // of a full run, hashes included.
  StandingsCalculator::recalculateTournament(s.reader, s.writer, "t");
  EXPECT_EQ(s.reader.standingsByGroup("h"), h) << "a second full recalculation changes nothing";
}

}  // namespace standings_store_test
