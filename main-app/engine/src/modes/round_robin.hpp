#pragma once
// Round-robin rotation: the `round_robin` mode draws a whole cycle at once, the
// `rounds` mode one round of the same table at a time.
#include <functional>
#include <utility>
#include <vector>

#include "modes/mode.hpp"

namespace zel::modes {

struct RoundRobinScheduler {
  // Rounds of one cycle: 0 below 2 entries, n for odd n, n - 1 for even n.
  static int getNumberOfRoundRobinRounds(int n);
  // The position pairs (1-based) of round `roundIndex`; nothing below 2 entries.
  static std::vector<std::pair<int, int>> roundRobinPairs(int n, int roundIndex);
  // The two-sided matches of that round.
  static DrawRound roundRobinRound(const EntryIds& entries, int roundIndex);

  // Every permutation of the list, the unchanged list first, in the order of
  // Heap's algorithm. The visitor returns false to stop early.
  template <typename T>
  static void forEachPermutation(std::vector<T> list, const std::function<bool(const std::vector<T>&)>& visit) {
    const std::size_t n = list.size();
    if (!visit(list)) return;
    std::vector<std::size_t> c(n, 0);
    std::size_t i = 1;
    while (i < n) {
      if (c[i] < i) {
        if (i % 2 == 0)
          std::swap(list[0], list[i]);
        else
          std::swap(list[c[i]], list[i]);
        if (!visit(list)) return;
        ++c[i];
        i = 1;
      } else {
        c[i] = 0;
        ++i;
      }
    }
  }
  template <typename T>
  static std::vector<std::vector<T>> permuteIterator(const std::vector<T>& list) {
    std::vector<std::vector<T>> out;
    forEachPermutation<T>(list, [&](const std::vector<T>& p) {
      out.push_back(p);
      return true;
    });
    return out;
  }
};

struct RoundRobinDraw {
  // roundRobinRound plus a bye for every entry the round leaves out, in entry order.
  static DrawRound calculateRound(const EntryIds& entries, int roundIndex);
  // The rounds startRound .. startRound + f - 1 (one cycle).
  static DrawRounds calculateFull(const EntryIds& entries, int startRound);
};

class RoundRobinMode : public TournamentMode {
 public:
  RoundRobinMode() : TournamentMode(ROUND_ROBIN) {}
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  // The entry ids sorted as text, the next whole cycle; later cycles swap sides.
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

class RoundsMode : public TournamentMode {
 public:
  RoundsMode() : TournamentMode(ROUNDS) {}
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  // One round of the table, entries in draw order; nothing below 2 entries.
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

}  // namespace zel::modes
