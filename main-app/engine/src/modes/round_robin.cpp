/*
 * Builds round-robin rounds from a table of positions that depends only on the number of entries
 * and the round index. RoundRobinScheduler makes position pairs and maps them to entries,
 * RoundRobinDraw adds byes, and the two modes decide how many rounds to hand out. Both take the
 * number of existing rounds as the next index, so the rotation continues where it stopped. Entry
 * order matters, since a position is simply a place in the list.
 */
#include "modes/round_robin.hpp"

#include <algorithm>
#include <climits>
#include <set>

#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zel::modes {

int RoundRobinScheduler::getNumberOfRoundRobinRounds(int n) {
  if (n < 2) return 0;
  return n % 2 == 1 ? n : n - 1;
}

// Position 1 stays put while the others step along the cycle, one step per table row. For n = 4
// the cycle is 3, 4, 2 and the rows are 1 2 3 4, 1 3 4 2 and 1 4 2 3. An odd n uses double rows,
// because its rounds leave one position out and so do not line up with single rows.
std::vector<std::pair<int, int>> RoundRobinScheduler::roundRobinPairs(int n, int roundIndex) {
  std::vector<std::pair<int, int>> pairs;
  const int f = getNumberOfRoundRobinRounds(n);
  // A negative index must leave here, as the remainder below would otherwise point outside the
  // table.
  if (f == 0 || roundIndex < 0) return pairs;
  const bool odd = n % 2 == 1;
  // The cycle along which every position but 1 moves.
  std::vector<int> cycle;
  for (int x = 3; x <= (odd ? n : n - 1); x += 2) cycle.push_back(x);
  cycle.push_back(odd ? n - 1 : n);
  for (int x = odd ? n - 3 : n - 2; x >= 2; x -= 2) cycle.push_back(x);
  std::vector<int> where(static_cast<std::size_t>(n) + 1, -1);
  for (std::size_t i = 0; i < cycle.size(); ++i) where[cycle[i]] = static_cast<int>(i);
  std::vector<int> base;
  for (int copy = 0; copy < (odd ? 2 : 1); ++copy)
    for (int x = 1; x <= n; ++x) base.push_back(x);
  const int extraRows = odd ? (n - 3) / 2 : n - 2;
  std::vector<int> table = base;
  for (int k = 1; k <= extraRows; ++k) {
    for (int x : base) {
      if (x == 1) {
        table.push_back(1);
      } else {
        std::size_t at = (static_cast<std::size_t>(where[x]) + static_cast<std::size_t>(k)) % cycle.size();
        table.push_back(cycle[at]);
      }
    }
  }
  const int u = n / 2;
  // Rounds are read from the end of the table backwards, 2u numbers each. For n = 4, round 0
  // starts at 8 and gives 1-4 and 2-3; round 2 starts at 0.
  const std::size_t start = static_cast<std::size_t>(f - 1 - roundIndex % f) * 2 * static_cast<std::size_t>(u);
  // Each odd-numbered repeat of the cycle swaps sides. For n = 4, round 4 is round 1 again with
  // 1-3 turned into 3-1.
  const bool swapSides = (roundIndex / f) % 2 == 1;
  for (int i = 0; i < u; ++i) {
    int a = table[start + 2 * i], b = table[start + 2 * i + 1];
    pairs.push_back(swapSides ? std::make_pair(b, a) : std::make_pair(a, b));
  }
  return pairs;
}

DrawRound RoundRobinScheduler::roundRobinRound(const EntryIds& entries, int roundIndex) {
  DrawRound round;
  for (const auto& p : roundRobinPairs(static_cast<int>(entries.size()), roundIndex))
    round.push_back(MatchSides{Side(entries[p.first - 1]), Side(entries[p.second - 1])});
  return round;
}

// For a single entry there are no pairs, so the result is one bye.
DrawRound RoundRobinDraw::calculateRound(const EntryIds& entries, int roundIndex) {
  DrawRound round = RoundRobinScheduler::roundRobinRound(entries, roundIndex);
  std::set<std::string> playing;
  for (const auto& match : round)
    for (const auto& side : match) playing.insert(side.entryId());
  for (const auto& id : entries)
    if (!playing.count(id)) round.push_back(MatchSides{Side(id)});
  return round;
}

DrawRounds RoundRobinDraw::calculateFull(const EntryIds& entries, int startRound) {
  DrawRounds rounds;
  const int f = RoundRobinScheduler::getNumberOfRoundRobinRounds(static_cast<int>(entries.size()));
  for (int t = startRound; t < startRound + f; ++t) rounds.push_back(calculateRound(entries, t));
  return rounds;
}

DrawRounds RoundRobinMode::initializeFromSeed(const Seed&, const Json&) {
  throw EngineError("Initialize from seed not supported for round robin");
}

// Sorting gives an id the same position whatever order the caller uses, as long as the set of ids
// is unchanged. The order is that of text, so "10" comes before "2".
DrawRounds RoundRobinMode::newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix&,
                                    const Json&, const std::string&, const EntryMetaMap&) {
  EntryIds sorted = entryIds;
  std::sort(sorted.begin(), sorted.end());
  return RoundRobinDraw::calculateFull(sorted, static_cast<int>(rounds.size()));
}

DrawRounds RoundsMode::initializeFromSeed(const Seed&, const Json&) {
  throw EngineError("Initialize from seed not supported for round robin");
}

// Entries are not sorted here, so the caller's order must stay the same between rounds; a changed
// order can bring back a pairing already played.
DrawRounds RoundsMode::newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix&, const Json&,
                                const std::string&, const EntryMetaMap&) {
  // A lone entry would get a round that is nothing but its bye: no round then.
  if (entryIds.size() < 2) return {};
  return {RoundRobinDraw::calculateRound(entryIds, static_cast<int>(rounds.size()))};
}

ZEL_REGISTER_MODE(ROUND_ROBIN, RoundRobinMode);
ZEL_REGISTER_MODE(ROUNDS, RoundsMode);

}  // namespace zel::modes
