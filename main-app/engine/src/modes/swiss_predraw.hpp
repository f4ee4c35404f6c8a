#pragma once
// Pre-draw of single swiss matches while a round is still running, for
// entries that are already free, with a probe that the rest of the round can
// still be completed whatever the running matches' results.
#include <optional>
#include <utility>
#include <vector>

#include "modes/swiss_history.hpp"
#include "modes/swiss_pairing.hpp"
#include "modes/swiss_types.hpp"

namespace zel::draw {

class SwissPreDraw {
 public:
  static constexpr int MIN_FREE_ENTRIES_FOR_PREDRAW = 10;
  static constexpr int MAX_SCENARIOS_ENUMERATED = 6;  // running matches enumerated exhaustively
  static constexpr int SAMPLED_SCENARIOS = 60;

  struct RoundState {
    int lastRound = -1;
    int currentRound = -1;
  };
  using Pair = std::pair<Id, Id>;

  static RoundState getLastAndCurrentRound(const std::vector<Id>& entries, const DrawRounds& rounds);
  // Every match has a winner or is a bye.
  static bool roundComplete(const DrawRounds& rounds, const WinnerMatrix& winners, int roundIndex);
  // Entries neither in the partial round nor in an unfinished match of the last round, in rank order.
  static std::vector<Id> getFreeEntries(const std::vector<Id>& entries, const DrawRounds& rounds,
                                        const WinnerMatrix& winners, const RoundState& state);
  // Unfinished two-sided matches of the last round.
  static std::vector<Pair> getPlayingMatches(const DrawRounds& rounds, const WinnerMatrix& winners,
                                             const RoundState& state);
  // Can the round be completed within `window` points with `fixed` drawn, for
  // every result of the running matches?
  static bool isRoundCompletable(const std::optional<Pair>& fixed, const std::vector<Id>& free,
                                 const std::vector<Pair>& running, const DrawHistory& history, double window);
  static std::optional<Pair> getBestMatch(const std::vector<Id>& free, double maxDiff, const std::vector<Pair>& running,
                                          const DrawHistory& history, const std::vector<Id>& entries,
                                          PairingStyle style);
  static std::optional<PreDrawResult> predrawMatch(const std::vector<Id>& entries, const DrawRounds& rounds,
                                                   const WinnerMatrix& winners, PairingStyle style);
  static std::vector<Id> getMissingEntriesForCurrentRound(const std::vector<Id>& entries, const DrawRounds& rounds);

  // Outcomes of the sampled scenarios (0: first side wins, 1: second, 2: draw),
  // one list per scenario; the same for the same number of running matches.
  static std::vector<std::vector<int>> scenarios(int runningMatches, int remainingEntries);
};

}  // namespace zel::draw
