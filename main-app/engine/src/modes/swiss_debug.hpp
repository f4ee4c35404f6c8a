#pragma once
// Data of the swiss debug view: per-round fairness of the pairings, the draw
// history, and the pairing graph (who may still meet whom).
#include <string>
#include <vector>

#include "modes/swiss_types.hpp"
#include "util/json.hpp"

namespace zel::draw {

struct DebugEntry {
  Id id;
  std::string name;
};

class SwissDebugInfo {
 public:
  // Entries in rank order. One SwissFairnessRound per round.
  static Json getSwissFairnessRounds(const std::vector<DebugEntry>& entries, const DrawRounds& rounds,
                                     const WinnerMatrix& winners);
  // The DrawHistory of all rounds.
  static Json getContext(const std::vector<DebugEntry>& entries, const DrawRounds& rounds, const WinnerMatrix& winners);
  // {nodes, edges} of the pairing graph; the pairs of the next round as the
  // mode would draw it now are highlighted.
  static Json getSwissSigmaData(const std::vector<DebugEntry>& entries, const DrawRounds& rounds,
                                const WinnerMatrix& winners, const Json& options);
};

// A number as the web platform writes it (no ".0" for whole numbers).
std::string jsNumberText(double x);

}  // namespace zel::draw
