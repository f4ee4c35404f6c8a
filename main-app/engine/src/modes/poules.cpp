/*
 * Splits a ranked list into poules and plays each as a three-round bracket. PouleDraw checks the
 * entry count, deals out the entries and makes the two-match seed; PouleBracket derives the rounds
 * from that seed and the winners known so far. The bracket is recomputed from its first round on
 * each update, so that round must stay as it was seeded. After the poules, createFinalsOrder lines
 * up the finishers for the knock-out tree.
 */
#include "modes/poules.hpp"

#include "modes/elimination.hpp"
#include "util/core_error.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zel::modes {

namespace {
// A result missing from the matrix counts as not decided yet, which lets updateBracket run with no
// winners or only some.
Winner poulesWinnerAt(const WinnerMatrix& winners, std::size_t round, std::size_t match) {
  if (round >= winners.size() || match >= winners[round].size()) return std::nullopt;
  return winners[round][match];
}
}  // namespace

// Winners are read by position: row 0 holds the two seed matches, row 1 the winners' match and
// then the losers' match. Sides without a known result stay empty, so the returned list has three
// rounds from the start.
DrawRounds PouleBracket::updateBracket(const Seed& seed, const WinnerMatrix& winners) {
  if (seed.size() != 2) throw EngineError("Invalid poule seed: expected 2 matches, got " + std::to_string(seed.size()));
  MatchSides winnersMatch{Side(), Side()};
  MatchSides losersMatch{Side(), Side()};
  // A seed match with one side has no loser to send on, so the losers' match is shortened once for
  // it. This happens before any loser is placed.
  for (std::size_t m = 0; m < 2; ++m)
    if (seed[m].size() == 1) EliminationBracket::reduceMatchLength(losersMatch);
  for (std::size_t m = 0; m < 2; ++m) {
    const bool first = m == 0;
    Winner w = poulesWinnerAt(winners, 0, m);
    if (auto winner = EliminationBracket::getWinner(seed[m], w))
      EliminationBracket::updateMatch(winnersMatch, *winner, first);
    if (auto loser = EliminationBracket::getLoser(seed[m], w))
      EliminationBracket::updateMatch(losersMatch, *loser, first);
  }
  MatchSides barrage{Side(), Side()};
  // The barrage can be half filled: each side depends on just one match of the second round.
  if (auto loser = EliminationBracket::getLoser(winnersMatch, poulesWinnerAt(winners, 1, 0))) barrage[0] = *loser;
  if (auto winner = EliminationBracket::getWinner(losersMatch, poulesWinnerAt(winners, 1, 1))) barrage[1] = *winner;
  return {seed, DrawRound{winnersMatch, losersMatch}, DrawRound{barrage}};
}

Seed PouleBracket::getSeedFromRounds(const DrawRounds& rounds) { return rounds.empty() ? Seed() : rounds.front(); }

// With p poules there are 4p seats, and at most one may stay empty in each. Six entries give p = 2
// and 2 empty seats, which fits; five give p = 2 and 3 empty seats, which does not. Five is the
// only count from 3 upwards that fails. The wider type keeps the sum from overflowing.
bool PouleDraw::isValidPouleEntryCount(int count) {
  if (count < 3) return false;
  const long long p = (static_cast<long long>(count) + 3) / 4;
  return 4 * p - count <= p;
}

// Seven entries make p = 2: poule 0 gets positions 0, 3 and 4, and poule 1 gets 1, 2, 5 and 6.
// Position 7 does not exist, so the short poules are the first ones. The count check ensures that
// only the fourth row can have gaps.
std::vector<std::vector<Side>> PouleDraw::snakeDistribution(const std::vector<Side>& ranked) {
  const int count = static_cast<int>(ranked.size());
  if (!isValidPouleEntryCount(count)) throw InvalidPoulesEntryCountError(count);
  const int p = (count + 3) / 4;
  std::vector<std::vector<Side>> poules(static_cast<std::size_t>(p));
  for (int j = 0; j < p; ++j) {
    for (int position : {j, 2 * p - 1 - j, 2 * p + j, 4 * p - 1 - j})
      if (position < count) poules[j].push_back(ranked[position]);
  }
  return poules;
}

// Deals placeholders through snakeDistribution so the sizes match a real draw; 7 gives {3, 4}. The
// limit is checked before the list is allocated, and a negative count becomes an empty list, which
// then throws as an invalid count.
std::vector<int> PouleDraw::calculatePouleSizes(int count) {
  limits::checkAtMost("count", count, limits::kMaxListSize);
  std::vector<Side> placeholders(static_cast<std::size_t>(count < 0 ? 0 : count), Side("x"));
  std::vector<int> sizes;
  for (const auto& poule : snakeDistribution(placeholders)) sizes.push_back(static_cast<int>(poule.size()));
  return sizes;
}

std::string PouleDraw::pouleName(int index) { return std::string(1, static_cast<char>(65 + index)); }

Seed PouleDraw::createPouleSeed(const std::vector<Side>& poule) {
  if (poule.size() != 3 && poule.size() != 4)
    throw EngineError("Invalid poule size: expected 3 or 4 entries, got " + std::to_string(poule.size()));
  return EliminationSeeder::createFromTable(poule);
}

// An unknown tree throws before the number of poules is looked at.
std::optional<std::vector<Side>> PouleDraw::createFinalsOrder(const std::vector<std::vector<Side>>& placesPerPoule,
                                                              const std::string& tree) {
  int offset = 0;
  if (tree == "principale")
    offset = 0;
  else if (tree == "complementaire")
    offset = 2;
  else
    throw UnreachableCaseError(Json(tree));
  // Pairs of poule index and place index (from 0).
  static const std::vector<std::pair<int, int>> two = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // In these tables the better place of each poule comes before any second one, and the poule
  // order changes for the second half.
  static const std::vector<std::pair<int, int>> three = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
  static const std::vector<std::pair<int, int>> four = {{0, 0}, {3, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {0, 1}, {3, 1}};
  const std::vector<std::pair<int, int>>* order = nullptr;
  switch (placesPerPoule.size()) {
    case 2:
      order = &two;
      break;
    case 3:
      order = &three;
      break;
    case 4:
      order = &four;
      break;
    default:
      return std::nullopt;
  }
  std::vector<Side> ranked;
  for (const auto& entry : *order) {
    const auto& places = placesPerPoule[entry.first];
    // For "complementaire" the pair {0, 1} reads place index 3 of poule 0. A poule of three has no
    // such place, so it is skipped and later finishers move up.
    std::size_t place = static_cast<std::size_t>(entry.second + offset);
    if (place < places.size() && places[place].isFilled()) ranked.push_back(places[place]);
  }
  return ranked;
}

// The last round is the barrage; the others are numbered from 1. With three rounds, indexes 0 and
// 1 become poule rounds 1 and 2.
std::optional<RoundName> PoulesMode::generateRoundName(int roundIndex, int numRounds) const {
  RoundName name;
  if (roundIndex == numRounds - 1) {
    name.name = "BARRAGE";
  } else {
    name.name = "POULE_ROUND";
    name.nameParams["index"] = roundIndex + 1;
  }
  return name;
}

bool PoulesMode::isCheckInValid(const std::string&, const EntryIds& entries) {
  return PouleDraw::isValidPouleEntryCount(static_cast<int>(entries.size()));
}

DrawRounds PoulesMode::initializeFromSeed(const Seed& seed, const Json&) { return PouleBracket::updateBracket(seed); }

// Returns the whole bracket with the new results worked in, not one additional round. The first
// round serves as the seed.
DrawRounds PoulesMode::newRound(const EntryIds&, const DrawRounds& rounds, const WinnerMatrix& winners, const Json&,
                                const std::string&, const EntryMetaMap&) {
  if (rounds.empty()) return {};
  return PouleBracket::updateBracket(rounds.front(), winners);
}

ZEL_REGISTER_MODE(POULES, PoulesMode);

}  // namespace zel::modes
