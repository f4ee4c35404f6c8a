/*
 * Runs a PersistenceService through a short scripted tournament and checks what its transaction
 * log and its snapshots can restore. The script writes through the writer into one store; the
 * resulting log or dump then goes into a second service with a store of its own, and the two sides
 * are compared, mostly as JSON text. The clock and the random bytes are fixed, so a run repeats
 * exactly. Input that must be refused is checked for leaving the records and the chain position as
 * they were. Other tests pin down when the standings hooks run during live work, a load and a
 * replay.
 */
#include "core/persistence.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "core/snapshot.hpp"
#include "core_fixture.hpp"
#include "standings/standings_store.hpp"
#include "util/errors.hpp"
#include "util/js_json.hpp"
#include "util/sha1.hpp"

using namespace zel;
using namespace zel::test;

namespace {

// The state sits behind a shared pointer, so copies of the returned function go on with one common
// sequence. Held by value, each copy would start again from the state it was copied with and hand
// out the same bytes twice.
ByteSource seededBytes(std::uint32_t seed) {
  auto state = std::make_shared<std::uint32_t>(seed);
  return [state](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      *state = *state * 1664525u + 1013904223u;  // fixed LCG: same bytes on every platform
      // Takes the top byte because the low bits of a generator that wraps at a power of two repeat
      // after very short periods.
      out[i] = static_cast<std::uint8_t>(*state >> 24);
    }
  };
}

// The options point to the clock, so it has to outlive the service; the fixture's clock does. A
// second service that goes on writing to a chain can pass another seed, so that it does not draw
// the bytes its predecessor already used.
ChangeHandlerOptions manualOptions(const Clock* clock, std::uint32_t seed = 7) {
  ChangeHandlerOptions o;
  // In manual mode the tests decide where a transaction ends, by calling createTransaction
  // themselves.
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
  // Names the transaction first, then writes, then closes it. The clock moves on by 1000 before
  // the closing call, so no two steps are closed at the same time.
  auto step = [&](const char* name, auto&& fn) {
    p.prepareTransaction(name);
    fn();
    clock.advance(1000);
    p.changeHandler.createTransaction();
  };
  step("CREATE_TOURNAMENT", [&] {
    w.addTournament(J(R"({"_id":"t1","sport":"table_soccer","name":"Cup","state":"planned","options":{}})"));
  });
  // The writer returns these ids, and each step leaves them here for the later ones. The lambdas
  // capture them by reference, so the steps work only in this order.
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
    // The matches were added without ids, so the first match of the round has to be looked up in
    // the store.
    std::string m = str(*p.store().matches.where("roundId", r)[0], "_id");
    w.addActiveMatch("court1", m, true);
    // Leaves a reannouncement behind for the next step to clear; the snapshot test below relies on
    // it.
    w.reannounce("a", m);
  });
  step("SAVE_RESULT", [&] {
    std::string m = str(*p.store().matches.where("roundId", r)[0], "_id");
    w.updateMatch(m, J(R"({"state":"played","encounters":[[[5,3]]],"winner":0,"points":[1,0]})"));
    w.removeActiveMatch("t1", "court1");
  });
  return p.changeHandler.getTransactionLog();
}

// The test framework builds a new fixture for each test, so each starts with an empty store and
// the same clock time. The store's id has to be the t1 that the script writes, because loading
// refuses transactions of another tournament.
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
  // Numbers count from 0, so the sixth transaction has number 5.
  EXPECT_EQ(log[5]["number"], 5);
  // Each link of the chain is the internalId of the transaction before; loading checks it.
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
  // The seed differs from the writer's because this service adds a transaction of its own below.
  PersistenceService q(replica, manualOptions(&clock, 99));
  int emitted = 0;
  q.addTransactionListener([&](const Json&) { ++emitted; });
  q.loadTournament(log);
  EXPECT_TRUE(seen.empty());  // no notifications for the load itself
  EXPECT_EQ(emitted, 0);
  // The load keeps the store quiet only while it runs. Left off, the switch would hide later
  // changes from the listener too.
  EXPECT_TRUE(replica.getStreamsEnabled());
  Json after = q.dump("1.0.0", "table_soccer");
  // The export date belongs to the dump and not to the tournament, so it is taken out before the
  // texts are compared.
  before.erase("exportDate");
  after.erase("exportDate");
  EXPECT_EQ(jsonStringify(after), jsonStringify(before));
  EXPECT_EQ(q.getCurrentTransactionNumber(), 5);

  q.writer.pauseEntry("a");
  Json next = q.createTransaction();
  // Loaded transactions do not count as waiting to be handed out, so only the new one comes back,
  // and asking again gives an empty list.
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["number"], 6);
  EXPECT_EQ(next[0]["basedOn"], log[5]["internalId"]);
  EXPECT_EQ(q.createTransaction().size(), 0u);
}

TEST_F(Persistence, ABrokenLogFailsUnlessForced) {
  PersistenceService p(store, manualOptions(&clock));
  Json log = scriptedLog(p, clock);
  // Leaves the numbers 0, 1, 3, 4, 5, so the load stops at 3 with 1 as the last number it
  // accepted.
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
  // Forcing accepts the gap. The position is the number of the last transaction, 5, and not the
  // count of the five that were loaded.
  q.loadTournament(log, true);
  EXPECT_EQ(q.getCurrentTransactionNumber(), 5);
}

// A log that loading refuses leaves the tournament loaded before as it was:
// its records, its chain position and its log, without a notification; work
// then goes on from there.
TEST_F(Persistence, ARefusedLogLeavesTheLoadedTournamentAsItWas) {
  PersistenceService p(store, manualOptions(&clock));
  const Json log = scriptedLog(p, clock);
  // Each case spoils one thing in its own copy of the valid log, so the expected error can have no
  // other source.
  auto edited = [&](const std::function<void(Json&)>& edit) {
    Json copy = log;
    edit(copy);
    return copy;
  };
  struct Case {
    const char* name;
    Json log;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"a change fails in the middle of the log", edited([](Json& l) {
         // Transactions 0 to 2 and the earlier changes of 3 are valid, so a loader that wrote
         // straight into the live store would leave it half replaced here.
         l[3]["changes"].push_back(mk(change::UPDATE_MATCH, J(R"({"matchId":"nope","match":{}})")));
       }),
       "Match nope not found"},
      {"a gap", edited([](Json& l) { l.erase(l.begin() + 2); }),
       "Transaction 3 is not the next transaction. Last transaction number was 1"},
      {"basedOn missing within the chain", edited([](Json& l) { l[4].erase("basedOn"); }),
       "Transaction 4 is not based on the last transaction"},
      {"another tournament's transaction", edited([](Json& l) { l[4]["tournamentId"] = "t2"; }),
       "Transaction 4 belongs to tournament t2, not to t1"},
      {"no list", J(R"({"transactions":[]})"), "Transactions must be a list"},
      {"a transaction that is no record", edited([](Json& l) { l[2] = 5; }), "A transaction must be an object"},
  };
  for (const auto& c : cases) {
    // Names the case in failure output. The loop reports a missing error with ADD_FAILURE, which,
    // unlike FAIL, does not leave the test, so the checks after it and the other cases still run.
    SCOPED_TRACE(c.name);
    TournamentRepos loaded("t1");
    PersistenceService q(loaded, manualOptions(&clock, 99));
    q.loadTournament(log);
    std::vector<RepoChange> heard;
    // Set only after the good load, so whatever is heard comes from the refused one.
    loaded.setListener([&](const RepoChange& r) { heard.push_back(r); });
    const std::string before = contentOf(loaded);
    // Makes sure there is something to lose; two empty stores would compare equal and prove
    // nothing.
    ASSERT_EQ(loaded.entries.size(), 4u);
    try {
      q.loadTournament(c.log);
      ADD_FAILURE() << "no error: " << c.error;
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(contentOf(loaded), before);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(loaded.getStreamsEnabled());
    EXPECT_EQ(jsonStringify(q.changeHandler.getTransactionLog()), jsonStringify(log));
    EXPECT_EQ(q.getCurrentTransactionNumber(), 5);
    // A further write shows that the chain can still grow: the next number is 6 and it is based on
    // the last transaction of the good log.
    q.writer.pauseEntry("a");
    Json next = q.createTransaction();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["number"], 6);
    EXPECT_EQ(next[0]["basedOn"], log[5]["internalId"]);
  }
}

// Reading a snapshot back refuses what would replace the tournament with
// nothing or with part of one, before anything is replaced.
TEST_F(Persistence, ARefusedSnapshotReplacesNothing) {
  PersistenceService p(store, manualOptions(&clock));
  scriptedLog(p, clock);
  const Json good = p.dump("2.0", "table_soccer");
  auto edited = [&](const std::function<void(Json&)>& edit) {
    Json copy = good;
    edit(copy);
    return copy;
  };
  struct Case {
    const char* name;
    Json snapshot;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no object", J("[]"), "A snapshot must be an object"},
      {"empty", J("{}"), "A snapshot must name its tournament"},
      {"no tournament", edited([](Json& s) { s["tournaments"] = Json::array(); }),
       "A snapshot must hold one tournament"},
      {"tournaments left out", edited([](Json& s) { s.erase("tournaments"); }), "A snapshot must hold one tournament"},
      {"two tournaments", edited([](Json& s) { s["tournaments"].push_back(s["tournaments"][0]); }),
       "A snapshot must hold one tournament"},
      {"a tournament of another id", edited([](Json& s) { s["tournaments"][0]["_id"] = "t2"; }),
       "The snapshot's tournament t2 is not tournament t1"},
      {"entries that are no list", edited([](Json& s) { s["entries"] = J(R"({"a":{}})"); }),
       "entries of a snapshot must be a list"},
      {"a record without its key", edited([](Json& s) { s["matches"][1].erase("_id"); }),
       "Record without _id in matches"},
      {"another tournament than the store's", edited([](Json& s) {
         // Both ids change together, so this snapshot agrees with itself and is wrong only for a
         // store of t1.
         s["tournamentId"] = "t2";
         s["tournaments"][0]["_id"] = "t2";
       }),
       "The snapshot is of tournament t2, not of t1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // createFromDump makes no store of it.
    if (std::string(c.name) != "another tournament than the store's") {
      try {
        createFromDump(c.snapshot, false);
        ADD_FAILURE() << "no error: " << c.error;
      } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    }
    // reloadFromDump (and loadFromDump under it) keeps the store and the chain position.
    TournamentRepos replicaStore("t1");
    PersistenceService replica(replicaStore, manualOptions(&clock));
    // A good snapshot goes in first, and the listener is set after it, because a reload that
    // succeeds notifies.
    replica.reloadFromDump(good);
    std::vector<RepoChange> heard;
    replicaStore.setListener([&](const RepoChange& r) { heard.push_back(r); });
    const std::string before = contentOf(replicaStore);
    try {
      replica.reloadFromDump(c.snapshot);
      ADD_FAILURE() << "no error: " << c.error;
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(contentOf(replicaStore), before);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(replica.getCurrentTransactionNumber(), 5);
    EXPECT_EQ(replicaStore.entries.size(), 4u);
    replica.writer.pauseEntry("a");
    // Number 6 shows that the position 5 from the good snapshot is still the one in use.
    EXPECT_EQ(replica.createTransaction()[0]["number"], 6);
  }
}

TEST_F(Persistence, StandingsCalculatorSeesEveryTransactionAndFailuresAreLogged) {
  std::vector<std::int64_t> seen;
  int full = 0;
  // The first hook is called for a transaction, the second for a whole load. The first notes the
  // number and then throws, which shows that a failing calculation does not stop the write that
  // caused it.
  const StandingsCalculatorHooks calculator{[&](PersistenceService&, const Json& tx) {
                                              seen.push_back(tx["number"].get<std::int64_t>());
                                              throw EngineError("boom");
                                            },
                                            [&](PersistenceService&) { ++full; }};
  PersistenceService p(store, manualOptions(&clock), calculator);
  // Takes out and drops what was logged so far, so the search below sees only messages from the
  // script.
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
  // Still the six from the script: the load went through the second hook alone.
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(Persistence, AReplayedListRecalculatesTheStandingsOnceAtItsEnd) {
  PersistenceService p(store, manualOptions(&clock));
  Json log = scriptedLog(p, clock);
  // Counts the changes over all transactions, to compare with what the hook gets in a single call.
  std::size_t changes = 0;
  for (const Json& tx : log) changes += tx["changes"].size();

  TournamentRepos replicaStore("t1");
  std::vector<Json> recalculated;
  // An empty chain reports -1, so -2 cannot be mistaken for a position read by the hook.
  std::int64_t numberAtRecalculation = -2;
  // The hook is passed to the constructor of the very service it asks, so it goes through a
  // pointer that is set right after construction and before the first replay.
  PersistenceService* replicaOf = nullptr;
  const StandingsCalculatorHooks calculator{[&](PersistenceService&, const Json& tx) {
                                              recalculated.push_back(tx);
                                              numberAtRecalculation = replicaOf->getCurrentTransactionNumber();
                                            },
                                            nullptr};
  PersistenceService replica(replicaStore, manualOptions(&clock), calculator);
  replicaOf = &replica;
  int heard = 0;
  replica.addTransactionListener([&](const Json&) { ++heard; });
  replica.changeHandler.replayTransactions(log, {});
  EXPECT_EQ(heard, 6);  // every transaction is still told
  ASSERT_EQ(recalculated.size(), 1u);
  EXPECT_EQ(numberAtRecalculation, 5);  // after the last
  EXPECT_EQ(recalculated[0]["tournamentId"], "t1");
  // The single call carries the changes of the whole list, joined into one transaction.
  EXPECT_EQ(recalculated[0]["changes"].size(), changes);

  // a list that fails on the way: what went in is recalculated, the failure reaches the caller
  p.writer.pauseEntry("b");
  const Json next = p.createTransaction().back();  // every transaction not handed out yet, the new one last
  Json broken = next;
  // The intact transaction has number 6, so 9 cannot follow it and the list fails at its second
  // item.
  broken["number"] = 9;
  recalculated.clear();
  EXPECT_THROW(replica.changeHandler.replayTransactions(list({next, broken}), {}), EngineError);
  ASSERT_EQ(recalculated.size(), 1u);
  // Only the changes of the accepted transaction are passed on, not those of the refused one.
  EXPECT_EQ(recalculated[0]["changes"], next["changes"]);
  // Unlike a refused load, a replay that fails on the way keeps what it had already applied, so
  // the position has moved from 5 to 6.
  EXPECT_EQ(replica.getCurrentTransactionNumber(), 6);
  recalculated.clear();
  replica.changeHandler.replayTransactions(Json::array(), {});
  EXPECT_TRUE(recalculated.empty());
}

TEST_F(Persistence, AReplayedListGivesTheStandingsOfOneByOne) {
  PersistenceService p(store, manualOptions(&clock));
  Json log = scriptedLog(p, clock);
  TournamentRepos oneByOne("t1"), asList("t1");
  // Both services use the real standings calculation. The first recalculates along the way, one
  // transaction at a time, the second only once for the list, and the rows must come out the same.
  auto first = standings::persistenceWithStandings(oneByOne, manualOptions(&clock));
  auto second = standings::persistenceWithStandings(asList, manualOptions(&clock));
  for (const Json& tx : log) first->changeHandler.replayTransaction(tx);
  second->changeHandler.replayTransactions(log, {});
  // Only the standings are read from this dump, so the chain values passed in have no bearing on
  // the result.
  const Json rows = dumpStore(oneByOne, "2.0", "table_soccer", 5, 0, "")["standings"];
  // Without this check two empty lists would pass as equal.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(jsonStringify(dumpStore(asList, "2.0", "table_soccer", 5, 0, "")["standings"]), jsonStringify(rows));
}

TEST_F(Persistence, SnapshotOfAnEmptyChainAndOfClearedReannouncements) {
  PersistenceService p(store, manualOptions(&clock));
  Json empty = p.dump("2.0", "table_soccer");
  // With no transaction yet, number and timestamp are both -1 and the internal id is empty text.
  EXPECT_EQ(empty["transactionNumber"], -1);
  EXPECT_EQ(empty["transactionTimestamp"], -1);
  EXPECT_EQ(empty["transactionInternalId"], "");
  EXPECT_EQ(empty["formatVersion"], 2);
  std::vector<std::string> keys;
  for (auto it = empty.begin(); it != empty.end(); ++it) keys.push_back(it.key());
  // Compares the keys in their order and not as a set, since other tests compare whole snapshots
  // as text.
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
  // The store keeps the cleared record while the dump leaves it out, so a store made from the
  // snapshot has none.
  EXPECT_EQ(store.reannouncements.size(), 1u);
  auto copy = createFromDump(snap, false);
  EXPECT_EQ(copy->reannouncements.size(), 0u);
  EXPECT_EQ(copy->name(), "t1.db");
  // A store does not know its place in the chain, so number, timestamp and internal id are handed
  // in, here from the first snapshot so that the texts can match.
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
  // The script closed its six transactions on the change handler and never handed them out, so
  // they come along with the new one: 6 + 1 = 7.
  ASSERT_EQ(later.size(), 7u);

  TournamentRepos replicaStore("t1");
  std::vector<RepoChange> seen;
  replicaStore.setListener([&](const RepoChange& c) { seen.push_back(c); });
  PersistenceService replica(replicaStore, manualOptions(&clock));
  replica.reloadFromDump(snap);
  EXPECT_FALSE(seen.empty());  // notifyAllChanged after the refill
  EXPECT_EQ(replica.getCurrentTransactionNumber(), 5);
  // The snapshot brought the position 5, so number 6 fits directly and the replica needs none of
  // the earlier transactions.
  EXPECT_TRUE(replica.changeHandler.replayTransaction(later.back()));
  EXPECT_TRUE(flag(*replicaStore.entries.get("b"), "paused"));
}

TEST_F(Persistence, ABadSnapshotChangesNothing) {
  PersistenceService p(store, manualOptions(&clock));
  scriptedLog(p, clock);
  Json bad = p.dump("2.0", "table_soccer");
  // Repeats the first entry, so the list is well formed and fails only on the key that occurs
  // twice.
  bad["entries"].push_back(bad["entries"][0]);
  std::size_t entries = store.entries.size();
  try {
    p.reloadFromDump(bad);
    FAIL();
  } catch (const EngineError& e) {
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message and leaves its end open.
    EXPECT_EQ(std::string(e.what()).rfind("Duplicate key a in entries", 0), 0u);
  }
  EXPECT_EQ(store.entries.size(), entries);
  EXPECT_EQ(p.getCurrentTransactionNumber(), 5);
}

TEST_F(Persistence, InitStartsFromNothing) {
  PersistenceService p(store, manualOptions(&clock));
  scriptedLog(p, clock);
  // Clears records and chain together. If the chain stayed at 5, the next transaction would claim
  // to follow one whose records are gone.
  p.init();
  EXPECT_EQ(store.tournament(), nullptr);
  EXPECT_EQ(store.matches.size(), 0u);
  EXPECT_EQ(p.getCurrentTransactionNumber(), -1);
}
