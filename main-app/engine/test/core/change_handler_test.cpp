/*
 * Tests how changes become transactions and how transactions form a chain. A ChangeHandler applies
 * each change to the store at once, gathers changes until a quiet period ends or a caller asks,
 * and then makes one numbered transaction whose basedOn is the internal id of the one before.
 * Replaying takes finished transactions instead, checks their place in the chain and applies their
 * changes. A fake timer, a manual clock and counted bytes in place of random ones make the results
 * repeatable. The last tests check a whole list of transactions with validateTransactionChain.
 */
#include "core/change_handler.hpp"

#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/chain.hpp"
#include "core/record.hpp"
#include "core_fixture.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

namespace {

// A fake of the host's timer: advance() fires the handler once the quiet
// period has passed since the last (re)start.
class FakeTimer : public FlushScheduler {
 public:
  // Links both ways: the handler needs the scheduler to ask for a timer, and the timer needs the
  // handler to call onTimer(). The pointer does not own the handler.
  void attach(ChangeHandler& h) {
    handler = &h;
    h.setScheduler(this);
  }
  // Overwriting the due time is what restarts the quiet period: with a delay of 100, calls at 0
  // and 60 leave it due at 160.
  void schedule(int delayMs) override { due = now + delayMs; }
  void cancel() override { due = -1; }
  void advance(std::int64_t ms) {
    now += ms;
    if (due >= 0 && now >= due) {
      // Cleared before the call, so that a new schedule() made inside onTimer() is not wiped out
      // afterwards.
      due = -1;
      handler->onTimer();
    }
  }
  ChangeHandler* handler = nullptr;
  std::int64_t now = 0;
  // -1 means that no timer is running, hence the test for due >= 0.
  std::int64_t due = -1;
};

// Gives 0, 1, 2 and so on, continuing from call to call. The counter is shared through a pointer,
// so copies of the function go on counting together instead of repeating bytes.
ByteSource counterBytes() {
  auto next = std::make_shared<std::uint8_t>(0);
  return [next](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = (*next)++;
  };
}

Json pause(const char* id) {
  Json c = J(R"({"entryId":""})");
  c["entryId"] = id;
  return makeChange(change::PAUSE_ENTRY, c);
}

class Handler : public ::testing::Test {
 protected:
  // The seed and entry "a" go straight into the store, before the handler exists. They are
  // therefore part of no transaction, and the first one a test makes has number 0 and holds only
  // that test's changes.
  void SetUp() override {
    seed(store);
    applyChangeToStore(store, makeChange(change::ADD_ENTRIES, J(R"({"entries":[{"_id":"a","type":"player"}]})")));
    ChangeHandlerOptions o;
    o.timestampGenerator = &clock;
    o.randomBytes = counterBytes();
    handler = std::make_unique<ChangeHandler>(store, o);
    timer.attach(*handler);
    handler->setTransactionListener([this](const Json& tx) { stream.push_back(tx); });
  }
  // An empty result means only that no EngineError was thrown; a skipped transaction gives it too.
  std::string replayError(const Json& tx, ReplayOptions o = {}) {
    try {
      handler->replayTransaction(tx, o);
    } catch (const EngineError& e) {
      return e.what();
    }
    return "";
  }
  // The handler is given the store, the clock and the timer, so these are declared before it:
  // members are destroyed in reverse order, and the handler goes first.
  TournamentRepos store{"t1"};
  ManualClock clock{1700000000000LL};
  FakeTimer timer;
  std::unique_ptr<ChangeHandler> handler;
  std::vector<Json> stream;
};

// Builds a complete format 2 transaction. The _id is derived from number and internalId, so the
// two always agree; pass Json() as basedOn for the first of a chain.
Json tx(std::int64_t number, Json basedOn, const std::string& internalId, Json changes = Json::array()) {
  Json t = Json::object();
  t["tournamentId"] = "t1";
  t["timestamp"] = 1000 + number;
  t["changes"] = std::move(changes);
  t["format"] = 2;
  t["number"] = number;
  t["basedOn"] = std::move(basedOn);
  t["name"] = "X";
  t["internalId"] = internalId;
  t["_id"] = transactionDocId("t1", number, internalId);
  return t;
}

Json chainOf(std::vector<Json> txs) {
  Json list = Json::array();
  for (auto& t : txs) list.push_back(t);
  return list;
}

}  // namespace

TEST(TransactionIds, PadTheNumberToTenDigits) {
  EXPECT_EQ(transactionDocId("t1", 7, "abc"), "t1:0000000007:abc");
  // An id takes 21 bytes, one for each character; the counted bytes 0 to 20 become A to U.
  std::string id = newInternalId(counterBytes());
  EXPECT_EQ(id, "ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(id.size(), 21u);
}

// With a quiet period of 100 ms the first change makes the flush due at 100 and the second, at 60,
// moves it to 160. At 120 nothing happens, and the last advance reaches 160.
TEST_F(Handler, ChangesWithinTheQuietPeriodFormOneTransactionNamedAfterTheFirstOperation) {
  handler->prepareTransaction("PAUSE_A");
  handler->applyChange(pause("a"));
  timer.advance(60);
  handler->prepareTransaction("SECOND_OPERATION");
  handler->applyChange(makeChange(change::UNPAUSE_ENTRY, J(R"({"entryId":"a"})")));
  timer.advance(60);  // 120 ms after the first change, 60 after the last: no flush yet
  EXPECT_TRUE(stream.empty());
  EXPECT_FALSE(flag(*store.entries.get("a"), "paused"));  // applied at once
  timer.advance(40);
  ASSERT_EQ(stream.size(), 1u);
  const Json& t = stream[0];
  // The second prepareTransaction() does not replace a name that is already pending.
  EXPECT_EQ(t["name"], "PAUSE_A");
  EXPECT_EQ(t["changes"].size(), 2u);
  EXPECT_EQ(t["number"], 0);
  EXPECT_TRUE(t["basedOn"].is_null());
  EXPECT_EQ(t["timestamp"], 1700000000000LL);
  EXPECT_EQ(t["format"], 2);
  std::vector<std::string> keys;
  for (auto it = t.begin(); it != t.end(); ++it) keys.push_back(it.key());
  // The order of the keys is checked as well as their presence, so a change in how the transaction
  // is put together shows here.
  EXPECT_EQ(keys, (std::vector<std::string>{"tournamentId", "timestamp", "changes", "format", "number", "basedOn",
                                            "name", "internalId", "_id"}));
  EXPECT_EQ(t["_id"], "t1:0000000000:" + t["internalId"].get<std::string>());
}

TEST_F(Handler, NumbersChainAndNamesFallBackToTheFirstChange) {
  handler->applyChange(pause("a"));
  // Closes the batch at once without waiting for the timer.
  auto first = handler->createTransaction();
  handler->applyChange(pause("a"));
  auto second = handler->createTransaction();
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*second)["number"], 1);
  EXPECT_EQ((*second)["basedOn"], (*first)["internalId"]);
  // No name was prepared, so the kind of the first change is used.
  EXPECT_EQ((*second)["name"], "PAUSE_ENTRY");
  EXPECT_EQ(handler->lastTransactionNumber(), 1);
  EXPECT_EQ(handler->lastInternalId(), (*second)["internalId"].get<std::string>());
}

// Changes to standings reach the store but are kept out of transactions. If a batch holds nothing
// else, the flush makes none and also clears "RECALC", which would otherwise become the name of
// the next, unrelated transaction.
TEST_F(Handler, OnlyTransientChangesMakeNoTransactionAndDropThePendingName) {
  handler->prepareTransaction("RECALC");
  handler->applyChange(makeChange(change::UPDATE_STANDINGS, J(R"({"standings":[{"_id":"g1_a","groupId":"g1"}]})")));
  timer.advance(100);
  EXPECT_TRUE(stream.empty());
  EXPECT_FALSE(handler->pendingName().has_value());
  EXPECT_NE(store.standings.get("g1_a"), nullptr);
  handler->prepareTransaction("LATER");
  handler->applyChange(pause("a"));
  handler->applyChange(makeChange(change::REMOVE_STANDINGS, J(R"({"standingIds":["g1_a"]})")));
  auto t = handler->createTransaction();
  ASSERT_TRUE(t);
  EXPECT_EQ((*t)["name"], "LATER");
  EXPECT_EQ((*t)["changes"].size(), 1u);  // the transient change stays out
}

TEST_F(Handler, AbsentPatchFieldsRemoveLiveButAreDroppedFromTheStoredChange) {
  Json m = match("m1", {"a"});
  // The match starts with a winner, so that removing the field has a visible effect.
  m["winner"] = 0;
  Json p = Json::object();
  p["matches"] = Json::array({m});
  handler->applyChange(makeChange(change::ADD_MATCHES, p));
  Json patch = Json::object();
  patch["winner"] = absent();
  Json c = Json::object();
  c["matchId"] = "m1";
  c["match"] = patch;
  handler->applyChange(makeChange(change::UPDATE_MATCH, c));
  // A null pointer means that the field is gone, which differs from a field holding null.
  EXPECT_EQ(field(*store.matches.get("m1"), "winner"), nullptr);
  auto t = handler->createTransaction();
  // Index 1, because the insert comes first in the same batch. The patch stays as an empty object
  // once its only field is dropped.
  EXPECT_EQ((*t)["changes"][1].dump(), R"({"matchId":"m1","match":{},"change":"UPDATE_MATCH"})");
}

// The store has no tournament record. Applying a change still works, and the failure comes only
// when a transaction is to be made.
TEST_F(Handler, FlushWithoutTournamentFails) {
  TournamentRepos empty("t1");
  ChangeHandler h(empty);
  h.applyChange(makeChange(change::ADD_COURTS, J(R"({"courts":[{"_id":"c1","number":1}]})")));
  try {
    h.createTransaction();
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "No tournamentId set");
  }
}

TEST_F(Handler, ManualModeRunsNoTimer) {
  ChangeHandlerOptions o;
  o.manualMode = true;
  ChangeHandler manual(store, o);
  FakeTimer t;
  t.attach(manual);
  manual.applyChange(pause("a"));
  // Far beyond the quiet period, yet nothing is flushed, as manual mode never starts the attached
  // timer.
  t.advance(1000);
  EXPECT_FALSE(manual.timerPending());
  // The pending change is not lost: asking for the new transactions closes the batch.
  EXPECT_EQ(manual.getNewTransactions().size(), 1u);
}

TEST_F(Handler, NewTransactionsAreHandedOutOnceWithClear) {
  handler->applyChange(pause("a"));
  EXPECT_EQ(handler->getNewTransactions().size(), 1u);  // flushes
  EXPECT_EQ(handler->getNewTransactions().size(), 1u);
  // With true the list is returned and then emptied, so the next call gives nothing. The log is
  // kept apart and still holds the transaction.
  EXPECT_EQ(handler->getNewTransactions(true).size(), 1u);
  EXPECT_EQ(handler->getNewTransactions(true).size(), 0u);
  EXPECT_EQ(handler->getTransactionLog().size(), 1u);
}

TEST_F(Handler, ReplayOutOfSequenceFails) {
  // An empty handler stands at -1, so only number 0 can come next.
  EXPECT_EQ(replayError(tx(5, Json(), "i5")),
            "Transaction 5 is not the next transaction. Last transaction number was -1");
  EXPECT_EQ(handler->getTransactionLog().size(), 0u);
  EXPECT_TRUE(handler->replayTransaction(tx(0, Json(), "i0")));  // the first: basedOn null
  // The right number is not enough: basedOn must also be the internal id of the last transaction,
  // here "i0".
  EXPECT_EQ(replayError(tx(1, Json("other"), "i1")), "Transaction 1 is not based on the last transaction");
  EXPECT_TRUE(handler->replayTransaction(tx(1, Json("i0"), "i1")));
  EXPECT_EQ(handler->lastTransactionNumber(), 1);
}

// A refused replay applies nothing: the store, the log, the chain position
// and the transaction stream are as before. With force the same transaction
// is applied (a failing change leaves nothing of itself) and continues the chain.
TEST(ReplayTransaction, ARefusedTransactionAppliesNothingAndForceAppliesIt) {
  auto changes = [](std::vector<Json> list) { return chainOf(list); };
  auto withoutBasedOn = [](Json t) {
    t.erase("basedOn");
    return t;
  };
  auto ofTournament = [](Json t, const char* id) {
    t["tournamentId"] = id;
    return t;
  };
  const Json failing = makeChange(change::UPDATE_MATCH, J(R"({"matchId":"nope","match":{}})"));
  struct Case {
    const char* name;
    Json transaction;
    const char* error;
  };
  // Each case is replayed on a chain that ends with number 1 and internal id "i1". In the first
  // one "a" is already paused when the second change fails, so refusing it means taking that back.
  const std::vector<Case> cases = {
      {"a change fails after another applied", tx(2, "i1", "i2", changes({pause("a"), failing, pause("b")})),
       "Match nope not found"},
      {"basedOn null within the chain", tx(2, Json(), "i2", changes({pause("a")})),
       "Transaction 2 is not based on the last transaction"},
      {"basedOn absent within the chain", withoutBasedOn(tx(2, "i1", "i2", changes({pause("a")}))),
       "Transaction 2 is not based on the last transaction"},
      {"another tournament", ofTournament(tx(2, "i1", "i2", changes({pause("a")})), "t2"),
       "Transaction 2 belongs to tournament t2, not to t1"},
      {"the last number with another internal id", tx(1, "i0", "x1", changes({pause("a")})),
       "Transaction 1 is not the next transaction. Last transaction number was 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool force : {false, true}) {
      // Store and handler are built anew for each run, so a forced replay starts from the same
      // state as the refused one.
      TournamentRepos store("t1");
      seed(store);
      applyChangeToStore(store,
                         makeChange(change::ADD_ENTRIES,
                                    J(R"({"entries":[{"_id":"a","type":"player"},{"_id":"b","type":"player"}]})")));
      ChangeHandler handler(store);
      std::vector<Json> stream;
      handler.setTransactionListener([&](const Json& t) { stream.push_back(t); });
      ASSERT_TRUE(handler.replayTransaction(tx(0, Json(), "i0")));
      ASSERT_TRUE(handler.replayTransaction(tx(1, "i0", "i1")));
      std::vector<RepoChange> heard;
      // Set only after the two opening replays, so it hears nothing but the replay under test.
      store.setListener([&](const RepoChange& r) { heard.push_back(r); });
      const std::string before = contentOf(store);
      stream.clear();
      ReplayOptions options;
      options.force = force;
      if (!force) {
        try {
          handler.replayTransaction(c.transaction, options);
          ADD_FAILURE() << "no error: " << c.error;
        } catch (const EngineError& e) {
          EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(contentOf(store), before);
        // Stricter than comparing contents: listeners must not even hear of changes that are taken
        // back.
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(stream.empty());
        EXPECT_EQ(handler.getTransactionLog().size(), 2u);
        EXPECT_EQ(handler.lastTransactionNumber(), 1);
        EXPECT_EQ(handler.lastInternalId(), std::string("i1"));
        // The chain goes on where it was.
        EXPECT_TRUE(handler.replayTransaction(tx(2, "i1", "i2", changes({pause("b")}))));
        EXPECT_TRUE(flag(*store.entries.get("b"), "paused"));
        EXPECT_FALSE(flag(*store.entries.get("a"), "paused"));
      } else {
        // Force passes over the sequence, the tournament and failing changes alike. The case with
        // number 1 and id "x1" is applied too and leaves the chain at 1 with "x1" as its last id.
        EXPECT_TRUE(handler.replayTransaction(c.transaction, options));
        EXPECT_TRUE(flag(*store.entries.get("a"), "paused"));
        EXPECT_EQ(stream.size(), 1u);
        EXPECT_EQ(handler.lastInternalId(), c.transaction["internalId"].get<std::string>());
        EXPECT_EQ(handler.lastTransactionNumber(), c.transaction["number"].get<std::int64_t>());
      }
    }
  }
}

TEST_F(Handler, ReplayingTheLastOrAnOlderTransactionIsSkipped) {
  ASSERT_TRUE(handler->replayTransaction(tx(0, Json(), "i0")));
  ASSERT_TRUE(handler->replayTransaction(tx(1, Json("i0"), "i1")));
  // Empties the log queue, so that the indexes below count only what the two skipped replays
  // write.
  bridge::takeLogs();
  // A known transaction returns false and does not throw. The last number is skipped only with the
  // same internal id; another id is refused, as a case above shows.
  EXPECT_FALSE(handler->replayTransaction(tx(1, Json("i0"), "i1")));
  EXPECT_FALSE(handler->replayTransaction(tx(0, Json(), "i0")));
  Json logs = bridge::takeLogs();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0]["message"], "[t1] Skipped transaction 1: this.tournament has a higher or same revision");
  EXPECT_EQ(logs[0]["level"], "debug");
  EXPECT_EQ(handler->getTransactionLog().size(), 2u);
}

TEST_F(Handler, ReplayedChangesFormNoNewTransactionAndContinueTheChain) {
  Json changes = Json::array({pause("a")});
  ASSERT_TRUE(handler->replayTransaction(tx(0, Json(), "i0", changes)));
  EXPECT_TRUE(flag(*store.entries.get("a"), "paused"));
  // The listener hears a replayed transaction, but getNewTransactions() leaves it out, as it was
  // not made here.
  EXPECT_EQ(stream.size(), 1u);
  EXPECT_EQ(handler->getNewTransactions().size(), 0u);
  handler->applyChange(pause("a"));
  auto t = handler->createTransaction();
  // The next transaction made here takes its number and basedOn from the replayed one.
  EXPECT_EQ((*t)["number"], 1);
  EXPECT_EQ((*t)["basedOn"], "i0");
}

TEST_F(Handler, ForcedReplayLogsFailuresAndGoesOn) {
  Json changes = Json::array({makeChange(change::UPDATE_MATCH, J(R"({"matchId":"nope","match":{}})")), pause("a")});
  // Without force the failing first change stops the replay, and the position stays at -1.
  EXPECT_EQ(replayError(tx(0, Json(), "i0", changes)), "Match nope not found");
  EXPECT_EQ(handler->lastTransactionNumber(), -1);
  bridge::takeLogs();
  ReplayOptions force;
  force.force = true;
  EXPECT_TRUE(handler->replayTransaction(tx(3, Json(), "i3", changes), force));
  EXPECT_TRUE(flag(*store.entries.get("a"), "paused"));
  EXPECT_EQ(handler->lastTransactionNumber(), 3);
  Json logs = bridge::takeLogs();
  ASSERT_GE(logs.size(), 3u);
  // The broken sequence is only logged under force, and it comes before the errors of single
  // changes.
  EXPECT_EQ(logs[0]["message"], "Transaction 3 is not the next transaction. Last transaction number was -1");
  // rfind with position 0 tests whether the message begins with this text.
  EXPECT_EQ(logs[1]["message"].get<std::string>().rfind("Error while applying change {\"matchId\":\"nope\"", 0), 0u);
}

TEST_F(Handler, ReplayWithoutInternalIdUsesTheTimestampAsText) {
  Json t = tx(0, Json(), "x");
  t.erase("internalId");
  ASSERT_TRUE(handler->replayTransaction(t));
  // The helper sets the timestamp to 1000 plus the number, so number 0 gives "1000".
  EXPECT_EQ(handler->lastInternalId(), std::string("1000"));
}

// Format 1 gives a group one disciplineId. Replaying turns it into the list disciplineIds, removes
// the old field and logs the transaction as format 2, so later readers of the log find the new
// form.
TEST_F(Handler, FormatOneGroupPayloadIsMigratedOnReplay) {
  Json changes = Json::array(
      {makeChange(change::ADD_GROUP, J(R"({"group":{"_id":"g5","disciplineId":"d1","stageId":"s1","order":1}})"))});
  Json t = tx(0, Json(), "i0", changes);
  t["format"] = 1;
  ASSERT_TRUE(handler->replayTransaction(t));
  EXPECT_EQ((*store.groups.get("g5"))["disciplineIds"], J(R"(["d1"])"));
  EXPECT_FALSE(store.groups.get("g5")->contains("disciplineId"));
  EXPECT_EQ(handler->getTransactionLog()[0]["format"], 2);
}

TEST_F(Handler, ResetKeepsNewTransactionsAndThePendingName) {
  handler->applyChange(pause("a"));
  handler->createTransaction();
  handler->prepareTransaction("NEXT");
  handler->applyChange(pause("a"));
  // Drops the chain position, the pending changes and the timer. The transaction made before stays
  // in the list of new ones, while the second pause is lost with the pending changes.
  handler->reset();
  EXPECT_EQ(handler->lastTransactionNumber(), -1);
  EXPECT_FALSE(handler->lastInternalId().has_value());
  EXPECT_EQ(handler->pendingChangeCount(), 0u);
  EXPECT_EQ(handler->pendingName(), std::string("NEXT"));
  EXPECT_FALSE(handler->timerPending());
  EXPECT_EQ(handler->getNewTransactions().size(), 1u);
}

// ------------------------------------------------------------------ chain

TEST(ValidateTransactionChain, SortsFirstSoAnyInputOrderOfAGoodChainIsValid) {
  Json list = chainOf({tx(2, "b", "c"), tx(0, Json(), "a"), tx(1, "a", "b")});
  EXPECT_EQ(validateTransactionChain(list), J(R"({"isValid":true})"));
  // The list is sorted in place, so the caller finds it in chain order afterwards.
  EXPECT_EQ(list[0]["number"], 0);
  EXPECT_EQ(list[2]["number"], 2);
  Json empty = Json::array();
  EXPECT_TRUE(validateTransactionChain(empty)["isValid"].get<bool>());
}

TEST(ValidateTransactionChain, ReportsTheFirstBreak) {
  struct Case {
    std::vector<Json> txs;
    bool fullChain;
    const char* detail;
    Json lastId;
    Json lastNumber;
  };
  // Going through the sorted list stops at the first break. With numbers 0, 1, 1, 2 the second 1
  // stands where 2 is expected, so the last valid number is 1. The reported last id is the
  // document id for a gap or a duplicate, the internal id for a wrong basedOn, and null when the
  // first transaction already fails.
  std::vector<Case> cases = {
      {{tx(3, "x", "d"), tx(4, "d", "e")}, true, "BASE-TRANSACTION-NUMBER", Json(), Json()},
      {{tx(0, "x", "a")}, true, "BASE-TRANSACTION-BASED-ON", Json(), Json()},
      {{tx(0, Json(), "a"), tx(1, "a", "b"), tx(1, "a", "b2"), tx(2, "b", "c")},
       true,
       "GAP-IN-TRANSACTION-NUMBERS",
       Json("t1:0000000001:b"),
       Json(1)},
      {{tx(0, Json(), "a"), tx(1, "zz", "b")}, true, "TRANSACTION-BASED-ON-INVALID-TRANSACTION", Json("a"), Json(0)},
      {{tx(0, Json(), "a"), tx(1, "a", "a")},
       true,
       "DUPLICATE-TRANSACTION-REFERENCE",
       Json("t1:0000000000:a"),
       Json(0)},
  };
  for (auto& c : cases) {
    // A fresh list for each case, since validating reorders it.
    Json list = chainOf(c.txs);
    Json r = validateTransactionChain(list, c.fullChain);
    EXPECT_FALSE(r["isValid"].get<bool>()) << c.detail;
    EXPECT_EQ(r["error"]["errorDetail"], c.detail);
    EXPECT_EQ(r["error"]["tournamentId"], "t1");
    EXPECT_EQ(r["error"]["lastValidTransactionId"], c.lastId) << c.detail;
    EXPECT_EQ(r["error"]["lastValidTransactionNumber"], c.lastNumber) << c.detail;
  }
}

TEST(ValidateTransactionChain, APartialLogMayStartAnywhere) {
  // With false, the first transaction may have a number other than 0 and a basedOn that is not in
  // the list, as 3 and "x" here; from there on 4 must follow as usual.
  Json list = chainOf({tx(4, "d", "e"), tx(3, "x", "d")});
  EXPECT_TRUE(validateTransactionChain(list, false)["isValid"].get<bool>());
}

TEST(ValidateTransactionChain, BridgeCommandNamesTheSortedOrderOfTheCallersList) {
  Json args = Json::object();
  args["transactions"] = chainOf({tx(2, "b", "c"), tx(1, "a", "b"), tx(0, Json(), "a")});
  Json answer = Json::parse(bridge::dispatch("chain.validateTransactionChain", args.dump()));
  EXPECT_TRUE(answer["ok"]["result"]["isValid"].get<bool>());
  // Positions in the caller's list, in chain order: number 0 is at index 2, number 1 at index 1
  // and number 2 at index 0. The caller can reorder its own list with them, so the transactions
  // are not sent back.
  EXPECT_EQ(answer["ok"]["order"], J("[2,1,0]"));
  EXPECT_FALSE(answer["ok"].contains("transactions"));
}
