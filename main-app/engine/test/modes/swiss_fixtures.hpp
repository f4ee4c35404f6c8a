#pragma once
// Small helpers for the swiss tests: rounds written as text and a repeatable
// result generator.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "modes/swiss_history.hpp"
#include "modes/swiss_types.hpp"

namespace swisstest {

using namespace zel::draw;

// "A-B C-D E" -> matches A-B, C-D and a bye for E.
inline DrawRound roundOf(const std::string& text) {
  DrawRound round;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    DrawMatch m;
    std::size_t dash = token.find('-');
    if (dash == std::string::npos) {
      m.push_back(DrawSide::entry(token));
    } else {
      m.push_back(DrawSide::entry(token.substr(0, dash)));
      m.push_back(DrawSide::entry(token.substr(dash + 1)));
    }
    round.push_back(m);
  }
  return round;
}

inline std::string textOf(const DrawRound& round) {
  std::string out;
  for (const auto& m : round) {
    if (!out.empty()) out += ' ';
    for (std::size_t s = 0; s < m.size(); ++s) {
      if (s) out += '-';
      out += m[s].ids.empty() || !m[s].ids[0] ? "?" : *m[s].ids[0];
    }
  }
  return out;
}

inline std::vector<std::string> ids(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

inline std::vector<std::string> numberedIds(int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back("e" + std::to_string(i));
  return out;
}

// Repeatable 32-bit generator (the same numbers natively and in WebAssembly).
class TestRandom {
 public:
  explicit TestRandom(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

// Winners for a round: 0 or 1 for the first or second side, -1 for a draw
// (drawPercent of the matches); byes get no entry value.
inline std::vector<std::optional<int>> resultsFor(const DrawRound& round, TestRandom& rnd, int drawPercent) {
  std::vector<std::optional<int>> out;
  for (const auto& m : round) {
    if (m.size() < 2) {
      out.push_back(std::nullopt);
      continue;
    }
    if (rnd.below(100) < drawPercent)
      out.push_back(-1);
    else
      out.push_back(rnd.below(2));
  }
  return out;
}

// Entries sorted by points (descending), ties in the given order.
inline std::vector<Id> rankedByPoints(const std::vector<Id>& entries, const DrawRounds& rounds,
                                      const WinnerMatrix& winners) {
  DrawHistory h(entries, rounds, winners);
  std::vector<Id> out = entries;
  std::stable_sort(out.begin(), out.end(), [&](const Id& a, const Id& b) { return h.points(a) > h.points(b); });
  return out;
}

// FNV-1a over text, to pin whole seeded runs.
inline std::uint32_t fingerprint(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

}  // namespace swisstest
