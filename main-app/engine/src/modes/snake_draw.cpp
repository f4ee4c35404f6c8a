/*
 * Pairs two groups of entries against each other and turns one group by a step each round.
 * weightsOf reads the group of an entry from its metadata, calculateRound balances the groups and
 * pairs them, and newRound joins the two with the number of earlier rounds as the rotation.
 * Nothing is remembered between calls, so the same entries, metadata and round count give the same
 * round.
 */
#include "modes/snake_draw.hpp"

#include <set>

#include "util/errors.hpp"
#include "util/log.hpp"

namespace zel::modes {

// The weights belong to the entries by index, so the lists must be equally long; a mismatch
// throws, though only from two entries up.
DrawRound SnakeDrawService::calculateRound(const EntryIds& entries, const std::vector<int>& weights, int roundIndex) {
  DrawRound round;
  const std::size_t n = entries.size();
  if (n < 2) return round;
  if (weights.size() != n) throw EngineError("SnakeDraw: Entries and weights must have the same length");
  EntryIds group1, group2;
  for (std::size_t i = 0; i < n; ++i) {
    if (weights[i] == 0) group1.push_back(entries[i]);
    if (weights[i] == 2) group2.push_back(entries[i]);
  }
  // Runs after the fixed groups are complete, since it compares their sizes. On a tie the entry
  // goes to group 2.
  for (std::size_t i = 0; i < n; ++i) {
    if (weights[i] == 0 || weights[i] == 2) continue;
    (group1.size() < group2.size() ? group1 : group2).push_back(entries[i]);
  }
  // This happens only when the weights are all 0 or all 2. Five entries a to e then split into {a,
  // b} and {e, d, c}, so round 0 pairs a-e and b-d and c gets the bye.
  if (group1.empty() || group2.empty()) {
    zel::log("warn", "SnakeDrawService", "SnakeDraw: Group 1 or 2 is empty - fallback to normal mode");
    group1.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n / 2));
    group2.assign(entries.rbegin(), entries.rbegin() + static_cast<std::ptrdiff_t>(n - n / 2));
  }
  // The first group must not be the larger one, or the index below would wrap and give an opponent
  // two matches. The larger group is therefore the one that rotates.
  if (group1.size() > group2.size()) std::swap(group1, group2);
  const std::size_t shift = static_cast<std::size_t>(roundIndex < 0 ? 0 : roundIndex) % group2.size();
  std::set<std::string> paired;
  for (std::size_t i = 0; i < group1.size(); ++i) {
    const std::string& opponent = group2[(i + shift) % group2.size()];
    round.push_back(MatchSides{Side(group1[i]), Side(opponent)});
    paired.insert(group1[i]);
    paired.insert(opponent);
  }
  for (const auto& id : entries)
    if (!paired.count(id)) round.push_back(MatchSides{Side(id)});
  return round;
}

// The first assignment in the snake-draw category decides and later ones are not read. A bucket id
// other than the two known ones leaves the weight at 1.
std::vector<int> SnakeDrawService::weightsOf(const EntryIds& entries, const EntryMetaMap& entryMeta) {
  std::vector<int> weights;
  for (const auto& id : entries) {
    int weight = 1;
    auto it = entryMeta.find(id);
    if (it != entryMeta.end() && it->second.is_object() && it->second.contains("bucketAssignments") &&
        it->second.at("bucketAssignments").is_array()) {
      for (const auto& a : it->second.at("bucketAssignments")) {
        if (!a.is_object() || a.value("categoryId", std::string()) != SNAKE_DRAW_BUCKET_CATEGORY) continue;
        const Json bucket = a.value("bucketId", Json(nullptr));
        if (bucket == "sdb_1") weight = 0;
        if (bucket == "sdb_2") weight = 2;
        break;
      }
    }
    weights.push_back(weight);
  }
  return weights;
}

DrawRounds SnakeDrawMode::initializeFromSeed(const Seed&, const Json&) {
  throw EngineError("Initialize from seed not supported for snake draw");
}

DrawRounds SnakeDrawMode::newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix&, const Json&,
                                   const std::string&, const EntryMetaMap& entryMeta) {
  DrawRound round = SnakeDrawService::calculateRound(entryIds, SnakeDrawService::weightsOf(entryIds, entryMeta),
                                                     static_cast<int>(rounds.size()));
  // An empty round becomes an empty list, so no round without matches is handed on.
  if (round.empty()) return {};
  return {round};
}

ZEL_REGISTER_MODE(SNAKE_DRAW, SnakeDrawMode);

}  // namespace zel::modes
