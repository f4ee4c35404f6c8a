#pragma once
// Swiss pairing: one round at a time, entries of similar score who have not
// met, found by an exact search within growing score windows.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modes/swiss_history.hpp"
#include "modes/swiss_matching.hpp"
#include "modes/swiss_types.hpp"

namespace zel::draw {

enum class PairingStyle { Monrad, Dutch };
PairingStyle parsePairingStyle(const std::string& text);  // anything but "dutch" is monrad
const char* pairingStyleName(PairingStyle style);

// What the pairing knows about the entries being paired, by position (index in
// the entry list, rank order).
struct SwissContext {
  SwissContext(const std::vector<Id>& entries, const DrawHistory& history, PairingStyle style);

  const std::vector<Id>& entries;
  const DrawHistory& history;
  PairingStyle style;
  int n = 0;
  std::vector<int> hid;         // index in the history
  std::vector<int> halfPoints;  // round(2 x score)
  std::vector<int> byeCount;    // one-sided matches so far
  std::vector<char> noBye;      // never had a bye
  int maxHalf = 0;
  int mostMatches = 0;  // G: most earlier matches (byes included) of any entry
  DutchModel dutch;     // score groups of all entries (dutch style)

  bool met(int a, int b) const { return history.againstMatrix().get(hid[a], hid[b]) > 0; }
  bool allowed(int a, int b, int window) const {
    return !met(a, b) && std::abs(halfPoints[a] - halfPoints[b]) <= window;
  }
  long long partnerScore(int a, int b) const;

  // Partners never met, sorted by partner score (list order on ties). The
  // score orders by half-point difference first, so the partners within a
  // window lead each list.
  std::vector<int> sortedStart;
  std::vector<int> sortedAdj;
  // Where the partners of row i at most `window` half-points away end in sortedAdj.
  int windowEnd(int i, int window) const {
    if (window < 0) return sortedStart[i];
    if (window >= spread - 1) return sortedStart[i + 1];
    return differenceEnd[static_cast<std::size_t>(i) * spread + window];
  }

 private:
  int spread = 1;                  // differences 0 .. spread - 1 occur
  std::vector<int> differenceEnd;  // n x spread: windowEnd per difference
};

// The compatibility graph of a context for one window, without one excluded
// entry. Its rows are the leading parts of the context's sorted lists, which
// it reads in place: only the ends of the rows are its own.
struct WindowGraphRows {
  std::vector<int> ends;
  std::vector<char> active;  // empty: no entry excluded
  CompatRows rows(const SwissContext& ctx) const {
    return CompatRows(ctx.n, ctx.sortedStart.data(), ends.data(), ctx.sortedAdj.data(),
                      active.empty() ? nullptr : active.data());
  }
};

// Pairs in positions plus the bye, as the search produced them.
struct SwissMatching {
  std::vector<std::pair<int, int>> pairs;
  std::optional<int> bye;
};

class SwissPairing {
 public:
  static constexpr int MAX_BYE_PREFERENCE_ATTEMPTS = 8;
  static constexpr long BYE_PREFERENCE_MAX_STEPS = 20000;
  static constexpr int MAX_CLOSENESS_SWEEPS = 50;
  static constexpr long DEFAULT_MAX_STEPS = 200000;
  static constexpr long LOOKAHEAD_MAX_STEPS = 20000;
  static constexpr long LAST_RESORT_MAX_STEPS = 800000;

  struct Options {
    PairingStyle style = PairingStyle::Monrad;
    // All entries of the group: enables the lookahead over the following round.
    std::optional<std::vector<Id>> allEntries;
  };

  static DrawRound firstRound(const std::vector<Id>& entries, PairingStyle style);
  // One round, matches ordered by standings. Empty when no rematch-free pairing exists.
  static DrawRound calculateSwissSystem(const std::vector<Id>& entries, const DrawRounds& previousRounds,
                                        const WinnerMatrix& winners, const Options& options);
  static std::optional<SwissMatching> completeMatching(const std::vector<Id>& entries, const DrawHistory& history,
                                                       const Options& options);

  // Searches of one pass, over a context (positions).
  static MatchingResult probeForcedBye(const SwissContext& ctx, int byeEntry, int window, long maxSteps,
                                       const AcceptFn* accept);
  static MatchingResult searchWithByePreference(const SwissContext& ctx, const std::vector<int>& byeOrder, int window,
                                                bool strict, const AcceptFn* accept);
  static std::vector<std::pair<int, int>> improveStandingsCloseness(
      std::vector<std::pair<int, int>> pairs, const std::function<bool(int, int)>& allowed,
      const std::vector<int>& halfPoints, const std::function<bool(const std::vector<std::pair<int, int>>&)>& accept,
      const std::function<long long(int, int)>& closeness);
  // Throws "swiss matching bug: ..." when the round places an entry twice or misses one.
  static void isCompleteRound(const std::vector<Id>& entries, const DrawRound& round);
  static std::vector<Id> getEntriesWithNoByes(const std::vector<Id>& entries, const DrawRounds& rounds);
  static void sortMatchesByStandings(DrawRound& round, const std::vector<Id>& entries);
  // Strict bye order (no-bye entries from the lowest position up) and the
  // non-strict order (fewest byes first, lowest position first).
  static std::pair<std::vector<int>, std::vector<int>> createByeOrders(const SwissContext& ctx);
  // Compatibility graph of the context for a window, without `excluded` (-1: none).
  static void buildWindowGraph(const SwissContext& ctx, int window, int excluded, WindowGraphRows& out);
};

}  // namespace zel::draw
