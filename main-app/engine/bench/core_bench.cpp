// Engine core figures: replaying a long log, one change with its flush, and the
// snapshot both ways, on a tournament of 256 entries with about 10,000
// transactions (rounds of 128 matches, one result per transaction).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <utility>

#include "bench_log.hpp"
#include "core/persistence.hpp"
#include "core/record.hpp"
#include "core/snapshot.hpp"
#include "standings/standings_store.hpp"

namespace {

using namespace zel;

struct Fixture {
  ManualClock clock{1700000000000LL};
  TournamentRepos store{"t1", false};
  std::unique_ptr<PersistenceService> service;
  Json log;
  std::string lastMatch;
};

// Builds the log once for all benchmarks (bench_log.hpp). It is written without
// standings (they are transient and never stored); the replay below recomputes
// them once at its end, as a load does.
const Fixture& fixture() {
  static std::unique_ptr<Fixture> f;
  if (f) return *f;
  f = std::make_unique<Fixture>();
  f->service = standings::persistenceWithStandings(f->store, bench::benchHandlerOptions(&f->clock));
  bench::BenchLog log = bench::writeBenchLog(*f->service, f->clock);
  f->log = std::move(log.transactions);
  f->lastMatch = log.lastMatchId;
  return *f;
}

void peakMemory(benchmark::State& state) {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peakRssMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The replay as a load through the bridge runs it: the log read from the call's arguments is
// given up to the service (it moves into the handler's log). Its copy, made for each run, and
// the release of the loaded store are not timed.
void replayLog(benchmark::State& state, bool force) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    Json log = f.log;
    auto store = std::make_unique<TournamentRepos>("t1", false);
    ManualClock clock;
    auto p =
        std::make_unique<PersistenceService>(*store, bench::benchHandlerOptions(&clock), standings::calculatorHooks());
    state.ResumeTiming();
    p->loadTournament(std::move(log), force);
    benchmark::DoNotOptimize(store->matches.size());
    state.PauseTiming();
    p.reset();
    store.reset();
    state.ResumeTiming();
  }
  state.counters["transactions"] = static_cast<double>(f.log.size());
  peakMemory(state);
}

void BM_ReplayLog(benchmark::State& state) { replayLog(state, false); }
BENCHMARK(BM_ReplayLog)->Unit(benchmark::kMillisecond);

// The same log with force, as the application's loader replays: every change
// then goes in whole or not at all on its own (a checkpoint per change).
void BM_ReplayLogForced(benchmark::State& state) { replayLog(state, true); }
BENCHMARK(BM_ReplayLogForced)->Unit(benchmark::kMillisecond);

// With `withStandings` the linked standings calculator runs after the flush, as in the app.
// UPDATE_MATCH is a standings trigger: the flag toggled here leaves every row unchanged.
void applyChangeAndFlush(benchmark::State& state, bool withStandings) {
  Fixture& f = const_cast<Fixture&>(fixture());
  const StandingsCalculatorHooks standings = f.service->standingsCalculator();
  if (!withStandings) f.service->setStandingsCalculator({});
  bool paused = false;
  for (auto _ : state) {
    paused = !paused;
    Json patch = Json::object();
    patch["isLiveResult"] = paused;
    f.service->writer.updateMatch(f.lastMatch, patch);
    benchmark::DoNotOptimize(f.service->changeHandler.createTransaction());
  }
  f.service->setStandingsCalculator(standings);
  peakMemory(state);
}
void BM_ApplyChangeAndFlush(benchmark::State& state) { applyChangeAndFlush(state, false); }
void BM_ApplyChangeAndFlushWithStandings(benchmark::State& state) { applyChangeAndFlush(state, true); }
BENCHMARK(BM_ApplyChangeAndFlush)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyChangeAndFlushWithStandings)->Unit(benchmark::kMillisecond);

// A change whose type triggers no standings (UPDATE_TOURNAMENT), standings calculator linked.
void BM_NonTriggeringChangeAndFlush(benchmark::State& state) {
  Fixture& f = const_cast<Fixture&>(fixture());
  int i = 0;
  for (auto _ : state) {
    Json patch = Json::object();
    patch["name"] = "Bench " + std::to_string(++i);
    f.service->writer.updateTournament("t1", patch);
    benchmark::DoNotOptimize(f.service->changeHandler.createTransaction());
  }
  peakMemory(state);
}
BENCHMARK(BM_NonTriggeringChangeAndFlush)->Unit(benchmark::kMicrosecond);

// A match result that changes: the group is recomputed and its changed rows are written.
void BM_MatchResultAndFlushWithStandings(benchmark::State& state) {
  Fixture& f = const_cast<Fixture&>(fixture());
  const Json results[2] = {Json::parse(R"({"state":"played","encounters":[[[5,7]]],"points":[0,1],"winner":1})"),
                           Json::parse(R"({"state":"played","encounters":[[[7,5]]],"points":[1,0],"winner":0})")};
  int i = 0;
  for (auto _ : state) {
    f.service->writer.updateMatch(f.lastMatch, results[i++ % 2]);
    benchmark::DoNotOptimize(f.service->changeHandler.createTransaction());
  }
  // Leave the result as the log wrote it.
  if (i % 2 == 1) {
    f.service->writer.updateMatch(f.lastMatch, results[1]);
    f.service->changeHandler.createTransaction();
  }
  peakMemory(state);
}
BENCHMARK(BM_MatchResultAndFlushWithStandings)->Unit(benchmark::kMillisecond);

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

// Reading a command's argument text as the bridge does (parseJson) and, for
// comparison, with the library's Json::parse: the whole log (many small
// objects, as a load sends it) and one object of 60,000 keys.
std::string logArgumentText() { return Json{{"transactions", fixture().log}}.dump(); }

std::string wideObjectText() {
  std::string text = "{";
  for (int i = 0; i < 60000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

void BM_ParseLogArguments(benchmark::State& state) {
  const std::string text = logArgumentText();
  for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
  state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseLogArguments)->Unit(benchmark::kMillisecond);

void BM_ParseLogArgumentsLibrary(benchmark::State& state) {
  const std::string text = logArgumentText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_ParseLogArgumentsLibrary)->Unit(benchmark::kMillisecond);

void BM_ParseWideObject(benchmark::State& state) {
  const std::string text = wideObjectText();
  for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
}
BENCHMARK(BM_ParseWideObject)->Unit(benchmark::kMillisecond);

}  // namespace
