// Standings of one swiss group after 9 played rounds: the computation alone
// (rows, Buchholz, Sonneborn-Berger, sort and hashes), and the recalculation
// through a store, which reads the group and writes nothing when unchanged.
// Argument: entries in the group.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/change_handler.hpp"
#include "core/changes.hpp"
#include "core/reader.hpp"
#include "core/repos.hpp"
#include "core/writer.hpp"
#include "standings/calculator.hpp"
#include "standings/standings_store.hpp"

namespace {

using namespace zel;

constexpr int kRounds = 9;

struct Lcg {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

Json stageOptions() {
  return Json{{"pointsForWin", 2},
              {"pointsForDraw", 1},
              {"byeRating", false},
              {"hasMatchConfiguration", false},
              {"matchConfigurations", Json::parse(R"([{"name":"m","draw":true,"numPoints":7,"numSets":1}])")}};
}

Json standingsConfig() {
  Json columns = Json::array();
  for (const char* id : {"points", "bh1", "bh2", "sb", "goalsDiff", "matchesWon"})
    columns.push_back(Json{{"_id", id}, {"visible", true}, {"sort", true}});
  return Json{{"columns", columns}, {"direction", "rtl"}, {"hidePaused", false}, {"hideRemoved", true}};
}

// Records of the group: relations, rounds and played matches.
struct GroupRecords {
  Json relations = Json::array();
  Json rounds = Json::array();
  Json matches = Json::array();
};

GroupRecords buildGroup(int entries) {
  GroupRecords g;
  for (int i = 0; i < entries; ++i) {
    std::string id = "e" + std::to_string(i);
    g.relations.push_back(Json{{"_id", id + "-d-s"},
                               {"entryId", id},
                               {"playerIds", {id}},
                               {"tournamentId", "t"},
                               {"disciplineId", "d"},
                               {"stageId", "s"},
                               {"groupId", "g"},
                               {"order", i + 1},
                               {"entryMeta", Json::object()},
                               {"drawOrder", i}});
  }
  Lcg rng{12345u};
  for (int r = 0; r < kRounds; ++r) {
    std::string roundId = "r" + std::to_string(r);
    g.rounds.push_back(Json{{"_id", roundId},
                            {"tournamentId", "t"},
                            {"stageId", "s"},
                            {"groupId", "g"},
                            {"groupOrder", 0},
                            {"order", r},
                            {"index", r}});
    std::vector<int> perm(entries);
    for (int i = 0; i < entries; ++i) perm[i] = i;
    for (int i = entries - 1; i > 0; --i) std::swap(perm[i], perm[rng.next() % (i + 1)]);
    for (int k = 0; k + 1 < entries; k += 2) {
      int loserGoals = static_cast<int>(rng.next() % 8);
      bool firstWins = rng.next() % 2 == 0;
      Json set = firstWins ? Json::array({7, loserGoals}) : Json::array({loserGoals, 7});
      if (loserGoals == 7) set = Json::array({7, 7});
      std::string a = "e" + std::to_string(perm[k]), b = "e" + std::to_string(perm[k + 1]);
      g.matches.push_back(Json{{"_id", "m" + std::to_string(r) + "_" + std::to_string(k)},
                               {"tournamentId", "t"},
                               {"stageId", "s"},
                               {"groupId", "g"},
                               {"roundId", roundId},
                               {"roundOrder", r},
                               {"order", k / 2},
                               {"entries", {a, b}},
                               {"entryIds", {a, b}},
                               {"state", "played"},
                               {"encounters", Json::array({Json::array({set})})}});
    }
  }
  return g;
}

void BM_StandingsCompute(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  GroupRecords g = buildGroup(entries);
  standings::GroupStandingsInput in;
  in.tournamentId = "t";
  in.mode = "swiss";
  in.options = stageOptions();
  in.group = Json{{"_id", "g"}, {"tournamentId", "t"}, {"disciplineIds", {"d"}}, {"stageId", "s"}, {"order", 0}};
  in.stage =
      Json{{"_id", "s"}, {"tournamentMode", "swiss"}, {"options", in.options}, {"standingsConfig", standingsConfig()}};
  in.assignments = g.relations;
  in.rounds = g.rounds;
  in.matches = g.matches;
  for (auto _ : state) {
    auto rows = standings::calculateGroupStandings(in);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["matches"] = static_cast<double>(g.matches.size());
}

void BM_StandingsRecalculateGroup(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  GroupRecords g = buildGroup(entries);
  TournamentRepos store("t");
  ChangeHandlerOptions options;
  options.manualMode = true;
  ChangeHandler handler(store, options);
  TournamentWriter writer(store, handler);
  TournamentReader reader(store);
  auto apply = [&](const char* type, Json payload) { handler.applyChange(makeChange(type, std::move(payload))); };
  apply("ADD_TOURNAMENT", Json{{"tournament", {{"_id", "t"}, {"sport", "table_soccer"}, {"state", "running"}}}});
  apply("ADD_DISCIPLINE", Json{{"discipline",
                                {{"_id", "d"},
                                 {"tournamentId", "t"},
                                 {"order", 0},
                                 {"name", "S"},
                                 {"shortName", "S"},
                                 {"entryType", "single"}}}});
  apply("ADD_STAGE", Json{{"stage",
                           {{"_id", "s"},
                            {"tournamentId", "t"},
                            {"disciplineIds", {"d"}},
                            {"order", 0},
                            {"state", "running"},
                            {"name", "Q"},
                            {"tournamentMode", "swiss"},
                            {"options", stageOptions()},
                            {"standingsConfig", standingsConfig()}}}});
  apply("ADD_GROUP", Json{{"group",
                           {{"_id", "g"},
                            {"tournamentId", "t"},
                            {"disciplineIds", {"d"}},
                            {"stageId", "s"},
                            {"order", 0},
                            {"options", Json::object()},
                            {"state", "running"}}}});
  Json entryRecords = Json::array();
  for (const auto& r : g.relations)
    entryRecords.push_back(Json{{"_id", r["entryId"]}, {"type", "player_name"}, {"name", r["entryId"]}});
  apply("ADD_ENTRIES", Json{{"entries", entryRecords}});
  for (const auto& r : g.relations) store.insert(store.entryRelations, r);
  for (const auto& r : g.rounds) apply("ADD_ROUND", Json{{"round", r}});
  apply("ADD_MATCHES", Json{{"matches", g.matches}});
  handler.createTransaction();
  standings::StandingsCalculator::recalculateGroup(reader, writer, "g");
  handler.createTransaction();
  for (auto _ : state) {
    standings::StandingsCalculator::recalculateGroup(reader, writer, "g");
  }
  if (handler.pendingChangeCount() != 0) state.SkipWithError("unchanged standings were written");
}

}  // namespace

BENCHMARK(BM_StandingsCompute)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandingsRecalculateGroup)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
