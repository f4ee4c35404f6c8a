/*
 * Draws rounds in which partners and opponents change, as a search over random samples scored by
 * past rounds. TeamDraw forms teams and matches, DrawRating supplies the scores, and the monster
 * dyp classes build on both to draw a next round early or to fit late players into a running one.
 * LastOneStandingDraw pairs fixed entries with its own permutation search. The player list passed
 * in is also the ranking, so its order matters for first rounds, fairness and ties. In the rounds
 * built here a match with one side is a bye, and much of the code relies on that shape.
 */
#include "modes/partner_draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "modes/list_helpers.hpp"
#include "util/limits.hpp"

namespace zel::draw {

namespace {

// Players that fill whole matches.
int playable(int n, int teamSize) { return n / (2 * teamSize) * 2 * teamSize; }

// Pairs use the minimize strategy, every other team size maximize. canDrawWithoutByes and
// splitTeams must be given the same strategy, or the check would describe a different split from
// the one drawn.
modes::TeamSizeStrategy strategyFor(int teamSize) {
  return teamSize == 2 ? modes::TeamSizeStrategy::minimize : modes::TeamSizeStrategy::maximize;
}

// splitIntoTeams with the fixed case of seven players in teams of at most three
// under maximize: {p0, p4, p6}, {p1, p5}, {p2}, {p3}, whatever the minimum size.
Teams splitTeams(const std::vector<Id>& players, int maxSize, int minSize, modes::TeamSizeStrategy strategy) {
  if (players.size() == 7 && maxSize == 3 && strategy == modes::TeamSizeStrategy::maximize)
    return {{players[0], players[4], players[6]}, {players[1], players[5]}, {players[2]}, {players[3]}};
  return modes::splitIntoTeams(players, maxSize, minSize, strategy);
}

template <typename T>
void shuffleList(std::vector<T>& list, RandomSource& random) {
  modes::shuffleInPlace(list, random);
}

// Collects ids from byes as well as from two-sided matches and skips empty slots.
std::set<Id> idSet(const DrawRound& round) {
  std::set<Id> out;
  for (const auto& m : round)
    for (const auto& s : m)
      for (const auto& id : s.ids)
        if (id) out.insert(*id);
  return out;
}

// Players of a history by index; the draw's players come first, so their
// index is their ranking position.
std::vector<int> indicesOf(const DrawHistory& h, const std::vector<Id>& ids) {
  std::vector<int> out;
  out.reserve(ids.size());
  for (const auto& id : ids) out.push_back(h.indexOf(id));
  return out;
}

// Adds 25 for each earlier meeting between a player of one side and a player of the other. Two
// pairs that met once before as the same pairs cost 4 crossings, so 100. Negative indexes, players
// the history does not know, are skipped.
int againstOf(const DrawHistory& h, const std::vector<int>& a, const std::vector<int>& b) {
  int sum = 0;
  for (int x : a)
    for (int y : b)
      if (x >= 0 && y >= 0) sum += h.againstMatrix().get(x, y);
  return 25 * sum;
}

// Counts pairs, not occasions: two players who were partners three times still add 1. A team of
// three has three pairs to check.
int repeatedPairsOf(const DrawHistory& h, const std::vector<int>& team) {
  int count = 0;
  for (std::size_t i = 0; i < team.size(); ++i)
    for (std::size_t j = i + 1; j < team.size(); ++j)
      if (team[i] >= 0 && team[j] >= 0 && h.withMatrix().get(team[i], team[j]) > 0) ++count;
  return count;
}

// Sides of the two-sided matches of the last round, as sorted index lists.
std::vector<std::vector<int>> lastRoundSides(const DrawHistory& h, const DrawRound* lastRound) {
  // Built once per draw so that the sampling loop compares small integer lists instead of ids.
  // Byes are skipped, so having rested together is not counted as having been partners.
  std::vector<std::vector<int>> out;
  if (!lastRound) return out;
  for (const auto& m : *lastRound) {
    if (m.size() < 2) continue;
    for (const auto& s : m) {
      auto ids = indicesOf(h, s.defined());
      std::sort(ids.begin(), ids.end());
      out.push_back(ids);
    }
  }
  return out;
}

// Takes the team by value because std::includes needs both ranges sorted and the caller's order
// must stay. The whole team has to lie within one former side: two players out of a former team of
// three still cost 50.
int teamRatingOf(const std::vector<std::vector<int>>& sides, std::vector<int> team) {
  std::sort(team.begin(), team.end());
  for (const auto& s : sides)
    if (std::includes(s.begin(), s.end(), team.begin(), team.end())) return 50;
  return 0;
}

// `b` is null for a team without an opponent; then just the partner part is rated. Single players
// are skipped because they have no partner to repeat.
int matchRatingOf(const DrawHistory& h, const std::vector<std::vector<int>>& sides, const std::vector<int>& a,
                  const std::vector<int>* b) {
  int r = b ? againstOf(h, a, *b) : 0;
  if (a.size() > 1) r += teamRatingOf(sides, a);
  if (b && b->size() > 1) r += teamRatingOf(sides, *b);
  return r;
}

int sumOfInts(const std::vector<int>& v) {
  int s = 0;
  for (int x : v) s += x;
  return s;
}

// Works because an index is also a ranking position. Teams {0, 3} and {1, 2} differ by |3 - 3| =
// 0, while {0, 1} and {2, 3} differ by |1 - 5| = 4. A last team without an opponent adds nothing.
int fairnessOfTeams(const std::vector<std::vector<int>>& teams) {
  int f = 0;
  for (std::size_t t = 0; t + 1 < teams.size(); t += 2) f += std::abs(sumOfInts(teams[t]) - sumOfInts(teams[t + 1]));
  return f;
}

// The pointer refers into the caller's rounds, so it must not outlive them.
const DrawRound* lastOf(const DrawRounds& rounds) { return rounds.empty() ? nullptr : &rounds.back(); }

}  // namespace

// Empty slots are dropped, so the team can be shorter than the side.
Team teamOf(const DrawSide& side) { return side.defined(); }

DrawSide sideOfTeam(const Team& team) { return DrawSide::players(team); }

// A missing value or one below 1 falls back to 2, so callers can divide by the result. The range
// check therefore matters for the upper bound.
int teamSizeOption(const Json& options) {
  auto v = optionalNumber(options, "numPlayersPerTeam");
  if (!v || *v < 1) return 2;
  limits::checkNumberRange("numPlayersPerTeam", Json(*v), 1, limits::kMaxTeamSize);
  return static_cast<int>(*v);
}

// ---- ratings ------------------------------------------------------------------------

int DrawRating::getAgainstRating(const DrawHistory& history, const DrawMatch& match) {
  if (match.size() < 2) return 0;
  return againstOf(history, indicesOf(history, match[0].defined()), indicesOf(history, match[1].defined()));
}

// The id-based counterpart of teamRatingOf; the two must apply the same rule, since the sampling
// loop uses one and the public ratings the other. An empty team would match any side, which is why
// getMatchRating asks just for teams of two or more.
int DrawRating::getTeamRating(const DrawRound* lastRound, const Team& team) {
  if (!lastRound) return 0;
  for (const auto& m : *lastRound) {
    if (m.size() < 2) continue;
    for (const auto& s : m) {
      auto ids = s.defined();
      bool all = true;
      for (const auto& p : team)
        if (std::find(ids.begin(), ids.end(), p) == ids.end()) all = false;
      if (all) return 50;
    }
  }
  return 0;
}

// A bye has no opponents to rate but can still pay the 50 for a repeated team.
int DrawRating::getMatchRating(const DrawHistory& history, const DrawRound* lastRound, const DrawMatch& match) {
  int r = getAgainstRating(history, match);
  for (const auto& s : match) {
    auto team = s.defined();
    if (team.size() > 1) r += getTeamRating(lastRound, team);
  }
  return r;
}

// Neighbouring teams are opponents, as createMatches pairs them, so the order of `teams` changes
// the rating.
int DrawRating::getRoundRating(const DrawHistory& history, const Teams& teams, const DrawRound* lastRound) {
  int sum = 0;
  for (const auto& m : TeamDraw::createMatches(teams)) sum += getMatchRating(history, lastRound, m);
  return sum;
}

int DrawRating::countRepeatedPartnerPairs(const DrawHistory& history, const Teams& teams) {
  int count = 0;
  for (const auto& t : teams) count += repeatedPairsOf(history, indicesOf(history, t));
  return count;
}

// Counts distinct shared players whichever side they stand on: {a, b} against {c, d} and {a, c}
// against {e, f} score 2.
int DrawRating::getMatchSimilarityScore(const DrawMatch& a, const DrawMatch& b) {
  std::set<Id> inA;
  for (const auto& s : a)
    for (const auto& id : s.defined()) inA.insert(id);
  std::set<Id> shared;
  for (const auto& s : b)
    for (const auto& id : s.defined())
      if (inA.count(id)) shared.insert(id);
  return static_cast<int>(shared.size());
}

// Takes the closest single match, not a sum, so an empty round gives 0.
int DrawRating::getMatchToRoundSimilarityScore(const DrawMatch& match, const DrawRound& round) {
  int best = 0;
  for (const auto& m : round) best = std::max(best, getMatchSimilarityScore(match, m));
  return best;
}

// Sums the ranking positions, counted from 0, of both sides and compares them. An id missing from
// the ranking gets the position just past the end, as if ranked behind everyone.
int DrawRating::getFairnessForMatch(const Team& sideA, const Team& sideB, const std::vector<Id>& ranking) {
  auto pos = [&](const Id& id) {
    auto it = std::find(ranking.begin(), ranking.end(), id);
    return static_cast<int>(it - ranking.begin());
  };
  int a = 0, b = 0;
  for (const auto& p : sideA) a += pos(p);
  for (const auto& p : sideB) b += pos(p);
  return std::abs(a - b);
}

int DrawRating::getFairnessForRound(const Teams& teams, const std::vector<Id>& ranking) {
  int f = 0;
  for (std::size_t t = 0; t + 1 < teams.size(); t += 2) f += getFairnessForMatch(teams[t], teams[t + 1], ranking);
  return f;
}

// ---- team draw ------------------------------------------------------------------------

DrawRound TeamDraw::createMatches(const Teams& teams) {
  // Teams 0 and 1 meet, then 2 and 3, and so on. With an odd number the last team becomes a
  // one-sided match, so whichever team stands last is the one that rests.
  DrawRound round;
  for (std::size_t t = 0; t + 1 < teams.size(); t += 2)
    round.push_back({sideOfTeam(teams[t]), sideOfTeam(teams[t + 1])});
  if (teams.size() % 2) round.push_back({sideOfTeam(teams.back())});
  return round;
}

// Asks whether a flexible split places all players and gives an even number of teams. The case of
// seven has to mirror splitTeams: its teams of 3, 2, 1 and 1 make two matches. No players at all
// also counts as possible.
bool TeamDraw::canDrawWithoutByes(int count, int teamSize) {
  if (count == 0) return true;
  const int maxSize = std::max(3, teamSize);
  const auto strategy = strategyFor(teamSize);
  if (count == 7 && maxSize == 3 && strategy == modes::TeamSizeStrategy::maximize) return true;
  auto dist = modes::teamSizeDistribution(count, maxSize, 2, strategy);
  int teams = 0, placed = 0;
  for (const auto& d : dist) {
    teams += d.count;
    placed += d.count * d.size;
  }
  return teams > 0 && teams % 2 == 0 && placed == count;
}

// Without `flexible`, players beyond full teams are set aside so that the team count ends up odd
// and they land in the last team. With teams of two, 5 players give two pairs plus a team of one;
// 7 give three pairs, and the seventh joins the third. firstRound then lets that last team rest.
Teams TeamDraw::createTeamsFromPlayerList(const std::vector<Id>& players, int teamSize, bool flexible) {
  if (flexible) return splitTeams(players, std::max(3, teamSize), 2, strategyFor(teamSize));
  const std::size_t full = players.size() / teamSize * teamSize;
  std::vector<Id> dealt(players.begin(), players.begin() + full);
  std::vector<Id> aside(players.begin() + full, players.end());
  const int count = static_cast<int>(players.size()) / teamSize;
  Teams teams = count > 0 ? modes::dealIntoGroups(dealt, count) : Teams{};
  if (!aside.empty()) {
    if (teams.size() % 2 == 0)
      teams.push_back(aside);
    else
      teams.back().insert(teams.back().end(), aside.begin(), aside.end());
  }
  return teams;
}

// Uses no randomness: the ranking order alone decides. Eight players in pairs give four teams and
// the matches 0 against 2 and 1 against 3, while a flexible split pairs neighbours.
DrawRound TeamDraw::firstRound(const std::vector<Id>& players, int teamSize, bool flexible) {
  Teams teams = createTeamsFromPlayerList(players, teamSize, flexible);
  if (flexible) return createMatches(teams);
  // Team k against team k + m, a team left over sits out.
  const std::size_t m = teams.size() / 2;
  DrawRound round;
  for (std::size_t k = 0; k < m; ++k) round.push_back({sideOfTeam(teams[k]), sideOfTeam(teams[k + m])});
  if (teams.size() % 2) round.push_back({sideOfTeam(teams.back())});
  return round;
}

// Scores how unsuitable a group is to rest; lower is better. The largest weight, 10000 per bye
// above the fewest anyone has, spreads byes evenly before the smaller terms matter. `roundNumber`
// counts from 1 and is the round being drawn. With nobody resting the result is 0, and the
// long-streak part is skipped too.
double TeamDraw::calculateByePenalty(const std::vector<Id>& byePlayers, const DrawHistory& history,
                                     const std::vector<Id>& players, int roundNumber, int teamSize) {
  if (byePlayers.empty()) return 0;
  // Found over all players, not just the resting ones, because a bye is unfair relative to the
  // whole field. Players without statistics count as having no byes.
  int fewest = std::numeric_limits<int>::max();
  double meanMatches = 0;
  for (const auto& p : players) {
    const EntryStats* s = history.stats(p);
    fewest = std::min(fewest, s ? s->byeCount : 0);
    meanMatches += s ? s->numMatches : 0;
  }
  if (players.empty()) fewest = 0;
  if (!players.empty()) meanMatches /= static_cast<double>(players.size());
  double penalty = 0;
  std::set<Id> resting(byePlayers.begin(), byePlayers.end());
  for (const auto& p : byePlayers) {
    const EntryStats* s = history.stats(p);
    EntryStats st = s ? *s : EntryStats{};
    penalty += 10000.0 * (st.byeCount - fewest);
    if (st.lastBye >= 0) {
      // Measures how long ago the last bye was. In round number 4, a lastBye of 2 gives u = 0 and
      // costs 1000, 1 gives u = 1 and costs 10, 0 gives u = 2 and costs 5. Older byes cost
      // nothing.
      const int u = roundNumber - st.lastBye - 2;
      if (u == 0)
        penalty += 1000;
      else if (u == 1 || u == 2)
        penalty += 5 * (3 - u);
    }
    // Someone who has played less than the average should not rest again: 3 points per match below
    // the mean.
    if (st.numMatches < meanMatches) penalty += 3 * (meanMatches - st.numMatches);
  }
  // The streak of matches a player may have before playing on costs extra. Ten players in pairs
  // give ceil(10 / 4) + 1 = 4, so a player with a streak of 6 who does not rest adds 50 * 2 = 100.
  const int c = static_cast<int>(std::ceil(static_cast<double>(players.size()) / (2.0 * std::max(1, teamSize)))) + 1;
  for (const auto& p : players) {
    if (resting.count(p)) continue;
    const EntryStats* s = history.stats(p);
    if (s && s->consecutiveMatches > c) penalty += 50.0 * (s->consecutiveMatches - c);
  }
  return penalty;
}

// Swaps single players between two teams as long as that lowers their combined number of repeated
// pairs. Other teams are untouched by a swap, so the total falls with each one kept and the search
// cannot circle. Team sizes stay the same, and players outside `teams` are not considered.
Teams TeamDraw::repairRepeatedPartnerPairs(Teams teams, const DrawHistory& history) {
  auto repeated = [&](const Team& t) { return repeatedPairsOf(history, indicesOf(history, t)); };
  for (int pass = 0; pass < MAX_REPAIR_PASSES; ++pass) {
    bool kept = false;
    for (std::size_t t = 0; t < teams.size(); ++t) {
      if (repeated(teams[t]) == 0) continue;
      bool done = false;
      for (std::size_t o = 0; o < teams.size() && !done; ++o) {
        if (o == t) continue;
        // Taken before the trial swaps. Failed swaps are undone, so it holds until one is kept,
        // and then the loops for this team end.
        const int before = repeated(teams[t]) + repeated(teams[o]);
        for (std::size_t j = 0; j < teams[o].size() && !done; ++j)
          for (std::size_t i = 0; i < teams[t].size() && !done; ++i) {
            std::swap(teams[t][i], teams[o][j]);
            // Must be strictly lower; accepting equal counts could swap the same two players back
            // and forth. The first improvement is taken, and a team that still has repeats gets
            // its next turn in a later pass.
            if (repeated(teams[t]) + repeated(teams[o]) < before) {
              done = true;
              kept = true;
            } else {
              std::swap(teams[t][i], teams[o][j]);
            }
          }
      }
    }
    // A pass without a kept swap would repeat itself exactly, so more passes cannot help.
    if (!kept) break;
  }
  return teams;
}

// Keeps the teams and changes who meets whom, choosing the pair with the lowest against rating
// first. Fewer than four teams allow no second pairing of the paired teams.
Teams TeamDraw::optimizeMatchPairings(Teams teams, const DrawHistory& history) {
  if (teams.size() < 4) return teams;
  // Rounds down to an even number so that an odd last team stays out of the pairing and remains
  // last. With five teams k is 4 and six pairs are rated.
  const std::size_t k = teams.size() / 2 * 2;
  struct Pair {
    int rating;
    std::size_t a, b;
  };
  std::vector<Pair> pairs;
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = a + 1; b < k; ++b) {
      DrawMatch m = {sideOfTeam(teams[a]), sideOfTeam(teams[b])};
      pairs.push_back({DrawRating::getAgainstRating(history, m), a, b});
    }
  // The stable sort keeps equal ratings in the order they were listed, so teams that have not met
  // yet stay 0 against 1 and 2 against 3.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.rating < y.rating; });
  std::vector<char> used(k, 0);
  Teams out;
  for (const auto& p : pairs) {
    // All pairs among the k teams are listed and k is even, so skipping used teams still leaves
    // every team with an opponent.
    if (used[p.a] || used[p.b]) continue;
    used[p.a] = used[p.b] = 1;
    out.push_back(teams[p.a]);
    out.push_back(teams[p.b]);
  }
  for (std::size_t t = k; t < teams.size(); ++t) out.push_back(teams[t]);
  return out;
}

// Shuffles the players many times, cuts each shuffle into teams and resting players, and keeps the
// split with the lowest key. `history` has to be built from the same `players`, since their
// indexes go straight into its statistics and double as ranking positions.
TeamDraw::Combination TeamDraw::findBestRoundCombination(const DrawHistory& history, const std::vector<Id>& players,
                                                         const DrawRounds& previousRounds, int teamSize, bool flexible,
                                                         RandomSource& random) {
  const int count = static_cast<int>(players.size());
  // In a fixed draw just whole matches play: 11 players in pairs give 8 playing and 3 resting. A
  // flexible draw puts everyone into teams, so its resting list is empty.
  const int playing = flexible ? count : playable(count, teamSize);
  const int roundNumber = static_cast<int>(previousRounds.size()) + 1;
  std::vector<int> index = indicesOf(history, players);
  std::map<Id, int> where;
  for (int i = 0; i < count; ++i) where.emplace(players[i], index[i]);
  int fewest = std::numeric_limits<int>::max();
  for (int h : index) fewest = std::min(fewest, history.stats(h).byeCount);
  // Reads the one side of each bye in the newest round, which is where calculateRound puts the
  // resting players.
  std::set<Id> restedLast;
  if (!previousRounds.empty())
    for (const auto& m : previousRounds.back())
      if (m.size() == 1)
        for (const auto& id : m[0].defined()) restedLast.insert(id);
  const auto sides = lastRoundSides(history, lastOf(previousRounds));

  using Key = std::tuple<int, int, int, double, int>;
  bool haveBest = false;
  Key best{};
  Combination bestCombination;
  int stagnant = 0;
  std::vector<Id> order = players;
  for (int sample = 0; sample < MAX_SAMPLES; ++sample) {
    shuffleList(order, random);
    // The shuffle decides both who rests and who plays together, because the cut is made by
    // position.
    std::vector<Id> in(order.begin(), order.begin() + playing);
    std::vector<Id> out(order.begin() + playing, order.end());
    Teams teams;
    if (flexible)
      teams = splitTeams(in, std::max(3, teamSize), 2, strategyFor(teamSize));
    else if (playing > 0)
      teams = modes::dealIntoGroups(in, playing / teamSize);
    std::vector<std::vector<int>> teamIdx;
    teamIdx.reserve(teams.size());
    for (const auto& t : teams) {
      std::vector<int> ti;
      for (const auto& p : t) ti.push_back(where[p]);
      teamIdx.push_back(std::move(ti));
    }
    // L counts players who would rest twice running, G those who already have more byes than the
    // fewest. A flexible draw rests nobody through `out`, so both stay 0.
    int L = 0, G = 0;
    if (!flexible)
      for (const auto& p : out) {
        if (restedLast.count(p)) ++L;
        if (history.stats(where[p]).byeCount > fewest) ++G;
      }
    int U = 0;
    for (const auto& t : teamIdx) U += repeatedPairsOf(history, t);
    double Z = calculateByePenalty(out, history, players, roundNumber, teamSize);
    // Neighbours are opponents here too, matching what createMatches does with the result.
    for (std::size_t t = 0; t + 1 < teamIdx.size(); t += 2)
      Z += matchRatingOf(history, sides, teamIdx[t], &teamIdx[t + 1]);
    if (teamIdx.size() % 2) Z += matchRatingOf(history, sides, teamIdx.back(), nullptr);
    const int F = fairnessOfTeams(teamIdx);
    // Tuples compare from left to right, so a later part decides just between equal earlier ones:
    // rests in a row, uneven byes, repeated partners, the combined penalty, then ranking balance.
    // One repeated pair outweighs any gain in Z.
    Key key{L, G, U, Z, F};
    if (!haveBest || key < best) {
      haveBest = true;
      best = key;
      bestCombination = {teams, out};
      stagnant = 0;
    } else {
      ++stagnant;
    }
    // Stops early once the best split has no repeated partners and enough samples in a row brought
    // nothing better. While repeats remain, sampling runs on to MAX_SAMPLES.
    if (std::get<2>(best) == 0 && stagnant >= STAGNANT_SAMPLES) break;
  }
  // Repair comes first because it changes the teams, and the pairing is rated on the final ones.
  // Pairing moves whole teams, so it cannot bring a repaired partner pair back.
  bestCombination.teams = repairRepeatedPartnerPairs(bestCombination.teams, history);
  bestCombination.teams = optimizeMatchPairings(bestCombination.teams, history);
  return bestCombination;
}

// The first round follows the ranking, since there is no history to rate. Later rounds go through
// the sampled search.
DrawRound TeamDraw::calculateRound(const std::vector<Id>& players, const DrawRounds& previousRounds, int teamSize,
                                   bool flexible, RandomSource& random) {
  if (previousRounds.empty()) return firstRound(players, teamSize, flexible);
  DrawHistory history(players, previousRounds, {}, teamSize);
  Combination best = findBestRoundCombination(history, players, previousRounds, teamSize, flexible, random);
  DrawRound round = createMatches(best.teams);
  // All resting players share a single one-sided match, which is the form findBestRoundCombination
  // reads back as last round's byes.
  if (!best.resting.empty()) round.push_back({sideOfTeam(best.resting)});
  return round;
}

// ---- monster dyp ------------------------------------------------------------------------

DrawRound MonsterDypDraw::createOneOnOneRound(const std::vector<Id>& players, int roundIndex) {
  // The round-robin table of two or three players: 1-2 for two; for three the
  // rounds 2-3, 3-1, 1-2, then again with sides swapped.
  DrawRound round;
  // Fewer than two players give an empty round. More than three do not belong here: the code would
  // pair the first two and drop the others without a bye.
  const int n = static_cast<int>(players.size());
  if (n < 2) return round;
  int a = 0, b = 1, rest = -1;
  if (n == 3) {
    // Each row holds the two opponents and the resting player. Round index 4 uses row 1, so player
    // 2 meets 0 and 1 rests; 4 / 3 is odd, so the sides are swapped to 0 against 2.
    static const int table[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};
    const int t = roundIndex % 3;
    a = table[t][0];
    b = table[t][1];
    rest = table[t][2];
    if ((roundIndex / 3) % 2 == 1) std::swap(a, b);
  } else if (roundIndex % 2 == 1) {
    std::swap(a, b);
  }
  round.push_back({DrawSide::players({players[a]}), DrawSide::players({players[b]})});
  if (rest >= 0) round.push_back({DrawSide::players({players[rest]})});
  return round;
}

// Four is the smallest number that fills a match of two pairs; below it the players meet one
// against one. The number of previous rounds serves as the index of the new round, which sets the
// place in the rotation.
DrawRound MonsterDypDraw::calculateMonsterDypRound(const std::vector<Id>& players, const DrawRounds& previousRounds,
                                                   RandomSource& random) {
  if (players.size() >= 4) return TeamDraw::calculateRound(players, previousRounds, 2, false, random);
  if (players.size() >= 2) return createOneOnOneRound(players, static_cast<int>(previousRounds.size()));
  return {};
}

// Shifts the starting lives toward the average of those still in, so the result is zero or
// negative. Lives 3, 2, 1 and 0 with a limit of 5 average 2 over the three above zero, which gives
// -3. With nobody left the average is 0 and the offset is the full negative limit.
int MonsterDypDraw::calculateLivesOffset(const std::vector<double>& lives, int maxLostMatches) {
  double sum = 0;
  int count = 0;
  for (double l : lives)
    if (l > 0) {
      sum += l;
      ++count;
    }
  const int r = count > 0 ? jsRound(sum / count) : 0;
  return maxLostMatches <= r ? 0 : -(maxLostMatches - r);
}

// Looks at the newest round alone. Byes are passed over because they have no result to wait for,
// and no rounds at all counts as complete.
bool MonsterDypDraw::lastRoundComplete(const DrawRounds& rounds, const WinnerMatrix& winners) {
  if (rounds.empty()) return true;
  const std::size_t r = rounds.size() - 1;
  for (std::size_t m = 0; m < rounds[r].size(); ++m)
    if (rounds[r][m].size() >= 2 && !winnerAt(winners, r, m)) return false;
  return true;
}

// ---- last one standing --------------------------------------------------------------------

DrawRound LastOneStandingDraw::createFirstRound(const std::vector<Id>& entries) {
  // The upper half meets the lower half in ranking order. Seven entries give 0 against 3, 1
  // against 4 and 2 against 5, and entry 6 rests.
  DrawRound round;
  const std::size_t m = entries.size() / 2;
  for (std::size_t i = 0; i < m; ++i) round.push_back({DrawSide::entry(entries[i]), DrawSide::entry(entries[m + i])});
  if (entries.size() % 2) round.push_back({DrawSide::entry(entries.back())});
  return round;
}

// Sorts by the claim to play, since the caller rests whoever ends up last. Entries without a match
// come first, then those with more byes, a more recent bye, and fewer matches. The sort is stable,
// so among equals the lower ranked entry rests.
std::vector<Id> LastOneStandingDraw::getTeamsForRound(const std::vector<Id>& entries, const DrawHistory& history) {
  std::vector<Id> out = entries;
  auto stats = [&](const Id& id) {
    const EntryStats* s = history.stats(id);
    return s ? *s : EntryStats{};
  };
  std::stable_sort(out.begin(), out.end(), [&](const Id& x, const Id& y) {
    EntryStats a = stats(x), b = stats(y);
    if ((a.numMatches == 0) != (b.numMatches == 0)) return a.numMatches == 0;
    if (a.byeCount != b.byeCount) return a.byeCount > b.byeCount;
    if (a.lastBye != b.lastBye) return a.lastBye > b.lastBye;
    return a.numMatches < b.numMatches;
  });
  return out;
}

// Rates neighbours as opponents, 5 points for each earlier meeting; an odd last entry is not
// rated.
int LastOneStandingDraw::getRoundRating(const std::vector<Id>& order, const DrawHistory& history) {
  int sum = 0;
  for (std::size_t i = 0; i + 1 < order.size(); i += 2) sum += history.against(order[i], order[i + 1]);
  return 5 * sum;
}

// Walks through permutations of the list from several shuffled starts and keeps the one with the
// lowest rating, then the smallest ranking gaps. Positions come from `entries`, the ranking,
// because `players` arrives sorted by bye claims.
std::vector<Id> LastOneStandingDraw::findBestRoundCombination(const std::vector<Id>& players,
                                                              const std::vector<Id>& entries,
                                                              const DrawHistory& history, RandomSource& random) {
  std::map<Id, int> rank;
  for (std::size_t i = 0; i < entries.size(); ++i) rank.emplace(entries[i], static_cast<int>(i));
  auto fairness = [&](const std::vector<Id>& order) {
    int f = 0;
    for (std::size_t i = 0; i + 1 < order.size(); i += 2) f += std::abs(rank[order[i]] - rank[order[i + 1]]);
    return f;
  };
  std::vector<Id> best;
  int bestRating = 0, bestFair = 0;
  bool have = false;
  const std::size_t n = players.size();
  for (int restart = 0; restart < MAX_RESTARTS; ++restart) {
    std::vector<Id> a = players;
    shuffleList(a, random);
    // Heap's algorithm, the unchanged list first.
    std::vector<std::size_t> c(n, 0);
    // Level 0 has nothing to swap, so the counters are used from index 1 up.
    std::size_t i = 1;
    int sinceImprovement = 0, seen = 0;
    bool exhausted = false;
    while (true) {
      const int rating = getRoundRating(a, history);
      const int fair = fairness(a);
      // The best order carries over between restarts. An equal rating is accepted just with a
      // lower fairness value, so repeats of the same quality count as no improvement.
      if (!have || (rating <= bestRating && (rating < bestRating || fair < bestFair))) {
        have = true;
        best = a;
        bestRating = rating;
        bestFair = fair;
        sinceImprovement = 0;
      } else {
        ++sinceImprovement;
      }
      // Two limits per restart: the total number of orders looked at, and the number since the
      // last improvement. Reaching either moves on to a new shuffle.
      if (++seen > STAGNANT_PERMUTATIONS || sinceImprovement >= STAGNANT_PERMUTATIONS) break;
      // next permutation
      bool advanced = false;
      // Finds the lowest level with swaps left. A used-up level is reset and the search climbs;
      // after a swap it returns to level 1. Climbing past the last level means every order has
      // been visited.
      while (i < n) {
        if (c[i] < i) {
          if (i % 2 == 0)
            std::swap(a[0], a[i]);
          else
            std::swap(a[c[i]], a[i]);
          ++c[i];
          i = 1;
          advanced = true;
          break;
        }
        c[i] = 0;
        ++i;
      }
      if (!advanced) {
        exhausted = true;
        break;
      }
    }
    // A walk that ran to its end has tried all orders of these players, so another shuffle could
    // not find a better one.
    if (exhausted) break;
  }
  return best;
}

// The first round is handled before the size check, so a single entry still gets a bye there but
// an empty round later on.
DrawRound LastOneStandingDraw::calculateTeamModeRound(const std::vector<Id>& entries, const DrawRounds& previousRounds,
                                                      RandomSource& random) {
  if (previousRounds.empty()) return createFirstRound(entries);
  if (entries.size() < 2) return {};
  DrawHistory history(entries, previousRounds, {});
  std::vector<Id> ordered = getTeamsForRound(entries, history);
  // Rounds down to an even number: of 7 entries 6 play, and the one that getTeamsForRound put last
  // gets the bye.
  const std::size_t playing = entries.size() / 2 * 2;
  std::vector<Id> players(ordered.begin(), ordered.begin() + playing);
  std::vector<Id> order = findBestRoundCombination(players, entries, history, random);
  DrawRound round;
  for (std::size_t i = 0; i + 1 < order.size(); i += 2)
    round.push_back({DrawSide::entry(order[i]), DrawSide::entry(order[i + 1])});
  for (std::size_t i = playing; i < ordered.size(); ++i) round.push_back({DrawSide::entry(ordered[i])});
  return round;
}

// ---- monster dyp pre-draw ------------------------------------------------------------------

std::vector<Id> MonsterDypPreDraw::playersInRound(const DrawRound& round) {
  // The ids come out in sorted id order, not in match or ranking order.
  auto s = idSet(round);
  return std::vector<Id>(s.begin(), s.end());
}

// An index outside the rounds counts as complete, so a state without a running round does not
// block a draw.
bool MonsterDypPreDraw::roundComplete(const DrawRounds& rounds, const WinnerMatrix& winners, int roundIndex) {
  if (roundIndex < 0 || roundIndex >= static_cast<int>(rounds.size())) return true;
  for (std::size_t m = 0; m < rounds[roundIndex].size(); ++m)
    if (rounds[roundIndex][m].size() >= 2 && !winnerAt(winners, roundIndex, m)) return false;
  return true;
}

// Decides whether the newest round is still being filled. A full draw lists its resting players in
// a bye, so a round without a bye that lacks someone from the round before is partial. With three
// rounds, a partial newest one gives running 1 and next 2, a full one running 2 and next 3.
MonsterDypPreDraw::RoundState MonsterDypPreDraw::getRoundState(const std::vector<Id>& players,
                                                               const DrawRounds& rounds) {
  RoundState s;
  if (rounds.empty()) return s;
  const int newest = static_cast<int>(rounds.size()) - 1;
  bool partial = false;
  if (newest >= 1) {
    bool hasBye = false;
    for (const auto& m : rounds[newest])
      if (m.size() == 1) hasBye = true;
    if (!hasBye) {
      auto in = idSet(rounds[newest]);
      auto before = idSet(rounds[newest - 1]);
      for (const auto& p : players)
        if (!in.count(p) && before.count(p)) partial = true;
    }
  }
  if (partial) {
    s.runningRound = newest - 1;
    s.partialRound = newest;
    s.nextRound = newest;
  } else {
    s.runningRound = newest;
    s.nextRound = newest + 1;
  }
  return s;
}

// Completes the next round once the running one is finished. Those already placed in a partial
// round are left out, and the answer carries the remaining matches, not the whole round.
std::optional<PreDrawResult> MonsterDypPreDraw::drawRest(const std::vector<Id>& players, const DrawRounds& rounds,
                                                         const RoundState& state, const Json& options,
                                                         RandomSource& random) {
  const int teamSize = teamSizeOption(options);
  std::set<Id> taken;
  if (state.partialRound >= 0) taken = idSet(rounds[state.partialRound]);
  std::vector<Id> rest;
  for (const auto& p : players)
    if (!taken.count(p)) rest.push_back(p);
  // The flexible split is used just when it works out for the remaining players; otherwise the
  // normal draw lets some rest even with preventByes set.
  const bool flexible =
      optionFlag(options, "preventByes") && TeamDraw::canDrawWithoutByes(static_cast<int>(rest.size()), teamSize);
  // Ends after the running round, so a partial next round does not count as history for its own
  // completion.
  DrawRounds earlier(rounds.begin(), rounds.begin() + (state.runningRound + 1));
  PreDrawResult r;
  r.matches = TeamDraw::calculateRound(rest, earlier, teamSize, flexible, random);
  r.roundIndex = state.nextRound;
  return r;
}

// Rates each candidate as if resting alone and takes the cheapest. Shuffling before the stable
// sort makes ties random instead of favouring the ranking.
std::vector<Id> MonsterDypPreDraw::selectByeCandidates(const std::vector<Id>& candidates, int count,
                                                       const DrawHistory& history, const std::vector<Id>& players,
                                                       int roundNumber, int teamSize, RandomSource& random) {
  std::vector<Id> shuffled = candidates;
  shuffleList(shuffled, random);
  std::vector<std::pair<double, Id>> rated;
  for (const auto& p : shuffled)
    rated.emplace_back(TeamDraw::calculateByePenalty({p}, history, players, roundNumber, teamSize), p);
  std::stable_sort(rated.begin(), rated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Id> out;
  for (int i = 0; i < count && i < static_cast<int>(rated.size()); ++i) out.push_back(rated[i].second);
  return out;
}

// Samples one match from the free players. Returns nothing when there are too few of them or when
// every sample was rejected.
std::optional<DrawMatch> MonsterDypPreDraw::findBestMatch(const std::vector<Id>& free, const std::vector<Id>& players,
                                                          const DrawHistory& history, const DrawRound* runningRound,
                                                          int teamSize, RandomSource& random) {
  const int size = 2 * teamSize;
  if (static_cast<int>(free.size()) < size) return std::nullopt;
  std::vector<std::set<Id>> runningMatches;
  if (runningRound)
    for (const auto& m : *runningRound) {
      std::set<Id> s;
      for (const auto& side : m)
        for (const auto& id : side.defined()) s.insert(id);
      runningMatches.push_back(s);
    }
  std::optional<DrawMatch> best;
  int bestRating = 0, bestFair = 0, stagnant = 0;
  std::vector<Id> pool = free;
  for (int sample = 0; sample < maxSamples; ++sample) {
    shuffleList(pool, random);
    Team a(pool.begin(), pool.begin() + teamSize), b(pool.begin() + teamSize, pool.begin() + size);
    // A repeated partner pair rules the sample out here, whereas a full round merely scores it
    // worse, because an early match can be left undrawn.
    bool reject = DrawRating::countRepeatedPartnerPairs(history, {a, b}) > 0;
    for (const auto& m : runningMatches) {
      if (reject) break;
      bool all = true;
      // Rejects a match made up entirely of players from one match of the running round, whichever
      // way they are split into sides.
      for (int k = 0; k < size; ++k)
        if (!m.count(pool[k])) all = false;
      reject = all;
    }
    if (!reject) {
      DrawMatch match = {sideOfTeam(a), sideOfTeam(b)};
      const int rating = DrawRating::getMatchRating(history, runningRound, match);
      const int fair = DrawRating::getFairnessForMatch(a, b, players);
      if (!best || rating < bestRating || (rating == bestRating && fair < bestFair)) {
        best = match;
        bestRating = rating;
        bestFair = fair;
        stagnant = 0;
      } else {
        ++stagnant;
      }
    } else {
      ++stagnant;
    }
    // Rejected samples count as stagnant as well. The early stop needs a match with rating 0; a
    // worse best keeps the search going to maxSamples.
    if (best && bestRating == 0 && stagnant >= stagnantLimit) break;
  }
  return best;
}

// Draws one match for the next round while the running round is still being played, using players
// who are already finished. It gives up whenever the match could spoil the rest of that round.
std::optional<PreDrawResult> MonsterDypPreDraw::predrawMatch(const std::vector<Id>& players, const DrawRounds& rounds,
                                                             const WinnerMatrix& winners, const RoundState& state,
                                                             const Json& options, RandomSource& random) {
  const int teamSize = teamSizeOption(options);
  const bool preventByes = optionFlag(options, "preventByes");
  std::set<Id> inPartial;
  if (state.partialRound >= 0) inPartial = idSet(rounds[state.partialRound]);
  // Players of two-sided matches without a result are still playing and cannot be drawn; those
  // resting are available.
  std::set<Id> busy;
  if (state.runningRound >= 0) {
    const auto& round = rounds[state.runningRound];
    for (std::size_t m = 0; m < round.size(); ++m)
      if (round[m].size() >= 2 && !winnerAt(winners, state.runningRound, m))
        for (const auto& s : round[m])
          for (const auto& id : s.defined()) busy.insert(id);
  }
  std::vector<Id> undrawn;
  for (const auto& p : players)
    if (!inPartial.count(p)) undrawn.push_back(p);
  // As many players as will have to rest are reserved now: 11 players in pairs leave 11 % 4 = 3.
  // Otherwise the best candidates for a bye could be drawn early and someone less suitable would
  // have to rest.
  const int byes = preventByes ? 0 : static_cast<int>(players.size()) % (2 * teamSize);
  DrawRounds earlier(rounds.begin(), rounds.begin() + (state.runningRound + 1));
  DrawHistory history(players, earlier, {}, teamSize);
  // Busy players can be held back too, since they may rest in the next round. The added 1 turns
  // the round index into the round number that calculateByePenalty expects.
  std::vector<Id> heldBack =
      selectByeCandidates(undrawn, byes, history, players, state.nextRound + 1, teamSize, random);
  std::set<Id> held(heldBack.begin(), heldBack.end());
  std::vector<Id> free;
  for (const auto& p : undrawn)
    if (!busy.count(p) && !held.count(p)) free.push_back(p);
  const int matchSize = 2 * teamSize;
  if (static_cast<int>(free.size()) < matchSize) return std::nullopt;
  // At least two more matches' worth of players must stay undrawn, so the final draw keeps a
  // choice of partners. With pairs a match takes 4, so an early match needs 12 undrawn players.
  const int leftAfter = static_cast<int>(undrawn.size()) - matchSize;
  if (leftAfter < 2 * matchSize) return std::nullopt;
  // An early match must not leave a number of players that would force a bye later.
  if (preventByes && !TeamDraw::canDrawWithoutByes(leftAfter, teamSize)) return std::nullopt;
  const DrawRound* running = state.runningRound >= 0 ? &rounds[state.runningRound] : nullptr;
  auto match = findBestMatch(free, players, history, running, teamSize, random);
  if (!match) return std::nullopt;
  PreDrawResult r;
  r.matches.push_back(*match);
  r.roundIndex = state.nextRound;
  return r;
}

// Chooses between finishing the next round and drawing one match ahead, depending on whether the
// running round is complete. With no rounds there is nothing to draw ahead of.
std::optional<PreDrawResult> MonsterDypPreDraw::preDraw(const std::vector<Id>& players, const DrawRounds& rounds,
                                                        const WinnerMatrix& winners, const Json& options,
                                                        RandomSource& random) {
  if (rounds.empty()) return std::nullopt;
  const int teamSize = teamSizeOption(options);
  RoundState state = getRoundState(players, rounds);
  auto planned = optionalNumber(options, "numRoundsPlanned");
  // nextRound counts from 0, so with 4 rounds planned index 3 may still be drawn and index 4 may
  // not. A planned number of 0 or less sets no limit.
  if (planned && *planned > 0 && state.nextRound >= *planned) return std::nullopt;
  if (static_cast<int>(players.size()) < 2 * teamSize) return std::nullopt;
  if (roundComplete(rounds, winners, state.runningRound)) return drawRest(players, rounds, state, options, random);
  return predrawMatch(players, rounds, winners, state, options, random);
}

// ---- late check-in ---------------------------------------------------------------------------

DrawRounds MonsterDypLateCheckIn::fillRunningRound(const std::vector<Id>& players, const DrawRounds& rounds,
                                                   const WinnerMatrix& winners, const std::vector<Id>& newPlayers,
                                                   const Json& options, RandomSource& random) {
  // Adds matches to the round being played, made from its resting players and the newcomers. The
  // rounds are returned unchanged when the running one is complete or too few players are
  // available.
  if (rounds.empty()) return rounds;
  const int teamSize = teamSizeOption(options);
  const bool preventByes = optionFlag(options, "preventByes");
  auto state = MonsterDypPreDraw::getRoundState(players, rounds);
  if (MonsterDypPreDraw::roundComplete(rounds, winners, state.runningRound)) return rounds;
  std::set<Id> inPartial;
  if (state.partialRound >= 0) inPartial = idSet(rounds[state.partialRound]);
  const DrawRound& running = rounds[state.runningRound];
  std::vector<Id> resting;
  for (const auto& m : running)
    if (m.size() == 1)
      for (const auto& id : m[0].defined()) resting.push_back(id);
  // Resting players are listed before newcomers, which ranks them higher in the draw below. Anyone
  // already placed in the partial next round is left out, and `seen` drops ids that occur in both
  // lists.
  std::vector<Id> free;
  std::set<Id> seen;
  auto consider = [&](const Id& p) {
    if (inPartial.count(p) || !seen.insert(p).second) return;
    free.push_back(p);
  };
  for (const auto& p : resting) consider(p);
  for (const auto& p : newPlayers) consider(p);
  if (static_cast<int>(free.size()) < 2 * teamSize) return rounds;
  // Stops before the running round, which is the one being drawn. If that is the first round the
  // history is empty, and calculateRound pairs by list order.
  DrawRounds earlier(rounds.begin(), rounds.begin() + state.runningRound);
  DrawRound drawn = TeamDraw::calculateRound(free, earlier, teamSize, false, random);
  DrawRound matches, drawnRest;
  for (const auto& m : drawn) (m.size() >= 2 ? matches : drawnRest).push_back(m);
  if (matches.empty()) return rounds;
  DrawRounds out = rounds;
  DrawRound& target = out[state.runningRound];
  // Existing matches keep their order and new ones follow, so when the byes stood last the old
  // matches keep their indexes and their winners still line up. The old byes are rebuilt below.
  DrawRound kept;
  for (const auto& m : target)
    if (m.size() >= 2) kept.push_back(m);
  std::set<Id> placed = idSet(matches);
  Team stillResting;
  for (const auto& p : resting)
    if (!placed.count(p)) stillResting.push_back(p);
  // With preventByes, a newcomer who found no match is left out of this round instead of being
  // given a bye. Players who were already resting stay listed either way.
  if (!preventByes)
    for (const auto& m : drawnRest)
      for (const auto& id : m[0].defined())
        if (std::find(stillResting.begin(), stillResting.end(), id) == stillResting.end()) stillResting.push_back(id);
  kept.insert(kept.end(), matches.begin(), matches.end());
  // One bye at the end gathers everyone still resting and replaces the former ones.
  if (!stillResting.empty()) kept.push_back({sideOfTeam(stillResting)});
  target = kept;
  return out;
}

}  // namespace zel::draw
