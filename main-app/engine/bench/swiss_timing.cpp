// Swiss draw and pre-draw times as a plain program, so the same fields can be
// timed natively and in WebAssembly under Node (swiss_timing.sh builds both).
// Prints one line per field: entries, round, drawn %, the draw's time, search
// steps and searches ended by a step cap, and the same for the pre-draw.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "swiss_bench_common.hpp"

namespace {

using namespace swissbench;
using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int maxEntries = argc > 1 ? std::atoi(argv[1]) : 1024;
  const int minEntries = argc > 2 ? std::atoi(argv[2]) : 0;
  std::printf("%8s %6s %7s %10s %9s %7s %12s %7s %9s %9s %7s %6s\n", "entries", "round", "draws%", "draw ms", "steps",
              "capped", "pre-draw ms", "graphs", "searches", "steps", "capped", "found");
  for (int entries : {16, 64, 256, 1024}) {
    if (entries > maxEntries || entries < minEntries) continue;
    for (int drawPercent : {5, 40}) {
      // Play up to round 11, timing the draw of rounds 5, 8 and 11 and a
      // pre-draw while rounds 5 and 11 run.
      Rng rng(1);
      Field f;
      for (int i = 0; i < entries; ++i) f.entries.push_back("entry" + std::to_string(i));
      const std::vector<Id> initial = f.entries;
      for (int round = 1; round <= 11; ++round) {
        auto order = rankedEntries(initial, f.rounds, f.winners);
        const MatchingCounters before = matchingCounters();
        auto start = Clock::now();
        auto drawn = SwissDraw::newRound(order, f.rounds, f.winners, f.options);
        const double drawMs = millisSince(start);
        const long long steps = matchingCounters().steps - before.steps;
        const long long capped = matchingCounters().capped - before.capped;
        if (drawn.empty() || drawn[0].empty()) break;
        f.rounds.push_back(drawn[0]);
        f.winners.push_back(results(drawn[0], rng, drawPercent));
        if (round == 5 || round == 8 || round == 11) {
          double preMs = -1;
          bool found = false;
          MatchingCounters pre{};
          if (round != 8) {
            Field running = f;
            auto& last = running.winners.back();
            for (std::size_t m = 0; m < last.size(); ++m)
              if (m % 2 == 1 && running.rounds.back()[m].size() == 2) last[m] = std::nullopt;
            running.entries = rankedEntries(initial, running.rounds, running.winners);
            const MatchingCounters start = matchingCounters();
            auto preStart = Clock::now();
            auto r = SwissDraw::preDrawMatches(running.entries, running.rounds, running.winners, running.options);
            preMs = millisSince(preStart);
            pre.graphs = matchingCounters().graphs - start.graphs;
            pre.searches = matchingCounters().searches - start.searches;
            pre.steps = matchingCounters().steps - start.steps;
            pre.capped = matchingCounters().capped - start.capped;
            found = r && !r->matches.empty();
          }
          std::printf("%8d %6d %7d %10.2f %9lld %7lld %12.2f %7lld %9lld %9lld %7lld %6s\n", entries, round,
                      drawPercent, drawMs, steps, capped, preMs, pre.graphs, pre.searches, pre.steps, pre.capped,
                      preMs < 0 ? "-" : (found ? "yes" : "no"));
          std::fflush(stdout);
        }
      }
    }
  }
  return 0;
}
