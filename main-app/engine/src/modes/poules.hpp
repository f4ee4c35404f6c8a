#pragma once
// Poules: groups of three or four entries played as a small bracket with a
// barrage, and the distribution of a ranked list into poules.
#include <optional>
#include <string>
#include <vector>

#include "modes/mode.hpp"

namespace zel::modes {

struct PouleBracket {
  // Round 1: the seed's two matches. Round 2: the winners' match and the
  // losers' match. Round 3: the barrage (loser of the winners' match against
  // the winner of the losers' match). A seed without exactly two matches throws.
  static DrawRounds updateBracket(const Seed& seed, const WinnerMatrix& winners = {});
  static Seed getSeedFromRounds(const DrawRounds& rounds);
};

struct PouleDraw {
  // count >= 3 and, with p = ceil(count / 4) poules, 4p - count <= p.
  static bool isValidPouleEntryCount(int count);
  // The ranked list laid out in four snake rows over ceil(count / 4) poules;
  // an unsplittable count throws InvalidPoulesEntryCountError.
  static std::vector<std::vector<Side>> snakeDistribution(const std::vector<Side>& ranked);
  static std::vector<int> calculatePouleSizes(int count);
  // "A", "B", ...
  static std::string pouleName(int index);
  // Four entries 1-4, 3-2; three entries 1 (bye), 3-2; another size throws.
  static Seed createPouleSeed(const std::vector<Side>& poule);
  // The finishers of 2, 3 or 4 poules (each listed by place) in the order of
  // the following knock-out tree; tree "principale" takes places 1 and 2,
  // "complementaire" places 3 and 4 (places a poule lacks are left out).
  // Nothing for any other number of poules.
  static std::optional<std::vector<Side>> createFinalsOrder(const std::vector<std::vector<Side>>& placesPerPoule,
                                                            const std::string& tree);
};

class PoulesMode : public TournamentMode {
 public:
  PoulesMode() : TournamentMode(POULES) {}
  std::optional<RoundName> generateRoundName(int roundIndex, int numRounds) const override;
  bool isCheckInValid(const std::string& entryType, const EntryIds& entries) override;
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

}  // namespace zel::modes
