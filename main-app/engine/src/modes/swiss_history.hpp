#pragma once
// DrawHistory: who met whom, who partnered whom, points and bye statistics
// over the earlier rounds of a group. Shared by the swiss pairing and the
// partner draws.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modes/swiss_types.hpp"

namespace zel::draw {

// Symmetric count per pair of ids (dense, indexed like the history's ids).
class PairMatrix {
 public:
  void resize(int n) {
    n_ = n;
    cells_.assign(static_cast<std::size_t>(n) * n, 0);
  }
  int get(int a, int b) const { return cells_[static_cast<std::size_t>(a) * n_ + b]; }
  void add(int a, int b) {
    if (a == b) return;
    ++cells_[static_cast<std::size_t>(a) * n_ + b];
    ++cells_[static_cast<std::size_t>(b) * n_ + a];
  }
  const std::uint16_t* row(int a) const { return cells_.data() + static_cast<std::size_t>(a) * n_; }

 private:
  int n_ = 0;
  std::vector<std::uint16_t> cells_;
};

struct EntryStats {
  int firstRound = -1;
  int numMatches = 0;
  int byeCount = 0;
  int lastBye = -1;
  int consecutiveMatches = 0;
};

class DrawHistory {
 public:
  DrawHistory(const std::vector<Id>& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
              int playersPerTeam = 1);

  const std::vector<Id>& ids() const { return ids_; }
  int size() const { return static_cast<int>(ids_.size()); }
  // Index of an id, -1 when unknown.
  int indexOf(const Id& id) const;

  const PairMatrix& againstMatrix() const { return against_; }
  const PairMatrix& withMatrix() const { return with_; }
  int against(const Id& a, const Id& b) const;
  int with(const Id& a, const Id& b) const;
  double points(int index) const { return points_[index]; }
  double points(const Id& id) const;
  const EntryStats& stats(int index) const { return stats_[index]; }
  const EntryStats* stats(const Id& id) const;

  // Raw bye history: one-sided matches an id stood in, and all matches
  // (byes included) it appeared in.
  int byeMatches(int index) const { return byeMatches_[index]; }
  int appearances(int index) const { return appearances_[index]; }
  int playersPerTeam() const { return playersPerTeam_; }
  int roundCount() const { return roundCount_; }

  // {againstMatrix, withMatrix, points, entryStats}, pairs with a count only.
  Json toJson() const;

 private:
  int intern(const Id& id);

  std::vector<Id> ids_;
  std::map<Id, int> index_;
  PairMatrix against_;
  PairMatrix with_;
  std::vector<double> points_;
  std::vector<EntryStats> stats_;
  std::vector<int> byeMatches_;
  std::vector<int> appearances_;
  int playersPerTeam_ = 1;
  int roundCount_ = 0;
};

// Math.round of the web platform: floor(x + 0.5).
inline int jsRound(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace zel::draw
