// A tournament day through the tournament manager: 256 players in one swiss
// group (8 rounds) on 16 courts, then the best 64 in an elimination bracket.
// Measured: one result entry as the app makes it (saveMatchResult with the
// automatic court assignment, then the flush that closes its transaction and
// recomputes the standings), in each stage; and the replay of the whole day's
// stored log into a fresh store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "core/clock.hpp"
#include "core/persistence.hpp"
#include "core/repos.hpp"
#include "manager/tournament_manager.hpp"
#include "standings/standings_store.hpp"
#include "util/random.hpp"

namespace {

using namespace zel;

constexpr int kPlayers = 256;
constexpr int kCourts = 16;
constexpr int kSwissRounds = 8;
constexpr int kQualified = 64;
const char* const kTournament = "zel:benchTournament";

struct Lcg {
  std::uint32_t state;
  std::uint32_t below(std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  }
};

ByteSource lcgBytes(std::uint32_t seed) {
  auto state = std::make_shared<std::uint32_t>(seed);
  return [state](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      *state = *state * 1664525u + 1013904223u;
      out[i] = static_cast<std::uint8_t>(*state >> 24);
    }
  };
}

ChangeHandlerOptions manualHandler(const Clock* clock) {
  ChangeHandlerOptions o;
  o.manualMode = true;
  o.timestampGenerator = clock;
  o.randomBytes = lcgBytes(11);
  return o;
}

std::string text(const Json& record, const char* key) { return record.at(key).get<std::string>(); }

// One tournament of the day, with its stored log (what autosave would keep).
class Day {
 public:
  ManualClock clock{1700000000000};
  TournamentRepos store{kTournament};
  PersistenceService p{store, manualHandler(&clock), standings::calculatorHooks()};
  TournamentManager m{kTournament, p, &clock, std::make_shared<SeededRandomSource>(5)};
  Json log = Json::array();
  std::string discipline, swissStage, koStage;
  int swissRounds = 0;
  Lcg results{2024u};

  void flush() {
    for (auto& t : p.createTransaction()) log.push_back(std::move(t));
    // The bridge buffers what the facade would carry back with each answer.
    bridge::takeLogs();
    bridge::takeEvents();
  }

  void start() {
    m.createTournament("table_soccer", Json{{"name", "Tournament day"}}, Json{{"matchAnnouncement", "automatic"}});
    flush();
    m.prepareForCheckIn(kCourts);
    flush();
    Json d = m.addDisciplineWithStage("Singles", "S", "Swiss", "single", "swiss", buildDefaultStageOptions(),
                                      Json::object());
    discipline = text(d, "_id");
    flush();
    Json players = Json::array();
    for (int i = 1; i <= kPlayers; ++i)
      players.push_back(Json{
          {"_id", "p" + std::to_string(i)}, {"type", "player"}, {"firstName", "P"}, {"lastName", std::to_string(i)}});
    m.addEntriesToDiscipline(players, discipline);
    flush();
    swissStage = text(p.reader.stagesByDiscipline(discipline)[0], "_id");
    m.startStages({swissStage});
    flush();
    swissRounds = 1;
  }

  // The next result on a court, or false when no match is on a court.
  bool saveOneResult() {
    Json active = p.reader.activeMatchesByTournament(kTournament);
    if (active.empty()) return false;
    const Json& am = active[results.below(static_cast<std::uint32_t>(active.size()))];
    int loser = static_cast<int>(results.below(7));
    Json sets = results.below(2) == 0 ? Json::array({Json::array({7, loser})}) : Json::array({Json::array({loser, 7})});
    clock.advance(60000);
    m.saveMatchResult(text(am, "matchId"), Json::array({sets}), true);
    flush();
    return true;
  }

  // Swiss: the next round, or false after the last one.
  bool nextSwissRound() {
    if (swissRounds >= kSwissRounds) return false;
    m.newRound(swissStage);
    flush();
    ++swissRounds;
    return true;
  }

  // The best 64 of the swiss standings in a bracket: 1 against 64, 2 against 63, ...
  void startElimination() {
    Json group = p.reader.groupsByStage(swissStage)[0];
    Json rows = p.reader.standingsByGroup(text(group, "_id"));
    std::vector<std::pair<int, std::string>> ranked;
    for (const auto& row : rows) ranked.emplace_back(row.value("rank", 0), text(row, "entryId"));
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (ranked.size() < static_cast<std::size_t>(kQualified)) throw std::runtime_error("too few standings rows");
    Json seed = Json::array();
    for (int i = 0; i < kQualified / 2; ++i)
      seed.push_back(Json::array({ranked[i].second, ranked[kQualified - 1 - i].second}));
    Json groupSeed = Json{{"name", "Elimination"},
                          {"tournamentMode", "elimination"},
                          {"options", buildDefaultStageOptions()},
                          {"seed", seed},
                          {"newEntries", Json::array()}};
    Json stage = m.createStageFromSeeds(discipline, "KO", Json::object(), Json::array({groupSeed}));
    koStage = text(stage, "_id");
    flush();
    m.startStages({koStage});
    flush();
  }

  // Plays the swiss stage to its end.
  void playSwiss() {
    for (;;) {
      while (saveOneResult()) {
      }
      if (!nextSwissRound()) return;
    }
  }

  void playElimination() {
    while (saveOneResult()) {
    }
  }
};

// A result in the swiss stage; a new round (and, after the last, a new day)
// is drawn outside the measurement.
void BM_TournamentDaySwissResult(benchmark::State& state) {
  auto day = std::make_unique<Day>();
  day->start();
  for (auto _ : state) {
    if (!day->saveOneResult()) {
      state.PauseTiming();
      if (!day->nextSwissRound()) {
        day = std::make_unique<Day>();
        day->start();
      }
      state.ResumeTiming();
      if (!day->saveOneResult()) state.SkipWithError("no match on a court after a new round");
    }
  }
  state.counters["entries"] = kPlayers;
  state.counters["courts"] = kCourts;
}
// Exactly one swiss stage: every result of the 8 rounds of 128 matches.
BENCHMARK(BM_TournamentDaySwissResult)->Unit(benchmark::kMillisecond)->Iterations(kSwissRounds* kPlayers / 2);

// A result in the elimination bracket of the best 64 after 8 swiss rounds; when
// the bracket is done the day is reloaded from its log at the bracket's start.
void BM_TournamentDayEliminationResult(benchmark::State& state) {
  Day day;
  day.start();
  day.playSwiss();
  day.startElimination();
  const Json atBracketStart = day.log;
  for (auto _ : state) {
    if (!day.saveOneResult()) {
      state.PauseTiming();
      day.p.loadTournament(atBracketStart);
      day.log = atBracketStart;
      state.ResumeTiming();
      if (!day.saveOneResult()) state.SkipWithError("no match on a court after reloading");
    }
  }
  state.counters["entries"] = kQualified;
}
// Exactly one bracket: 63 matches and the third place.
BENCHMARK(BM_TournamentDayEliminationResult)->Unit(benchmark::kMillisecond)->Iterations(kQualified);

// A change of the swiss stage's standings columns after its first round (what
// the standings settings dialog saves): the command and the flush that
// recomputes and rewrites the group's standings.
void BM_StandingsConfigChange(benchmark::State& state) {
  Day day;
  day.start();
  while (day.saveOneResult()) {
  }
  const Json configs[2] = {Json::parse(R"({"columns":[{"_id":"matchesWon","visible":true,"sort":true},)"
                                       R"({"_id":"points","visible":true,"sort":true}],)"
                                       R"("direction":"ltr","hidePaused":false,"hideRemoved":true})"),
                           Json::parse(R"({"columns":[{"_id":"points","visible":true,"sort":true},)"
                                       R"({"_id":"matchesLost","visible":true,"sort":true}],)"
                                       R"("direction":"ltr","hidePaused":false,"hideRemoved":true})")};
  int current = 0;
  for (auto _ : state) {
    current = 1 - current;
    day.m.updateStandingsConfig(day.swissStage, configs[current]);
    day.flush();
  }
  state.counters["entries"] = kPlayers;
}
BENCHMARK(BM_StandingsConfigChange)->Unit(benchmark::kMillisecond);

// The whole day's stored log replayed into a fresh store (what opening the
// tournament costs).
void BM_TournamentDayReplay(benchmark::State& state) {
  Day day;
  day.start();
  day.playSwiss();
  day.startElimination();
  day.playElimination();
  for (auto _ : state) {
    TournamentRepos store{kTournament};
    ManualClock clock{1700000000000};
    PersistenceService replay{store, manualHandler(&clock), standings::calculatorHooks()};
    replay.loadTournament(day.log);
    bridge::takeLogs();
    bridge::takeEvents();
    benchmark::DoNotOptimize(replay.getCurrentTransactionNumber());
  }
  state.counters["transactions"] = static_cast<double>(day.log.size());
}
BENCHMARK(BM_TournamentDayReplay)->Unit(benchmark::kMillisecond);

// An entry list import as the app stores it: 1,000 players with their clubs
// added to a discipline in check-in with one manager call, and the flush that
// closes its transaction. Each run is a new tournament built outside the
// measurement.
void BM_ImportEntries(benchmark::State& state) {
  constexpr int kImported = 1000;
  Json players = Json::array();
  for (int i = 0; i < kImported; ++i)
    players.push_back(Json{{"_id", "F" + std::to_string(i)},
                           {"type", "player"},
                           {"firstName", "First" + std::to_string(i)},
                           {"lastName", "Last" + std::to_string(i)},
                           {"club", "Club " + std::to_string(i % 40)},
                           {"nationalId", "D-" + std::to_string(10000 + i)}});
  for (auto _ : state) {
    state.PauseTiming();
    auto day = std::make_unique<Day>();
    day->m.createTournament("table_soccer", Json{{"name", "Import"}}, Json::object());
    day->flush();
    day->m.prepareForCheckIn(4);
    day->flush();
    Json d = day->m.addDisciplineWithStage("Singles", "S", "Round 1", "single", "swiss", buildDefaultStageOptions(),
                                           Json::object());
    day->flush();
    state.ResumeTiming();
    day->m.addEntriesToDiscipline(players, text(d, "_id"));
    day->flush();
    state.PauseTiming();
    if (day->p.reader.entriesByDiscipline(text(d, "_id")).size() != kImported)
      state.SkipWithError("not every entry was imported");
    day.reset();
    state.ResumeTiming();
  }
  state.counters["entries"] = kImported;
}
BENCHMARK(BM_ImportEntries)->Unit(benchmark::kMillisecond);

}  // namespace
