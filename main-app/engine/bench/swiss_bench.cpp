// Swiss draw times: one round (newRound with the lookahead) after a number of
// played rounds, and one pre-draw while the newest round is half finished.
// Arguments: entries, the round being drawn (1-based), percent of drawn results.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <tuple>

#include "swiss_bench_common.hpp"

namespace {

using namespace swissbench;

// Fields are kept for the whole program because the library may call a benchmark function several
// times while it looks for an iteration count, and playing a field means drawing each of its
// rounds. running is part of the key: the same numbers give a different field when the last round
// is half finished. Nothing is removed from the cache, so the returned reference stays valid.
const Field& cachedField(bool running, int entries, int played, int drawPercent) {
  static std::map<std::tuple<bool, int, int, int>, std::unique_ptr<Field>> cache;
  auto key = std::make_tuple(running, entries, played, drawPercent);
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto f = std::make_unique<Field>(running ? runningField(entries, played, drawPercent)
                                             : playedField(entries, played, drawPercent));
    it = cache.emplace(key, std::move(f)).first;
  }
  return *it->second;
}

void BM_SwissRound(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const int round = static_cast<int>(state.range(1));
  const int drawPercent = static_cast<int>(state.range(2));
  // One round less is played than the one drawn: for round 5 the field has 4 complete rounds.
  const Field& f = cachedField(false, entries, round - 1, drawPercent);
  std::size_t matches = 0;
  for (auto _ : state) {
    auto drawn = SwissDraw::newRound(f.entries, f.rounds, f.winners, f.options);
    matches = drawn.empty() ? 0 : drawn[0].size();
    benchmark::DoNotOptimize(drawn);
  }
  state.counters["matches"] = static_cast<double>(matches);
}

void BM_SwissPreDraw(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const int round = static_cast<int>(state.range(1));
  const int drawPercent = static_cast<int>(state.range(2));
  // The running round counts as played here: for round 5 the field has 4 complete rounds and a
  // fifth with every other match open.
  const Field& f = cachedField(true, entries, round, drawPercent);
  bool found = false;
  for (auto _ : state) {
    auto r = SwissDraw::preDrawMatches(f.entries, f.rounds, f.winners, f.options);
    // r can be empty, so it is tested before its matches are read.
    found = r && !r->matches.empty();
    benchmark::DoNotOptimize(r);
  }
  state.counters["found"] = found ? 1 : 0;
}

// Every combination is a case of its own, 4 * 3 * 2 = 24 of them.
void roundArgs(benchmark::internal::Benchmark* b) {
  for (int entries : {16, 64, 256, 1024})
    for (int round : {5, 8, 11})
      for (int drawPercent : {5, 40}) b->Args({entries, round, drawPercent});
}

void preDrawArgs(benchmark::internal::Benchmark* b) {
  for (int entries : {16, 64, 256, 1024})
    for (int round : {5, 11})
      for (int drawPercent : {5, 40}) b->Args({entries, round, drawPercent});
}

}  // namespace

BENCHMARK(BM_SwissRound)->Apply(roundArgs)->Unit(benchmark::kMillisecond)->ArgNames({"entries", "round", "draws%"});
BENCHMARK(BM_SwissPreDraw)->Apply(preDrawArgs)->Unit(benchmark::kMillisecond)->ArgNames({"entries", "round", "draws%"});
