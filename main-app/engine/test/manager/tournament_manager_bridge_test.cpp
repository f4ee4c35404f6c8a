/*
 * Drives the tournament manager through the bridge's JSON dispatch, checking results, log lines,
 * error classes and messages. Set-up creates a store and attaches persistence to it in manual
 * mode; the returned integer handle is what ties later commands to the same data. Answers are JSON
 * objects carrying a result under "ok" or a failure under "error", with log lines under "logs".
 * Tear-down destroys the store by its handle.
 */
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "tournament_manager_fixture.hpp"
#include "util/errors.hpp"

using namespace zel;
using namespace zel::test;

namespace {

// Runs the commands on a store of the engine's handle table, as the facade does.
class ManagerBridgeTest : public ::testing::Test {
 protected:
  int store = 0;

  // The store has to come first, because persistence is created on its handle. Draining the logs
  // last keeps earlier lines out of the first answer, where a test checks logs[0].
  void SetUp() override {
    store = raw("repos.create", R"({"tournamentId":"t1"})")["ok"].get<int>();
    Json options = Json::object();
    options["store"] = store;
    options["options"] = Json{{"manualMode", true}};
    raw("persistence.create", options.dump());
    bridge::takeLogs();
  }
  void TearDown() override { raw("repos.destroy", Json{{"store", store}}.dump()); }

  static Json raw(const char* name, const std::string& args) { return Json::parse(bridge::dispatch(name, args)); }
  // Overwrites store, tournamentId and now in the arguments, so a case that needs a wrong or
  // absent one of these must go through raw. The fixed time keeps runs repeatable.
  Json call(const char* name, Json args) const {
    args["store"] = store;
    args["tournamentId"] = "t1";
    args["now"] = 1700000000000;
    return raw(name, args.dump());
  }
  // Drops everything but "ok". An error answer therefore comes back as null, whose size is 0, and
  // shows up as a failed size check.
  Json read(const char* query, Json args) const {
    args["store"] = store;
    return raw(query, args.dump())["ok"];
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
  // Reading by handle, not through the manager, shows that the four players p1 to p4 were written
  // to this very store.
  EXPECT_EQ(read("reader.entryIdsByDiscipline", Json{{"disciplineId", d}}).size(), 4u);
  Json meta = call("tournamentManager.getMeta", Json{{"sport", "table_soccer"}});
  EXPECT_EQ(meta["ok"]["numPlayers"], 4);
  EXPECT_EQ(meta["ok"]["state"], "check-in");
  // One batch, named after its first operation.
  Json flushed = read("persistence.createTransaction", Json::object());
  ASSERT_EQ(flushed.size(), 1u);
  EXPECT_EQ(flushed[0]["name"], "CREATE_TOURNAMENT");
}

// The cases share one tournament that has only been created, so the state-dependent commands are
// refused. Malformed arguments are reported by key: "s1" is a string where a list is required, and
// 1 does not pass for a boolean.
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
      {"tournamentManager.startStages", Json{{"stageIds", "s1"}}, "Error", "Argument must be a list of ids: stageIds"},
      {"tournamentManager.startStages", Json{{"stageIds", Json::array()}, {"options", {{"force", "yes"}}}}, "Error",
       "Argument must be a boolean: force"},
      {"tournamentManager.pauseEntry", Json{{"entryId", "e1"}, {"removeFromCourts", 1}}, "Error",
       "Argument must be a boolean: removeFromCourts"},
  };
  for (const auto& c : cases) {
    Json answer = call(c.command, c.args);
    // Stops at the first command that unexpectedly succeeds, as there would be no name or message
    // to compare.
    ASSERT_TRUE(answer.contains("error")) << c.command;
    EXPECT_EQ(answer["error"]["name"], c.name) << c.command;
    EXPECT_EQ(answer["error"]["message"], c.message) << c.command;
  }
  // Both remaining failures concern values that call would fill in: a handle that matches no
  // store, then a missing tournamentId.
  Json wrongStore = raw("tournamentManager.getMeta", R"({"store":99999,"tournamentId":"t1","sport":"x"})");
  EXPECT_EQ(wrongStore["error"]["message"], "Unknown TournamentRepos handle: 99999");
  Json noTournament = raw("tournamentManager.getMeta", Json{{"store", store}, {"sport", "x"}}.dump());
  EXPECT_EQ(noTournament["error"]["message"], "Missing argument: tournamentId");
}

// Neither request carries a store or tournamentId. The given numPoints of 5 must reappear in the
// first match configuration.
TEST_F(ManagerBridgeTest, SharedHelpersNeedNoStore) {
  Json options =
      Json::parse(bridge::dispatch("tournamentManager.buildDefaultStageOptions", R"({"input":{"numPoints":5}})"));
  EXPECT_EQ(options["ok"]["matchConfigurations"][0]["numPoints"], 5);
  Json bucket = Json::parse(bridge::dispatch("tournamentManager.notSetBucket", R"({"name":"None"})"));
  EXPECT_EQ(bucket["ok"]["color"], "muted");
}
