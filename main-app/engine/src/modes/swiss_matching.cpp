#include "modes/swiss_matching.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "util/errors.hpp"

namespace zel::draw {

std::string MatchingResult::failureText() const {
  switch (status) {
    case MatchingStatus::Found:
      return "";
    case MatchingStatus::Infeasible:
      return "infeasible";
    case MatchingStatus::CapExceeded:
      return "cap-exceeded";
  }
  return "";
}

namespace {

// Components of odd size among the active vertices.
int oddComponents(const CompatRows& g) {
  std::vector<char> seen(g.n, 0);
  std::vector<int> stack;
  int active = 0;
  for (int v = 0; v < g.n; ++v)
    if (g.isActive(v)) ++active;
  int odd = 0, seenCount = 0;
  for (int s = 0; s < g.n; ++s) {
    if (seen[s] || !g.isActive(s)) continue;
    int size = 0;
    seen[s] = 1;
    ++seenCount;
    stack.push_back(s);
    while (!stack.empty()) {
      if (seenCount == active) {
        // Every vertex is reached: the rest of the stack belongs to this component.
        size += static_cast<int>(stack.size());
        stack.clear();
        break;
      }
      int v = stack.back();
      stack.pop_back();
      ++size;
      for (int k = g.begin[v]; k < g.end[v]; ++k) {
        int w = g.adj[k];
        if (!seen[w] && g.isActive(w) && !g.excluded(v, w)) {
          seen[w] = 1;
          ++seenCount;
          stack.push_back(w);
        }
      }
    }
    if (size % 2) ++odd;
  }
  return odd;
}

// The depth-first search over both graph forms: the first free vertex (in
// list order) with the fewest free partners is placed, its partners are tried
// in order, then, when the count of vertices is odd, the bye; every call is
// one step. `Search` chooses the vertex, names the partners and keeps its own
// degrees on place and unplace.
template <typename Search>
class MatchingSearch {
 public:
  enum Outcome { Fail, Ok, Cap };

  Outcome run() { return solve(); }
  long steps() const { return steps_; }
  const std::vector<std::pair<int, int>>& pairs() const { return pairs_; }
  int bye() const { return bye_; }

 protected:
  MatchingSearch(const char* mayBye, long maxSteps, const AcceptFn* accept)
      : mayBye_(mayBye), maxSteps_(maxSteps), accept_(accept) {}

  // Once the vertices to match are counted.
  void prepare(int active) {
    active_ = active;
    byeAllowed_ = active_ % 2 == 1;
    pairs_.reserve(active_ / 2);
  }

  int placedCount_ = 0;

 private:
  Outcome solve() {
    if (++steps_ > maxSteps_) return Cap;
    if (placedCount_ == active_) {
      if (!accept_ || !*accept_) return Ok;
      std::optional<int> bye;
      if (bye_ >= 0) bye = bye_;
      return (*accept_)(pairs_, bye) ? Ok : Fail;
    }
    Search& search = static_cast<Search&>(*this);
    const int u = search.leastDegreeVertex();
    search.place(u);
    const Outcome paired = search.forEachPartner(u, [&](int v) {
      search.place(v);
      pairs_.emplace_back(u, v);
      const Outcome r = solve();
      if (r != Fail) return r;
      pairs_.pop_back();
      search.unplace(v);
      return Fail;
    });
    if (paired != Fail) return paired;
    if (byeAllowed_ && bye_ < 0 && (!mayBye_ || mayBye_[u])) {
      bye_ = u;
      const Outcome r = solve();
      if (r != Fail) return r;
      bye_ = -1;
    }
    search.unplace(u);
    return Fail;
  }

  const char* mayBye_;
  long maxSteps_;
  const AcceptFn* accept_;
  std::vector<std::pair<int, int>> pairs_;
  int active_ = 0;
  int bye_ = -1;
  bool byeAllowed_ = false;
  long steps_ = 0;
};

class Dfs : public MatchingSearch<Dfs> {
 public:
  Dfs(const CompatRows& g, const char* mayBye, long maxSteps, const AcceptFn* accept)
      : MatchingSearch(mayBye, maxSteps, accept), g_(g), placed_(g.n, 0), freeDeg_(g.n, 0) {
    int active = 0;
    for (int v = 0; v < g.n; ++v) {
      if (!g.isActive(v)) {
        placed_[v] = 1;  // never selected, never counted as a free partner
        continue;
      }
      ++active;
    }
    const bool plain = !g.active && (!g.excludedPartner || g.excludedAreEdges);
    for (int v = 0; v < g.n; ++v) {
      if (placed_[v]) continue;
      if (plain) {
        freeDeg_[v] = g.end[v] - g.begin[v] - (g.excludedPartner && (*g.excludedPartner)[v] >= 0 ? 1 : 0);
        continue;
      }
      int d = 0;
      for (int k = g.begin[v]; k < g.end[v]; ++k)
        if (!placed_[g.adj[k]] && !g.excluded(v, g.adj[k])) ++d;
      freeDeg_[v] = d;
    }
    // Free vertices in list order (unlinked while placed, relinked on backtracking).
    next_.assign(g.n + 1, g.n);
    prev_.assign(g.n + 1, g.n);
    int last = g.n;
    for (int v = 0; v < g.n; ++v) {
      if (placed_[v]) continue;
      next_[last] = v;
      prev_[v] = last;
      last = v;
    }
    next_[last] = g.n;
    prev_[g.n] = last;
    prepare(active);
  }

 private:
  friend class MatchingSearch<Dfs>;

  void place(int u) {
    placed_[u] = 1;
    ++placedCount_;
    next_[prev_[u]] = next_[u];
    prev_[next_[u]] = prev_[u];
    for (int k = g_.begin[u]; k < g_.end[u]; ++k) {
      int v = g_.adj[k];
      if (!placed_[v] && !g_.excluded(u, v)) --freeDeg_[v];
    }
  }
  void unplace(int u) {
    placed_[u] = 0;
    --placedCount_;
    next_[prev_[u]] = u;
    prev_[next_[u]] = u;
    for (int k = g_.begin[u]; k < g_.end[u]; ++k) {
      int v = g_.adj[k];
      if (!placed_[v] && !g_.excluded(u, v)) ++freeDeg_[v];
    }
  }

  int leastDegreeVertex() const {
    int u = -1;
    int best = INT_MAX;
    for (int v = next_[g_.n]; v != g_.n; v = next_[v]) {
      if (freeDeg_[v] < best) {
        best = freeDeg_[v];
        u = v;
        if (best == 0) break;
      }
    }
    return u;
  }

  template <typename Try>
  Outcome forEachPartner(int u, Try&& tryPartner) {
    for (int k = g_.begin[u]; k < g_.end[u]; ++k) {
      int v = g_.adj[k];
      if (placed_[v] || g_.excluded(u, v)) continue;
      const Outcome r = tryPartner(v);
      if (r != Fail) return r;
    }
    return Fail;
  }

  const CompatRows& g_;
  std::vector<char> placed_;
  std::vector<int> freeDeg_;
  std::vector<int> next_, prev_;
};

// The depth-first search of MatchingSearch over a WindowGraph. A free vertex's free
// degree is kept as the number of free vertices within its window (itself
// included) less one, less its free met partners within the window: placing
// a vertex costs the width of the window plus its few met partners instead of
// its whole, nearly complete, row. Vertices are chosen, and partners tried,
// exactly as Dfs does over the ascending lists.
class WindowDfs : public MatchingSearch<WindowDfs> {
 public:
  WindowDfs(const WindowGraph& g, const char* mayBye, long maxSteps, const AcceptFn* accept)
      : MatchingSearch(mayBye, maxSteps, accept), g_(g), placed_(g.n, 0), metFree_(g.n, 0) {
    int active = 0;
    const int n = g.n;
    const int w = g.window;
    self_ = w >= 0 ? 1 : 0;
    lo_ = 0;
    int hi = 0;
    bool any = false;
    for (int v = 0; v < n; ++v) {
      if (!isActive(v)) {
        placed_[v] = 1;
        continue;
      }
      ++active;
      if (!any || g.half[v] < lo_) lo_ = g.half[v];
      if (!any || g.half[v] > hi) hi = g.half[v];
      any = true;
    }
    range_ = hi - lo_ + 1;
    // Free vertices within the window of every half-point value.
    std::vector<int> prefix(range_ + 1, 0);
    for (int v = 0; v < n; ++v)
      if (!placed_[v]) ++prefix[g.half[v] - lo_ + 1];
    for (int h = 0; h < range_; ++h) prefix[h + 1] += prefix[h];
    windowFree_.assign(range_, 0);
    if (w >= 0)
      for (int h = 0; h < range_; ++h) {
        const int from = std::max(0, h - std::min(w, range_)), to = std::min(range_ - 1, h + std::min(w, range_));
        windowFree_[h] = prefix[to + 1] - prefix[from];
      }
    for (int v = 0; v < n; ++v) {
      if (placed_[v]) continue;
      for (int k = g.metStart[v]; k < g.metStart[v + 1]; ++k) {
        const int x = g.metPartners[k];
        if (x != v && !placed_[x] && within(v, x)) ++metFree_[v];
      }
    }
    next_.assign(n + 1, n);
    prev_.assign(n + 1, n);
    int last = n;
    for (int v = 0; v < n; ++v) {
      if (placed_[v]) continue;
      next_[last] = v;
      prev_[v] = last;
      last = v;
    }
    next_[last] = n;
    prev_[n] = last;
    prepare(active);
    buildGroups();
  }

 private:
  friend class MatchingSearch<WindowDfs>;

  bool isActive(int v) const { return !g_.active || g_.active[v]; }
  bool within(int a, int b) const { return std::abs(g_.half[a] - g_.half[b]) <= g_.window; }
  bool partners(int a, int b) const { return within(a, b) && !g_.met[static_cast<std::size_t>(a) * g_.n + b]; }
  int freeDegree(int v) const { return windowFree_[g_.half[v] - lo_] - self_ - metFree_[v]; }

  // The half-point values whose window holds u's value.
  void windowOf(int u, int& from, int& to) const {
    const int h = g_.half[u] - lo_, w = std::min(g_.window, range_);
    from = std::max(0, h - w);
    to = std::min(range_ - 1, h + w);
  }
  void place(int u) {
    placed_[u] = 1;
    ++placedCount_;
    next_[prev_[u]] = next_[u];
    prev_[next_[u]] = prev_[u];
    if (grouped_) leaveGroup(u);
    if (g_.window >= 0) {
      int from, to;
      windowOf(u, from, to);
      for (int h = from; h <= to; ++h) --windowFree_[h];
    }
    for (int k = g_.metStart[u]; k < g_.metStart[u + 1]; ++k) {
      const int x = g_.metPartners[k];
      if (placed_[x] || !within(u, x)) continue;
      if (grouped_) leaveGroup(x);
      --metFree_[x];
      if (grouped_) joinGroup(x);
    }
  }
  void unplace(int u) {
    placed_[u] = 0;
    --placedCount_;
    next_[prev_[u]] = u;
    prev_[next_[u]] = u;
    if (g_.window >= 0) {
      int from, to;
      windowOf(u, from, to);
      for (int h = from; h <= to; ++h) ++windowFree_[h];
    }
    for (int k = g_.metStart[u]; k < g_.metStart[u + 1]; ++k) {
      const int x = g_.metPartners[k];
      if (placed_[x] || !within(u, x)) continue;
      if (grouped_) leaveGroup(x);
      ++metFree_[x];
      if (grouped_) joinGroup(x);
    }
    if (grouped_) joinGroup(u);
  }

  // The free vertex the search continues with: the first in list order of
  // those with the fewest free partners.
  int scanForLeastDegree() const {
    const int end = g_.n;
    int u = -1;
    int best = INT_MAX;
    for (int v = next_[end]; v != end; v = next_[v]) {
      const int d = freeDegree(v);
      if (d < best) {
        best = d;
        u = v;
        if (best == 0) break;
      }
    }
    return u;
  }

  // The same vertex found through groups: the free vertices of one
  // half-point value and one number of free met partners share their free
  // degree, so the least degree is found per value, and its first vertex
  // from the group's bit set. Vertex numbers are list order.
  void buildGroups() {
    int most = 0;
    for (int v = 0; v < g_.n; ++v)
      if (!placed_[v]) most = std::max(most, metFree_[v]);
    groupsPerValue_ = most + 1;
    words_ = (g_.n + 63) / 64;
    const long long cells = static_cast<long long>(range_) * groupsPerValue_ * words_;
    grouped_ = cells <= (1LL << 22);
    if (!grouped_) return;
    bits_.assign(static_cast<std::size_t>(cells), 0);
    groupSize_.assign(static_cast<std::size_t>(range_) * groupsPerValue_, 0);
    valueFree_.assign(range_, 0);
    mostMet_.assign(range_, 0);
    for (int v = 0; v < g_.n; ++v)
      if (!placed_[v]) joinGroup(v);
  }
  std::size_t groupOf(int h, int f) const { return static_cast<std::size_t>(h) * groupsPerValue_ + f; }
  void joinGroup(int v) {
    const int h = g_.half[v] - lo_, f = metFree_[v];
    const std::size_t gi = groupOf(h, f);
    bits_[gi * words_ + v / 64] |= std::uint64_t{1} << (v % 64);
    ++groupSize_[gi];
    if (valueFree_[h]++ == 0 || f > mostMet_[h]) mostMet_[h] = f;
  }
  void leaveGroup(int v) {
    const int h = g_.half[v] - lo_, f = metFree_[v];
    const std::size_t gi = groupOf(h, f);
    bits_[gi * words_ + v / 64] &= ~(std::uint64_t{1} << (v % 64));
    --groupSize_[gi];
    if (--valueFree_[h] == 0) {
      mostMet_[h] = 0;
    } else if (f == mostMet_[h]) {
      while (groupSize_[groupOf(h, mostMet_[h])] == 0) --mostMet_[h];
    }
  }
  int firstOfLeastDegree() const {
    int least = INT_MAX;
    for (int h = 0; h < range_; ++h)
      if (valueFree_[h]) least = std::min(least, windowFree_[h] - self_ - mostMet_[h]);
    int u = g_.n;
    for (int h = 0; h < range_; ++h) {
      if (!valueFree_[h]) continue;
      const int f = windowFree_[h] - self_ - least;
      if (f < 0 || f > mostMet_[h] || groupSize_[groupOf(h, f)] == 0) continue;
      const std::uint64_t* row = &bits_[groupOf(h, f) * words_];
      for (int w = 0; w < words_ && w * 64 < u; ++w)
        if (row[w]) {
          u = std::min(u, w * 64 + std::countr_zero(row[w]));
          break;
        }
    }
    return u;
  }

  int leastDegreeVertex() const { return grouped_ ? firstOfLeastDegree() : scanForLeastDegree(); }

  template <typename Try>
  Outcome forEachPartner(int u, Try&& tryPartner) {
    const int end = g_.n;
    for (int v = next_[end]; v != end; v = next_[v]) {
      if (!partners(u, v)) continue;
      const Outcome r = tryPartner(v);
      if (r != Fail) return r;
    }
    return Fail;
  }

  const WindowGraph& g_;
  std::vector<char> placed_;
  std::vector<int> metFree_;     // free met partners within the window
  std::vector<int> windowFree_;  // per half-point value: free vertices within the window
  std::vector<int> next_, prev_;
  // Groups of free vertices by half-point value and free met partners.
  bool grouped_ = false;
  int groupsPerValue_ = 1, words_ = 1;
  std::vector<std::uint64_t> bits_;  // per group: its vertices
  std::vector<int> groupSize_;       // per group
  std::vector<int> valueFree_;       // per value: free vertices of that value
  std::vector<int> mostMet_;         // per value: most free met partners of its free vertices
  int lo_ = 0, range_ = 1, self_ = 1;
};

// Components of odd size of a window graph. Unreached vertices wait in lists
// per half-point value; a vertex reaches every waiting vertex within its
// window that it has not met, so each look at a waiting vertex either
// reaches it or is paid for by a met pair.
int oddWindowComponents(const WindowGraph& g) {
  int lo = 0, hi = 0;
  bool any = false;
  for (int v = 0; v < g.n; ++v) {
    if (g.active && !g.active[v]) continue;
    if (!any || g.half[v] < lo) lo = g.half[v];
    if (!any || g.half[v] > hi) hi = g.half[v];
    any = true;
  }
  if (!any) return 0;
  const int range = hi - lo + 1;
  std::vector<std::vector<int>> waiting(range);
  for (int v = 0; v < g.n; ++v)
    if (!g.active || g.active[v]) waiting[g.half[v] - lo].push_back(v);
  std::vector<char> seen(g.n, 0);
  std::vector<int> stack;
  int odd = 0;
  for (int s = 0; s < g.n; ++s) {
    if (seen[s] || (g.active && !g.active[s])) continue;
    int size = 0;
    seen[s] = 1;
    stack.push_back(s);
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      ++size;
      if (g.window < 0) continue;
      const int h = g.half[v] - lo, w = std::min(g.window, range);
      const char* metRow = g.met + static_cast<std::size_t>(v) * g.n;
      for (int b = std::max(0, h - w); b <= std::min(range - 1, h + w); ++b) {
        auto& list = waiting[b];
        std::size_t keep = 0;
        for (int x : list) {
          if (seen[x]) continue;
          if (metRow[x]) {
            list[keep++] = x;
          } else {
            seen[x] = 1;
            stack.push_back(x);
          }
        }
        list.resize(keep);
      }
    }
    if (size % 2) ++odd;
  }
  return odd;
}

template <typename Search, typename Graph>
MatchingResult runSearch(const Graph& g, const char* mayBye, long maxSteps, const AcceptFn* accept) {
  Search dfs(g, mayBye, maxSteps, accept);
  MatchingResult result;
  const typename Search::Outcome outcome = dfs.run();
  MatchingCounters& counters = matchingCounters();
  ++counters.searches;
  counters.steps += dfs.steps();
  if (outcome == Search::Cap) ++counters.capped;
  switch (outcome) {
    case Search::Ok:
      result.status = MatchingStatus::Found;
      result.matching = dfs.pairs();
      if (dfs.bye() >= 0) result.bye = dfs.bye();
      break;
    case Search::Cap:
      result.status = MatchingStatus::CapExceeded;
      break;
    case Search::Fail:
      result.status = MatchingStatus::Infeasible;
      break;
  }
  return result;
}

MatchingResult runDfs(const CompatRows& g, const char* mayBye, long maxSteps, const AcceptFn* accept) {
  return runSearch<Dfs>(g, mayBye, maxSteps, accept);
}

}  // namespace

MatchingCounters& matchingCounters() {
  static MatchingCounters counters;
  return counters;
}

MatchingResult matchGraph(const CompatRows& g, const GraphSearch& search) {
  ++matchingCounters().graphs;
  int active = 0;
  for (int v = 0; v < g.n; ++v)
    if (g.isActive(v)) ++active;
  const bool odd = active % 2 == 1;

  // 1. Who may take the bye.
  const char* mayBye = nullptr;
  bool restricted = false;
  if (odd && search.byeCandidates) {
    bool any = false;
    for (int v = 0; v < g.n && !any; ++v)
      if (g.isActive(v) && (*search.byeCandidates)[v]) any = true;
    if (any) {
      mayBye = search.byeCandidates->data();
      restricted = true;
    } else if (search.strictBye) {
      return MatchingResult{};
    }
  }

  // 3. Parity.
  int oddCount = oddComponents(g);
  if (odd ? oddCount > 1 : oddCount > 0) return MatchingResult{};

  // 4. Search; 5. again with any entry allowed to take the bye.
  MatchingResult result = runDfs(g, mayBye, search.maxSteps, search.accept);
  if (!result.found() && restricted && !search.strictBye) result = runDfs(g, nullptr, search.maxSteps, search.accept);
  return result;
}

MatchingResult matchWindowGraph(const WindowGraph& g, const GraphSearch& search) {
  ++matchingCounters().graphs;
  auto isActive = [&](int v) { return !g.active || g.active[v]; };
  int active = 0;
  for (int v = 0; v < g.n; ++v)
    if (isActive(v)) ++active;
  const bool odd = active % 2 == 1;

  // As matchGraph: who may take the bye, parity, search, search again.
  const char* mayBye = nullptr;
  bool restricted = false;
  if (odd && search.byeCandidates) {
    bool any = false;
    for (int v = 0; v < g.n && !any; ++v)
      if (isActive(v) && (*search.byeCandidates)[v]) any = true;
    if (any) {
      mayBye = search.byeCandidates->data();
      restricted = true;
    } else if (search.strictBye) {
      return MatchingResult{};
    }
  }
  // A search that never backtracks takes one step per pair and bye plus one.
  // When it succeeds within that many steps the parity test would have passed
  // (a matching leaves at most the bye's component odd) and the full search
  // would have taken the same steps to the same matching, so the parity test
  // is needed only when it does not: the probe's dense graphs mostly succeed.
  if (!search.accept) {
    const long greedySteps = std::min<long>(search.maxSteps, active / 2 + (odd ? 1 : 0) + 1);
    WindowDfs quick(g, mayBye, greedySteps, nullptr);
    if (quick.run() == WindowDfs::Ok) {
      MatchingCounters& counters = matchingCounters();
      ++counters.searches;
      counters.steps += quick.steps();
      MatchingResult result;
      result.status = MatchingStatus::Found;
      result.matching = quick.pairs();
      if (quick.bye() >= 0) result.bye = quick.bye();
      return result;
    }
  }
  int oddCount = oddWindowComponents(g);
  if (odd ? oddCount > 1 : oddCount > 0) return MatchingResult{};
  MatchingResult result = runSearch<WindowDfs>(g, mayBye, search.maxSteps, search.accept);
  if (!result.found() && restricted && !search.strictBye)
    result = runSearch<WindowDfs>(g, nullptr, search.maxSteps, search.accept);
  return result;
}

MatchingResult findMatching(const std::vector<int>& entries, const std::function<bool(int, int)>& allowed,
                            const FindMatchingOptions& options) {
  const int n = static_cast<int>(entries.size());
  CompatGraph g;
  g.clear(n);
  std::vector<std::pair<double, int>> row;
  for (int i = 0; i < n; ++i) {
    row.clear();
    for (int j = 0; j < n; ++j) {
      if (j == i || !allowed(entries[i], entries[j])) continue;
      row.emplace_back(options.partnerScore ? options.partnerScore(entries[i], entries[j]) : 0.0, j);
    }
    if (options.partnerScore)
      std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& r : row) g.adj.push_back(r.second);
    g.closeRow();
  }

  std::vector<char> mayBye;
  GraphSearch search;
  search.maxSteps = options.maxSteps;
  search.strictBye = options.strictBye;
  if (options.byeCandidates) {
    mayBye.assign(n, 0);
    for (int i = 0; i < n; ++i)
      if (std::find(options.byeCandidates->begin(), options.byeCandidates->end(), entries[i]) !=
          options.byeCandidates->end())
        mayBye[i] = 1;
    search.byeCandidates = &mayBye;
  }
  AcceptFn localAccept;
  if (options.accept) {
    localAccept = [&](const std::vector<std::pair<int, int>>& pairs, std::optional<int> bye) {
      std::vector<std::pair<int, int>> mapped;
      mapped.reserve(pairs.size());
      for (const auto& p : pairs) mapped.emplace_back(entries[p.first], entries[p.second]);
      std::optional<int> b;
      if (bye) b = entries[*bye];
      return options.accept(mapped, b);
    };
    search.accept = &localAccept;
  }
  MatchingResult local = matchGraph(g, search);
  for (auto& p : local.matching) p = {entries[p.first], entries[p.second]};
  if (local.bye) local.bye = entries[*local.bye];
  return local;
}

DutchModel dutchScoreGroups(const std::vector<int>& pool, const std::function<int(int)>& halfPoints,
                            const std::function<int(int)>& position) {
  struct Item {
    int entry, hp, pos;
  };
  std::vector<Item> sorted;
  sorted.reserve(pool.size());
  int maxEntry = -1;
  for (int e : pool) {
    sorted.push_back({e, halfPoints(e), position(e)});
    maxEntry = std::max(maxEntry, e);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) {
    if (a.hp != b.hp) return a.hp > b.hp;
    return a.pos < b.pos;
  });
  std::vector<std::vector<Item>> blocks;
  for (const auto& it : sorted) {
    if (blocks.empty() || blocks.back().front().hp != it.hp) blocks.emplace_back();
    blocks.back().push_back(it);
  }
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (blocks[b].size() % 2 == 0) continue;
    std::size_t next = b + 1;
    while (next < blocks.size() && blocks[next].empty()) ++next;
    if (next >= blocks.size()) break;
    blocks[b].push_back(blocks[next].front());
    blocks[next].erase(blocks[next].begin());
  }
  DutchModel model;
  model.poolSize = static_cast<int>(pool.size());
  model.places.assign(maxEntry + 1, DutchPlace{});
  int index = 0;
  for (const auto& block : blocks) {
    if (block.empty()) continue;
    for (std::size_t r = 0; r < block.size(); ++r) {
      DutchPlace& p = model.places[block[r].entry];
      p.blockIndex = index;
      p.rankInBlock = static_cast<int>(r);
      p.blockSize = static_cast<int>(block.size());
      p.position = block[r].pos;
    }
    ++index;
  }
  return model;
}

int dutchDeviation(const DutchModel& model, int a, int b) {
  const DutchPlace* pa = model.find(a);
  const DutchPlace* pb = model.find(b);
  if (!pa || !pb) throw EngineError("dutchDev: entry is not part of the model pool");
  if (pa->blockIndex == pb->blockIndex)
    return std::abs(std::abs(pa->rankInBlock - pb->rankInBlock) - pa->blockSize / 2);
  return model.poolSize + std::abs(pa->position - pb->position);
}

}  // namespace zel::draw
