#pragma once
// Knock-out brackets: single and double elimination, lord have mercy, direct
// playoffs, and the seeders that turn ranked lists into first-round matches.
//
// A bracket is a list of columns; a column is a list of matches (MatchSides).
// A fresh column holds matches of two empty sides; a first-round match with
// one side is a bye. Its winners are a WinnerMatrix of the same shape.
#include <functional>
#include <optional>
#include <utility>

#include "modes/mode.hpp"

namespace zel::modes {

using Bracket = DrawRounds;

// ---- bracket arithmetic ---------------------------------------------------------

// The smallest power of two >= n (1 for n <= 1). An n above 2^30, whose
// answer does not fit in an int, fails with a RangeError.
int powerOfTwoAtLeast(long long n);
// Size 1 counts as 2; size 2 has 1 column; otherwise ceil(log2(size - 1)) + 1:
// the regular rounds, the third-place column, the final.
int winnerBracketColumns(int size);
// 1 for the last two columns, else 2^(n - c - 2). c > n throws, as does a
// column whose count would not fit in an int.
int matchesInWinnerColumn(int column, int columnCount);
// ceil(log2(size / 2)) * 2 + 1; the last column is the grand final.
int loserBracketColumns(int size);
// 1 in the last column, else 2^floor((L - c - 2) / 2). c >= L throws, as does
// a column whose count would not fit in an int.
int matchesInLoserColumn(int column, int columnCount);
// The players that fill whole matches: floor(n / (2 t)) * 2 t.
int playableCount(int n, int playersPerTeam = 2);
double roundTo2Decimals(double x);

// ---- single elimination ----------------------------------------------------------

// Places a side into a match of a later column (first = comes from an even match).
using PlaceWinner = std::function<void(MatchSides& match, const Side& side, bool first)>;

struct EliminationBracket {
  // An empty bracket of the seed's size with the seed as first column. A seed
  // whose match count is not a power of two throws.
  static Bracket seedElimination(const Seed& seed);
  // The bracket filled from the seed and the winners (winners of byes move on
  // at once; a draw value names no side).
  static Bracket updateBracket(const Seed& seed, const WinnerMatrix& winners = {},
                               const PlaceWinner& placeWinner = updateMatch);
  static Seed getSeedFromBracket(const Bracket& rounds);
  static Bracket createWinnerBracket(int size);
  static WinnerMatrix createEmptyWinners(int size);

  static void updateMatch(MatchSides& match, const Side& side, bool first);
  // Two sides -> one (the first filled place, else an empty place); one -> none.
  static void reduceMatchLength(MatchSides& match);
  static std::optional<Side> getWinner(const MatchSides& match, const Winner& winner);
  static std::optional<Side> getLoser(const MatchSides& match, const Winner& winner);
};

// ---- double elimination ----------------------------------------------------------

struct DoubleEliminationBracket {
  // [winner bracket, loser bracket].
  static std::pair<Bracket, Bracket> updateBracket(const Seed& seed, const WinnerMatrix& loserWinners,
                                                   const WinnerMatrix& winnerWinners);
  static DrawRounds bracketToRounds(const Bracket& winnerBracket, const Bracket& loserBracket);
  // Splits stored rounds back into [winner bracket, loser bracket]; an empty
  // third-place column is put back before the winner bracket's last column.
  static std::pair<Bracket, Bracket> roundsToBrackets(const DrawRounds& rounds);
  static std::pair<WinnerMatrix, WinnerMatrix> roundsToBrackets(const WinnerMatrix& winners);
  // The empty loser bracket of a seed: first-round byes shorten the loser
  // matches they would feed.
  static Bracket createLooserBracket(const Seed& seed);
  static WinnerMatrix createLooserWinners(int size);
  // Where the loser of winner column c, match m drops: {loser column, match, place}.
  struct Target {
    int column = 0;
    int match = 0;
    int place = 0;
  };
  static Target loserDropTarget(int column, int match, int winnerColumns);
  static int loserDropSlot(int column, int matchCount, int match);
  static Target nextLoserSlot(int column, int match);
};

// ---- lord have mercy ---------------------------------------------------------------

struct LordHaveMercyService {
  // Winning teams are split: the first player to side 0 and the second to side
  // 1 of the next match, at player place 0 from an even match, 1 from an odd one.
  static Bracket updateBracket(const Seed& seed, const WinnerMatrix& winners = {});
  static void updateMatch(MatchSides& match, const Side& winner, bool first);
};

// ---- seeders ----------------------------------------------------------------------

struct EliminationSeeder {
  // Positions 0..size-1 folded so that the best seeds meet as late as possible.
  static std::vector<int> fold(int size);
  // Standard seeding with byes; size 0 = the next power of two of the list.
  static Seed createFromTable(const std::vector<Side>& ranked, int size = 0);
  static Seed createFromGroups(const std::vector<std::vector<Side>>& groups);
};

struct SeparationSeeder {
  // One ranked list in which entries of the same group meet as late as possible.
  static std::vector<Side> createSeparationOrder(const std::vector<std::vector<Side>>& groups);
};

struct DirectPlayoffsSeeder {
  // Positions 1-2, 3-4, ...; a last single entry is a bye.
  static Seed createMatchesFromTable(const std::vector<Side>& list);
  static Seed createMatchesFromSeed(const std::vector<Side>& list) { return createMatchesFromTable(list); }
  // The interleaved groups paired: A1-B1, A2-B2, ...
  static Seed createSeedFromGroups(const std::vector<std::vector<Side>>& groups);
};

std::vector<Side> sidesOf(const EntryIds& ids);

// ---- modes --------------------------------------------------------------------------

class EliminationMode : public TournamentMode {
 public:
  EliminationMode() : TournamentMode(ELIMINATION) {}
  std::optional<RoundName> generateRoundName(int roundIndex, int numRounds) const override;
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

class DoubleEliminationMode : public TournamentMode {
 public:
  DoubleEliminationMode() : TournamentMode(DOUBLE_ELIMINATION) {}
  std::optional<RoundName> generateRoundName(int roundIndex, int numRounds) const override;
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

// round((t - 2) / 3 * 2) + 1 for the 1-based round number t.
int loserBracketRoundIndex(int roundNumber);

class LordHaveMercyMode : public TournamentMode {
 public:
  LordHaveMercyMode() : TournamentMode(LORD_HAVE_MERCY) {}
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

class DirectPlayoffsMode : public TournamentMode {
 public:
  DirectPlayoffsMode() : TournamentMode(DIRECT_PLAYOFFS) {}
  std::optional<RoundName> generateRoundName(int roundIndex, int numRounds) const override;
  DrawRounds initializeFromSeed(const Seed& seed, const Json& options) override;
  DrawRounds newRound(const EntryIds& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                      const Json& options, const std::string& entryType, const EntryMetaMap& entryMeta) override;
};

}  // namespace zel::modes
