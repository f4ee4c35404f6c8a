/*
 * Drives the core commands through the bridge as a host would, with JSON text in and an envelope
 * of "ok" or "error" plus events out. The fixture creates a store, known to the tests only by its
 * integer handle, and attaches persistence to it; commands that work on it carry the handle as
 * "store". State stays behind the handle from one call to the next, so the order of calls within a
 * test matters. The tests cover events, error texts, removal markers, snapshots, display names and
 * bounds on nesting and numbers.
 */
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "core_fixture.hpp"

using namespace zel;
using namespace zel::test;

namespace {

// Arguments are written to text and the answer is parsed again, so each call passes through the
// same text form a host uses.
Json call(const std::string& name, const Json& args) { return Json::parse(bridge::dispatch(name, args.dump())); }

// Takes args by value, so adding the handle leaves the caller's object as it was.
Json withStore(int store, Json args) {
  args["store"] = store;
  return args;
}

// Returns copies, so the result does not depend on how long the answer lives.
std::vector<Json> eventsOfType(const Json& answer, const std::string& type) {
  std::vector<Json> out;
  for (const auto& e : answer["events"])
    if (e["type"] == type) out.push_back(e);
  return out;
}

// Gives each test a store of its own, so transaction numbers and records never carry over from
// another test.
class BridgeCore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store comes first because persistence.create needs its handle.
    store = call("repos.create", J(R"({"tournamentId":"t1"})"))["ok"].get<int>();
    call("persistence.create", withStore(store, J(R"({"options":{}})")));
  }
  // The store would otherwise remain in the engine under its handle after the test, as all tests
  // share one process-wide registry.
  void TearDown() override { call("repos.destroy", withStore(store, Json::object())); }
  int store = 0;
};

}  // namespace

TEST_F(BridgeCore, WritesEmitNotificationsAndAskForTheBatchTimer) {
  Json a = call("writer.addTournament",
                withStore(store, J(R"({"tournament":{"_id":"t1","sport":"table_soccer","name":"Cup"},"now":0})")));
  ASSERT_TRUE(a.contains("ok")) << a.dump();
  // The event tells which repo changed and carries the record's id as payload, not the record
  // itself.
  auto changes = eventsOfType(a, "repoChange");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0]["repo"], "tournaments");
  EXPECT_EQ(changes[0]["kind"], "insert");
  EXPECT_EQ(changes[0]["store"], store);
  EXPECT_EQ(changes[0]["payload"], "t1");
  auto timers = eventsOfType(a, "flushTimer");
  // The engine does not wait by itself: it asks the host through an event to call back after 100
  // ms.
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0]["action"], "schedule");
  EXPECT_EQ(timers[0]["delayMs"], 100);

  // Plays the host's part when the delay is over. No real time passes; this call closes the batch
  // and emits it as a transaction, the first one with number 0.
  Json fired = call("persistence.timerFired", withStore(store, Json::object()));
  auto txs = eventsOfType(fired, "transaction");
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0]["transaction"]["name"], "ADD_TOURNAMENT");
  EXPECT_EQ(txs[0]["transaction"]["number"], 0);
}

TEST_F(BridgeCore, ErrorsKeepTheirTexts) {
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x"}})")));
  Json a = call("writer.updateStage", withStore(store, J(R"({"stageId":"x","patch":{}})")));
  EXPECT_EQ(a["error"]["message"], "ID Validation failed: stage (x) not found");
  // The last number is still -1 because the tournament written above waits for the batch timer and
  // has not become a numbered transaction.
  Json b = call("changeHandler.replayTransaction",
                withStore(store, J(R"({"transaction":{"tournamentId":"t1","number":5,"changes":[]}})")));
  EXPECT_EQ(b["error"]["message"], "Transaction 5 is not the next transaction. Last transaction number was -1");
  Json c = call("reader.stageById", withStore(store, J(R"({"id":"zz"})")));
  EXPECT_EQ(c["error"]["message"], "Stage not found: zz");
  // An unknown handle has its own error name and gives kind and handle as details, so a caller can
  // recognise the case without parsing the message.
  Json d = call("reader.stageById", J(R"({"store":999999,"id":"zz"})"));
  EXPECT_EQ(d["error"]["message"], "Unknown TournamentRepos handle: 999999");
  EXPECT_EQ(d["error"]["name"], "UnknownHandleError");
  EXPECT_EQ(d["error"]["details"], J(R"({"kind":"TournamentRepos","handle":999999})"));
  // Here the store is valid and only stageId is left out, so the declaration check answers.
  Json e = call("writer.updateStage", withStore(store, J(R"({"patch":{}})")));
  EXPECT_EQ(e["error"]["message"], "Missing argument: stageId");
}

TEST_F(BridgeCore, UndefinedMarkerRemovesAFieldAndStaysOutOfTheLog) {
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x","code":"C1"}})")));
  // JSON has no undefined, so the object {"$undefined":true} marks a field to remove.
  call("writer.updateTournament",
       withStore(store, J(R"({"tournamentId":"t1","patch":{"code":{"$undefined":true},"name":"N"}})")));
  Json t = call("reader.tournamentById", withStore(store, J(R"({"tournamentId":"t1"})")))["ok"];
  EXPECT_FALSE(t.contains("code"));
  EXPECT_EQ(t["name"], "N");
  // No timer has fired, yet the log holds one transaction: reading it closes the pending batch,
  // and both writes land in it.
  Json log = call("changeHandler.getTransactionLog", withStore(store, Json::object()))["ok"];
  ASSERT_EQ(log.size(), 1u);
  // Index 0 is the insert and index 1 the update. Its stored patch keeps only the name, without
  // the marker for code.
  EXPECT_EQ(log[0]["changes"][1]["tournament"], J(R"({"name":"N"})"));
}

TEST_F(BridgeCore, SnapshotRoundTripThroughHandles) {
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x"}})")));
  call("writer.addCourts", withStore(store, J(R"({"courts":[{"_id":"c1","number":1,"name":"1"}]})")));
  Json snap = call("persistence.dump", withStore(store, J(R"({"appVersion":"1","sport":"x"})")))["ok"];
  EXPECT_EQ(snap["courts"].size(), 1u);
  Json args = Json::object();
  args["snapshot"] = snap;
  // Creating from a snapshot gives a new store with a handle of its own beside the original, so
  // the test must destroy it too.
  int copy = call("repos.createFromDump", args)["ok"].get<int>();
  EXPECT_NE(copy, store);
  Json courts = call("reader.courtsByTournament", withStore(copy, Json::object()))["ok"];
  EXPECT_EQ(courts.size(), 1u);
  EXPECT_EQ(call("repos.destroy", withStore(copy, Json::object()))["ok"], true);
  // Destroying the same handle twice is no error: the second call answers false.
  EXPECT_EQ(call("repos.destroy", withStore(copy, Json::object()))["ok"], false);
}

TEST_F(BridgeCore, NamesEntriesForDisplay) {
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x"}})")));
  // These are the entries a team's player ids are looked up in. The id "gone", used in the cases,
  // is deliberately not among them.
  Json added = call("writer.addEntries", withStore(store, J(R"({"entries":[
    {"_id":"ann","type":"player","firstName":"Ann","lastName":"Berg"},
    {"_id":"bo","type":"player","firstName":"Bo","lastName":""},
    {"_id":"cy","type":"player","firstName":"","lastName":"Cole"},
    {"_id":"tn","type":"team_name","name":"Kickers"}]})")));
  ASSERT_TRUE(added.contains("ok")) << added.dump();
  struct Case {
    const char* what;
    const char* entry;
    const char* name;
  };
  // The entry is passed as a whole record, while its players are ids resolved in the store. Empty
  // parts are left out together with their separator: of ["ann",null,"gone","cy"] only ann and cy
  // are found, and cy has no first name, which gives "Ann Berg / Cole".
  const std::vector<Case> cases = {
      {"a player", R"({"_id":"ann","type":"player","firstName":"Ann","lastName":"Berg"})", "Ann Berg"},
      {"a player without last name", R"({"_id":"bo","type":"player","firstName":"Bo","lastName":""})", "Bo"},
      {"a player without first name", R"({"_id":"cy","type":"player","lastName":"Cole"})", "Cole"},
      {"a player without names", R"({"_id":"x","type":"player"})", ""},
      {"a typed player name", R"({"_id":"pn","type":"player_name","name":"Dee Dunn"})", "Dee Dunn"},
      {"a team name", R"({"_id":"tn","type":"team_name","name":"Kickers"})", "Kickers"},
      {"the no-partner placeholder", R"({"_id":"<zel-no-partner>","type":"pre-registration-no-partner"})", "N.N."},
      {"a team of players", R"({"_id":"ann_bo","type":"team","players":["ann","bo"]})", "Ann Berg / Bo"},
      {"a team with a missing member and an empty slot",
       R"({"_id":"t","type":"team","players":["ann",null,"gone","cy"]})", "Ann Berg / Cole"},
      {"a team of a team name and a player", R"({"_id":"t2","type":"team","players":["tn","bo"]})", "Kickers / Bo"},
      {"a team without present members", R"({"_id":"t3","type":"team","players":["gone"]})", ""},
      {"no entry", "null", ""},
  };
  for (const auto& c : cases) {
    Json args = Json::object();
    args["entry"] = J(c.entry);
    Json answer = call("reader.entryDisplayName", withStore(store, args));
    EXPECT_EQ(answer["ok"], c.name) << c.what << ": " << answer.dump();
  }
  // Leaving the entry out gives the same empty name as null does.
  EXPECT_EQ(call("reader.entryDisplayName", withStore(store, Json::object()))["ok"], "");
  // A bare id is refused and not looked up, because the argument is declared as an object.
  EXPECT_EQ(call("reader.entryDisplayName", withStore(store, J(R"({"entry":"ann"})")))["error"]["message"],
            "Argument must be an object: entry");
}

// A full chain must begin with number 0, so one that begins with 1 is reported. The broken chain
// is a normal result inside "ok", not an error of the command, and no store is needed.
TEST_F(BridgeCore, ChainValidationCommand) {
  Json a = call("chain.validateTransactionChain",
                J(R"({"transactions":[{"tournamentId":"t1","number":1,"basedOn":"x","internalId":"y","_id":"i1"}]})"));
  EXPECT_EQ(a["ok"]["result"]["error"]["errorDetail"], "BASE-TRANSACTION-NUMBER");
}

TEST_F(BridgeCore, OutsideInputCannotCrashTheModule) {
  // The text is put together by hand, 5000 brackets deep, and goes straight to dispatch, so that
  // the engine's reader is the first to deal with the nesting.
  std::string deep = "{\"store\":" + std::to_string(store) + ",\"tournament\":";
  for (int i = 0; i < 5000; ++i) deep += "[";
  for (int i = 0; i < 5000; ++i) deep += "]";
  deep += "}";
  Json a = Json::parse(bridge::dispatch("writer.addTournament", deep));
  EXPECT_EQ(a["error"]["message"], "Value nested too deeply");
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x"}})")));
  call("writer.addDiscipline", withStore(store, J(R"({"tournamentId":"t1","fields":{"entryType":"single"}})")));
  // 1e300 fits no 64-bit integer, and in C++ converting such a double directly is undefined
  // behaviour. The test asks only that the command still answers with "ok".
  Json huge = call(
      "changeHandler.applyChange",
      withStore(
          store,
          J(R"({"change":{"entryIds":[],"tournamentId":"t1","disciplineId":"d","order":1e300,"change":"ADD_PRE_REGISTRATION"}})")));
  EXPECT_TRUE(huge.contains("ok")) << huge.dump();
  // The same for a transaction number; force is needed because such a number cannot follow the
  // last one in sequence.
  Json state =
      call("changeHandler.replayTransaction",
           withStore(store, J(R"({"transaction":{"tournamentId":"t1","number":1e308,"changes":[]},"force":true})")));
  EXPECT_TRUE(state.contains("ok")) << state.dump();
}

// The arguments' depth bound and the marker of nothing hold alike whether the engine's own reader
// reads the text or declines it (a leading byte order mark, which only the library reads).
TEST_F(BridgeCore, ArgumentBoundsAndMarkersAlikeForEitherReader) {
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x","code":"C1"}})")));
  const std::string head = "{\"store\":" + std::to_string(store) + ",\"tournamentId\":\"t1\"";
  // Arguments nesting `depth` levels in all (the arguments object is the first).
  auto nested = [&](int depth) {
    // Depth 3, for example, gives "extra":[[]], since the arguments object counts as one level and
    // the two arrays as the others.
    return head + ",\"extra\":" + std::string(static_cast<std::size_t>(depth - 1), '[') +
           std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
  };
  // The second prefix is the UTF-8 byte order mark, which sends the same text to the other reader.
  for (const std::string prefix : {"", "\xEF\xBB\xBF"}) {
    SCOPED_TRACE(prefix.empty() ? "own reader" : "library");
    struct Case {
      int depth;
      bool refused;
    };
    // The first two cases sit on either side of the bound: the greatest allowed depth passes and
    // one level more is refused.
    for (const Case c : {Case{kMaxJsonDepth, false}, Case{kMaxJsonDepth + 1, true}, Case{300, true}}) {
      Json a = Json::parse(bridge::dispatch("reader.tournamentById", prefix + nested(c.depth)));
      // In the accepted case the undeclared argument "extra" is ignored and the read succeeds, so
      // nothing but the depth decides the outcome.
      if (c.refused)
        EXPECT_EQ(a["error"]["message"], "Value nested too deeply") << c.depth;
      else
        EXPECT_EQ(a["ok"]["_id"], "t1") << c.depth << " " << a.dump().substr(0, 200);
    }
    // A marker removes its field; the same object as a plain text stays a text.
    Json u = Json::parse(
        bridge::dispatch("writer.updateTournament",
                         prefix + head + R"(,"patch":{"code":{"$undefined":true},"name":"\"$undefined\""}})"));
    ASSERT_TRUE(u.contains("ok")) << u.dump();
    Json t = call("reader.tournamentById", withStore(store, J(R"({"tournamentId":"t1"})")))["ok"];
    EXPECT_FALSE(t.contains("code"));
    EXPECT_EQ(t["name"], "\"$undefined\"");
    // Puts the code back, so that the second pass again has a field to remove.
    call("writer.updateTournament", withStore(store, J(R"({"tournamentId":"t1","patch":{"code":"C1"}})")));
  }
}

// Whatever the engine stores, it loads: a field nested too deep for a stored
// log is refused when it is written (and nothing is written); anything
// written loads, replays and comes back from a snapshot.
TEST_F(BridgeCore, WhatTheEngineStoresItLoads) {
  // One level is [], and each further level wraps it once more, so nested(3) is [[[]]].
  auto nested = [](int levels) {
    Json value = Json::array();
    for (int i = 1; i < levels; ++i) value = Json::array({value});
    return value;
  };
  auto manager = [&](const char* operation, Json args) {
    args["tournamentId"] = "t1";
    return call(std::string("tournamentManager.") + operation, withStore(store, std::move(args)));
  };
  ASSERT_TRUE(manager("createTournament", J(R"({"sport":"table_soccer"})")).contains("ok"));
  struct Case {
    int levels;
    bool stored;
  };
  // The field sits at depth 6 of a loaded log ({"transactions":[{"changes":[{"tournament":{"deep":...}}]}]}).
  const Case cases[] = {{10, true}, {57, true}, {58, true}, {59, false}, {61, false}, {62, false}};
  // The six levels around the field count as well: 58 levels make 64 and are stored, 59 make 65
  // and are refused. The cases share one store, so the log grows by one transaction with each
  // stored case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    Json before = call("persistence.dump", withStore(store, J(R"({"appVersion":"1","sport":"x"})")))["ok"];
    // The export date can differ between two dumps of the same content, so it is removed before
    // they are compared.
    before.erase("exportDate");
    // Reading the log also closes pending changes, so what an earlier step wrote is not counted as
    // part of this case.
    Json logBefore = call("changeHandler.getTransactionLog", withStore(store, Json::object()))["ok"];
    Json patch = Json::object();
    patch["deep"] = nested(c.levels);
    Json answer = manager("updateTournament", Json{{"patch", patch}});
    Json log = call("changeHandler.getTransactionLog", withStore(store, Json::object()))["ok"];
    if (!c.stored) {
      EXPECT_EQ(answer["error"]["message"], "Value nested too deeply") << answer.dump().substr(0, 200);
      Json after = call("persistence.dump", withStore(store, J(R"({"appVersion":"1","sport":"x"})")))["ok"];
      after.erase("exportDate");
      // Both the snapshot and the log must be unchanged, so the refusal has to come before
      // anything is applied or queued.
      EXPECT_EQ(after, before);
      EXPECT_EQ(log, logBefore);
      continue;
    }
    ASSERT_TRUE(answer.contains("ok")) << answer.dump().substr(0, 200);
    // ASSERT, because the steps below use the log as the full history including this write.
    ASSERT_EQ(log.size(), logBefore.size() + 1);
    Json dump = call("persistence.dump", withStore(store, J(R"({"appVersion":"1","sport":"x"})")))["ok"];
    // Loaded from the log,
    int loaded = call("repos.create", J(R"({"tournamentId":"t1"})"))["ok"].get<int>();
    call("persistence.create", withStore(loaded, J(R"({"options":{}})")));
    Json load = Json::object();
    load["transactions"] = log;
    Json loadAnswer = call("persistence.loadTournament", withStore(loaded, load));
    EXPECT_TRUE(loadAnswer.contains("ok")) << loadAnswer.dump().substr(0, 200);
    Json check = Json::object();
    check["transactions"] = log;
    EXPECT_TRUE(call("chain.validateTransactionChain", check).contains("ok"));
    // replayed transaction by transaction,
    int replayed = call("repos.create", J(R"({"tournamentId":"t1"})"))["ok"].get<int>();
    call("persistence.create", withStore(replayed, J(R"({"options":{}})")));
    // Without force each transaction must be the next in the chain, so the log has to be replayed
    // in order from its first entry.
    for (const auto& tx : log) {
      Json one = Json::object();
      one["transaction"] = tx;
      Json r = call("changeHandler.replayTransaction", withStore(replayed, one));
      EXPECT_EQ(r["ok"], true) << r.dump().substr(0, 200);
    }
    // and rebuilt from its snapshot.
    Json fromDump = Json::object();
    fromDump["snapshot"] = dump;
    Json copy = call("repos.createFromDump", fromDump);
    EXPECT_TRUE(copy.contains("ok")) << copy.dump().substr(0, 200);
    for (int h : {loaded, replayed})
      EXPECT_EQ(call("reader.tournamentById", withStore(h, J(R"({"tournamentId":"t1"})")))["ok"]["deep"],
                patch["deep"]);
    // Should the snapshot have failed, copy has no "ok"; the default of -1 lets the clean-up go on
    // for the other handles.
    for (int h : {loaded, replayed, copy.value("ok", -1)}) call("repos.destroy", withStore(h, Json::object()));
  }
  // The tournament still takes ordinary writes.
  EXPECT_TRUE(manager("updateTournament", J(R"({"patch":{"name":"Still here"}})")).contains("ok"));
}

TEST(ToInteger, ClampsAndCutsLikeASafeNumber) {
  // Fractions are cut toward zero, so -2.9 gives -2 and not -3.
  EXPECT_EQ(toInteger(Json(2.9)), 2);
  EXPECT_EQ(toInteger(Json(-2.9)), -2);
  // The limit is 2^53 - 1, the largest integer that a double still tells apart from its
  // neighbours.
  EXPECT_EQ(toInteger(Json(1e300)), 9007199254740991LL);
  EXPECT_EQ(toInteger(Json(-1e300)), -9007199254740991LL);
  // A text is not parsed, even if it holds digits: the fallback 5 comes back, not 7.
  EXPECT_EQ(toInteger(Json("7"), 5), 5);
  // The largest unsigned 64-bit value must be clamped as well; a plain cast to a signed type would
  // give -1.
  EXPECT_EQ(toInteger(Json(18446744073709551615ULL)), 9007199254740991LL);
}
