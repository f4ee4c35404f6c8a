#pragma once
// Snake draw: two buckets of entries paired against each other, one bucket
// rotating every round.
#include <vector>

#include "modes/mode.hpp"

namespace zel::modes {

inline constexpr const char* SNAKE_DRAW_BUCKET_CATEGORY = "snake_draw_bucket";

struct SnakeDrawService {
  // One round: group 1 (weight 0) against group 2 (weight 2), entries of
  // weight 1 filling the smaller group; group 2 rotates left by the round index.
  // Entries left without an opponent get byes in entry order. Fewer than two
  // entries give no matches.
  static DrawRound calculateRound(const EntryIds& entries, const std::vector<int>& weights, int roundIndex);
  // 0 for bucket sdb_1, 2 for sdb_2, 1 without an assignment in the snake-draw
  // category.
  static std::vector<int> weightsOf(const EntryIds& entries, const EntryMetaMap& entryMeta);
};

class SnakeDrawMode : public TournamentMode {
 public:
  SnakeDrawMode() : TournamentMode(SNAKE_DRAW) {}
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

}  // namespace zel::modes
