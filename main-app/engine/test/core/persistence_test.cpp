#include "core/persistence.hpp"

#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "core/snapshot.hpp"
#include "core_fixture.hpp"
#include "util/errors.hpp"
#include "util/js_json.hpp"
#include "util/sha1.hpp"

using namespace zel;
using namespace zel::test;

namespace {

ByteSource seededBytes(std::uint32_t seed) {
  auto state = std::make_shared<std::uint32_t>(seed);
  return [state](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      *state = *state * 1664525u + 1013904223u;  // fixed LCG: same bytes on every platform
      out[i] = static_cast<std::uint8_t>(*state >> 24);
    }
  };
}

ChangeHandlerOptions manualOptions(const Clock* clock, std::uint32_t seed = 7) {
  ChangeHandlerOptions o;
  o.manualMode = true;
  o.timestampGenerator = clock;
  o.randomBytes = seededBytes(seed);
  return o;
}

Json list(std::vector<Json> items) {
  Json out = Json::array();
  for (auto& i : items) out.push_back(i);
  return out;
}

// A short tournament written through the writer, one transaction per step.
Json scriptedLog(PersistenceService& p, ManualClock& clock) {
  auto& w = p.writer;
  auto step = [&](const char* name, auto&& fn) {
    p.prepareTransaction(name);
    fn();
    clock.advance(1000);
    p.changeHandler.createTransaction();
  };
  step("CREATE_TOURNAMENT", [&] {
    w.addTournament(J(R"({"_id":"t1","sport":"table_soccer","name":"Cup","state":"planned","options":{}})"));
  });
  std::string d, s, g, r;
  step("ADD_DISCIPLINE", [&] {
    d = str(w.addDiscipline("t1", J(R"({"name":"Singles","shortName":"S","entryType":"single"})")), "_id");
    s = str(w.addStage("t1", {d}, J(R"({"name":"Q","tournamentMode":"swiss","options":{}})")), "_id");
  });
  step("CHECK_IN", [&] {
    w.addEntriesToDiscipline(list({player("a"), player("b"), player("c"), player("e")}), "t1", d);
  });
  step("START_STAGE", [&] {
    w.updateStage(s, J(R"({"state":"running"})"));
    g = str(w.addGroup("t1", {d}, s, J(R"({"name":"A","state":"running","options":{}})")), "_id");
    w.updateEntryAssignments({"a", "b", "c", "e"}, s, g, true);
    r = str(w.addRound("t1", s, g, 0, J(R"({"index":0})")), "_id");
    w.addMatches("t1", s, g, r, 0,
                 list({J(R"({"entries":["a","b"],"entryIds":["a","b"],"state":"open","encounters":[]})"),
                       J(R"({"entries":["c","e"],"entryIds":["c","e"],"state":"open","encounters":[]})")}));
    w.addCourts(J(R"([{"_id":"court1","number":1,"name":"1"}])"));
  });
  step("ANNOUNCE", [&] {
    std::string m = str(*p.store().matches.where("roundId", r)[0], "_id");
    w.addActiveMatch("court1", m, true);
    w.reannounce("a", m);
  });
  step("SAVE_RESULT", [&] {
    std::string m = str(*p.store().matches.where("roundId", r)[0], "_id");
    w.updateMatch(m, J(R"({"state":"played","encounters":[[[5,3]]],"winner":0,"points":[1,0]})"));
    w.removeActiveMatch("t1", "court1");
  });
  return p.changeHandler.getTransactionLog();
}

class Persistence : public ::testing::Test {
 protected:
  ManualClock clock{1700000000000LL};
  TournamentRepos store{"t1"};
};

}  // namespace

TEST_F(Persistence, AScriptedLogIsTheSameOnEveryPlatform) {
  PersistenceService p(store, manualOptions(&clock));
  Json log = scriptedLog(p, clock);
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[5]["name"], "SAVE_RESULT");
  EXPECT_EQ(log[5]["number"], 5);
  EXPECT_EQ(log[5]["basedOn"], log[4]["internalId"]);
  // Golden digest of the log's JSON text: a fixed clock and a fixed byte
  // source give this exact log natively and in WebAssembly.
  EXPECT_EQ(sha1Hex(jsonStringify(log)), "eaeb2ef1087000a122c0e725b035d270aead5b42");
}

TEST_F(Persistence, LoadingALogRebuildsTheStoreAndContinuesTheChain) {
  PersistenceService p(store, manualOptions(&clock));
  Json log = scriptedLog(p, clock);
  Json before = p.dump("1.0.0", "table_soccer");

  TournamentRepos replica("t1");
  std::vector<RepoChange> seen;
  replica.setListener([&](const RepoChange& c) { seen.push_back(c); });
  PersistenceService q(replica, manualOptions(&clock, 99));
  int emitted = 0;
  q.addTransactionListener([&](const Json&) { ++emitted; });
  q.loadTournament(log);
  EXPECT_TRUE(seen.empty());  // no notifications for the load itself
  EXPECT_EQ(emitted, 0);
  EXPECT_TRUE(replica.getStreamsEnabled());
  Json after = q.dump("1.0.0", "table_soccer");
  before.erase("exportDate");
  after.erase("exportDate");
  EXPECT_EQ(jsonStringify(after), jsonStringify(before));
  EXPECT_EQ(q.getCurrentTransactionNumber(), 5);

  q.writer.pauseEntry("a");
  Json next = q.createTransaction();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["number"], 6);
  EXPECT_EQ(next[0]["basedOn"], log[5]["internalId"]);
  EXPECT_EQ(q.createTransaction().size(), 0u);
}

TEST_F(Persistence, ABrokenLogFailsUnlessForced) {
  PersistenceService p(store, manualOptions(&clock));
  Json log = scriptedLog(p, clock);
  log.erase(log.begin() + 2);
  TournamentRepos replica("t1");
  PersistenceService q(replica, manualOptions(&clock));
  try {
    q.loadTournament(log);
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Transaction 3 is not the next transaction. Last transaction number was 1");
  }
  EXPECT_TRUE(replica.getStreamsEnabled());
  EXPECT_EQ(log.size(), 5u);  // the caller's log is untouched
  q.loadTournament(log, true);
  EXPECT_EQ(q.getCurrentTransactionNumber(), 5);
}

TEST_F(Persistence, StandingsCalculatorSeesEveryTransactionAndFailuresAreLogged) {
  std::vector<std::int64_t> seen;
  int full = 0;
  const StandingsCalculatorHooks calculator{[&](PersistenceService&, const Json& tx) {
                                              seen.push_back(tx["number"].get<std::int64_t>());
                                              throw EngineError("boom");
                                            },
                                            [&](PersistenceService&) { ++full; }};
  PersistenceService p(store, manualOptions(&clock), calculator);
  bridge::takeLogs();
  Json log = scriptedLog(p, clock);
  EXPECT_EQ(seen.size(), 6u);
  Json logs = bridge::takeLogs();
  bool logged = false;
  for (const auto& l : logs)
    logged = logged || (l["name"] == "PersistenceService" && l["level"] == "error" &&
                        l["message"] == "Standings recalculation failed: boom");
  EXPECT_TRUE(logged);
  TournamentRepos replica("t1");
  PersistenceService q(replica, manualOptions(&clock), calculator);
  q.loadTournament(log);
  EXPECT_EQ(full, 1);  // once for the whole load
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(Persistence, SnapshotOfAnEmptyChainAndOfClearedReannouncements) {
  PersistenceService p(store, manualOptions(&clock));
  Json empty = p.dump("2.0", "table_soccer");
  EXPECT_EQ(empty["transactionNumber"], -1);
  EXPECT_EQ(empty["transactionTimestamp"], -1);
  EXPECT_EQ(empty["transactionInternalId"], "");
  EXPECT_EQ(empty["formatVersion"], 2);
  std::vector<std::string> keys;
  for (auto it = empty.begin(); it != empty.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"tournamentId",
                                            "transactionNumber",
                                            "transactionTimestamp",
                                            "transactionInternalId",
                                            "appVersion",
                                            "formatVersion",
                                            "sport",
                                            "exportDate",
                                            "tournaments",
                                            "disciplines",
                                            "stages",
                                            "groups",
                                            "entries",
                                            "entryRelations",
                                            "preRegistrations",
                                            "rounds",
                                            "matches",
                                            "standings",
                                            "courts",
                                            "courtAssignments",
                                            "activeMatches",
                                            "reannouncements",
                                            "entryFeePayments"}));

  scriptedLog(p, clock);
  Json snap = p.dump("2.0", "table_soccer");
  EXPECT_EQ(snap["reannouncements"].size(), 0u);  // cleared when the match left its court
  EXPECT_EQ(store.reannouncements.size(), 1u);
  auto copy = createFromDump(snap, false);
  EXPECT_EQ(copy->reannouncements.size(), 0u);
  EXPECT_EQ(copy->name(), "t1.db");
  Json again = dumpStore(*copy, "2.0", "table_soccer", 5, snap["transactionTimestamp"].get<std::int64_t>(),
                         snap["transactionInternalId"].get<std::string>());
  snap.erase("exportDate");
  again.erase("exportDate");
  EXPECT_EQ(jsonStringify(again), jsonStringify(snap));
}

TEST_F(Persistence, AReplicaFromASnapshotReplaysLaterTransactions) {
  PersistenceService p(store, manualOptions(&clock));
  Json log = scriptedLog(p, clock);
  Json snap = p.dump("2.0", "table_soccer");
  p.writer.pauseEntry("b");
  Json later = p.createTransaction();  // every transaction not handed out yet, the new one last
  ASSERT_EQ(later.size(), 7u);

  TournamentRepos replicaStore("t1");
  std::vector<RepoChange> seen;
  replicaStore.setListener([&](const RepoChange& c) { seen.push_back(c); });
  PersistenceService replica(replicaStore, manualOptions(&clock));
  replica.reloadFromDump(snap);
  EXPECT_FALSE(seen.empty());  // notifyAllChanged after the refill
  EXPECT_EQ(replica.getCurrentTransactionNumber(), 5);
  EXPECT_TRUE(replica.changeHandler.replayTransaction(later.back()));
  EXPECT_TRUE(flag(*replicaStore.entries.get("b"), "paused"));
}

TEST_F(Persistence, ABadSnapshotChangesNothing) {
  PersistenceService p(store, manualOptions(&clock));
  scriptedLog(p, clock);
  Json bad = p.dump("2.0", "table_soccer");
  bad["entries"].push_back(bad["entries"][0]);
  std::size_t entries = store.entries.size();
  try {
    p.reloadFromDump(bad);
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Duplicate key a in entries", 0), 0u);
  }
  EXPECT_EQ(store.entries.size(), entries);
  EXPECT_EQ(p.getCurrentTransactionNumber(), 5);
}

TEST_F(Persistence, InitStartsFromNothing) {
  PersistenceService p(store, manualOptions(&clock));
  scriptedLog(p, clock);
  p.init();
  EXPECT_EQ(store.tournament(), nullptr);
  EXPECT_EQ(store.matches.size(), 0u);
  EXPECT_EQ(p.getCurrentTransactionNumber(), -1);
}
