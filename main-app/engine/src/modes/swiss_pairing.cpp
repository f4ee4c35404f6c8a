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
  sortedStart.assign(1, 0);
  std::vector<std::pair<long long, int>> row;
  for (int i = 0; i < n; ++i) {
    row.clear();
    const std::uint16_t* metRow = history.againstMatrix().row(hid[i]);
    for (int j = 0; j < n; ++j)
      if (j != i && metRow[hid[j]] == 0) row.emplace_back(partnerScore(i, j), j);
    std::sort(row.begin(), row.end());
    for (const auto& r : row) sortedAdj.push_back(r.second);
    sortedStart.push_back(static_cast<int>(sortedAdj.size()));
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
    const int total = static_cast<int>(all_.size());
    graph_.clear(total);
    for (int a = 0; a < total; ++a) {
      const std::uint16_t* metRow = all_[a] >= 0 ? ctx.history.againstMatrix().row(all_[a]) : nullptr;
      for (int b = 0; b < total; ++b) {
        if (b == a) continue;
        if (metRow && all_[b] >= 0 && metRow[all_[b]] > 0) continue;
        graph_.adj.push_back(b);
      }
      graph_.closeRow();
    }
    partner_.assign(total, -1);
  }

  // The never-met graph of all entries without the candidate's pairs.
  bool accepts(const std::vector<std::pair<int, int>>& pairs) {
    std::fill(partner_.begin(), partner_.end(), -1);
    for (const auto& p : pairs) {
      partner_[local_[p.first]] = local_[p.second];
      partner_[local_[p.second]] = local_[p.first];
    }
    graph_.excludedPartner = &partner_;
    // The candidate's pairs never met, so each partner stands in the other's row.
    graph_.excludedAreEdges = true;
    GraphSearch search;
    search.maxSteps = SwissPairing::LOOKAHEAD_MAX_STEPS;
    return matchGraph(graph_, search).status != MatchingStatus::Infeasible;
  }

 private:
  const SwissContext& ctx_;
  std::vector<int> all_;    // history index per entry of the group (-1: unknown)
  std::vector<int> local_;  // position -> index in all_
  std::vector<int> start_;
  std::vector<int> adj_;  // never met, list order
  std::vector<int> partner_;
  CompatGraph graph_;
};

}  // namespace

void SwissPairing::buildWindowGraph(const SwissContext& ctx, int window, int excluded, CompatGraph& out) {
  out.clear(ctx.n);
  for (int i = 0; i < ctx.n; ++i) {
    if (i != excluded) {
      for (int k = ctx.sortedStart[i]; k < ctx.sortedStart[i + 1]; ++k) {
        int j = ctx.sortedAdj[k];
        if (j != excluded && std::abs(ctx.halfPoints[i] - ctx.halfPoints[j]) <= window) out.adj.push_back(j);
      }
    }
    out.closeRow();
  }
  if (excluded >= 0) {
    out.active.assign(ctx.n, 1);
    out.active[excluded] = 0;
  }
}

MatchingResult SwissPairing::probeForcedBye(const SwissContext& ctx, int byeEntry, int window, long maxSteps,
                                            const AcceptFn* accept) {
  CompatGraph g;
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
  MatchingResult r = matchGraph(g, search);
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
  CompatGraph g;
  buildWindowGraph(ctx, window, -1, g);
  GraphSearch search;
  search.maxSteps = DEFAULT_MAX_STEPS;
  search.byeCandidates = &ctx.noBye;
  search.strictBye = strict;
  search.accept = accept;
  return matchGraph(g, search);
}

namespace {

long long square(long long x) { return x * x; }

// The swap pass with its scores inlined (the public form takes std::function).
template <typename Allowed, typename Accept, typename Closeness>
std::vector<std::pair<int, int>> improveCloseness(std::vector<std::pair<int, int>> pairs, const Allowed& allowed,
                                                  const std::vector<int>& halfPoints, const Accept& accept,
                                                  const Closeness& closeness) {
  const std::size_t p = pairs.size();
  auto dh = [&](int a, int b) { return static_cast<long long>(std::abs(halfPoints[a] - halfPoints[b])); };
  for (int sweep = 0; sweep < SwissPairing::MAX_CLOSENESS_SWEEPS; ++sweep) {
    bool found = false;
    long long bestPoints = 0, bestClose = 0;
    std::size_t bi = 0, bj = 0;
    int bestVariant = 0;
    for (std::size_t i = 0; i < p; ++i) {
      const int a = pairs[i].first, b = pairs[i].second;
      const long long pointsAB = dh(a, b);
      const long long closeAB = closeness(a, b);
      for (std::size_t j = i + 1; j < p; ++j) {
        const int c = pairs[j].first, d = pairs[j].second;
        const long long beforePoints = pointsAB + dh(c, d);
        const long long beforeClose = closeAB + closeness(c, d);
        for (int variant = 0; variant < 2; ++variant) {
          // variant 0: A-C, B-D; variant 1: A-D, B-C
          const int x1 = a, y1 = variant == 0 ? c : d;
          const int x2 = b, y2 = variant == 0 ? d : c;
          const long long gainPoints = beforePoints - (dh(x1, y1) + dh(x2, y2));
          if (gainPoints < 0) continue;
          if (found && gainPoints < bestPoints) continue;
          const long long gainClose = beforeClose - (closeness(x1, y1) + closeness(x2, y2));
          if (gainPoints == 0 && gainClose <= 0) continue;
          if (found && gainPoints == bestPoints && gainClose <= bestClose) continue;
          if (!allowed(x1, y1) || !allowed(x2, y2)) continue;
          found = true;
          bestPoints = gainPoints;
          bestClose = gainClose;
          bi = i;
          bj = j;
          bestVariant = variant;
        }
      }
    }
    if (!found) break;
    auto next = pairs;
    const int a = pairs[bi].first, b = pairs[bi].second, c = pairs[bj].first, d = pairs[bj].second;
    if (bestVariant == 0) {
      next[bi] = {a, c};
      next[bj] = {b, d};
    } else {
      next[bi] = {a, d};
      next[bj] = {b, c};
    }
    if (!accept(next)) break;
    pairs = std::move(next);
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

  CompatGraph graph;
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
          r = matchGraph(graph, search);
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
  MatchingResult r = matchGraph(graph, search);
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
