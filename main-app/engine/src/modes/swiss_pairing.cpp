#include "modes/swiss_pairing.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "util/errors.hpp"

namespace zel::draw {

PairingStyle parsePairingStyle(const std::string& text) {
  return text == "dutch" ? PairingStyle::Dutch : PairingStyle::Monrad;
}

const char* pairingStyleName(PairingStyle style) { return style == PairingStyle::Dutch ? "dutch" : "monrad"; }

SwissContext::SwissContext(const std::vector<Id>& entryList, const DrawHistory& hist, PairingStyle pairingStyle)
    : entries(entryList), history(hist), style(pairingStyle), n(static_cast<int>(entryList.size())) {
  hid.resize(n);
  halfPoints.resize(n);
  byeCount.resize(n);
  noBye.resize(n);
  for (int i = 0; i < n; ++i) {
    int h = history.indexOf(entries[i]);
    if (h < 0) throw EngineError("Swiss pairing: entry " + entries[i] + " is missing from the draw history");
    hid[i] = h;
    halfPoints[i] = jsRound(2 * history.points(h));
    byeCount[i] = history.byeMatches(h);
    noBye[i] = byeCount[i] == 0;
    maxHalf = std::max(maxHalf, halfPoints[i]);
    mostMatches = std::max(mostMatches, history.appearances(h));
  }
  if (style == PairingStyle::Dutch) {
    std::vector<int> pool(n);
    for (int i = 0; i < n; ++i) pool[i] = i;
    dutch = dutchScoreGroups(
        pool, [&](int e) { return halfPoints[e]; }, [](int e) { return e; });
  }
  // Partners in the order the search tries them: partner score, then list order.
  int minHalf = maxHalf;
  for (int i = 0; i < n; ++i) minHalf = std::min(minHalf, halfPoints[i]);
  spread = maxHalf - minHalf + 1;
  differenceEnd.resize(static_cast<std::size_t>(n) * spread);
  sortedStart.assign(1, 0);
  sortedAdj.reserve(static_cast<std::size_t>(n) * (n > 0 ? n - 1 : 0));
  if (style == PairingStyle::Monrad) {
    // The score is |half-point difference| x n + |position difference| with
    // the position difference below n: partners in order of their half-point
    // difference, then of their distance, the earlier of two at one distance
    // first. Walking outwards from each entry meets every difference's
    // partners in that order; a counting sort by difference keeps it.
    std::vector<int> count(spread), rowPartner(n), rowDifference(n);
    for (int i = 0; i < n; ++i) {
      std::fill(count.begin(), count.end(), 0);
      const std::uint16_t* metRow = history.againstMatrix().row(hid[i]);
      int k = 0;
      auto consider = [&](int j) {
        if (metRow[hid[j]] != 0) return;
        const int d = std::abs(halfPoints[i] - halfPoints[j]);
        rowPartner[k] = j;
        rowDifference[k] = d;
        ++count[d];
        ++k;
      };
      for (int d = 1; d < n; ++d) {
        if (i - d >= 0) consider(i - d);
        if (i + d < n) consider(i + d);
        if (i - d < 0 && i + d >= n) break;
      }
      const int base = static_cast<int>(sortedAdj.size());
      sortedAdj.resize(static_cast<std::size_t>(base) + k);
      int* ends = &differenceEnd[static_cast<std::size_t>(i) * spread];
      int at = base;
      for (int d = 0; d < spread; ++d) {
        const int c = count[d];
        count[d] = at;  // next place of difference d
        at += c;
        ends[d] = at;
      }
      for (int t = 0; t < k; ++t) sortedAdj[count[rowDifference[t]]++] = rowPartner[t];
      sortedStart.push_back(base + k);
    }
    return;
  }
  std::vector<std::pair<long long, int>> row;
  for (int i = 0; i < n; ++i) {
    row.clear();
    const std::uint16_t* metRow = history.againstMatrix().row(hid[i]);
    for (int j = 0; j < n; ++j)
      if (j != i && metRow[hid[j]] == 0) row.emplace_back(partnerScore(i, j), j);
    std::sort(row.begin(), row.end());
    for (const auto& r : row) sortedAdj.push_back(r.second);
    sortedStart.push_back(static_cast<int>(sortedAdj.size()));
    // The half-point difference leads the score, so the list ascends by it.
    int* ends = &differenceEnd[static_cast<std::size_t>(i) * spread];
    int k = sortedStart[i];
    for (int d = 0; d < spread; ++d) {
      while (k < sortedStart[i + 1] && std::abs(halfPoints[i] - halfPoints[sortedAdj[k]]) <= d) ++k;
      ends[d] = k;
    }
  }
}

long long SwissContext::partnerScore(int a, int b) const {
  long long dh = std::abs(halfPoints[a] - halfPoints[b]);
  if (style == PairingStyle::Dutch) return dh * (2LL * n + 1) + dutchDeviation(dutch, a, b);
  return dh * n + std::abs(a - b);
}

namespace {

// Accepts a candidate round only when the round after it can still be paired
// without a rematch (an exceeded step cap counts as possible).
class Lookahead {
 public:
  Lookahead(const SwissContext& ctx, const std::vector<Id>& allEntries) : ctx_(ctx) {
    std::map<Id, int> where;
    for (const auto& id : allEntries)
      if (where.emplace(id, static_cast<int>(all_.size())).second) all_.push_back(ctx.history.indexOf(id));
    local_.resize(ctx.n);
    for (int i = 0; i < ctx.n; ++i) {
      auto it = where.find(ctx.entries[i]);
      if (it == where.end()) {
        it = where.emplace(ctx.entries[i], static_cast<int>(all_.size())).first;
        all_.push_back(ctx.hid[i]);
      }
      local_[i] = it->second;
    }
    partner_.assign(all_.size(), -1);
  }

  // The never-met graph of all entries without the candidate's pairs.
  bool accepts(const std::vector<std::pair<int, int>>& pairs) {
    std::fill(partner_.begin(), partner_.end(), -1);
    for (const auto& p : pairs) {
      partner_[local_[p.first]] = local_[p.second];
      partner_[local_[p.second]] = local_[p.first];
    }
    // The search below answers "infeasible" only when no matching exists: it
    // tries every partner of every vertex it places (and, for an odd count,
    // every vertex as the bye) and a graph with a matching passes its parity
    // test. So a matching found any other way gives the same answer; the
    // graph is nearly complete and a greedy pass mostly finds one at once.
    if (quickMatching()) return true;
    if (!graphBuilt_) buildGraph();
    graph_.excludedPartner = &partner_;
    // The candidate's pairs never met, so each partner stands in the other's row.
    graph_.excludedAreEdges = true;
    GraphSearch search;
    search.maxSteps = SwissPairing::LOOKAHEAD_MAX_STEPS;
    return matchGraph(graph_, search).status != MatchingStatus::Infeasible;
  }

 private:
  // The never-met graph of all entries, in list order.
  void buildGraph() {
    const int total = static_cast<int>(all_.size());
    graph_.clear(total);
    for (int a = 0; a < total; ++a) {
      const std::uint16_t* metRow = all_[a] >= 0 ? ctx_.history.againstMatrix().row(all_[a]) : nullptr;
      for (int b = 0; b < total; ++b) {
        if (b == a) continue;
        if (metRow && all_[b] >= 0 && metRow[all_[b]] > 0) continue;
        graph_.adj.push_back(b);
      }
      graph_.closeRow();
    }
    graphBuilt_ = true;
  }

  bool compatible(int a, int b) const {
    if (a == b || partner_[a] == b) return false;
    return all_[a] < 0 || all_[b] < 0 || ctx_.history.againstMatrix().get(all_[a], all_[b]) == 0;
  }

  // A matching of every vertex (all but one for an odd count) of the graph
  // the search runs on: each vertex in turn takes the first free compatible
  // vertex after it; two vertices left without one are paired, or each takes
  // one vertex of a pair whose other vertex can take the other. False when
  // that does not complete a matching (one may still exist).
  bool quickMatching() {
    const int total = static_cast<int>(all_.size());
    used_.assign(total, 0);
    pairs_.clear();
    left_.clear();
    for (int v = 0; v < total; ++v) {
      if (used_[v]) continue;
      used_[v] = 1;
      int w = v + 1;
      while (w < total && (used_[w] || !compatible(v, w))) ++w;
      if (w == total) {
        left_.push_back(v);
        continue;
      }
      used_[w] = 1;
      pairs_.emplace_back(v, w);
    }
    while (left_.size() >= 2) {
      const int x = left_.back();
      left_.pop_back();
      const int y = left_.back();
      left_.pop_back();
      if (compatible(x, y)) {
        pairs_.emplace_back(x, y);
        continue;
      }
      bool mended = false;
      for (std::size_t k = 0; k < pairs_.size() && !mended; ++k) {
        const auto [a, b] = pairs_[k];
        if (compatible(x, a) && compatible(y, b)) {
          pairs_[k] = {x, a};
          pairs_.emplace_back(y, b);
          mended = true;
        } else if (compatible(x, b) && compatible(y, a)) {
          pairs_[k] = {x, b};
          pairs_.emplace_back(y, a);
          mended = true;
        }
      }
      if (!mended) return false;
    }
    return true;  // an odd count leaves one vertex for the bye
  }

  const SwissContext& ctx_;
  std::vector<char> used_;
  std::vector<std::pair<int, int>> pairs_;
  std::vector<int> left_;
  std::vector<int> all_;    // history index per entry of the group (-1: unknown)
  std::vector<int> local_;  // position -> index in all_
  std::vector<int> start_;
  std::vector<int> adj_;  // never met, list order
  std::vector<int> partner_;
  bool graphBuilt_ = false;  // built when a quick matching is not found
  CompatGraph graph_;
};

}  // namespace

void SwissPairing::buildWindowGraph(const SwissContext& ctx, int window, int excluded, WindowGraphRows& out) {
  out.ends.resize(ctx.n);
  for (int i = 0; i < ctx.n; ++i) out.ends[i] = ctx.windowEnd(i, window);
  // An inactive entry is never placed and never counted or tried as a
  // partner: the search runs as over lists without it.
  out.active.clear();
  if (excluded >= 0) {
    out.active.assign(ctx.n, 1);
    out.active[excluded] = 0;
  }
}

MatchingResult SwissPairing::probeForcedBye(const SwissContext& ctx, int byeEntry, int window, long maxSteps,
                                            const AcceptFn* accept) {
  WindowGraphRows g;
  buildWindowGraph(ctx, window, byeEntry, g);
  AcceptFn withBye;
  GraphSearch search;
  search.maxSteps = maxSteps;
  if (accept && *accept) {
    withBye = [&](const std::vector<std::pair<int, int>>& pairs, std::optional<int>) {
      return (*accept)(pairs, byeEntry);
    };
    search.accept = &withBye;
  }
  MatchingResult r = matchGraph(g.rows(ctx), search);
  if (r.found()) r.bye = byeEntry;
  return r;
}

MatchingResult SwissPairing::searchWithByePreference(const SwissContext& ctx, const std::vector<int>& byeOrder,
                                                     int window, bool strict, const AcceptFn* accept) {
  const int attempts = std::min<int>(MAX_BYE_PREFERENCE_ATTEMPTS, static_cast<int>(byeOrder.size()));
  for (int k = 0; k < attempts; ++k) {
    MatchingResult r = probeForcedBye(ctx, byeOrder[k], window, BYE_PREFERENCE_MAX_STEPS, accept);
    if (r.found()) return r;
  }
  WindowGraphRows g;
  buildWindowGraph(ctx, window, -1, g);
  GraphSearch search;
  search.maxSteps = DEFAULT_MAX_STEPS;
  search.byeCandidates = &ctx.noBye;
  search.strictBye = strict;
  search.accept = accept;
  return matchGraph(g.rows(ctx), search);
}

namespace {

long long square(long long x) { return x * x; }

// The swap pass with its scores inlined (the public form takes std::function).
//
// Each sweep applies the best re-pairing of two pairs: the highest point
// gain, then the highest closeness gain, the first in the order of the pairs
// (i, j > i, then A-C before A-D) on ties. A candidate depends only on its
// two pairs, so the best candidate of each row i (over j > i) is kept, and
// after a re-pairing of pairs bi and bj only the candidates that hold one of
// them are looked at again: rows bi and bj whole, and columns bi and bj of
// the rows before (a row whose best stood in such a column is evaluated
// whole). The first best of the rows in order is the first best of all.
template <typename Allowed, typename Accept, typename Closeness>
std::vector<std::pair<int, int>> improveCloseness(std::vector<std::pair<int, int>> pairs, const Allowed& allowed,
                                                  const std::vector<int>& halfPoints, const Accept& accept,
                                                  const Closeness& closeness) {
  const std::size_t p = pairs.size();
  auto dh = [&](int a, int b) { return static_cast<long long>(std::abs(halfPoints[a] - halfPoints[b])); };
  struct Candidate {
    bool any = false;
    long long points = 0, close = 0;
    std::size_t j = 0;
    int variant = 0;
  };
  // Whether (points, close) at (j, variant) comes before the best so far.
  auto better = [](const Candidate& c, const Candidate& best) {
    if (!best.any) return true;
    if (c.points != best.points) return c.points > best.points;
    if (c.close != best.close) return c.close > best.close;
    return c.j < best.j || (c.j == best.j && c.variant < best.variant);
  };
  // The qualifying re-pairing of pairs i and j in the given variant, if any.
  auto evaluate = [&](std::size_t i, std::size_t j, int variant, Candidate& out) {
    const int a = pairs[i].first, b = pairs[i].second, c = pairs[j].first, d = pairs[j].second;
    // variant 0: A-C, B-D; variant 1: A-D, B-C
    const int x1 = a, y1 = variant == 0 ? c : d;
    const int x2 = b, y2 = variant == 0 ? d : c;
    const long long gainPoints = dh(a, b) + dh(c, d) - (dh(x1, y1) + dh(x2, y2));
    if (gainPoints < 0) return false;
    const long long gainClose = closeness(a, b) + closeness(c, d) - (closeness(x1, y1) + closeness(x2, y2));
    if (gainPoints == 0 && gainClose <= 0) return false;
    if (!allowed(x1, y1) || !allowed(x2, y2)) return false;
    out.any = true;
    out.points = gainPoints;
    out.close = gainClose;
    out.j = j;
    out.variant = variant;
    return true;
  };
  auto offer = [&](std::size_t i, std::size_t j, Candidate& best) {
    for (int variant = 0; variant < 2; ++variant) {
      Candidate c;
      if (evaluate(i, j, variant, c) && better(c, best)) best = c;
    }
  };
  auto rowBest = [&](std::size_t i) {
    Candidate best;
    for (std::size_t j = i + 1; j < p; ++j) offer(i, j, best);
    return best;
  };
  std::vector<Candidate> rows(p);
  for (std::size_t i = 0; i < p; ++i) rows[i] = rowBest(i);
  for (int sweep = 0; sweep < SwissPairing::MAX_CLOSENESS_SWEEPS; ++sweep) {
    std::size_t bi = p;
    for (std::size_t i = 0; i < p; ++i) {
      if (!rows[i].any) continue;
      if (bi == p || rows[i].points > rows[bi].points ||
          (rows[i].points == rows[bi].points && rows[i].close > rows[bi].close))
        bi = i;
    }
    if (bi == p) break;
    const std::size_t bj = rows[bi].j;
    auto next = pairs;
    const int a = pairs[bi].first, b = pairs[bi].second, c = pairs[bj].first, d = pairs[bj].second;
    if (rows[bi].variant == 0) {
      next[bi] = {a, c};
      next[bj] = {b, d};
    } else {
      next[bi] = {a, d};
      next[bj] = {b, c};
    }
    if (!accept(next)) break;
    pairs = std::move(next);
    for (std::size_t i = 0; i < bj; ++i) {
      if (i == bi) continue;
      Candidate& best = rows[i];
      if (best.any && (best.j == bi || best.j == bj)) {
        best = rowBest(i);
        continue;
      }
      if (i < bi) offer(i, bi, best);
      offer(i, bj, best);
    }
    rows[bi] = rowBest(bi);
    rows[bj] = rowBest(bj);
  }
  return pairs;
}

}  // namespace

std::vector<std::pair<int, int>> SwissPairing::improveStandingsCloseness(
    std::vector<std::pair<int, int>> pairs, const std::function<bool(int, int)>& allowed,
    const std::vector<int>& halfPoints, const std::function<bool(const std::vector<std::pair<int, int>>&)>& accept,
    const std::function<long long(int, int)>& closeness) {
  auto acceptAll = [&](const std::vector<std::pair<int, int>>& next) { return !accept || accept(next); };
  return improveCloseness(std::move(pairs), allowed, halfPoints, acceptAll, closeness);
}

std::pair<std::vector<int>, std::vector<int>> SwissPairing::createByeOrders(const SwissContext& ctx) {
  std::vector<int> strict, all;
  for (int i = ctx.n - 1; i >= 0; --i) {
    if (ctx.noBye[i]) strict.push_back(i);
    all.push_back(i);
  }
  std::stable_sort(all.begin(), all.end(), [&](int a, int b) { return ctx.byeCount[a] < ctx.byeCount[b]; });
  return {strict, all};
}

std::optional<SwissMatching> SwissPairing::completeMatching(const std::vector<Id>& entries, const DrawHistory& history,
                                                            const Options& options) {
  SwissContext ctx(entries, history, options.style);
  const int n = ctx.n;
  if (n == 0) return std::nullopt;
  const bool odd = n % 2 == 1;
  const int byeWindowCap = std::max(2, jsRound(0.8 * ctx.mostMatches));
  auto [strictOrder, looseOrder] = createByeOrders(ctx);
  const bool everyoneHadBye = strictOrder.empty();

  std::unique_ptr<Lookahead> lookahead;
  if (options.allEntries) lookahead = std::make_unique<Lookahead>(ctx, *options.allEntries);
  AcceptFn lookaheadAccept = [&](const std::vector<std::pair<int, int>>& pairs, std::optional<int>) {
    return lookahead->accepts(pairs);
  };

  auto finish = [&](const MatchingResult& found, int window, const AcceptFn* accept) {
    SwissMatching m;
    m.bye = found.bye;
    std::vector<int> paired;
    for (const auto& pr : found.matching) {
      paired.push_back(pr.first);
      paired.push_back(pr.second);
    }
    std::sort(paired.begin(), paired.end());
    auto acceptRound = [&](const std::vector<std::pair<int, int>>& pairs) {
      return !accept || (*accept)(pairs, m.bye);
    };
    auto allowed = [&](int a, int b) { return ctx.allowed(a, b, window); };
    if (ctx.style == PairingStyle::Dutch) {
      DutchModel model = dutchScoreGroups(
          paired, [&](int e) { return ctx.halfPoints[e]; }, [](int e) { return e; });
      m.pairs = improveCloseness(found.matching, allowed, ctx.halfPoints, acceptRound,
                                 [&](int a, int b) { return square(dutchDeviation(model, a, b)); });
    } else {
      m.pairs = improveCloseness(found.matching, allowed, ctx.halfPoints, acceptRound,
                                 [](int a, int b) { return square(a - b); });
    }
    return m;
  };

  WindowGraphRows graph;
  const int passes = lookahead ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const AcceptFn* accept = lookahead && pass == 0 ? &lookaheadAccept : nullptr;
    for (int strictPass = 0; strictPass < 2; ++strictPass) {
      const bool strict = strictPass == 0;
      if (strict && everyoneHadBye) continue;
      // Without a bye both orders search the same graphs the same way.
      if (!odd && !strict && !everyoneHadBye) continue;
      const std::vector<int>& order = strict ? strictOrder : looseOrder;
      if (odd) {
        const int attempts = std::min<int>(MAX_BYE_PREFERENCE_ATTEMPTS, static_cast<int>(order.size()));
        const int lastWindow = std::min(byeWindowCap, ctx.maxHalf);
        for (int k = 0; k < attempts; ++k)
          for (int w = 0; w <= lastWindow; ++w) {
            MatchingResult r = probeForcedBye(ctx, order[k], w, BYE_PREFERENCE_MAX_STEPS, accept);
            if (r.found()) return finish(r, w, accept);
          }
      }
      int capped = 0;
      for (int w = 0; w <= ctx.maxHalf; ++w) {
        MatchingResult r;
        if (odd && w > byeWindowCap) {
          r = searchWithByePreference(ctx, order, w, strict, accept);
        } else {
          buildWindowGraph(ctx, w, -1, graph);
          GraphSearch search;
          search.maxSteps = DEFAULT_MAX_STEPS;
          search.byeCandidates = &ctx.noBye;
          search.strictBye = strict;
          search.accept = accept;
          r = matchGraph(graph.rows(ctx), search);
        }
        if (r.status == MatchingStatus::Infeasible) continue;
        if (r.status == MatchingStatus::CapExceeded) {
          if (++capped >= 3) break;
          continue;
        }
        return finish(r, w, accept);
      }
    }
  }

  // Last resort: only the no-rematch rule.
  buildWindowGraph(ctx, INT32_MAX / 2, -1, graph);
  GraphSearch search;
  search.maxSteps = LAST_RESORT_MAX_STEPS;
  MatchingResult r = matchGraph(graph.rows(ctx), search);
  if (!r.found()) return std::nullopt;
  return SwissMatching{r.matching, r.bye};
}

DrawRound SwissPairing::firstRound(const std::vector<Id>& entries, PairingStyle style) {
  DrawRound round;
  const std::size_t n = entries.size(), m = n / 2;
  for (std::size_t i = 0; i < m; ++i) {
    if (style == PairingStyle::Dutch)
      round.push_back({DrawSide::entry(entries[i]), DrawSide::entry(entries[m + i])});
    else
      round.push_back({DrawSide::entry(entries[2 * i]), DrawSide::entry(entries[2 * i + 1])});
  }
  if (n % 2) round.push_back({DrawSide::entry(entries[n - 1])});
  return round;
}

DrawRound SwissPairing::calculateSwissSystem(const std::vector<Id>& entries, const DrawRounds& previousRounds,
                                             const WinnerMatrix& winners, const Options& options) {
  if (previousRounds.empty()) return firstRound(entries, options.style);
  std::vector<Id> known = options.allEntries ? *options.allEntries : entries;
  known.insert(known.end(), entries.begin(), entries.end());
  DrawHistory history(known, previousRounds, winners);
  auto matching = completeMatching(entries, history, options);
  DrawRound round;
  if (!matching) return round;
  for (auto [a, b] : matching->pairs) {
    if (b < a) std::swap(a, b);
    round.push_back({DrawSide::entry(entries[a]), DrawSide::entry(entries[b])});
  }
  if (matching->bye) round.push_back({DrawSide::entry(entries[*matching->bye])});
  sortMatchesByStandings(round, entries);
  isCompleteRound(entries, round);
  return round;
}

void SwissPairing::isCompleteRound(const std::vector<Id>& entries, const DrawRound& round) {
  std::map<Id, int> placed;
  for (const auto& match : round)
    for (const auto& side : match)
      for (const auto& id : side.ids)
        if (id && ++placed[*id] > 1) throw EngineError("swiss matching bug: entry placed twice within one round");
  std::size_t covered = 0;
  for (const auto& id : entries)
    if (placed.count(id)) ++covered;
  if (covered != entries.size())
    throw EngineError("swiss matching bug: round covers " + std::to_string(covered) + " of " +
                      std::to_string(entries.size()) + " entries");
}

std::vector<Id> SwissPairing::getEntriesWithNoByes(const std::vector<Id>& entries, const DrawRounds& rounds) {
  std::map<Id, bool> hadBye;
  for (const auto& round : rounds)
    for (const auto& match : round)
      if (match.size() == 1)
        for (const auto& id : match[0].ids)
          if (id) hadBye[*id] = true;
  std::vector<Id> out;
  for (const auto& id : entries)
    if (!hadBye.count(id)) out.push_back(id);
  return out;
}

void SwissPairing::sortMatchesByStandings(DrawRound& round, const std::vector<Id>& entries) {
  std::map<Id, int> position;
  for (std::size_t i = 0; i < entries.size(); ++i) position.emplace(entries[i], static_cast<int>(i));
  auto best = [&](const DrawMatch& m) {
    int b = static_cast<int>(entries.size());
    for (const auto& side : m)
      for (const auto& id : side.ids)
        if (id) {
          auto it = position.find(*id);
          if (it != position.end()) b = std::min(b, it->second);
        }
    return b;
  };
  std::vector<std::pair<std::pair<int, int>, DrawMatch>> keyed;
  for (auto& m : round) keyed.push_back({{m.size() < 2 ? 1 : 0, best(m)}, std::move(m)});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  round.clear();
  for (auto& k : keyed) round.push_back(std::move(k.second));
}

}  // namespace zel::draw
