#pragma once
// Seeded swiss fields for the benchmarks: a tournament of `entries` played
// for `rounds` rounds with random results (drawPercent of them drawn), and the
// state in which a pre-draw is asked for (half of the last round finished).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "modes/swiss_history.hpp"
#include "modes/swiss_mode.hpp"
#include "modes/swiss_pairing.hpp"
#include "modes/swiss_predraw.hpp"

namespace swissbench {

using namespace zel::draw;

class Rng {
 public:
  explicit Rng(std::uint32_t seed) : s_(seed * 2654435761u + 7u) {}
  std::uint32_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t s_;
};

struct Field {
  std::vector<Id> entries;  // rank order after the played rounds
  DrawRounds rounds;
  WinnerMatrix winners;
  zel::Json options = zel::Json::object();
};

inline std::vector<Id> rankedEntries(const std::vector<Id>& entries, const DrawRounds& rounds,
                                     const WinnerMatrix& winners) {
  DrawHistory h(entries, rounds, winners);
  std::vector<Id> out = entries;
  std::stable_sort(out.begin(), out.end(), [&](const Id& a, const Id& b) { return h.points(a) > h.points(b); });
  return out;
}

inline std::vector<std::optional<int>> results(const DrawRound& round, Rng& rng, int drawPercent) {
  std::vector<std::optional<int>> w;
  for (const auto& m : round) {
    if (m.size() < 2)
      w.push_back(std::nullopt);
    else if (rng.below(100) < drawPercent)
      w.push_back(-1);
    else
      w.push_back(rng.below(2));
  }
  return w;
}

// A field with `played` complete rounds.
inline Field playedField(int entries, int played, int drawPercent, std::uint32_t seed = 1) {
  Rng rng(seed);
  Field f;
  for (int i = 0; i < entries; ++i) f.entries.push_back("entry" + std::to_string(i));
  const std::vector<Id> initial = f.entries;
  for (int r = 0; r < played; ++r) {
    auto order = rankedEntries(initial, f.rounds, f.winners);
    auto drawn = SwissDraw::newRound(order, f.rounds, f.winners, f.options);
    if (drawn.empty() || drawn[0].empty()) break;
    f.rounds.push_back(drawn[0]);
    f.winners.push_back(results(drawn[0], rng, drawPercent));
  }
  f.entries = rankedEntries(initial, f.rounds, f.winners);
  return f;
}

// The newest round of a played field with only every other match finished.
inline Field runningField(int entries, int played, int drawPercent, std::uint32_t seed = 1) {
  Field f = playedField(entries, played, drawPercent, seed);
  if (f.winners.empty()) return f;
  auto& last = f.winners.back();
  for (std::size_t m = 0; m < last.size(); ++m)
    if (m % 2 == 1 && f.rounds.back()[m].size() == 2) last[m] = std::nullopt;
  f.entries = rankedEntries(f.entries, f.rounds, f.winners);
  return f;
}

}  // namespace swissbench
