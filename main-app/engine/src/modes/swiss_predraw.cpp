/*
 * Picks a match that can already be drawn while matches of the last full round are still running.
 * predrawMatch separates the last full round from a partly drawn one, gathers the free entries and
 * the running matches, and hands them to getBestMatch. That looks up the free and running entries
 * once in a ProbeField, finds the smallest score window in which the round can be completed, and
 * returns the first candidate pair that keeps it completable in that window. Each such probe
 * searches for a matching under a list of assumed results of the running matches and fails at the
 * first result without one. A call yields at most one match and changes none of its arguments.
 */
#include "modes/swiss_predraw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

namespace zel::draw {

namespace {

// Collects the entries placed in a round, whichever side they are on. Null ids are skipped.
std::set<Id> idsOfRound(const DrawRound& round) {
  std::set<Id> out;
  for (const auto& match : round)
    for (const auto& side : match)
      for (const auto& id : side.ids)
        if (id) out.insert(*id);
  return out;
}

// The fixed generator of the completion probe: the same running matches give
// the same scenarios on every machine.
class ProbeGenerator {
 public:
  // The seed depends on the number of running matches alone, and the product wraps in 32 bits by
  // design of the unsigned type.
  explicit ProbeGenerator(std::uint32_t runningMatches)
      : state_(12648430u ^ static_cast<std::uint32_t>(runningMatches * 2654435761u)) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    // Dividing a 32-bit state by 2^32 keeps the value in [0, 1), so a caller that multiplies by 3
    // and floors gets 0, 1 or 2, not 3.
    return static_cast<double>(state_) / 4294967296.0;
  }

 private:
  std::uint32_t state_;
};

}  // namespace

// Both indexes stay -1 when there are no rounds. When the only round is partial, currentRound is 0
// and lastRound is -1, which callers must check before indexing.
SwissPreDraw::RoundState SwissPreDraw::getLastAndCurrentRound(const std::vector<Id>& entries,
                                                              const DrawRounds& rounds) {
  RoundState s;
  if (rounds.empty()) return s;
  const int newest = static_cast<int>(rounds.size()) - 1;
  // The newest round counts as fully drawn by its number of matches, not by its results. With 10
  // entries, 5 matches make it the last round and 4 make it the current one; with 11 entries the
  // division rounds down, so 5 are enough.
  if (rounds.back().size() >= entries.size() / 2) {
    s.lastRound = newest;
  } else {
    s.currentRound = newest;
    s.lastRound = newest - 1;
  }
  return s;
}

bool SwissPreDraw::roundComplete(const DrawRounds& rounds, const WinnerMatrix& winners, int roundIndex) {
  // An index outside the rounds, including the -1 of RoundState, counts as not complete.
  if (roundIndex < 0 || roundIndex >= static_cast<int>(rounds.size())) return false;
  const auto& round = rounds[roundIndex];
  for (std::size_t m = 0; m < round.size(); ++m)
    if (round[m].size() >= 2 && !winnerAt(winners, roundIndex, m)) return false;
  return true;
}

// The order within a pair matters: the probe credits scenario result 0 to the first side and 1 to
// the second.
std::vector<SwissPreDraw::Pair> SwissPreDraw::getPlayingMatches(const DrawRounds& rounds, const WinnerMatrix& winners,
                                                                const RoundState& state) {
  std::vector<Pair> out;
  if (state.lastRound < 0) return out;
  const auto& round = rounds[state.lastRound];
  for (std::size_t m = 0; m < round.size(); ++m) {
    const auto& match = round[m];
    if (match.size() < 2 || winnerAt(winners, state.lastRound, m)) continue;
    auto a = match[0].defined(), b = match[1].defined();
    // A side without a defined id has nobody to probe, so the match is left out. Otherwise the
    // first defined id stands for its side.
    if (a.empty() || b.empty()) continue;
    out.emplace_back(a[0], b[0]);
  }
  return out;
}

std::vector<Id> SwissPreDraw::getFreeEntries(const std::vector<Id>& entries, const DrawRounds& rounds,
                                             const WinnerMatrix& winners, const RoundState& state) {
  std::set<Id> busy;
  if (state.currentRound >= 0) busy = idsOfRound(rounds[state.currentRound]);
  if (state.lastRound >= 0) {
    const auto& round = rounds[state.lastRound];
    for (std::size_t m = 0; m < round.size(); ++m) {
      // Byes and decided matches do not hold their entries back, so those entries are free at
      // once.
      if (round[m].size() < 2 || winnerAt(winners, state.lastRound, m)) continue;
      for (const auto& side : round[m])
        for (const auto& id : side.ids)
          if (id) busy.insert(*id);
    }
  }
  // Walking the entries instead of the set keeps the rank order, which getBestMatch relies on when
  // it takes the earlier of two entries as the anchor.
  std::vector<Id> out;
  for (const auto& id : entries)
    if (!busy.count(id)) out.push_back(id);
  return out;
}

std::vector<Id> SwissPreDraw::getMissingEntriesForCurrentRound(const std::vector<Id>& entries,
                                                               const DrawRounds& rounds) {
  RoundState s = getLastAndCurrentRound(entries, rounds);
  // Without a partial round nobody has been placed yet, so all entries are missing.
  if (s.currentRound < 0) return entries;
  std::set<Id> in = idsOfRound(rounds[s.currentRound]);
  std::vector<Id> out;
  for (const auto& id : entries)
    if (!in.count(id)) out.push_back(id);
  return out;
}

std::vector<std::vector<int>> SwissPreDraw::scenarios(int c, int remaining) {
  std::vector<std::vector<int>> out;
  long long all = 1;
  // The number of scenarios is 3^c; the loop stops once it passes a million, so a large c cannot
  // overflow it.
  for (int i = 0; i < c && all <= 1000000; ++i) all *= 3;
  // Full enumeration goes up to 6 running matches (729 scenarios) while at most 64 entries remain.
  // Above 64 it also has to fit in 60 scenarios, so 3 matches (27) are enumerated but 4 (81) are
  // sampled. With no running match there is one empty scenario, so the probe still searches once.
  if (c <= MAX_SCENARIOS_ENUMERATED && (remaining <= 64 || all <= SAMPLED_SCENARIOS)) {
    for (long long k = 0; k < all; ++k) {
      std::vector<int> s(c);
      long long x = k;
      for (int i = 0; i < c; ++i) {
        // The base-3 digits of k are the results, lowest digit first: k = 5 with two matches gives
        // {2, 1}, a draw and then a win of the second side.
        s[i] = static_cast<int>(x % 3);
        x /= 3;
      }
      out.push_back(std::move(s));
    }
    return out;
  }
  // The sample starts with the three uniform results, all first sides, all second sides and all
  // draws, and is then filled up to 60 with generated ones. Duplicates are not removed.
  out.push_back(std::vector<int>(c, 0));
  out.push_back(std::vector<int>(c, 1));
  out.push_back(std::vector<int>(c, 2));
  ProbeGenerator gen(static_cast<std::uint32_t>(c));
  while (static_cast<int>(out.size()) < SAMPLED_SCENARIOS) {
    std::vector<int> s(c);
    for (int i = 0; i < c; ++i) s[i] = static_cast<int>(std::floor(gen.next() * 3));
    out.push_back(std::move(s));
  }
  return out;
}

namespace {

// What the completion probe needs of the free entries and the running
// matches, looked up once for all the probes of one pre-draw. Vertices: the
// free entries in their order, then both sides of every running match.
struct ProbeField {
  // Free entries, running matches and history are held by reference, so all three must outlive the
  // field. Vertex numbers follow from the layout: with 10 free entries, running match 1 has
  // vertices 12 and 13.
  ProbeField(const std::vector<Id>& freeEntries, const std::vector<SwissPreDraw::Pair>& runningMatches,
             const DrawHistory& drawHistory)
      : free(freeEntries), running(runningMatches), history(drawHistory) {
    n = static_cast<int>(free.size() + 2 * running.size());
    hid.reserve(n);
    for (const auto& id : free) hid.push_back(history.indexOf(id));
    for (const auto& r : running) {
      hid.push_back(history.indexOf(r.first));
      hid.push_back(history.indexOf(r.second));
    }
    baseHalf.assign(n, 0);
    noBye.assign(n, 0);
    for (int v = 0; v < n; ++v) {
      // An id unknown to the history keeps 0 half-points and no bye flag; roundCompletable rejects
      // the round if such a vertex is still to be paired.
      if (hid[v] < 0) continue;
      // Scores are kept as whole half-points, so 1.5 points become 3 and the window test works on
      // integers.
      baseHalf[v] = jsRound(2 * history.points(hid[v]));
      noBye[v] = history.byeMatches(hid[v]) == 0;
    }
    met.assign(static_cast<std::size_t>(n) * n, 0);
    metStart.assign(1, 0);
    for (int v = 0; v < n; ++v) {
      if (hid[v] >= 0) {
        const std::uint16_t* row = history.againstMatrix().row(hid[v]);
        for (int w = 0; w < n; ++w)
          if (w != v && hid[w] >= 0 && row[hid[w]] > 0) {
            met[static_cast<std::size_t>(v) * n + w] = 1;
            metPartners.push_back(w);
          }
      }
      // Pushed for unknown vertices too, so metStart has n + 1 values and the partners of v are
      // metPartners from metStart[v] up to, but excluding, metStart[v + 1].
      metStart.push_back(static_cast<int>(metPartners.size()));
    }
  }

  const std::vector<Id>& free;
  const std::vector<SwissPreDraw::Pair>& running;
  const DrawHistory& history;
  int n = 0;
  std::vector<int> hid;       // index in the history, -1: unknown
  std::vector<int> baseHalf;  // half-points before the running matches end
  std::vector<char> noBye;    // never had a bye
  std::vector<char> met;      // n x n
  std::vector<int> metStart, metPartners;
};

// isRoundCompletable over a prepared field: the entries of the fixed match
// are left out of the free entries, the rest keeps its order.
bool roundCompletable(const ProbeField& field, const std::optional<SwissPreDraw::Pair>& fixed, double window) {
  // The window is at least one half-point, even if the caller passes 0.
  const int halfWindow = jsRound(2 * std::max(window, 0.5));
  const int n = field.n;
  const int freeCount = static_cast<int>(field.free.size());
  std::vector<char> active(n, 1);
  int m = 0;
  bool anyNoBye = false;
  for (int v = 0; v < n; ++v) {
    // Only free vertices are compared with the fixed match. Its entries become inactive but keep
    // their numbers, so the arrays of the field fit every probe without being rebuilt.
    if (fixed && v < freeCount && (field.free[v] == fixed->first || field.free[v] == fixed->second)) {
      active[v] = 0;
      continue;
    }
    if (field.hid[v] < 0) return false;
    ++m;
    anyNoBye = anyNoBye || field.noBye[v];
  }
  // With an odd number left, somebody gets a bye. If everyone left has had one while an entry of
  // the fixed match has not, fixing the match would take away the only entry due for it, so the
  // candidate is refused before any search.
  if (fixed && m % 2 == 1 && !anyNoBye) {
    const int a = field.history.indexOf(fixed->first), b = field.history.indexOf(fixed->second);
    if ((a >= 0 && field.history.byeMatches(a) == 0) || (b >= 0 && field.history.byeMatches(b) == 0)) return false;
  }

  const int runningCount = static_cast<int>(field.running.size());
  std::vector<int> half(n);
  WindowGraph graph;
  graph.n = n;
  graph.window = halfWindow;
  graph.half = half.data();
  graph.met = field.met.data();
  graph.metStart = field.metStart.data();
  graph.metPartners = field.metPartners.data();
  graph.active = active.data();
  GraphSearch search;
  search.maxSteps = SwissPairing::LOOKAHEAD_MAX_STEPS;
  // The bye is tied to entries without an earlier one only if such an entry is left; otherwise the
  // search keeps its default bye settings.
  if (anyNoBye) {
    search.byeCandidates = &field.noBye;
    search.strictBye = true;
  }
  // Every scenario must pass; the one that failed last is tried first, which
  // only changes how soon a failing probe gives up.
  static thread_local std::size_t lastFailed = 0;
  const auto all = SwissPreDraw::scenarios(runningCount, m);
  std::vector<std::size_t> order(all.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // lastFailed survives from one call to the next on the same thread, and a later call may have
  // fewer scenarios, hence the bound check.
  if (lastFailed < order.size()) std::swap(order[0], order[lastFailed]);
  for (std::size_t index : order) {
    const auto& scenario = all[index];
    // Each scenario starts again from the scores before the running matches. The vector already
    // has n elements and must not be resized, because graph.half points into its buffer.
    half = field.baseHalf;
    for (int k = 0; k < runningCount; ++k) {
      const int first = freeCount + 2 * k, second = first + 1;
      if (scenario[k] == 0) {
        // In half-points a win adds 2 and a draw adds 1 to each side.
        half[first] += 2;
      } else if (scenario[k] == 1) {
        half[second] += 2;
      } else {
        half[first] += 1;
        half[second] += 1;
      }
    }
    if (!matchWindowGraph(graph, search).found()) {
      lastFailed = index;
      return false;
    }
  }
  return true;
}

}  // namespace

bool SwissPreDraw::isRoundCompletable(const std::optional<Pair>& fixed, const std::vector<Id>& free,
                                      const std::vector<Pair>& running, const DrawHistory& history, double window) {
  // Builds a field for this one probe; getBestMatch shares a field among all its probes instead.
  return roundCompletable(ProbeField(free, running, history), fixed, window);
}

std::optional<SwissPreDraw::Pair> SwissPreDraw::getBestMatch(const std::vector<Id>& free, double maxDiff,
                                                             const std::vector<Pair>& running,
                                                             const DrawHistory& history, const std::vector<Id>& entries,
                                                             PairingStyle style) {
  const ProbeField field(free, running, history);
  // Score of a vertex of the field (0 for an id the history does not know).
  auto score = [&](int v) { return field.hid[v] < 0 ? 0.0 : history.points(field.hid[v]); };

  // 1. The smallest window in which the round can be completed at all.
  double highest = 0, lowest = 0;
  for (int v = 0; v < field.n; ++v) {
    const double p = score(v);
    // The first vertex seeds both extremes. Starting from 0 alone would leave lowest at 0 even if
    // every score were 3 or more.
    if (v == 0 || p > highest) highest = p;
    if (v == 0 || p < lowest) lowest = p;
  }
  // Windows count half-points: a maxDiff of 1.2 gives 2.4, so the search starts at 2. The upper
  // end is the present score spread plus one point, as a running match can still lift its winner
  // by a full point.
  const int from = std::max(jsRound(2 * maxDiff), 1);
  const int to = std::max(from, jsRound(2 * (highest - lowest + 1)));
  int window = -1;
  for (int v = from; v <= to; ++v)
    if (roundCompletable(field, std::nullopt, v / 2.0)) {
      window = v;
      break;
    }
  if (window < 0) return std::nullopt;

  // 2. Candidates among the free entries.
  std::vector<int> position(free.size());
  {
    std::map<Id, int> where;
    for (std::size_t i = 0; i < entries.size(); ++i) where.emplace(entries[i], static_cast<int>(i));
    for (std::size_t i = 0; i < free.size(); ++i) {
      auto it = where.find(free[i]);
      // A free id that is not in the entries ranks behind all of them, in the order of the free
      // list.
      position[i] = it == where.end() ? static_cast<int>(entries.size() + i) : it->second;
    }
  }
  DutchModel model;
  if (style == PairingStyle::Dutch) {
    std::vector<int> pool(free.size());
    for (std::size_t i = 0; i < free.size(); ++i) pool[i] = static_cast<int>(i);
    // Pool values are indexes into the free list, which are also the vertex numbers of the field,
    // so score can be applied to them directly.
    model = dutchScoreGroups(
        pool, [&](int e) { return jsRound(2 * score(e)); }, [&](int e) { return position[e]; });
  }
  struct Candidate {
    int first, second;
    double diff;
    int anchor, tie;
  };
  std::vector<Candidate> candidates;
  const int freeCount = static_cast<int>(free.size());
  for (int i = 0; i < freeCount; ++i)
    for (int j = i + 1; j < freeCount; ++j) {
      if (field.hid[i] >= 0 && field.hid[j] >= 0 && history.againstMatrix().get(field.hid[i], field.hid[j]) > 0)
        continue;
      double diff = std::abs(score(i) - score(j));
      if (diff > maxDiff) continue;
      // The last sort key depends on the style: the deviation from the dutch score groups, or else
      // the rank of the partner.
      int tie = style == PairingStyle::Dutch ? dutchDeviation(model, i, j) : position[j];
      candidates.push_back({i, j, diff, position[i], tie});
    }
  // All partners of the best-ranked free entry come before those of the next one; within an anchor
  // the smallest score difference leads, then the tie key. The first pair that passes the probe
  // wins, so this order decides the result.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (x.anchor != y.anchor) return x.anchor < y.anchor;
    if (x.diff != y.diff) return x.diff < y.diff;
    return x.tie < y.tie;
  });

  // 3. The first candidate that keeps the round completable.
  for (const auto& c : candidates) {
    Pair match{free[c.first], free[c.second]};
    // The window found without a fixed match is not widened here. A pair that would force a larger
    // one on the remaining entries is passed over.
    if (roundCompletable(field, match, window / 2.0)) {
      if (c.diff <= maxDiff) return match;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<PreDrawResult> SwissPreDraw::predrawMatch(const std::vector<Id>& entries, const DrawRounds& rounds,
                                                        const WinnerMatrix& winners, PairingStyle style) {
  RoundState state = getLastAndCurrentRound(entries, rounds);
  // At least one fully drawn round is needed; a partial first round gives no pre-draw.
  if (state.lastRound < 0) return std::nullopt;
  std::vector<Id> free = getFreeEntries(entries, rounds, winners, state);
  if (static_cast<int>(free.size()) < MIN_FREE_ENTRIES_FOR_PREDRAW) return std::nullopt;
  // The allowed score difference grows by 0.4 points per round: 0.4 after the first round admits
  // only equal scores when scores move in half-points, 1.2 after the third admits up to one point.
  const double maxDiff = 0.4 * (state.lastRound + 1);
  std::vector<Id> known = entries;
  DrawHistory history(known, rounds, winners);
  auto running = getPlayingMatches(rounds, winners, state);
  auto match = getBestMatch(free, maxDiff, running, history, entries, style);
  if (!match) return std::nullopt;
  PreDrawResult result;
  result.matches.push_back({DrawSide::entry(match->first), DrawSide::entry(match->second)});
  // The match joins the partial round if there is one, otherwise it opens the round after the
  // last.
  result.roundIndex = state.currentRound >= 0 ? state.currentRound : state.lastRound + 1;
  return result;
}

}  // namespace zel::draw
