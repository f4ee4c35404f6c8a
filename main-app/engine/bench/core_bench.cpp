// Engine core figures: replaying a long log, one change with its flush, and the
// snapshot both ways, on a tournament of 256 entries with about 10,000
// transactions (rounds of 128 matches, one result per transaction).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "core/persistence.hpp"
#include "core/record.hpp"
#include "core/snapshot.hpp"

namespace {

using namespace zel;

ByteSource fixedBytes() {
  auto state = std::make_shared<std::uint32_t>(12345u);
  return [state](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      *state = *state * 1664525u + 1013904223u;
      out[i] = static_cast<std::uint8_t>(*state >> 24);
    }
  };
}

ChangeHandlerOptions options(const Clock* clock) {
  ChangeHandlerOptions o;
  o.manualMode = true;
  o.timestampGenerator = clock;
  o.randomBytes = fixedBytes();
  return o;
}

struct Fixture {
  ManualClock clock{1700000000000LL};
  TournamentRepos store{"t1", false};
  std::unique_ptr<PersistenceService> service;
  Json log;
  std::string lastMatch;
};

// Builds the log once for all benchmarks.
const Fixture& fixture() {
  static std::unique_ptr<Fixture> f;
  if (f) return *f;
  f = std::make_unique<Fixture>();
  // The log is written without standings (they are transient and never stored); the replay below
  // recomputes them once at its end, as a load does.
  StandingsCalculatorHooks standings = standingsCalculator();
  setStandingsCalculator({});
  f->service = std::make_unique<PersistenceService>(f->store, options(&f->clock));
  PersistenceService& p = *f->service;
  TournamentWriter& w = p.writer;
  w.addTournament(Json::parse(R"({"_id":"t1","sport":"table_soccer","name":"Bench","state":"running","options":{}})"));
  std::string d =
      str(w.addDiscipline("t1", Json::parse(R"({"name":"S","shortName":"S","entryType":"single"})")), "_id");
  std::string s =
      str(w.addStage("t1", {d}, Json::parse(R"({"name":"Q","tournamentMode":"swiss","options":{}})")), "_id");
  std::string g = str(w.addGroup("t1", {d}, s, Json::parse(R"({"name":"A","state":"running","options":{}})")), "_id");
  Json entries = Json::array();
  std::vector<std::string> ids;
  for (int i = 0; i < 256; ++i) {
    ids.push_back("p" + std::to_string(i));
    Json e = Json::object();
    e["_id"] = ids.back();
    e["type"] = "player";
    e["firstName"] = "Player";
    e["lastName"] = std::to_string(i);
    entries.push_back(e);
  }
  w.addEntriesToDiscipline(entries, "t1", d, s, g);
  p.changeHandler.createTransaction();
  int transactions = 1;
  for (int round = 0; transactions < 10000; ++round) {
    std::string r = str(w.addRound("t1", s, g, 0, Json::parse("{\"index\":" + std::to_string(round) + "}")), "_id");
    Json matches = Json::array();
    for (int k = 0; k < 128; ++k) {
      Json m = Json::object();
      m["entries"] = Json::array({ids[(2 * k + round) % 256], ids[(2 * k + 1 + round) % 256]});
      m["entryIds"] = m["entries"];
      m["state"] = "open";
      m["encounters"] = Json::array();
      matches.push_back(m);
    }
    Json added = w.addMatches("t1", s, g, r, round, matches);
    p.changeHandler.createTransaction();
    ++transactions;
    for (const auto& m : added) {
      if (transactions >= 10000) break;
      f->clock.advance(1000);
      w.updateMatch(str(m, "_id"),
                    Json::parse(R"({"state":"played","encounters":[[[7,5]]],"points":[1,0],"winner":0})"));
      p.changeHandler.createTransaction();
      ++transactions;
      f->lastMatch = str(m, "_id");
    }
  }
  f->log = p.changeHandler.getTransactionLog();
  setStandingsCalculator(standings);
  return *f;
}

void peakMemory(benchmark::State& state) {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peakRssMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReplayLog(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    TournamentRepos store("t1", false);
    ManualClock clock;
    PersistenceService p(store, options(&clock));
    p.loadTournament(f.log);
    benchmark::DoNotOptimize(store.matches.size());
  }
  state.counters["transactions"] = static_cast<double>(f.log.size());
  peakMemory(state);
}
BENCHMARK(BM_ReplayLog)->Unit(benchmark::kMillisecond);

// With `withStandings` the linked standings calculator runs after the flush, as in the app.
void applyChangeAndFlush(benchmark::State& state, bool withStandings) {
  Fixture& f = const_cast<Fixture&>(fixture());
  StandingsCalculatorHooks standings = standingsCalculator();
  if (!withStandings) setStandingsCalculator({});
  bool paused = false;
  for (auto _ : state) {
    paused = !paused;
    Json patch = Json::object();
    patch["isLiveResult"] = paused;
    f.service->writer.updateMatch(f.lastMatch, patch);
    benchmark::DoNotOptimize(f.service->changeHandler.createTransaction());
  }
  setStandingsCalculator(standings);
  peakMemory(state);
}
void BM_ApplyChangeAndFlush(benchmark::State& state) { applyChangeAndFlush(state, false); }
void BM_ApplyChangeAndFlushWithStandings(benchmark::State& state) { applyChangeAndFlush(state, true); }
BENCHMARK(BM_ApplyChangeAndFlush)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyChangeAndFlushWithStandings)->Unit(benchmark::kMillisecond);

void BM_SnapshotExport(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.service->dump("bench", "table_soccer"));
  peakMemory(state);
}
BENCHMARK(BM_SnapshotExport)->Unit(benchmark::kMillisecond);

void BM_CreateFromDump(benchmark::State& state) {
  const Fixture& f = fixture();
  Json snapshot = f.service->dump("bench", "table_soccer");
  for (auto _ : state) benchmark::DoNotOptimize(createFromDump(snapshot, false));
  peakMemory(state);
}
BENCHMARK(BM_CreateFromDump)->Unit(benchmark::kMillisecond);

}  // namespace
