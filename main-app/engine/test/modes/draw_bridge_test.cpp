// The bridge commands of the swiss and partner draws: arguments are checked
// before a draw sees them, answers keep the draws' shapes, and live modes keep
// their seeded random source from call to call.
#include <gtest/gtest.h>

#include <memory>

#include "bridge/registry.hpp"
#include "modes/mode.hpp"
#include "util/errors.hpp"
#include "util/random.hpp"

using zel::Json;

namespace {

// Goes through the shared registry singleton, so a handle made by one call is still known to the
// next. What a command throws passes through to the caller.
Json call(const char* name, const char* args) {
  return zel::bridge::Registry::instance().call(name, Json::parse(args));
}

// Turns a refusal into its message text so that a table can compare it.
std::string errorOf(const char* name, const char* args) {
  try {
    call(name, args);
  } catch (const std::exception& e) {
    return e.what();
  }
  // Reached when nothing was thrown. The expected messages in the table below are not empty, so a
  // command that wrongly accepts its arguments fails the comparison.
  return "";
}

// A command that asks the facade for a callback outside the facade.
constexpr const char* kNoCallback = "The accept callback is only available through the facade";

}  // namespace

TEST(DrawBridge, FindMatchingTakesAllowedRowsAndScores) {
  // Four entries, all pairs allowed; scores by distance pair 0-1 and 2-3.
  Json found = call("findMatching",
                    R"({"count":4,"allowed":[[1,2,3],[0,2,3],[0,1,3],[0,1,2]],
                        "scores":[[1,2,3],[1,1,2],[2,1,1],[3,2,1]]})");
  // Each scores row runs parallel to its allowed row, and the lowest total wins: 0-1 and 2-3 cost
  // 1+1=2, while 0-2 with 1-3 costs 2+2=4 and 0-3 with 1-2 costs 3+1=4.
  EXPECT_EQ(found, Json::parse(R"({"matching":[[0,1],[2,3]],"bye":null})"));
  // Two odd components: infeasible by parity.
  EXPECT_EQ(call("findMatching", R"({"count":6,"allowed":[[1,2],[0,2],[0,1],[4,5],[3,5],[3,4]]})"), "infeasible");
  // Odd count with one bye candidate.
  EXPECT_EQ(call("findMatching", R"({"count":3,"allowed":[[1,2],[0,2],[0,1]],"byeCandidates":[2]})")["bye"], 2);
}

// Messages are compared in full, so the ranges they quote are pinned as well. Some bounds depend
// on the input: two entries allow partners 0 to 1, and a single stored round leaves 0 as the one
// valid roundIndex.
TEST(DrawBridge, RefusesArgumentsOutOfRange) {
  struct Case {
    const char* name;
    const char* args;
    const char* message;
  };
  for (const Case& c : {
           Case{"findMatching", R"({"count":2,"allowed":[[5],[0]]})", "allowed partner must be from 0 to 1"},
           Case{"findMatching", R"({"count":2,"allowed":[[1]]})",
                "allowed must hold one list of partner indices per entry"},
           Case{"findMatching", R"({"count":2,"allowed":[[1],[0]],"accept":true})", kNoCallback},
           Case{"dutchDeviation", R"({"places":[{"blockIndex":0,"rankInBlock":0,"blockSize":1,"position":0}],
                "poolSize":1,"a":0,"b":-1})",
                "dutchDev: entry is not part of the model pool"},
           Case{"teamDraw.firstRound", R"({"players":["a","b"],"teamSize":0})", "teamSize must be from 1 to 64"},
           Case{"teamDraw.calculateRound", R"({"players":["a","b"],"teamSize":2,"seed":-1})",
                "seed must be from 0 to 4294967295"},
           Case{"teamDraw.calculateRound", R"({"players":["a","b","a"],"teamSize":2})", "players lists an id twice: a"},
           Case{"monsterDypDraw.createOneOnOneRound", R"({"players":["a","b","c"],"roundIndex":-1})",
                "roundIndex must be from 0 to 1000000000"},
           Case{"monsterDypPreDraw.roundComplete", R"({"rounds":[[["a","b"]]],"roundIndex":1})",
                "roundIndex must be from 0 to 0"},
           Case{"monsterDypPreDraw.preDraw", R"({"players":["a"],"options":{"numPlayersPerTeam":1e12}})",
                "numPlayersPerTeam must be from 1 to 64"},
           Case{"swissPairing.probeForcedBye", R"({"entries":["a","b"],"byeEntry":"z","window":0})",
                "byeEntry must be one of the entries"},
           Case{"drawMode.create", R"({"modeId":"knockout"})", "Unknown mode knockout"},
           Case{"drawMode.newRound", R"({"handle":999999})", "Unknown TournamentMode handle: 999999"},
       })
    EXPECT_EQ(errorOf(c.name, c.args), c.message) << c.name << " " << c.args;
}

// Runs a directly created mode and a bridged one side by side with equal seeds and equal history.
// If the bridge seeded its source anew on each call, round 0 would still agree, but later rounds
// would be drawn from the wrong point of the random stream.
TEST(DrawBridge, LiveModesKeepTheirSeededSourceFromDrawToDraw) {
  // The same draws as a mode object created with the same seed.
  auto direct = zel::modes::createMode("monster_dyp", std::make_shared<zel::SeededRandomSource>(4));
  const int handle = call("drawMode.create", R"({"modeId":"monster_dyp","seed":4})").get<int>();
  const zel::modes::EntryIds players = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"};
  zel::modes::DrawRounds rounds;
  for (int r = 0; r < 3; ++r) {
    // Both modes must be asked exactly once per round, because each draw moves its own random
    // source forward.
    auto expected = direct->newRound(players, rounds, {}, Json{{"numPlayersPerTeam", 2}}, "monster_dyp", {});
    Json args = {{"handle", handle},
                 {"entryIds", players},
                 {"rounds", zel::modes::toJson(rounds)},
                 {"options", {{"numPlayersPerTeam", 2}}},
                 {"entryType", "monster_dyp"}};
    Json drawn = zel::bridge::Registry::instance().call("drawMode.newRound", args);
    ASSERT_EQ(drawn, zel::modes::toJson(expected)) << "round " << r;
    // The history grows from the direct mode's answer, which the assertion above has just shown
    // equal to the bridge's, so both sides see the same past in the next round.
    rounds.push_back(expected.at(0));
  }
  EXPECT_EQ(call("drawMode.destroy", (R"({"handle":)" + std::to_string(handle) + "}").c_str()), true);
  // Destroying a handle that is already gone answers false instead of throwing, unlike
  // drawMode.newRound, which refuses an unknown handle.
  EXPECT_EQ(call("drawMode.destroy", (R"({"handle":)" + std::to_string(handle) + "}").c_str()), false);
}
