#pragma once
// The exact matching search of the swiss pairing: a perfect matching of a
// compatibility graph (exactly one bye for an odd count), found by a
// depth-first search that always continues with the entry that has the fewest
// free partners left, bounded by a step cap.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zel::draw {

enum class MatchingStatus { Found, Infeasible, CapExceeded };

struct MatchingResult {
  MatchingStatus status = MatchingStatus::Infeasible;
  std::vector<std::pair<int, int>> matching;
  std::optional<int> bye;

  bool found() const { return status == MatchingStatus::Found; }
  // "infeasible" or "cap-exceeded" (empty when found).
  std::string failureText() const;
};

using AcceptFn = std::function<bool(const std::vector<std::pair<int, int>>& pairs, std::optional<int> bye)>;

// Compatibility lists over local indices 0..n-1 in the order partners are
// tried (compressed rows). Inactive vertices take no part at all.
struct CompatGraph {
  int n = 0;
  std::vector<int> start;    // n + 1 offsets into adj
  std::vector<int> adj;      // partners
  std::vector<char> active;  // empty: every vertex is active
  // Per vertex one partner of its row that is left out (-1: none); lets a
  // fixed graph be searched without single edges without rebuilding it.
  const std::vector<int>* excludedPartner = nullptr;
  bool excludedAreEdges = false;  // every excluded partner stands once in its row

  bool isActive(int v) const { return active.empty() || active[v]; }
  bool excluded(int v, int w) const { return excludedPartner && (*excludedPartner)[v] == w; }
  void clear(int size) {
    n = size;
    start.assign(1, 0);
    adj.clear();
    active.clear();
    excludedPartner = nullptr;
    excludedAreEdges = false;
  }
  // Rows are appended in vertex order.
  void closeRow() { start.push_back(static_cast<int>(adj.size())); }
};

// The rows the search reads, without owning them: row v is adj[begin[v]] up to
// adj[end[v] - 1]. A CompatGraph lends its own rows; a graph whose rows are
// leading parts of longer lists (the swiss window graphs over the sorted
// partner lists) lends those lists with its own ends, so nothing is copied.
struct CompatRows {
  int n = 0;
  const int* begin = nullptr;  // n offsets into adj
  const int* end = nullptr;    // n offsets into adj
  const int* adj = nullptr;
  const char* active = nullptr;  // nullptr: every vertex is active
  const std::vector<int>* excludedPartner = nullptr;
  bool excludedAreEdges = false;

  explicit CompatRows(const CompatGraph& g)
      : n(g.n),
        begin(g.start.data()),
        end(g.start.empty() ? nullptr : g.start.data() + 1),
        adj(g.adj.data()),
        active(g.active.empty() ? nullptr : g.active.data()),
        excludedPartner(g.excludedPartner),
        excludedAreEdges(g.excludedAreEdges) {}
  CompatRows(int size, const int* rowBegin, const int* rowEnd, const int* partners, const char* activeVertices)
      : n(size), begin(rowBegin), end(rowEnd), adj(partners), active(activeVertices) {}

  bool isActive(int v) const { return !active || active[v]; }
  bool excluded(int v, int w) const { return excludedPartner && (*excludedPartner)[v] == w; }
};

struct GraphSearch {
  long maxSteps = 200000;
  // Per local index: may take the bye. nullptr: no candidates given.
  const std::vector<char>* byeCandidates = nullptr;
  bool strictBye = false;
  // Called with local indices.
  const AcceptFn* accept = nullptr;
};

// Running totals of the searches (for the benchmarks: how often a step cap
// ended a search, and how many steps were taken).
struct MatchingCounters {
  long long graphs = 0;  // graphs handed to matchGraph (parity failures included)
  long long searches = 0;
  long long steps = 0;
  long long capped = 0;
};
MatchingCounters& matchingCounters();

// Steps 1, 3, 4 and 5 of the search over a prepared graph (local indices).
MatchingResult matchGraph(const CompatRows& graph, const GraphSearch& search);
inline MatchingResult matchGraph(const CompatGraph& graph, const GraphSearch& search) {
  return matchGraph(CompatRows(graph), search);
}

// A compatibility graph given by a rule instead of lists: vertices 0..n-1 in
// list order, two active vertices are partners when they never met and their
// half-points differ by at most `window`. matchWindowGraph answers exactly as
// matchGraph over the CompatGraph that lists every vertex's partners in
// ascending order (same search, same steps, same pairs), without building the
// lists: the pre-draw's probe asks for many such graphs that differ only in
// the half-points, and in its dense graphs the lists would cost more than the
// search.
struct WindowGraph {
  int n = 0;
  int window = 0;
  const int* half = nullptr;         // n half-points
  const char* met = nullptr;         // n x n, row-major, non-zero when the two met
  const int* metStart = nullptr;     // n + 1 offsets into metPartners
  const int* metPartners = nullptr;  // every vertex's met partners
  const char* active = nullptr;      // nullptr: every vertex is active
};
MatchingResult matchWindowGraph(const WindowGraph& graph, const GraphSearch& search);

struct FindMatchingOptions {
  long maxSteps = 200000;
  std::optional<std::vector<int>> byeCandidates;
  bool strictBye = false;
  std::function<double(int, int)> partnerScore;  // lower is tried first
  AcceptFn accept;                               // called with entry values
};

// The search over arbitrary entry values; pairs and bye are entry values.
MatchingResult findMatching(const std::vector<int>& entries, const std::function<bool(int, int)>& allowed,
                            const FindMatchingOptions& options = {});

// Dutch score groups: blocks of equal half-points, odd blocks completed from
// the next block.
struct DutchPlace {
  int blockIndex = -1;  // -1: not in the pool
  int rankInBlock = 0;
  int blockSize = 0;
  int position = 0;
};

struct DutchModel {
  std::vector<DutchPlace> places;  // indexed by entry value
  int poolSize = 0;
  const DutchPlace* find(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(places.size()) || places[entry].blockIndex < 0) return nullptr;
    return &places[entry];
  }
};

// Entry values must be non-negative (they index the model).
DutchModel dutchScoreGroups(const std::vector<int>& pool, const std::function<int(int)>& halfPoints,
                            const std::function<int(int)>& position);
int dutchDeviation(const DutchModel& model, int a, int b);

}  // namespace zel::draw
