#include "modes/swiss_matching.hpp"

#include <algorithm>
#include <climits>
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
int oddComponents(const CompatGraph& g) {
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
      for (int k = g.start[v]; k < g.start[v + 1]; ++k) {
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

class Dfs {
 public:
  enum Outcome { Fail, Ok, Cap };

  Dfs(const CompatGraph& g, const char* mayBye, long maxSteps, const AcceptFn* accept)
      : g_(g), mayBye_(mayBye), maxSteps_(maxSteps), accept_(accept), placed_(g.n, 0), freeDeg_(g.n, 0) {
    for (int v = 0; v < g.n; ++v) {
      if (!g.isActive(v)) {
        placed_[v] = 1;  // never selected, never counted as a free partner
        continue;
      }
      ++active_;
    }
    const bool plain = g.active.empty() && (!g.excludedPartner || g.excludedAreEdges);
    for (int v = 0; v < g.n; ++v) {
      if (placed_[v]) continue;
      if (plain) {
        freeDeg_[v] = g.start[v + 1] - g.start[v] - (g.excludedPartner && (*g.excludedPartner)[v] >= 0 ? 1 : 0);
        continue;
      }
      int d = 0;
      for (int k = g.start[v]; k < g.start[v + 1]; ++k)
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
    byeAllowed_ = active_ % 2 == 1;
    pairs_.reserve(active_ / 2);
  }

  Outcome run() { return solve(); }
  long steps() const { return steps_; }
  const std::vector<std::pair<int, int>>& pairs() const { return pairs_; }
  int bye() const { return bye_; }

 private:
  void place(int u) {
    placed_[u] = 1;
    ++placedCount_;
    next_[prev_[u]] = next_[u];
    prev_[next_[u]] = prev_[u];
    for (int k = g_.start[u]; k < g_.start[u + 1]; ++k) {
      int v = g_.adj[k];
      if (!placed_[v] && !g_.excluded(u, v)) --freeDeg_[v];
    }
  }
  void unplace(int u) {
    placed_[u] = 0;
    --placedCount_;
    next_[prev_[u]] = u;
    prev_[next_[u]] = u;
    for (int k = g_.start[u]; k < g_.start[u + 1]; ++k) {
      int v = g_.adj[k];
      if (!placed_[v] && !g_.excluded(u, v)) ++freeDeg_[v];
    }
  }

  Outcome solve() {
    if (++steps_ > maxSteps_) return Cap;
    if (placedCount_ == active_) {
      if (!accept_ || !*accept_) return Ok;
      std::optional<int> bye;
      if (bye_ >= 0) bye = bye_;
      return (*accept_)(pairs_, bye) ? Ok : Fail;
    }
    int u = -1;
    int best = INT_MAX;
    for (int v = next_[g_.n]; v != g_.n; v = next_[v]) {
      if (freeDeg_[v] < best) {
        best = freeDeg_[v];
        u = v;
        if (best == 0) break;
      }
    }
    place(u);
    for (int k = g_.start[u]; k < g_.start[u + 1]; ++k) {
      int v = g_.adj[k];
      if (placed_[v] || g_.excluded(u, v)) continue;
      place(v);
      pairs_.emplace_back(u, v);
      Outcome r = solve();
      if (r != Fail) return r;
      pairs_.pop_back();
      unplace(v);
    }
    if (byeAllowed_ && bye_ < 0 && (!mayBye_ || mayBye_[u])) {
      bye_ = u;
      Outcome r = solve();
      if (r != Fail) return r;
      bye_ = -1;
    }
    unplace(u);
    return Fail;
  }

  const CompatGraph& g_;
  const char* mayBye_;
  long maxSteps_;
  const AcceptFn* accept_;
  std::vector<char> placed_;
  std::vector<int> freeDeg_;
  std::vector<int> next_, prev_;
  std::vector<std::pair<int, int>> pairs_;
  int active_ = 0;
  int placedCount_ = 0;
  int bye_ = -1;
  bool byeAllowed_ = false;
  long steps_ = 0;
};

MatchingResult runDfs(const CompatGraph& g, const char* mayBye, long maxSteps, const AcceptFn* accept) {
  Dfs dfs(g, mayBye, maxSteps, accept);
  MatchingResult result;
  const Dfs::Outcome outcome = dfs.run();
  MatchingCounters& counters = matchingCounters();
  ++counters.searches;
  counters.steps += dfs.steps();
  if (outcome == Dfs::Cap) ++counters.capped;
  switch (outcome) {
    case Dfs::Ok:
      result.status = MatchingStatus::Found;
      result.matching = dfs.pairs();
      if (dfs.bye() >= 0) result.bye = dfs.bye();
      break;
    case Dfs::Cap:
      result.status = MatchingStatus::CapExceeded;
      break;
    case Dfs::Fail:
      result.status = MatchingStatus::Infeasible;
      break;
  }
  return result;
}

}  // namespace

MatchingCounters& matchingCounters() {
  static MatchingCounters counters;
  return counters;
}

MatchingResult matchGraph(const CompatGraph& g, const GraphSearch& search) {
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
