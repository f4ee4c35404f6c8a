// Standings of one swiss group after 9 played rounds: the computation alone
// (rows, Buchholz, Sonneborn-Berger, sort and hashes), and the recalculation
// through a store, which reads the group and writes nothing when unchanged.
// Argument: entries in the group (for the changed result also the rounds played).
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
#include "standings/shown_rows.hpp"
#include "standings/standings_store.hpp"

namespace {

using namespace zel;

constexpr int kRounds = 9;

// Arithmetic wraps modulo 2^32, so a fixed seed gives the same numbers on every run. next() drops
// the low 8 bits because they repeat with short periods: the lowest bit of state just alternates,
// which would make a test such as `% 2` alternate too. Results are below 2^24.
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

// Deterministic: the same arguments give the same records, as the seed is fixed. Pairings are a
// fresh shuffle for each round, not a swiss draw, so two entries can meet more than once. With an
// odd number of entries the last one of the shuffle has no match in that round. 256 entries and 9
// rounds give 9 * 128 = 1152 matches.
GroupRecords buildGroup(int entries, int rounds = kRounds) {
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
  for (int r = 0; r < rounds; ++r) {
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
    // Fisher-Yates shuffle: i counts down and swaps with a position from 0 to i, so each place is
    // settled once. perm is refilled in order before this, so a round's pairings depend only on
    // the generator's state.
    for (int i = entries - 1; i > 0; --i) std::swap(perm[i], perm[rng.next() % (i + 1)]);
    for (int k = 0; k + 1 < entries; k += 2) {
      // From 0 to 7, where 7 means a draw and replaces the set with 7:7, about one match in eight.
      // firstWins is drawn even then, so each match takes two numbers from the generator. With
      // loserGoals 3 and firstWins false the set is [3, 7].
      int loserGoals = static_cast<int>(rng.next() % 8);
      bool firstWins = rng.next() % 2 == 0;
      Json set = firstWins ? Json::array({7, loserGoals}) : Json::array({loserGoals, 7});
      if (loserGoals == 7) set = Json::array({7, 7});
      std::string a = "e" + std::to_string(perm[k]), b = "e" + std::to_string(perm[k + 1]);
      // k advances by two, so the ids have gaps while order has none: k = 4 in round 0 gives
      // "m0_4" with order 2. encounters nests the set two levels deep, as in [[[7, 3]]], and the
      // changed-result benchmark reaches the goals as [0][0][0] and [0][0][1].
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
  // Copies in.options, so the options must be set before this line; the stage and the input then
  // carry the same ones.
  in.stage =
      Json{{"_id", "s"}, {"tournamentMode", "swiss"}, {"options", in.options}, {"standingsConfig", standingsConfig()}};
  in.assignments = g.relations;
  in.rounds = g.rounds;
  in.matches = g.matches;
  for (auto _ : state) {
    // The input is built once outside the loop and reused, so the time covers the calculation and
    // the release of its rows, not the building of records.
    auto rows = standings::calculateGroupStandings(in);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["matches"] = static_cast<double>(g.matches.size());
}

// The group in a store, its standings computed once.
struct GroupStore {
  explicit GroupStore(int entries, int rounds = kRounds)
      : records(buildGroup(entries, rounds)),
        store("t"),
        handler(store, manual()),
        writer(store, handler),
        reader(store) {
    // Parents are added before the records that name them: tournament, discipline, stage, group,
    // then entries, rounds and matches.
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
    for (const auto& r : records.relations)
      entryRecords.push_back(Json{{"_id", r["entryId"]}, {"type", "player_name"}, {"name", r["entryId"]}});
    apply("ADD_ENTRIES", Json{{"entries", entryRecords}});
    // Relations go straight into the store instead of through the handler like the other records.
    // They have to be there before the standings are calculated below.
    for (const auto& r : records.relations) store.insert(store.entryRelations, r);
    for (const auto& r : records.rounds) apply("ADD_ROUND", Json{{"round", r}});
    apply("ADD_MATCHES", Json{{"matches", records.matches}});
    // Closes the changes of the setup. The second call closes those of the first standings, so a
    // benchmark starts with stored standings and no pending changes; without it the pending count
    // checked by BM_StandingsRecalculateGroup would not be zero.
    handler.createTransaction();
    standings::StandingsCalculator::recalculateGroup(reader, writer, "g");
    handler.createTransaction();
  }
  static ChangeHandlerOptions manual() {
    ChangeHandlerOptions options;
    options.manualMode = true;
    return options;
  }

  // Members are initialised in this order, whatever the initialiser list says: the handler is
  // built from store, and writer and reader come after what they are built from. Reordering them
  // could pass on objects not yet constructed.
  GroupRecords records;
  TournamentRepos store;
  ChangeHandler handler;
  TournamentWriter writer;
  TournamentReader reader;
};

void BM_StandingsRecalculateGroup(benchmark::State& state) {
  GroupStore g(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    standings::StandingsCalculator::recalculateGroup(g.reader, g.writer, "g");
  }
  // Nothing in the loop closes a transaction, so a change written by any iteration is still
  // pending here and marks the run as failed.
  if (g.handler.pendingChangeCount() != 0) state.SkipWithError("unchanged standings were written");
}

// One result of the last round turned over before each recalculation: the
// rows it changes are hashed and written.
void BM_StandingsRecalculateGroupChanged(benchmark::State& state) {
  GroupStore g(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const Json& last = g.records.matches.back();
  const std::string matchId = last["_id"].get<std::string>();
  Json turned = last["encounters"];
  std::swap(turned[0][0][0], turned[0][0][1]);
  // The store starts with the original result, so index 0 has to be the turned one. The loop then
  // alternates: a 7:3 becomes 3:7, and the next iteration puts 7:3 back.
  const Json results[2] = {Json{{"encounters", turned}}, Json{{"encounters", last["encounters"]}}};
  int flip = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.handler.applyChange(makeChange("UPDATE_MATCH", Json{{"matchId", matchId}, {"match", results[flip]}}));
    flip = 1 - flip;
    state.ResumeTiming();
    standings::StandingsCalculator::recalculateGroup(g.reader, g.writer, "g");
    state.PauseTiming();
    // Closed outside the timing, so changes of earlier iterations do not pile up in the handler.
    g.handler.createTransaction();
    state.ResumeTiming();
  }
}

// The rows a standings table draws (five columns of the group's 256 rows) as the text that crosses
// to the web page, the text given by `write`.
template <typename Write>
void shownRowsCase(benchmark::State& state, Write write) {
  GroupStore g(static_cast<int>(state.range(0)));
  const Json fields = Json::array({"points", "bh1", "bh2", "sb", "goalsDiff"});
  const Json options = Json{{"hidePaused", false}, {"hideRemoved", true}};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = write(g.store, fields, options);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Read as values and written.
void BM_ShownStandingsRows(benchmark::State& state) {
  // dump() runs inside the timed call, so the time includes building the Json values and turning
  // them into text.
  shownRowsCase(state, [](const TournamentRepos& store, const Json& fields, const Json& options) {
    return standings::shownStandingsRows(store, "g", fields, options).dump();
  });
}

// Written straight as that text, as the engine command answers them.
void BM_ShownStandingsRowsText(benchmark::State& state) {
  shownRowsCase(state, [](const TournamentRepos& store, const Json& fields, const Json& options) {
    return standings::shownStandingsRowsText(store, "g", fields, options);
  });
}

}  // namespace

// The matches grow with the entries: 64, 256 and 1024 entries give 288, 1152 and 4608 matches over
// 9 rounds.
BENCHMARK(BM_StandingsCompute)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandingsRecalculateGroup)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
// Second argument: played rounds (1: a display's first round, where a result moves many places).
BENCHMARK(BM_StandingsRecalculateGroupChanged)->Args({256, kRounds})->Args({256, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShownStandingsRows)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShownStandingsRowsText)->Arg(256)->Unit(benchmark::kMicrosecond);
