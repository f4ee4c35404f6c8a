/*
 * Replays the drawn rounds once, in order, and keeps the resulting pair counts, points and bye
 * statistics for later lookup. The constructor does all the counting: it first gives each id a
 * dense index, sizes the arrays to match, then walks the matches round by round. The lookups by id
 * go through that index and answer with a neutral value for an unknown id, and toJson turns the
 * indices back into ids.
 */
#include "modes/swiss_history.hpp"

#include <cmath>

namespace zel::draw {

// Keeps ids_ and index_ in step, so ids_[index_[id]] is id again; a repeated id gets its first
// index back.
int DrawHistory::intern(const Id& id) {
  auto it = index_.find(id);
  if (it != index_.end()) return it->second;
  int i = static_cast<int>(ids_.size());
  ids_.push_back(id);
  index_.emplace(id, i);
  return i;
}

int DrawHistory::indexOf(const Id& id) const {
  auto it = index_.find(id);
  return it == index_.end() ? -1 : it->second;
}

DrawHistory::DrawHistory(const std::vector<Id>& entryIds, const DrawRounds& rounds, const WinnerMatrix& winners,
                         int playersPerTeam)
    : playersPerTeam_(playersPerTeam), roundCount_(static_cast<int>(rounds.size())) {
  // Entries come first, so distinct entry ids take the lowest indices in the given order. Ids
  // found only in the rounds follow, which lets indexOf succeed for every player counted below.
  for (const auto& id : entryIds) intern(id);
  for (const auto& round : rounds)
    for (const auto& match : round)
      for (const auto& side : match)
        for (const auto& p : side.ids)
          if (p) intern(*p);

  const int n = size();
  against_.resize(n);
  with_.resize(n);
  points_.assign(n, 0.0);
  stats_.assign(n, EntryStats{});
  byeMatches_.assign(n, 0);
  appearances_.assign(n, 0);

  // Flags per round, so two matches in one round lengthen the streak of consecutive matches by one
  // only.
  std::vector<char> played(n), rested(n);
  std::vector<int> a, b;
  auto toIndices = [&](const DrawSide& side, std::vector<int>& out) {
    out.clear();
    for (const auto& p : side.ids)
      if (p) out.push_back(indexOf(*p));
  };
  auto countMatch = [&](int i, int r) {
    ++stats_[i].numMatches;
    ++appearances_[i];
    if (stats_[i].firstRound < 0) stats_[i].firstRound = r;
    played[i] = 1;
  };
  // Mean bye count of those who first appeared in round 0, as it stands when called; false when
  // there are none, which also avoids dividing by zero.
  auto meanByesOfFirstRound = [&](double& mean) {
    int count = 0;
    double sum = 0;
    for (int i = 0; i < n; ++i)
      if (stats_[i].firstRound == 0) {
        ++count;
        sum += stats_[i].byeCount;
      }
    if (count == 0) return false;
    mean = sum / count;
    return true;
  };

  for (int r = 0; r < roundCount_; ++r) {
    std::fill(played.begin(), played.end(), 0);
    std::fill(rested.begin(), rested.end(), 0);
    const auto& round = rounds[r];
    for (std::size_t m = 0; m < round.size(); ++m) {
      const auto& match = round[m];
      auto winner = winnerAt(winners, r, m);
      if (match.size() >= 2) {
        toIndices(match[0], a);
        toIndices(match[1], b);
        // One list side is enough to count as teams: two against two gives four against pairs and
        // one with pair per side.
        if (match[0].isList || match[1].isList) {
          for (int x : a)
            for (int y : b) against_.add(x, y);
          for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = i + 1; j < a.size(); ++j) with_.add(a[i], a[j]);
          for (std::size_t i = 0; i < b.size(); ++i)
            for (std::size_t j = i + 1; j < b.size(); ++j) with_.add(b[i], b[j]);
          for (int x : a) countMatch(x, r);
          for (int y : b) countMatch(y, r);
        } else if (!a.empty() && !b.empty()) {
          against_.add(a[0], b[0]);
          countMatch(a[0], r);
          countMatch(b[0], r);
        }
        if (winner) {
          if (*winner == 0) {
            for (int x : a) points_[x] += 1;
          } else if (*winner == 1) {
            for (int y : b) points_[y] += 1;
          } else if (*winner == -1) {
            for (int x : a) points_[x] += 0.5;
            for (int y : b) points_[y] += 0.5;
          }
        }
      } else if (match.size() == 1) {
        // A one-sided match is a bye: each id on it gets a full point, whatever the winner matrix
        // holds.
        toIndices(match[0], a);
        for (int x : a) {
          ++stats_[x].byeCount;
          stats_[x].lastBye = r;
          if (stats_[x].firstRound < 0) stats_[x].firstRound = r;
          ++byeMatches_[x];
          ++appearances_[x];
          points_[x] += 1;
          rested[x] = 1;
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      if (played[i]) ++stats_[i].consecutiveMatches;
      // Checked after played, so a bye ends the streak even if the id also played this round.
      if (rested[i]) stats_[i].consecutiveMatches = 0;
    }
    // Newcomers start level with the round 0 group: if its four members have 6 byes, the mean 1.5
    // gives byeCount 1. byeMatches_ keeps the raw count.
    double mean = 0;
    if (r > 0 && meanByesOfFirstRound(mean)) {
      for (int i = 0; i < n; ++i)
        if (stats_[i].firstRound == r) {
          stats_[i].byeCount = static_cast<int>(std::floor(mean));
          stats_[i].lastBye = r - 1;
        }
    }
  }
  // Ids that never appeared get the same credit after the last round; their firstRound stays -1.
  double mean = 0;
  if (roundCount_ > 0 && meanByesOfFirstRound(mean)) {
    for (int i = 0; i < n; ++i)
      if (stats_[i].firstRound < 0) {
        stats_[i].byeCount = static_cast<int>(std::floor(mean));
        stats_[i].lastBye = roundCount_ - 1;
      }
  }
}

int DrawHistory::against(const Id& a, const Id& b) const {
  int x = indexOf(a), y = indexOf(b);
  return x < 0 || y < 0 ? 0 : against_.get(x, y);
}

int DrawHistory::with(const Id& a, const Id& b) const {
  int x = indexOf(a), y = indexOf(b);
  return x < 0 || y < 0 ? 0 : with_.get(x, y);
}

double DrawHistory::points(const Id& id) const {
  int i = indexOf(id);
  return i < 0 ? 0.0 : points_[i];
}

// The pointer refers into stats_, so it must not outlive this history.
const EntryStats* DrawHistory::stats(const Id& id) const {
  int i = indexOf(id);
  return i < 0 ? nullptr : &stats_[i];
}

Json DrawHistory::toJson() const {
  const int n = size();
  auto matrixJson = [&](const PairMatrix& m) {
    Json out = Json::object();
    for (int i = 0; i < n; ++i) {
      Json row = Json::object();
      for (int j = 0; j < n; ++j)
        if (m.get(i, j)) row[ids_[j]] = m.get(i, j);
      // The matrices are symmetric, so a pair appears under both ids; ids without any count get no
      // row.
      if (!row.empty()) out[ids_[i]] = std::move(row);
    }
    return out;
  };
  Json points = Json::object();
  Json stats = Json::object();
  for (int i = 0; i < n; ++i) {
    points[ids_[i]] = points_[i];
    const auto& s = stats_[i];
    stats[ids_[i]] = Json{{"firstRound", s.firstRound},
                          {"numMatches", s.numMatches},
                          {"byeCount", s.byeCount},
                          {"lastBye", s.lastBye},
                          {"consecutiveMatches", s.consecutiveMatches}};
  }
  return Json{{"againstMatrix", matrixJson(against_)},
              {"withMatrix", matrixJson(with_)},
              {"points", points},
              {"entryStats", stats}};
}

}  // namespace zel::draw
