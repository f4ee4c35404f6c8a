#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "core_fixture.hpp"

using namespace zel;
using namespace zel::test;

namespace {

Json call(const std::string& name, const Json& args) { return Json::parse(bridge::dispatch(name, args.dump())); }

Json withStore(int store, Json args) {
  args["store"] = store;
  return args;
}

std::vector<Json> eventsOfType(const Json& answer, const std::string& type) {
  std::vector<Json> out;
  for (const auto& e : answer["events"])
    if (e["type"] == type) out.push_back(e);
  return out;
}

class BridgeCore : public ::testing::Test {
 protected:
  void SetUp() override {
    store = call("repos.create", J(R"({"tournamentId":"t1"})"))["ok"].get<int>();
    call("persistence.create", withStore(store, J(R"({"options":{}})")));
  }
  void TearDown() override { call("repos.destroy", withStore(store, Json::object())); }
  int store = 0;
};

}  // namespace

TEST_F(BridgeCore, WritesEmitNotificationsAndAskForTheBatchTimer) {
  Json a = call("writer.addTournament",
                withStore(store, J(R"({"tournament":{"_id":"t1","sport":"table_soccer","name":"Cup"},"now":0})")));
  ASSERT_TRUE(a.contains("ok")) << a.dump();
  auto changes = eventsOfType(a, "repoChange");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0]["repo"], "tournaments");
  EXPECT_EQ(changes[0]["kind"], "insert");
  EXPECT_EQ(changes[0]["store"], store);
  EXPECT_EQ(changes[0]["payload"], "t1");
  auto timers = eventsOfType(a, "flushTimer");
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0]["action"], "schedule");
  EXPECT_EQ(timers[0]["delayMs"], 100);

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
  Json b = call("changeHandler.replayTransaction",
                withStore(store, J(R"({"transaction":{"tournamentId":"t1","number":5,"changes":[]}})")));
  EXPECT_EQ(b["error"]["message"], "Transaction 5 is not the next transaction. Last transaction number was -1");
  Json c = call("reader.stageById", withStore(store, J(R"({"id":"zz"})")));
  EXPECT_EQ(c["error"]["message"], "Stage not found: zz");
  Json d = call("reader.stageById", J(R"({"store":999999,"id":"zz"})"));
  EXPECT_EQ(d["error"]["message"], "Unknown TournamentRepos handle: 999999");
  EXPECT_EQ(d["error"]["name"], "UnknownHandleError");
  EXPECT_EQ(d["error"]["details"], J(R"({"kind":"TournamentRepos","handle":999999})"));
  Json e = call("writer.updateStage", withStore(store, J(R"({"patch":{}})")));
  EXPECT_EQ(e["error"]["message"], "Missing argument: stageId");
}

TEST_F(BridgeCore, UndefinedMarkerRemovesAFieldAndStaysOutOfTheLog) {
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x","code":"C1"}})")));
  call("writer.updateTournament",
       withStore(store, J(R"({"tournamentId":"t1","patch":{"code":{"$undefined":true},"name":"N"}})")));
  Json t = call("reader.tournamentById", withStore(store, J(R"({"tournamentId":"t1"})")))["ok"];
  EXPECT_FALSE(t.contains("code"));
  EXPECT_EQ(t["name"], "N");
  Json log = call("changeHandler.getTransactionLog", withStore(store, Json::object()))["ok"];
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["changes"][1]["tournament"], J(R"({"name":"N"})"));
}

TEST_F(BridgeCore, SnapshotRoundTripThroughHandles) {
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x"}})")));
  call("writer.addCourts", withStore(store, J(R"({"courts":[{"_id":"c1","number":1,"name":"1"}]})")));
  Json snap = call("persistence.dump", withStore(store, J(R"({"appVersion":"1","sport":"x"})")))["ok"];
  EXPECT_EQ(snap["courts"].size(), 1u);
  Json args = Json::object();
  args["snapshot"] = snap;
  int copy = call("repos.createFromDump", args)["ok"].get<int>();
  EXPECT_NE(copy, store);
  Json courts = call("reader.courtsByTournament", withStore(copy, Json::object()))["ok"];
  EXPECT_EQ(courts.size(), 1u);
  EXPECT_EQ(call("repos.destroy", withStore(copy, Json::object()))["ok"], true);
  EXPECT_EQ(call("repos.destroy", withStore(copy, Json::object()))["ok"], false);
}

TEST_F(BridgeCore, ChainValidationCommand) {
  Json a = call("chain.validateTransactionChain",
                J(R"({"transactions":[{"tournamentId":"t1","number":1,"basedOn":"x","internalId":"y","_id":"i1"}]})"));
  EXPECT_EQ(a["ok"]["result"]["error"]["errorDetail"], "BASE-TRANSACTION-NUMBER");
}

TEST_F(BridgeCore, OutsideInputCannotCrashTheModule) {
  std::string deep = "{\"store\":" + std::to_string(store) + ",\"tournament\":";
  for (int i = 0; i < 5000; ++i) deep += "[";
  for (int i = 0; i < 5000; ++i) deep += "]";
  deep += "}";
  Json a = Json::parse(bridge::dispatch("writer.addTournament", deep));
  EXPECT_EQ(a["error"]["message"], "Value nested too deeply");
  call("writer.addTournament", withStore(store, J(R"({"tournament":{"_id":"t1","sport":"x"}})")));
  call("writer.addDiscipline", withStore(store, J(R"({"tournamentId":"t1","fields":{"entryType":"single"}})")));
  Json huge = call(
      "changeHandler.applyChange",
      withStore(
          store,
          J(R"({"change":{"entryIds":[],"tournamentId":"t1","disciplineId":"d","order":1e300,"change":"ADD_PRE_REGISTRATION"}})")));
  EXPECT_TRUE(huge.contains("ok")) << huge.dump();
  Json state =
      call("changeHandler.replayTransaction",
           withStore(store, J(R"({"transaction":{"tournamentId":"t1","number":1e308,"changes":[]},"force":true})")));
  EXPECT_TRUE(state.contains("ok")) << state.dump();
}

TEST(ToInteger, ClampsAndCutsLikeASafeNumber) {
  EXPECT_EQ(toInteger(Json(2.9)), 2);
  EXPECT_EQ(toInteger(Json(-2.9)), -2);
  EXPECT_EQ(toInteger(Json(1e300)), 9007199254740991LL);
  EXPECT_EQ(toInteger(Json(-1e300)), -9007199254740991LL);
  EXPECT_EQ(toInteger(Json("7"), 5), 5);
  EXPECT_EQ(toInteger(Json(18446744073709551615ULL)), 9007199254740991LL);
}
