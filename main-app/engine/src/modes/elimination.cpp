/*
 * Builds knockout draws as columns of matches, and rebuilds them from results. A seed (the first
 * column, one match with one or two sides per pair) is the only input a bracket keeps; each update
 * starts again from it and replays the known winners column by column, so a changed result reaches
 * every later match. Single elimination is the core: double elimination runs it for the winner
 * bracket and feeds its losers into a second bracket, and the player-mixing variant reuses it with
 * another way of placing winners. The seeders turn rankings or group tables into seeds, and the
 * mode classes at the end connect all this to the stored rounds. The free functions fix the column
 * layout that the brackets, the round order and the round names share.
 */
#include "modes/elimination.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "modes/list_helpers.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zel::modes {

namespace {

// Smallest k with 2^k >= x: 5 gives 3, 8 gives 3, and anything up to 1 gives 0.
int ceilLog2(long long x) {
  int k = 0;
  while ((1LL << k) < x) ++k;
  return k;
}

// Zero is excluded by hand because the bit test alone would accept it; seedElimination relies on
// this to refuse an empty seed.
bool isPowerOfTwo(std::size_t x) { return x != 0 && (x & (x - 1)) == 0; }

// A missing column or match counts as undecided, so winner matrices with empty columns, such as
// the one splitRounds inserts, can be read without checks at the call.
Winner winnerAt(const WinnerMatrix& winners, std::size_t column, std::size_t match) {
  if (column >= winners.size() || match >= winners[column].size()) return std::nullopt;
  return winners[column][match];
}

MatchSides emptyMatch() { return MatchSides{Side(), Side()}; }

[[noreturn]] void outOfBounds(int index, int count) {
  throw EngineError("Index " + std::to_string(index) + " is out of bounds for column count " + std::to_string(count));
}

// 2^30: the largest power of two a 32-bit whole number holds.
constexpr int kLargestExponent = 30;
constexpr long long kLargestPowerOfTwo = 1LL << kLargestExponent;

// Counts two places for each match, also for a bye: 4 matches give 8 even if only 5 entries play.
int seedSize(const Seed& seed) { return powerOfTwoAtLeast(static_cast<long long>(seed.size()) * 2); }

}  // namespace

// ---- arithmetic ---------------------------------------------------------------------

int powerOfTwoAtLeast(long long n) {
  // Must come before the loop: above 2^30 the doubling below would overflow int before reaching n.
  if (n > kLargestPowerOfTwo)
    throw limits::RangeError("No power of two at least " + std::to_string(n) + " fits in a 32-bit whole number");
  // Zero, one and negative numbers all give 1; 5 gives 8.
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// Counts the rounds plus one column for third place, which sits just before the final. Size 8 has
// 4 columns: quarter-finals, semi-finals, third place, final. Size 2 has no semi-finals and so no
// third place, just the final.
int winnerBracketColumns(int size) {
  if (size <= 1) size = 2;
  if (size == 2) return 1;
  return ceilLog2(size - 1) + 1;
}

int matchesInWinnerColumn(int column, int columnCount) {
  if (column > columnCount) outOfBounds(column, columnCount);
  // The extra 2 accounts for the final and the third-place column. With 4 columns the exponents
  // are 2, 1, 0 and -1, giving 4, 2, 1 and 1 matches.
  const long long exponent = static_cast<long long>(columnCount) - column - 2;
  if (exponent <= 0) return 1;
  if (exponent > kLargestExponent) outOfBounds(column, columnCount);  // no such column fits in 32 bits
  return 1 << exponent;
}

// Two columns for each halving, one in which survivors of the loser bracket meet and one in which
// they face losers from the winner bracket, plus the grand final. Size 8 gives 5, size 4 gives 3,
// and size 2 only the grand final.
int loserBracketColumns(int size) { return ceilLog2(size / 2) * 2 + 1; }

int matchesInLoserColumn(int column, int columnCount) {
  if (column >= columnCount) outOfBounds(column, columnCount);
  if (column == columnCount - 1) return 1;
  // The integer division makes columns come in pairs of equal length: with 5 columns the counts
  // are 2, 2, 1, 1 and, by the check above, 1 for the grand final.
  const long long exponent = (static_cast<long long>(columnCount) - column - 2) / 2;
  if (exponent > kLargestExponent) outOfBounds(column, columnCount);
  return 1 << exponent;
}

// Largest number of entries that fills whole matches: 11 entries with 2 players per team give 8. A
// team size of zero or less gives 0 instead of dividing by zero.
int playableCount(int n, int playersPerTeam) {
  int perMatch = 2 * playersPerTeam;
  if (perMatch <= 0) return 0;
  return n / perMatch * perMatch;
}

// The epsilon lifts values stored just below a half: 1.005 is slightly less than that in binary,
// but still becomes 1.01.
double roundTo2Decimals(double x) {
  // Halves round up, as everywhere in the standings.
  return std::floor((x + DBL_EPSILON) * 100 + 0.5) / 100;
}

std::vector<Side> sidesOf(const EntryIds& ids) {
  std::vector<Side> sides;
  for (const auto& id : ids) sides.emplace_back(id);
  return sides;
}

// ---- single elimination -----------------------------------------------------------------

Bracket EliminationBracket::createWinnerBracket(int size) {
  int columns = winnerBracketColumns(size);
  Bracket bracket;
  for (int c = 0; c < columns; ++c) bracket.emplace_back(matchesInWinnerColumn(c, columns), emptyMatch());
  return bracket;
}

WinnerMatrix EliminationBracket::createEmptyWinners(int size) {
  int columns = winnerBracketColumns(size);
  WinnerMatrix winners;
  for (int c = 0; c < columns; ++c) winners.emplace_back(matchesInWinnerColumn(c, columns), std::nullopt);
  return winners;
}

// Throws unless the number of matches is a power of two, which also refuses an empty seed. After
// that check the first column has exactly as many matches as the seed and can be replaced whole,
// byes included.
Bracket EliminationBracket::seedElimination(const Seed& seed) {
  int size = seedSize(seed);
  if (!isPowerOfTwo(seed.size()))
    throw EngineError("Invalid number of entries in seed (" + std::to_string(seed.size()) +
                      ") for elimination of size " + std::to_string(size));
  Bracket bracket = createWinnerBracket(size);
  bracket[0] = seed;
  return bracket;
}

Seed EliminationBracket::getSeedFromBracket(const Bracket& rounds) { return rounds.empty() ? Seed() : rounds.front(); }

// The number of sides decides what happens: a match without sides expects nobody and ignores the
// call, a match with one side takes the newcomer whatever `first` says, and only a full match uses
// it to pick the place.
void EliminationBracket::updateMatch(MatchSides& match, const Side& side, bool first) {
  if (match.empty()) return;
  if (match.size() == 1) {
    match[0] = side;
    return;
  }
  match[first ? 0 : 1] = side;
}

// Takes one expected side away: two sides become one, keeping a filled side if there is one, and
// one side becomes none. Calling it twice therefore empties a match, which createLooserBracket
// uses for two byes.
void EliminationBracket::reduceMatchLength(MatchSides& match) {
  if (match.size() >= 2) {
    Side kept = match[0].isFilled() ? match[0] : match[1].isFilled() ? match[1] : Side();
    match = MatchSides{kept};
  } else {
    match.clear();
  }
}

// A match with one side is a bye, so its filled side wins without a result. With two sides the
// winner must be 0 or 1 and that side must be filled; otherwise the match is still open.
std::optional<Side> EliminationBracket::getWinner(const MatchSides& match, const Winner& winner) {
  if (match.size() == 1) return match[0].isFilled() ? std::optional<Side>(match[0]) : std::nullopt;
  if (match.size() == 2 && winner && (*winner == 0 || *winner == 1)) {
    const Side& side = match[static_cast<std::size_t>(*winner)];
    if (side.isFilled()) return side;
  }
  return std::nullopt;
}

// A bye has no loser, so nothing drops out of it.
std::optional<Side> EliminationBracket::getLoser(const MatchSides& match, const Winner& winner) {
  if (match.size() == 2 && winner && (*winner == 0 || *winner == 1)) {
    const Side& side = match[static_cast<std::size_t>(1 - *winner)];
    if (side.isFilled()) return side;
  }
  return std::nullopt;
}

// Replays the results over a fresh bracket. `placeWinner` decides how a side enters its next
// match, and receives semi-final losers as well as winners. An empty matrix means no results yet;
// otherwise it needs one column for each bracket column, third place included, or the call throws.
Bracket EliminationBracket::updateBracket(const Seed& seed, const WinnerMatrix& winners,
                                          const PlaceWinner& placeWinner) {
  Bracket bracket = seedElimination(seed);
  const int n = static_cast<int>(bracket.size());
  const WinnerMatrix w = winners.empty() ? createEmptyWinners(seedSize(seed)) : winners;
  if (static_cast<int>(w.size()) != n)
    throw EngineError("Invalid number of winners (" + std::to_string(w.size()) + ") for bracket of size " +
                      std::to_string(n));
  // Columns in order, so winners of byes and of earlier columns move on at once.
  for (int c = 0; c + 2 < n; ++c) {
    // Column n - 2 is third place, so the semi-finals are at n - 3 and their winners must skip a
    // column to reach the final. With size 8 (n = 4), column 1 sends winners to column 3 and
    // losers to column 2.
    const bool semiFinal = c == n - 3;
    for (std::size_t m = 0; m < bracket[c].size(); ++m) {
      const bool first = m % 2 == 0;
      Winner value = winnerAt(w, c, m);
      if (auto winner = getWinner(bracket[c][m], value)) {
        // Matches 2k and 2k + 1 feed match k of the next column, the even one into the first
        // place.
        MatchSides& target = semiFinal ? bracket[n - 1][0] : bracket[c + 1][m / 2];
        placeWinner(target, *winner, first);
      }
      if (semiFinal) {
        if (auto loser = getLoser(bracket[c][m], value)) placeWinner(bracket[n - 2][0], *loser, first);
      }
    }
  }
  return bracket;
}

// ---- double elimination ---------------------------------------------------------------------

Bracket DoubleEliminationBracket::createLooserBracket(const Seed& seed) {
  const int size = seedSize(seed);
  const int columns = loserBracketColumns(size);
  Bracket bracket;
  for (int c = 0; c < columns; ++c) bracket.emplace_back(matchesInLoserColumn(c, columns), emptyMatch());
  if (columns < 3) return bracket;  // a single match has no loser bracket before the grand final
  // A bye in the first winner column sends no loser down, so the loser match fed by that pair
  // expects one side fewer.
  for (std::size_t m = 0; m < seed.size(); ++m) {
    if (seed[m].size() == 1 && m / 2 < bracket[0].size()) EliminationBracket::reduceMatchLength(bracket[0][m / 2]);
  }
  // A loser match emptied by two byes has no winner to pass on, so the match after it shrinks to
  // the side dropping in from the winner bracket. If seed matches 0 and 1 of 4 are byes, loser
  // match 0 of column 0 becomes empty and match 0 of column 1 keeps one side, which then moves on
  // unopposed.
  for (std::size_t m = 0; m < bracket[0].size(); ++m) {
    if (!bracket[0][m].empty()) continue;
    Target t = nextLoserSlot(0, static_cast<int>(m));
    EliminationBracket::reduceMatchLength(bracket[t.column][t.match]);
  }
  return bracket;
}

WinnerMatrix DoubleEliminationBracket::createLooserWinners(int size) {
  const int columns = loserBracketColumns(size);
  WinnerMatrix winners;
  for (int c = 0; c < columns; ++c) winners.emplace_back(matchesInLoserColumn(c, columns), std::nullopt);
  return winners;
}

// Chooses the loser match for a loser of a winner column, so that losers cross over instead of
// landing beside the opponents they came from. The result is a permutation of 0 to matchCount - 1,
// so no two losers share a slot. Column 1 is mirrored; later columns swap within each half, with r
// as a one-based position. For column 2 with 4 matches, matches 0 to 3 go to 1, 0, 3, 2; for
// column 3 with 4 matches they go to 2, 3, 0, 1.
int DoubleEliminationBracket::loserDropSlot(int column, int matchCount, int match) {
  if (column == 1) return matchCount - match - 1;
  const int h = matchCount / 2;
  int r = match >= h ? matchCount + h - match : h - match;
  if (h > 2) r = r % 2 == 0 ? r - 1 : r + 1;
  return column % 2 == 1 ? matchCount - r : r - 1;
}

DoubleEliminationBracket::Target DoubleEliminationBracket::loserDropTarget(int column, int match, int winnerColumns) {
  // The final is counted as if the third-place column before it did not exist. With 4 winner
  // columns, the loser of column 3 is treated as column 2 and drops into loser column 3, the last
  // one before the grand final.
  int c = column == winnerColumns - 1 ? winnerColumns - 2 : column;
  Target t;
  if (c == 0) {
    // First-round losers meet each other, two neighbouring matches filling one loser match.
    t.column = 0;
    t.match = match / 2;
    t.place = match % 2;
    return t;
  }
  // Later losers enter odd loser columns at place 1; nextLoserSlot keeps place 0 there for the
  // survivor coming from the loser bracket.
  t.column = 2 * c - 1;
  t.match = loserDropSlot(c, matchesInWinnerColumn(c, winnerColumns), match);
  t.place = 1;
  return t;
}

// From an even column the winner keeps its match number, because the next opponent drops in from
// the winner bracket. From an odd column two winners meet, so match numbers halve: match 3 of
// column 1 goes to match 1 of column 2, place 1.
DoubleEliminationBracket::Target DoubleEliminationBracket::nextLoserSlot(int column, int match) {
  Target t;
  t.column = column + 1;
  t.match = column % 2 == 0 ? match : match / 2;
  t.place = t.column % 2 == 1 ? 0 : match % 2;
  return t;
}

// Runs the winner bracket first, then drops its losers, then moves the loser bracket on, and fills
// the grand final last; each step reads what the one before has placed. The winners of the loser
// bracket come before those of the winner bracket in the parameters.
std::pair<Bracket, Bracket> DoubleEliminationBracket::updateBracket(const Seed& seed, const WinnerMatrix& loserWinners,
                                                                    const WinnerMatrix& winnerWinners) {
  Bracket winnerBracket = EliminationBracket::updateBracket(seed, winnerWinners);
  const int n = static_cast<int>(winnerBracket.size());
  const int size = seedSize(seed);
  const int columns = loserBracketColumns(size);
  const WinnerMatrix lw = loserWinners.empty() ? createLooserWinners(size) : loserWinners;
  if (static_cast<int>(lw.size()) != columns)
    throw EngineError("Invalid number of entries in looserWinners (" + std::to_string(lw.size()) +
                      ") for elimination of size " + std::to_string(columns));
  Bracket loserBracket = createLooserBracket(seed);
  if (columns >= 3) {
    for (int c = 0; c < n; ++c) {
      if (c == n - 2) continue;  // the third-place column is never played
      for (std::size_t m = 0; m < winnerBracket[c].size(); ++m) {
        auto loser = EliminationBracket::getLoser(winnerBracket[c][m], winnerAt(winnerWinners, c, m));
        if (!loser) continue;
        Target t = loserDropTarget(c, static_cast<int>(m), n);
        EliminationBracket::updateMatch(loserBracket[t.column][t.match], *loser, t.place == 0);
      }
    }
    // Columns must go in ascending order, so that a survivor placed in one column can move on from
    // it in the same pass. The last column before the grand final is left out, as its winner is
    // placed separately below.
    for (int c = 0; c + 2 < columns; ++c) {
      for (std::size_t m = 0; m < loserBracket[c].size(); ++m) {
        auto winner = EliminationBracket::getWinner(loserBracket[c][m], winnerAt(lw, c, m));
        if (!winner) continue;
        Target t = nextLoserSlot(c, static_cast<int>(m));
        EliminationBracket::updateMatch(loserBracket[t.column][t.match], *winner, t.place == 0);
      }
    }
  }
  auto finalWinner = EliminationBracket::getWinner(winnerBracket[n - 1][0], winnerAt(winnerWinners, n - 1, 0));
  std::optional<Side> loserFinalWinner;
  if (columns >= 2)
    loserFinalWinner = EliminationBracket::getWinner(loserBracket[columns - 2][0], winnerAt(lw, columns - 2, 0));
  // The winner-bracket champion takes the first place and the loser-bracket champion the second;
  // whoever is not known yet stays an empty side.
  loserBracket[columns - 1][0] = MatchSides{finalWinner.value_or(Side()), loserFinalWinner.value_or(Side())};
  return {winnerBracket, loserBracket};
}

// Interleaves both brackets into the order of play and leaves out the third-place column. For size
// 8, with W and L for the columns of the two brackets, the rounds are W0, L0, W1, L1, L2, W3, L3,
// L4. splitRounds and the round names depend on exactly this order.
DrawRounds DoubleEliminationBracket::bracketToRounds(const Bracket& winnerBracket, const Bracket& loserBracket) {
  DrawRounds rounds;
  const int n = static_cast<int>(winnerBracket.size());
  const int columns = static_cast<int>(loserBracket.size());
  if (n > 0) rounds.push_back(winnerBracket[0]);
  for (int a = 0; a + 3 <= columns; ++a) {
    rounds.push_back(loserBracket[a]);
    if (a % 2 == 0) {
      int wc = a / 2 + 1;
      // Steps over the third-place column to the final, which takes its turn instead.
      if (wc == n - 2) wc = n - 1;
      if (wc < n) rounds.push_back(winnerBracket[wc]);
    }
  }
  for (int c = columns >= 2 ? columns - 2 : 0; c < columns; ++c) rounds.push_back(loserBracket[c]);
  return rounds;
}

namespace {
// Reverses bracketToRounds by position alone, for matches as well as for winners: rounds 0, 2, 5,
// 8 and so on belong to the winner bracket, the others to the loser bracket.
template <typename Column>
std::pair<std::vector<Column>, std::vector<Column>> splitRounds(const std::vector<Column>& rounds) {
  std::vector<Column> winner, loser;
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    bool toWinner = i == 0 || (i >= 2 && (i - 2) % 3 == 0);
    (toWinner ? winner : loser).push_back(rounds[i]);
  }
  // Puts back an empty third-place column before the final. Without it the final would sit one
  // column too early and the column count check in EliminationBracket::updateBracket would throw.
  if (winner.size() >= 2) winner.insert(winner.end() - 1, Column());
  return {winner, loser};
}
}  // namespace

std::pair<Bracket, Bracket> DoubleEliminationBracket::roundsToBrackets(const DrawRounds& rounds) {
  return splitRounds(rounds);
}

std::pair<WinnerMatrix, WinnerMatrix> DoubleEliminationBracket::roundsToBrackets(const WinnerMatrix& winners) {
  return splitRounds(winners);
}

// ---- lord have mercy -------------------------------------------------------------------------

void LordHaveMercyService::updateMatch(MatchSides& match, const Side& winner, bool first) {
  if (!winner.isPlayers()) throw EngineError("LordHaveMercyService.updateMatch: winner must be an array");
  const std::size_t place = first ? 0 : 1;
  if (match.size() < 2) match.resize(2);
  for (std::size_t s = 0; s < 2; ++s) {
    if (!match[s].isPlayers()) match[s] = Side(PlayerSlots{std::nullopt, std::nullopt});
    PlayerSlots& slots = match[s].playerSlots();
    if (slots.size() < 2) slots.resize(2);
    const PlayerSlots& from = winner.playerSlots();
    slots[place] = s < from.size() ? from[s] : std::nullopt;
  }
}

Bracket LordHaveMercyService::updateBracket(const Seed& seed, const WinnerMatrix& winners) {
  return EliminationBracket::updateBracket(seed, winners, LordHaveMercyService::updateMatch);
}

// ---- seeders -------------------------------------------------------------------------------------

std::vector<int> EliminationSeeder::fold(int size) {
  std::vector<int> list;
  for (int i = 0; i < size; ++i) list.push_back(i);
  for (int w = 1; w < size / 2; w *= 2) {
    std::vector<int> next;
    std::size_t lo = 0, hi = list.size();
    while (lo < hi) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(w) && lo < hi; ++i) next.push_back(list[lo++]);
      std::vector<int> tail;
      for (std::size_t i = 0; i < static_cast<std::size_t>(w) && lo < hi; ++i) tail.push_back(list[--hi]);
      next.insert(next.end(), tail.begin(), tail.end());
    }
    list = next;
  }
  std::vector<int> out(list.begin(), list.begin() + list.size() / 2);
  for (std::size_t i = list.size(); i > list.size() / 2; --i) out.push_back(list[i - 1]);
  return out;
}

Seed EliminationSeeder::createFromTable(const std::vector<Side>& ranked, int size) {
  if (ranked.empty()) return {};
  // One or two entries form a single match that keeps two sides, so a lone entry faces an empty
  // side and does not count as a bye.
  if (ranked.size() <= 2) return {MatchSides{ranked[0], ranked.size() > 1 ? ranked[1] : Side()}};
  const int n = static_cast<int>(ranked.size());
  if (size < n) size = powerOfTwoAtLeast(n);
  std::vector<Side> padded = ranked;
  // The added sides are empty, and the loop below leaves them out, which turns their opponents'
  // matches into byes. Five entries in size 8 give the matches 0 alone, 4 against 3, 2 alone and 1
  // alone, so the three best have the byes.
  padded.resize(static_cast<std::size_t>(size));
  std::vector<int> order = fold(size);
  Seed seed;
  for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
    const Side& a = padded[order[i]];
    const Side& b = padded[order[i + 1]];
    MatchSides match;
    if (a.isFilled()) match.push_back(a);
    if (b.isFilled()) match.push_back(b);
    seed.push_back(std::move(match));
  }
  return seed;
}

Seed EliminationSeeder::createFromGroups(const std::vector<std::vector<Side>>& groups) {
  return createFromTable(SeparationSeeder::createSeparationOrder(groups));
}

// Orders the entries of all groups for createFromTable, so that members of one group meet as late
// as this greedy choice allows. Equal ranks stay together: all firsts, then all seconds. Groups A
// and B with two entries each give a1, b1, a2, b2, which fold pairs as a1 against b2 and a2
// against b1.
std::vector<Side> SeparationSeeder::createSeparationOrder(const std::vector<std::vector<Side>>& input) {
  std::vector<std::vector<Side>> groups;
  std::size_t n = 0, longest = 0;
  for (const auto& g : input) {
    if (g.empty()) continue;
    groups.push_back(g);
    n += g.size();
    longest = std::max(longest, g.size());
  }
  const int size = powerOfTwoAtLeast(std::max<int>(2, static_cast<int>(n)));
  std::vector<int> positions = EliminationSeeder::fold(size);
  std::vector<int> slotOf(static_cast<std::size_t>(size), 0);
  // Inverts the fold: slotOf tells where in the bracket a seed number will land.
  for (std::size_t i = 0; i < positions.size(); ++i) slotOf[positions[i]] = static_cast<int>(i);
  std::vector<std::vector<int>> taken(groups.size());
  std::vector<int> lastSeed(groups.size(), -1);
  // Counts the group's entries already placed in the block around the slot, for widths 2, 4 and so
  // on below the full size. Vectors compare from the left, so avoiding a clash in the first round
  // outweighs avoiding one in any later round.
  auto cost = [&](std::size_t group, int slot) {
    std::vector<int> vector;
    for (int width = 2; width < size; width *= 2) {
      int start = slot / width * width;
      int count = 0;
      for (int s : taken[group])
        if (s >= start && s < start + width) ++count;
      vector.push_back(count);
    }
    return vector;
  };
  std::vector<Side> order;
  for (std::size_t f = 0; f < longest; ++f) {
    std::vector<std::size_t> candidates;
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (groups[g].size() > f) candidates.push_back(g);
    while (!candidates.empty()) {
      const int seedNumber = static_cast<int>(order.size());
      const int slot = slotOf[seedNumber];
      std::size_t best = 0;
      std::vector<int> bestCost = cost(candidates[0], slot);
      for (std::size_t i = 1; i < candidates.size(); ++i) {
        std::vector<int> c = cost(candidates[i], slot);
        // On equal cost the group that received the latest seed number goes first. Among the
        // firsts no group has a seed yet, so the input order of the groups stands.
        if (c < bestCost || (c == bestCost && lastSeed[candidates[i]] > lastSeed[candidates[best]])) {
          best = i;
          bestCost = c;
        }
      }
      std::size_t group = candidates[best];
      order.push_back(groups[group][f]);
      taken[group].push_back(slot);
      lastSeed[group] = seedNumber;
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
    }
  }
  return order;
}

// Pairs neighbours in ranking order, first with second, third with fourth; with an odd count the
// last entry gets a match with one side.
Seed DirectPlayoffsSeeder::createMatchesFromTable(const std::vector<Side>& list) {
  Seed seed;
  for (std::size_t i = 0; i < list.size(); i += 2) {
    MatchSides match{list[i]};
    if (i + 1 < list.size()) match.push_back(list[i + 1]);
    seed.push_back(std::move(match));
  }
  return seed;
}

Seed DirectPlayoffsSeeder::createSeedFromGroups(const std::vector<std::vector<Side>>& groups) {
  return createMatchesFromTable(interleave(groups));
}

// ---- modes ------------------------------------------------------------------------------------------

std::optional<RoundName> EliminationMode::generateRoundName(int roundIndex, int numRounds) const {
  RoundName name;
  if (roundIndex == numRounds - 2) {
    name.name = "THIRD_PLACE";
    return name;
  }
  name.name = "FINALS";
  name.nameParams["denominator"] = matchesInWinnerColumn(roundIndex, numRounds);
  return name;
}

DrawRounds EliminationMode::initializeFromSeed(const Seed& seed, const Json&) {
  return EliminationBracket::updateBracket(seed);
}

// Only the first stored round is used, as the seed; the later ones are rebuilt from the winners,
// so repeating the call with the same results gives the same draw.
DrawRounds EliminationMode::newRound(const EntryIds&, const DrawRounds& rounds, const WinnerMatrix& winners,
                                     const Json&, const std::string&, const EntryMetaMap&) {
  if (rounds.empty()) return {};
  return EliminationBracket::updateBracket(rounds.front(), winners);
}

// Turns a one-based round number into a running number within the loser bracket, skipping the
// winner rounds in between: rounds 2, 4, 5 and 7 give 1, 2, 3 and 4.
int loserBracketRoundIndex(int roundNumber) {
  return static_cast<int>(std::floor((roundNumber - 2) / 3.0 * 2 + 0.5)) + 1;
}

// Follows the order of bracketToRounds, where every third round belongs to the winner bracket. The
// last two rounds are tested first: they are the grand final and the last loser-bracket match,
// whose loser ends up third. With 8 rounds, rounds 3 and 6 are winner rounds 1 and 2.
std::optional<RoundName> DoubleEliminationMode::generateRoundName(int roundIndex, int numRounds) const {
  const int t = roundIndex + 1;
  RoundName name;
  if (t == numRounds) {
    name.name = "FINALS";
    name.nameParams["denominator"] = 1;
  } else if (t == numRounds - 1) {
    name.name = "THIRD_PLACE";
  } else if (t == 1) {
    name.name = "BASE_ROUND";
  } else if (t % 3 == 0) {
    name.name = "WINNER_BRACKET";
    name.nameParams["index"] = t / 3;
  } else {
    name.name = "LOSER_BRACKET";
    name.nameParams["index"] = loserBracketRoundIndex(t);
  }
  return name;
}

DrawRounds DoubleEliminationMode::initializeFromSeed(const Seed& seed, const Json&) {
  auto brackets = DoubleEliminationBracket::updateBracket(seed, {}, {});
  return DoubleEliminationBracket::bracketToRounds(brackets.first, brackets.second);
}

DrawRounds DoubleEliminationMode::newRound(const EntryIds&, const DrawRounds& rounds, const WinnerMatrix& winners,
                                           const Json&, const std::string&, const EntryMetaMap&) {
  if (rounds.empty()) return {};
  auto stored = DoubleEliminationBracket::roundsToBrackets(rounds);
  auto split = DoubleEliminationBracket::roundsToBrackets(winners);
  // The first column of the winner bracket is the seed. The split pair holds the winner bracket
  // first, while updateBracket wants the loser winners first, hence the swapped order.
  auto brackets = DoubleEliminationBracket::updateBracket(stored.first.front(), split.second, split.first);
  return DoubleEliminationBracket::bracketToRounds(brackets.first, brackets.second);
}

DrawRounds LordHaveMercyMode::initializeFromSeed(const Seed& seed, const Json&) {
  return LordHaveMercyService::updateBracket(seed);
}

DrawRounds LordHaveMercyMode::newRound(const EntryIds&, const DrawRounds& rounds, const WinnerMatrix& winners,
                                       const Json&, const std::string&, const EntryMetaMap&) {
  if (rounds.empty()) return {};
  return LordHaveMercyService::updateBracket(rounds.front(), winners);
}

// Each round decides one pair of places: round index 0 is for places 1 and 2, index 1 for places 3
// and 4.
std::optional<RoundName> DirectPlayoffsMode::generateRoundName(int roundIndex, int) const {
  RoundName name;
  name.name = "DIRECT_PLAYOFFS_PLACE";
  name.nameParams["winner"] = 2 * roundIndex + 1;
  name.nameParams["loser"] = 2 * roundIndex + 2;
  return name;
}

DrawRounds DirectPlayoffsMode::initializeFromSeed(const Seed& seed, const Json&) {
  DrawRounds rounds;
  for (const auto& match : seed) rounds.push_back(DrawRound{match});
  return rounds;
}

// Results play no part here. Once there are at least as many rounds as pairs, the stored rounds
// are returned untouched; with fewer, all rounds are built anew from the order of the entry ids,
// replacing the stored ones.
DrawRounds DirectPlayoffsMode::newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix&,
                                        const Json&, const std::string&, const EntryMetaMap&) {
  Seed pairs = DirectPlayoffsSeeder::createMatchesFromTable(sidesOf(entryIds));
  if (rounds.size() >= pairs.size()) return rounds;
  return initializeFromSeed(pairs, Json::object());
}

ZEL_REGISTER_MODE(ELIMINATION, EliminationMode);
ZEL_REGISTER_MODE(DOUBLE_ELIMINATION, DoubleEliminationMode);
ZEL_REGISTER_MODE(LORD_HAVE_MERCY, LordHaveMercyMode);
ZEL_REGISTER_MODE(DIRECT_PLAYOFFS, DirectPlayoffsMode);

}  // namespace zel::modes
