// whist-gen: finds cyclical whist tables for the player counts that have no
// table written out in src/modes/whist.cpp, and writes them as engine source.
//
// A cyclical table is a Z-cyclic whist design. For odd n the players are the
// elements of Z_n (rotation x -> x + 1) and position 0 rests; for even n they
// are Z_(n-1) plus a fixed point ("infinity", position 0). Every round is a
// translate of the base round, so the schedule's property reduces to
// difference conditions on the base round: over the base tables, every
// difference class {d, -d} of Z_v occurs exactly once among partner pairs and
// exactly twice among opponent pairs, and the base tables are pairwise
// disjoint (each player at most once per round).
//
// Search in two stages:
//  1. Shapes: simulated annealing at a fixed temperature on the 4-tuples
//     (a, b | c, d) (and, for even n, the 3-tuple (a | b, c) of the table that
//     holds infinity), cost = sum over classes of |partners - 1| +
//     |opponents - 2|, move = change one element.
//  2. Tiling: every tuple may be moved by x -> x + s or x -> s - x without
//     changing its difference classes; an exact cover (dancing links, node
//     limit) picks one placement per tuple so that the tuples partition the
//     players (odd n: Z_n without 0; even n: Z_v, the infinity table fixed).
//  On failure stage 1 starts again from new random tuples.
// Prime counts n = 1 mod 4 take a closed form instead (closedFormTable).
//
// Usage:
//   whist-gen search [-j THREADS] [--seed S] [--nodes LIMIT] [--temp T]
//                    [--steps STEPS] [-v] N...
//       prints one line "N: p0 p1 ..." (positions in the cyclical layout of
//       src/modes/whist.hpp) per count as soon as it is found and verified.
//       Each count has its own random source seeded from S and N, so the
//       answer does not depend on the threads. Defaults: temperature 0.3,
//       20,000,000 annealing steps before a restart, 10,000,000 exact-cover
//       nodes per tiling attempt.
//   whist-gen emit RESULTS
//       reads such lines and prints src/modes/whist_tables_data.cpp.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
};

// ---- verification by expanding the schedule with the rotation rule ----------

bool verifyTable(int n, const std::vector<int>& table, std::string* why) {
  const bool even = n % 2 == 0;
  const std::size_t want = even ? n : n - 1;
  if (table.size() != want) {
    *why = "wrong length";
    return false;
  }
  const int rounds = even ? n - 1 : n;
  std::vector<int> partner(n * n, 0), opponent(n * n, 0);
  std::vector<int> players(n);
  for (int i = 0; i < n; ++i) players[i] = i;
  for (int k = 0; k < rounds; ++k) {
    std::vector<int> seen(n, 0);
    for (std::size_t i = 0; i + 3 < table.size(); i += 4) {
      int q[4];
      for (int j = 0; j < 4; ++j) {
        int pos = table[i + j];
        if (pos < 0 || pos >= n) {
          *why = "position out of range";
          return false;
        }
        q[j] = players[pos];
        if (seen[q[j]]++) {
          *why = "player twice in round";
          return false;
        }
      }
      partner[q[0] * n + q[1]]++;
      partner[q[1] * n + q[0]]++;
      partner[q[2] * n + q[3]]++;
      partner[q[3] * n + q[2]]++;
      for (int a = 0; a < 2; ++a)
        for (int b = 2; b < 4; ++b) {
          opponent[q[a] * n + q[b]]++;
          opponent[q[b] * n + q[a]]++;
        }
    }
    // rotate
    if (even) {
      int x = players[1];
      players.erase(players.begin() + 1);
      players.push_back(x);
    } else {
      int x = players[0];
      players.erase(players.begin());
      players.push_back(x);
    }
  }
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) {
      if (partner[a * n + b] != 1 || opponent[a * n + b] != 2) {
        *why = "pair " + std::to_string(a) + "," + std::to_string(b) + " partners " +
               std::to_string(partner[a * n + b]) + " opponents " + std::to_string(opponent[a * n + b]);
        return false;
      }
    }
  return true;
}

// ---- stage 1: shapes ----------------------------------------------------------

struct Shape {
  int v = 0;
  bool even = false;
  int t = 0;                            // number of 4-tuples
  std::vector<std::array<int, 4>> tup;  // (a, b | c, d)
  std::array<int, 3> inf{};             // even n: (a | b, c), a partners infinity
};

class Annealer {
 public:
  Annealer(int n, Rng& rng, double temperature) : rng_(rng), temperature_(temperature) {
    s_.even = n % 2 == 0;
    s_.v = s_.even ? n - 1 : n;
    s_.t = s_.even ? n / 4 - 1 : (n - 1) / 4;
    s_.tup.resize(s_.t);
    half_ = (s_.v - 1) / 2;
    partner_.assign(half_ + 1, 0);
    opponent_.assign(half_ + 1, 0);
    randomize();
  }

  void randomize() {
    std::fill(partner_.begin(), partner_.end(), 0);
    std::fill(opponent_.begin(), opponent_.end(), 0);
    cost_ = 0;
    for (int c = 1; c <= half_; ++c) cost_ += 3;  // |0 - 1| + |0 - 2|
    for (auto& q : s_.tup) {
      q[0] = 0;
      for (int j = 1; j < 4; ++j) q[j] = rng_.below(s_.v);
    }
    if (s_.even) {
      s_.inf[0] = 0;
      s_.inf[1] = rng_.below(s_.v);
      s_.inf[2] = rng_.below(s_.v);
    }
    for (int i = 0; i < s_.t; ++i) addTuple(i, +1);
    if (s_.even) addInf(+1);
  }

  // Runs until the cost is 0 or `steps` are used; true when a shape is found.
  bool run(long long steps) {
    const int choices = s_.t * 3 + (s_.even ? 2 : 0);
    for (long long step = 0; step < steps; ++step) {
      int pick = rng_.below(choices);
      int value = rng_.below(s_.v);
      int before = cost_;
      int old;
      if (pick < s_.t * 3) {
        int i = pick / 3, j = 1 + pick % 3;
        old = s_.tup[i][j];
        if (old == value) continue;
        setTupleElement(i, j, value);
        int delta = cost_ - before;
        if (delta > 0 && rng_.unit() >= std::exp(-delta / temperature_)) setTupleElement(i, j, old);
      } else {
        int j = 1 + (pick - s_.t * 3);
        old = s_.inf[j];
        if (old == value) continue;
        setInfElement(j, value);
        int delta = cost_ - before;
        if (delta > 0 && rng_.unit() >= std::exp(-delta / temperature_)) setInfElement(j, old);
      }
      if (cost_ == 0) return true;
    }
    return cost_ == 0;
  }

  const Shape& shape() const { return s_; }
  int cost() const { return cost_; }

 private:
  int cls(int x, int y) const {
    int d = x - y;
    if (d < 0) d += s_.v;
    return std::min(d, s_.v - d);
  }
  static int termP(int c, int count) { return c == 0 ? count : std::abs(count - 1); }
  static int termO(int c, int count) { return c == 0 ? count : std::abs(count - 2); }
  void bumpP(int c, int by) {
    cost_ -= termP(c, partner_[c]);
    partner_[c] += by;
    cost_ += termP(c, partner_[c]);
  }
  void bumpO(int c, int by) {
    cost_ -= termO(c, opponent_[c]);
    opponent_[c] += by;
    cost_ += termO(c, opponent_[c]);
  }
  void addTuple(int i, int by) {
    const auto& q = s_.tup[i];
    bumpP(cls(q[0], q[1]), by);
    bumpP(cls(q[2], q[3]), by);
    for (int a = 0; a < 2; ++a)
      for (int b = 2; b < 4; ++b) bumpO(cls(q[a], q[b]), by);
  }
  void addInf(int by) {
    const auto& q = s_.inf;
    bumpP(cls(q[1], q[2]), by);
    bumpO(cls(q[0], q[1]), by);
    bumpO(cls(q[0], q[2]), by);
  }
  // Changes one element, updating only the three pairs it belongs to.
  void elementPairs(int i, int j, int by) {
    const auto& q = s_.tup[i];
    int mate = j ^ 1;
    bumpP(cls(q[j], q[mate]), by);
    int o0 = j < 2 ? 2 : 0;
    bumpO(cls(q[j], q[o0]), by);
    bumpO(cls(q[j], q[o0 + 1]), by);
  }
  void setTupleElement(int i, int j, int value) {
    elementPairs(i, j, -1);
    s_.tup[i][j] = value;
    elementPairs(i, j, +1);
  }
  void infPairs(int j, int by) {
    const auto& q = s_.inf;
    // j is 1 or 2: partner with the other of {1, 2}, opponent of element 0.
    bumpP(cls(q[1], q[2]), by);
    bumpO(cls(q[0], q[j]), by);
  }
  void setInfElement(int j, int value) {
    infPairs(j, -1);
    s_.inf[j] = value;
    infPairs(j, +1);
  }

  Rng& rng_;
  double temperature_;
  Shape s_;
  int half_ = 0;
  std::vector<int> partner_, opponent_;
  int cost_ = 0;
};

// ---- stage 2: tiling by exact cover (dancing links) ---------------------------

class Dlx {
 public:
  explicit Dlx(int columns) : columns_(columns) {
    // node 0 is the root; nodes 1..columns are column headers
    int total = columns + 1;
    L.resize(total);
    R.resize(total);
    U.resize(total);
    D.resize(total);
    C.resize(total);
    S.assign(total, 0);
    rowOf.assign(total, -1);
    for (int i = 0; i < total; ++i) {
      L[i] = (i + total - 1) % total;
      R[i] = (i + 1) % total;
      U[i] = D[i] = i;
      C[i] = i;
    }
  }
  void addRow(int row, const std::vector<int>& cols) {
    int first = -1;
    for (int c : cols) {
      int col = c + 1;
      int node = static_cast<int>(L.size());
      L.push_back(node);
      R.push_back(node);
      U.push_back(U[col]);
      D.push_back(col);
      C.push_back(col);
      rowOf.push_back(row);
      D[U[col]] = node;
      U[col] = node;
      S[col]++;
      if (first < 0) {
        first = node;
      } else {
        L[node] = L[first];
        R[node] = first;
        R[L[first]] = node;
        L[first] = node;
      }
    }
  }
  // Finds one exact cover; false when none exists or the node limit is hit.
  bool solve(long long nodeLimit, std::vector<int>* rows) {
    nodes_ = 0;
    limit_ = nodeLimit;
    solution_.clear();
    bool ok = search();
    if (ok) {
      rows->clear();
      for (int node : solution_) rows->push_back(rowOf[node]);
    }
    return ok;
  }
  long long nodesUsed() const { return nodes_; }

 private:
  void cover(int c) {
    R[L[c]] = R[c];
    L[R[c]] = L[c];
    for (int i = D[c]; i != c; i = D[i])
      for (int j = R[i]; j != i; j = R[j]) {
        D[U[j]] = D[j];
        U[D[j]] = U[j];
        S[C[j]]--;
      }
  }
  void uncover(int c) {
    for (int i = U[c]; i != c; i = U[i])
      for (int j = L[i]; j != i; j = L[j]) {
        S[C[j]]++;
        D[U[j]] = j;
        U[D[j]] = j;
      }
    R[L[c]] = c;
    L[R[c]] = c;
  }
  bool search() {
    if (R[0] == 0) return true;
    if (++nodes_ > limit_) return false;
    int best = -1, bestSize = 1 << 30;
    for (int c = R[0]; c != 0; c = R[c])
      if (S[c] < bestSize) {
        bestSize = S[c];
        best = c;
        if (bestSize <= 1) break;
      }
    if (bestSize == 0) return false;
    cover(best);
    for (int r = D[best]; r != best; r = D[r]) {
      solution_.push_back(r);
      for (int j = R[r]; j != r; j = R[j]) cover(C[j]);
      if (search()) return true;
      for (int j = L[r]; j != r; j = L[j]) uncover(C[j]);
      solution_.pop_back();
      if (nodes_ > limit_) break;
    }
    uncover(best);
    return false;
  }

  int columns_;
  std::vector<int> L, R, U, D, C, S, rowOf;
  std::vector<int> solution_;
  long long nodes_ = 0, limit_ = 0;
};

// Places the shape's tuples so that they are disjoint; gives the table in the
// cyclical layout (positions) or an empty vector.
std::vector<int> tile(const Shape& s, long long nodeLimit, Rng& rng) {
  const int v = s.v;
  auto mod = [v](int x) { return ((x % v) + v) % v; };
  // element columns
  std::vector<int> column(v, -1);
  std::vector<bool> taken(v, false);
  if (s.even) {
    std::set<int> infSet(s.inf.begin(), s.inf.end());
    if (infSet.size() != 3) return {};
    for (int x : s.inf) taken[x] = true;
  } else {
    taken[0] = true;  // the resting position
  }
  int columns = 0;
  for (int x = 0; x < v; ++x)
    if (!taken[x]) column[x] = columns++;
  const int elementColumns = columns;
  columns += s.t;
  Dlx dlx(columns);
  struct Placement {
    int tuple;
    std::array<int, 4> q;
  };
  std::vector<Placement> placements;
  // Random order of shifts so that repeated attempts differ.
  std::vector<int> shifts(v);
  for (int i = 0; i < v; ++i) shifts[i] = i;
  for (int i = v - 1; i > 0; --i) std::swap(shifts[i], shifts[rng.below(i + 1)]);
  for (int i = 0; i < s.t; ++i) {
    std::set<std::array<int, 4>> seen;
    for (int mirror = 0; mirror < 2; ++mirror) {
      // odd n: the mirror x -> -x fixes the resting 0, so tuple 0 need not be mirrored
      if (!s.even && i == 0 && mirror == 1) continue;
      for (int sh : shifts) {
        std::array<int, 4> q;
        bool ok = true;
        for (int j = 0; j < 4; ++j) {
          q[j] = mirror ? mod(sh - s.tup[i][j]) : mod(s.tup[i][j] + sh);
          if (taken[q[j]]) ok = false;
        }
        if (!ok) continue;
        std::array<int, 4> key = q;
        std::sort(key.begin(), key.end());
        if (key[0] == key[1] || key[1] == key[2] || key[2] == key[3]) continue;
        if (!seen.insert(key).second) continue;
        std::vector<int> cols = {elementColumns + i};
        for (int j = 0; j < 4; ++j) cols.push_back(column[q[j]]);
        dlx.addRow(static_cast<int>(placements.size()), cols);
        placements.push_back({i, q});
      }
    }
  }
  std::vector<int> rows;
  if (!dlx.solve(nodeLimit, &rows)) return {};
  std::vector<int> table;
  std::vector<std::array<int, 4>> chosen(s.t);
  for (int r : rows) chosen[placements[r].tuple] = placements[r].q;
  const int offset = s.even ? 1 : 0;  // even n: position 0 is infinity
  for (const auto& q : chosen)
    for (int x : q) table.push_back(x + offset);
  if (s.even) {
    table.push_back(s.inf[0] + 1);
    table.push_back(0);
    table.push_back(s.inf[1] + 1);
    table.push_back(s.inf[2] + 1);
  }
  return table;
}

// Closed form for a prime n = 1 mod 4: with e^2 = -1 (mod n), the tables
// (x, -x | ex, -ex) over one x from every coset of {1, -1, e, -e} in the
// multiplicative group. The cosets partition Z_n without 0 (so each round is
// disjoint, 0 rests); the partner classes {2x, 2ex} run over every class once;
// the opponent differences (1 - e)x and (1 + e)x = e(1 - e)x run over every
// class twice, since multiplying by the unit 1 - e permutes the cosets.
bool isPrime(int n) {
  if (n < 2) return false;
  for (int d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

std::vector<int> closedFormTable(int n) {
  int e = 0;
  for (int x = 2; x < n; ++x)
    if ((x * x) % n == n - 1) {
      e = x;
      break;
    }
  std::vector<int> table;
  std::vector<bool> used(n, false);
  for (int x = 1; x < n; ++x) {
    if (used[x]) continue;
    int q[4] = {x, n - x, (e * x) % n, (n - (e * x) % n) % n};
    for (int v : q) {
      used[v] = true;
      table.push_back(v);
    }
  }
  return table;
}

double gTemperature = 0.3;
long long gSteps = 20000000;
bool gVerbose = false;

std::vector<int> findTable(int n, std::uint64_t seed, long long nodeLimit, std::atomic<bool>& stop) {
  if (n % 4 == 1 && isPrime(n)) {
    std::vector<int> table = closedFormTable(n);
    std::string why;
    if (!verifyTable(n, table, &why)) {
      std::cerr << "internal error: closed form for " << n << " fails: " << why << "\n";
      std::exit(2);
    }
    std::cerr << "n=" << n << ": closed form\n";
    return table;
  }
  Rng rng(seed * 1000003ull + static_cast<std::uint64_t>(n));
  Annealer annealer(n, rng, gTemperature);
  long long shapes = 0, stuck = 0;
  auto start = std::chrono::steady_clock::now();
  while (!stop) {
    if (gVerbose && (shapes + stuck) % 10 == 0)
      std::cerr << "n=" << n << " shapes " << shapes << " stuck " << stuck << " cost " << annealer.cost() << " t "
                << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << "\n";
    if (!annealer.run(gSteps)) {
      ++stuck;
      // stuck: start again from random tuples
      annealer.randomize();
      continue;
    }
    ++shapes;
    std::vector<int> table = tile(annealer.shape(), nodeLimit, rng);
    if (!table.empty()) {
      std::string why;
      if (!verifyTable(n, table, &why)) {
        std::cerr << "internal error: table for " << n << " fails: " << why << "\n";
        std::exit(2);
      }
      std::cerr << "n=" << n << ": found after " << shapes << " shapes\n";
      return table;
    }
    // new shapes from new random tuples
    annealer.randomize();
  }
  return {};
}

int search(int argc, char** argv) {
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  std::uint64_t seed = 1;
  long long nodeLimit = 10000000;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-j" && i + 1 < argc)
      threads = std::atoi(argv[++i]);
    else if (a == "--seed" && i + 1 < argc)
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--temp" && i + 1 < argc)
      gTemperature = std::atof(argv[++i]);
    else if (a == "--steps" && i + 1 < argc)
      gSteps = std::atoll(argv[++i]);
    else if (a == "-v")
      gVerbose = true;
    else if (a == "--nodes" && i + 1 < argc)
      nodeLimit = std::atoll(argv[++i]);
    else
      counts.push_back(std::atoi(a.c_str()));
  }
  for (int n : counts)
    if (n < 4 || (n % 4 != 0 && n % 4 != 1) || n == 9) {
      std::cerr << "no cyclical table for " << n << "\n";
      return 1;
    }
  std::mutex out;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> pool;
  for (int w = 0; w < std::max(1, threads); ++w)
    pool.emplace_back([&] {
      for (;;) {
        std::size_t k = next++;
        if (k >= counts.size()) return;
        auto start = std::chrono::steady_clock::now();
        std::vector<int> table = findTable(counts[k], seed, nodeLimit, stop);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::lock_guard<std::mutex> lock(out);
        std::cout << counts[k] << ":";
        for (int x : table) std::cout << " " << x;
        std::cout << std::endl;
        std::cerr << "n=" << counts[k] << " in " << secs << " s\n";
      }
    });
  for (auto& t : pool) t.join();
  return 0;
}

int emit(int argc, char** argv) {
  if (argc < 3) return 1;
  std::ifstream in(argv[2]);
  std::map<int, std::vector<int>> tables;
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    int n = std::atoi(line.substr(0, colon).c_str());
    std::istringstream rest(line.substr(colon + 1));
    std::vector<int> table;
    int x;
    while (rest >> x) table.push_back(x);
    std::string why;
    if (!verifyTable(n, table, &why)) {
      std::cerr << "table for " << n << " fails: " << why << "\n";
      return 1;
    }
    static const std::set<int> writtenOut = {4, 5, 8, 9, 12, 13, 16, 17};
    if (writtenOut.count(n)) continue;        // whist.cpp holds these as given
    if (!tables.count(n)) tables[n] = table;  // first one wins
  }
  std::cout << "// Generated by main-app/engine/tools/whist-gen (whist-gen search, then whist-gen emit);\n"
               "// do not edit by hand. Cyclical whist tables for the player counts that have no\n"
               "// table written out in whist.cpp, in the cyclical layout of whist.hpp (positions,\n"
               "// read in fours as team A, team B). Verified by the generator when it wrote\n"
               "// them and by test/modes/whist_test.cpp.\n"
               "#include \"modes/whist_tables_data.hpp\"\n\n"
               "namespace zel::whist_data {\n\n"
               "namespace {\n";
  for (const auto& [n, table] : tables) {
    std::cout << "constexpr std::uint8_t kTable" << n << "[] = {";
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (i % 24 == 0) std::cout << "\n    ";
      std::cout << table[i] << (i + 1 < table.size() ? "," : "");
      if (i + 1 < table.size() && (i + 1) % 24 != 0) std::cout << " ";
    }
    std::cout << "};\n";
  }
  std::cout << "}  // namespace\n\n"
               "const std::vector<GeneratedTable>& generatedTables() {\n"
               "  static const std::vector<GeneratedTable> tables = {\n";
  for (const auto& [n, table] : tables)
    std::cout << "      {" << n << ", kTable" << n << ", sizeof(kTable" << n << ")},\n";
  std::cout << "  };\n"
               "  return tables;\n"
               "}\n\n"
               "}  // namespace zel::whist_data\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "search") return search(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "emit") return emit(argc, argv);
  std::cerr << "usage: whist-gen search [-j THREADS] [--seed S] [--nodes LIMIT] [--temp T] [--steps STEPS] [-v] N...\n"
               "       whist-gen emit RESULTS\n";
  return 1;
}
