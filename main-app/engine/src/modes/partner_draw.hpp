/*
 * Draws tournament rounds through static functions that keep no state between calls: players,
 * earlier rounds, winners and options come in as arguments and the result goes back by value, so
 * the caller stores it and passes it in for the next draw. Candidate teams or entry orders are
 * compared through integer ratings taken against a DrawHistory. Functions that take a RandomSource
 * get it by non-const reference and so share the caller's generator; repeating a draw needs the
 * same generator state as well as the same inputs.
 */
#pragma once
// Partner draws: teams drawn from single players for every round (DYP,
// Monster DYP), the fixed-entry rounds of last one standing, their ratings,
// the bye penalty, single-match pre-draws and late check-in into a running round.
#include <optional>
#include <string>
#include <vector>

#include "modes/swiss_history.hpp"
#include "modes/swiss_types.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel::draw {

using Team = std::vector<Id>;
using Teams = std::vector<Team>;

// The players of a side (defined ids).
Team teamOf(const DrawSide& side);
// The way back from teamOf, but teamOf keeps defined ids only, so empty slots of a side are not
// carried through a round trip.
DrawSide sideOfTeam(const Team& team);

class DrawRating {
 public:
  static int getAgainstRating(const DrawHistory& history, const DrawMatch& match);
  static int getTeamRating(const DrawRound* lastRound, const Team& team);
  static int getMatchRating(const DrawHistory& history, const DrawRound* lastRound, const DrawMatch& match);
  static int getRoundRating(const DrawHistory& history, const Teams& teams, const DrawRound* lastRound);
  static int countRepeatedPartnerPairs(const DrawHistory& history, const Teams& teams);
  static int getMatchSimilarityScore(const DrawMatch& a, const DrawMatch& b);
  static int getMatchToRoundSimilarityScore(const DrawMatch& match, const DrawRound& round);
  // |sum of ranking positions of side A - those of side B|; ranking = players in rank order.
  static int getFairnessForMatch(const Team& sideA, const Team& sideB, const std::vector<Id>& ranking);
  // Worked example for the match measure: with ranking p1 to p4, {p1, p4} against {p2, p3} gives
  // |5 - 5| = 0, while {p1, p2} against {p3, p4} gives |3 - 7| = 4.
  static int getFairnessForRound(const Teams& teams, const std::vector<Id>& ranking);
};

class TeamDraw {
 public:
  static constexpr int MAX_SAMPLES = 20000;
  // A tenth of MAX_SAMPLES, which leaves room for a search without progress to end long before the
  // full 20000 samples.
  static constexpr int STAGNANT_SAMPLES = 2000;
  static constexpr int MAX_REPAIR_PASSES = 10;

  // One round: the first from the player order, later ones by the sampled search.
  static DrawRound calculateRound(const std::vector<Id>& players, const DrawRounds& previousRounds, int teamSize,
                                  bool flexible, RandomSource& random);
  // Takes neither history nor RandomSource, so the player order decides the teams; any shuffling
  // has to happen before the call.
  static DrawRound firstRound(const std::vector<Id>& players, int teamSize, bool flexible);
  static Teams createTeamsFromPlayerList(const std::vector<Id>& players, int teamSize, bool flexible);
  // Teams and resting players travel together because a choice of teams also fixes who sits out,
  // and calculateByePenalty rates exactly that second list.
  struct Combination {
    Teams teams;
    std::vector<Id> resting;
  };
  static Combination findBestRoundCombination(const DrawHistory& history, const std::vector<Id>& players,
                                              const DrawRounds& previousRounds, int teamSize, bool flexible,
                                              RandomSource& random);
  // roundNumber: 1-based number of the round being drawn.
  static double calculateByePenalty(const std::vector<Id>& byePlayers, const DrawHistory& history,
                                    const std::vector<Id>& players, int roundNumber, int teamSize);
  // Teams come in by value, so the caller's list stays unchanged unless the returned one is
  // assigned back; the same holds for optimizeMatchPairings.
  static Teams repairRepeatedPartnerPairs(Teams teams, const DrawHistory& history);
  static Teams optimizeMatchPairings(Teams teams, const DrawHistory& history);
  static bool canDrawWithoutByes(int count, int teamSize);
  // Only the list of teams is passed, so its order is the one place where a pairing chosen earlier
  // can be carried; don't reorder it before this call.
  static DrawRound createMatches(const Teams& teams);
};

class MonsterDypDraw {
 public:
  static DrawRound calculateMonsterDypRound(const std::vector<Id>& players, const DrawRounds& previousRounds,
                                            RandomSource& random);
  // Sees no earlier rounds, only the player order and the index, so a changed order between rounds
  // can change who meets whom.
  static DrawRound createOneOnOneRound(const std::vector<Id>& players, int roundIndex);
  static int calculateLivesOffset(const std::vector<double>& lives, int maxLostMatches);
  // Rounds and winners are separate structures and must describe the same rounds.
  static bool lastRoundComplete(const DrawRounds& rounds, const WinnerMatrix& winners);
};

class LastOneStandingDraw {
 public:
  static constexpr int MAX_RESTARTS = 1000;
  static constexpr int STAGNANT_PERMUTATIONS = 100;

  static DrawRound calculateTeamModeRound(const std::vector<Id>& entries, const DrawRounds& previousRounds,
                                          RandomSource& random);
  static DrawRound createFirstRound(const std::vector<Id>& entries);
  // The entries ordered so that the ones that must play come first.
  static std::vector<Id> getTeamsForRound(const std::vector<Id>& entries, const DrawHistory& history);
  // Both lists have the same type, so swapping players and entries compiles without an error. The
  // result is a flat order, the form getRoundRating scores, not a list of matches.
  static std::vector<Id> findBestRoundCombination(const std::vector<Id>& players, const std::vector<Id>& entries,
                                                  const DrawHistory& history, RandomSource& random);
  static int getRoundRating(const std::vector<Id>& order, const DrawHistory& history);
};

class MonsterDypPreDraw {
 public:
  static constexpr int maxSamples = 2000;
  static constexpr int stagnantLimit = 300;

  // The value -1 is no valid index and stands for no such round; test for it before indexing the
  // rounds. With no rounds yet, the default nextRound of 0 is the first index.
  struct RoundState {
    int runningRound = -1;
    int partialRound = -1;
    int nextRound = 0;
  };
  static std::optional<PreDrawResult> preDraw(const std::vector<Id>& players, const DrawRounds& rounds,
                                              const WinnerMatrix& winners, const Json& options, RandomSource& random);
  // Works without the winners, so the state can't reflect results; whether a round is finished is
  // a separate question for roundComplete.
  static RoundState getRoundState(const std::vector<Id>& players, const DrawRounds& rounds);
  static bool roundComplete(const DrawRounds& rounds, const WinnerMatrix& winners, int roundIndex);
  static std::vector<Id> playersInRound(const DrawRound& round);
  // The state holds plain indexes into rounds, so it must come from the same rounds and be
  // computed again once they change.
  static std::optional<PreDrawResult> drawRest(const std::vector<Id>& players, const DrawRounds& rounds,
                                               const RoundState& state, const Json& options, RandomSource& random);
  static std::optional<PreDrawResult> predrawMatch(const std::vector<Id>& players, const DrawRounds& rounds,
                                                   const WinnerMatrix& winners, const RoundState& state,
                                                   const Json& options, RandomSource& random);
  // An empty result means no match, so check it before use. The runningRound pointer is only
  // borrowed and must stay valid during the call.
  static std::optional<DrawMatch> findBestMatch(const std::vector<Id>& free, const std::vector<Id>& players,
                                                const DrawHistory& history, const DrawRound* runningRound, int teamSize,
                                                RandomSource& random);
  // Carries the history, players, round number and team size that calculateByePenalty also needs.
  static std::vector<Id> selectByeCandidates(const std::vector<Id>& candidates, int count, const DrawHistory& history,
                                             const std::vector<Id>& players, int roundNumber, int teamSize,
                                             RandomSource& random);
};

class MonsterDypLateCheckIn {
 public:
  // The rounds passed in are const; the late players appear only in the returned copy, which has
  // to replace the caller's rounds.
  static DrawRounds fillRunningRound(const std::vector<Id>& players, const DrawRounds& rounds,
                                     const WinnerMatrix& winners, const std::vector<Id>& newPlayers,
                                     const Json& options, RandomSource& random);
};

int teamSizeOption(const Json& options);  // numPlayersPerTeam, default 2

}  // namespace zel::draw
