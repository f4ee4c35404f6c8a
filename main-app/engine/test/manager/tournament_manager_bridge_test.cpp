#include <gtest/gtest.h>

#include "bridge/manager_commands.hpp"
#include "bridge/registry.hpp"
#include "tournament_manager_fixture.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

namespace {

// Runs the commands on one store of the test, the way the core's bridge does
// with its handle table.
class ManagerBridgeTest : public ::testing::Test {
 protected:
  ManualClock clock{1700000000000};
  TournamentRepos store{"t1"};
  PersistenceService p{store, manualHandler(&clock)};

  ManagerStoreRunner previous;

  void SetUp() override {
    previous = setManagerStoreRunner([this](const Json& args, const ManagerStoreCommand& command) -> Json {
      if (args.value("store", -1) != 7) throw EngineError("TournamentRepos handle not found");
      return command(p, args);
    });
    bridge::takeLogs();
  }
  void TearDown() override { setManagerStoreRunner(std::move(previous)); }

  static Json call(const char* name, Json args) {
    args["store"] = 7;
    args["tournamentId"] = "t1";
    return Json::parse(bridge::dispatch(name, args.dump()));
  }
};

}  // namespace

TEST_F(ManagerBridgeTest, OperationsRunOnTheStoreOfTheHandleAndLogThroughTheBridge) {
  Json created =
      call("tournamentManager.createTournament", Json{{"sport", "table_soccer"}, {"data", {{"name", "Cup"}}}});
  ASSERT_TRUE(created.contains("ok")) << created.dump();
  EXPECT_EQ(created["ok"]["name"], "Cup");
  EXPECT_EQ(created["logs"][0], Json({{"level", "info"},
                                      {"name", "TournamentManager"},
                                      {"message", "createTournament(table_soccer, ..., undefined)"}}));
  Json discipline = call("tournamentManager.addDisciplineWithStage", Json{{"name", "Singles"},
                                                                          {"shortName", "S"},
                                                                          {"stageName", "Q"},
                                                                          {"entryType", "single"},
                                                                          {"mode", "swiss"},
                                                                          {"stageOptions", Json::object()},
                                                                          {"standingsConfig", Json::object()}});
  std::string d = discipline["ok"]["_id"];
  call("tournamentManager.prepareForCheckIn", Json{{"numberOfCourts", 2}});
  Json added = call("tournamentManager.addEntriesToDiscipline", Json{{"entries", playerList(4)}, {"disciplineId", d}});
  EXPECT_TRUE(added.contains("ok")) << added.dump();
  EXPECT_EQ(p.reader.entryIdsByDiscipline(d).size(), 4u);
  EXPECT_EQ(p.changeHandler.pendingName().value_or(""), "CREATE_TOURNAMENT");
  Json meta = call("tournamentManager.getMeta", Json{{"sport", "table_soccer"}});
  EXPECT_EQ(meta["ok"]["numPlayers"], 4);
  EXPECT_EQ(meta["ok"]["state"], "check-in");
}

TEST_F(ManagerBridgeTest, ErrorsArriveWithTheirClassAndText) {
  call("tournamentManager.createTournament", Json{{"sport", "table_soccer"}});
  struct Case {
    const char* command;
    Json args;
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"tournamentManager.removeGroup", Json{{"groupId", "g9"}}, "Error", "Group not found: g9"},
      {"tournamentManager.resumeTournament", Json::object(), "Error", "Cannot Resume: Tournament is not finished"},
      {"tournamentManager.addPreRegistration", Json{{"entries", Json::array()}, {"disciplineId", "d"}},
       "InvalidTournamentStateError", "ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE"},
      {"tournamentManager.removeGroup", Json::object(), "Error", "Missing argument: groupId"},
      {"tournamentManager.startStages", Json{{"stageIds", "s1"}}, "Error", "Argument must be a list: stageIds"},
  };
  for (const auto& c : cases) {
    Json answer = call(c.command, c.args);
    ASSERT_TRUE(answer.contains("error")) << c.command;
    EXPECT_EQ(answer["error"]["name"], c.name) << c.command;
    EXPECT_EQ(answer["error"]["message"], c.message) << c.command;
  }
  Json wrongStore =
      Json::parse(bridge::dispatch("tournamentManager.getMeta", R"({"store":3,"tournamentId":"t1","sport":"x"})"));
  EXPECT_EQ(wrongStore["error"]["message"], "TournamentRepos handle not found");
}

TEST_F(ManagerBridgeTest, SharedHelpersNeedNoStore) {
  Json options =
      Json::parse(bridge::dispatch("tournamentManager.buildDefaultStageOptions", R"({"input":{"numPoints":5}})"));
  EXPECT_EQ(options["ok"]["matchConfigurations"][0]["numPoints"], 5);
  Json bucket = Json::parse(bridge::dispatch("tournamentManager.notSetBucket", R"({"name":"None"})"));
  EXPECT_EQ(bucket["ok"]["color"], "muted");
}

TEST(ManagerBridgeWithoutStores, FailsUntilTheStoreRunnerIsInstalled) {
  ManagerStoreRunner previous = setManagerStoreRunner(nullptr);
  Json answer =
      Json::parse(bridge::dispatch("tournamentManager.getMeta", R"({"store":1,"tournamentId":"t1","sport":"x"})"));
  setManagerStoreRunner(std::move(previous));
  EXPECT_EQ(answer["error"]["message"], "The tournament manager has no access to the engine's stores");
}
