/*
 * Produces JSON that explains Swiss pairings: a fairness report per round, a dump of the draw
 * history, and a graph of the pairings still open. All three build a DrawHistory from the entry
 * ids, rounds and winners and take their figures from it. The graph also runs a real draw, to mark
 * which open pairings the next round would use. Entry order matters for the graph, which treats
 * the first entry as leader and the last as bottom.
 */
#include "modes/swiss_debug.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "modes/swiss_history.hpp"
#include "modes/swiss_mode.hpp"
#include "modes/swiss_pairing.hpp"
#include "modes/swiss_predraw.hpp"
#include "util/errors.hpp"

namespace zel::draw {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Id> debugIds(const std::vector<DebugEntry>& entries) {
  std::vector<Id> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

// Whole values are written as integers, so 3.0 appears as 3 while 2.5 stays as it is. The bound
// lies below 2^53, where a double still holds whole numbers exactly.
Json debugNumber(double x) {
  if (std::floor(x) == x && std::fabs(x) < 9e15) return static_cast<long long>(x);
  return x;
}

}  // namespace

// Follows the same rule as debugNumber but gives text, so a rating of 1.0 reads "1".
std::string jsNumberText(double x) {
  if (std::floor(x) == x && std::fabs(x) < 9e15) return std::to_string(static_cast<long long>(x));
  return Json(x).dump();
}

Json SwissDebugInfo::getSwissFairnessRounds(const std::vector<DebugEntry>& entries, const DrawRounds& rounds,
                                            const WinnerMatrix& winners) {
  std::map<Id, std::string> names;
  for (const auto& e : entries) names.emplace(e.id, e.name);
  const std::vector<Id> ids = debugIds(entries);
  Json out = Json::array();
  for (std::size_t r = 0; r < rounds.size(); ++r) {
    // Only the rounds before r enter the history, so the points shown are those the entries had
    // when round r was paired. Using all rounds would let later results distort the report.
    DrawRounds before(rounds.begin(), rounds.begin() + r);
    DrawHistory history(ids, before, winners);
    // A side is represented by its first defined id. If that id is not among the entries, it also
    // serves as the name.
    auto entryJson = [&](const DrawSide& side) {
      auto defined = side.defined();
      Id id = defined.empty() ? Id() : defined[0];
      auto it = names.find(id);
      return Json{
          {"id", id}, {"name", it == names.end() ? id : it->second}, {"points", debugNumber(history.points(id))}};
    };
    std::vector<std::pair<double, Json>> rows;
    double maxDiff = 0, sumDiff = 0;
    int twoSided = 0, unequal = 0;
    for (const auto& match : rounds[r]) {
      if (match.empty()) continue;
      Json row = Json::object();
      row["entryA"] = entryJson(match[0]);
      double diff = 0;
      const bool bye = match.size() < 2;
      if (!bye) {
        row["entryB"] = entryJson(match[1]);
        // Takes the points back from the JSON just written; they may be stored as integers, and
        // reading them as double covers both forms.
        diff = std::fabs(row["entryA"]["points"].get<double>() - row["entryB"]["points"].get<double>());
        maxDiff = std::max(maxDiff, diff);
        sumDiff += diff;
        ++twoSided;
        if (diff > 0) ++unequal;
      }
      row["pointsDiff"] = debugNumber(diff);
      row["isBye"] = bye;
      rows.emplace_back(diff, std::move(row));
    }
    // Puts the most uneven matches first. The sort is stable, so equal differences keep their draw
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Json matches = Json::array();
    for (auto& row : rows) matches.push_back(std::move(row.second));
    // Byes appear among the matches but do not count in the average. Differences of 2 and 0 plus a
    // bye give a maximum of 2, an average of 1 and one unequal match. A round of byes alone
    // reports 0 instead of dividing by zero.
    out.push_back(Json{{"roundIndex", r},
                       {"matches", matches},
                       {"maxDiff", debugNumber(maxDiff)},
                       {"avgDiff", debugNumber(twoSided ? sumDiff / twoSided : 0)},
                       {"numUnequal", unequal}});
  }
  return out;
}

Json SwissDebugInfo::getContext(const std::vector<DebugEntry>& entries, const DrawRounds& rounds,
                                const WinnerMatrix& winners) {
  return DrawHistory(debugIds(entries), rounds, winners).toJson();
}

// Nodes are spaced evenly on a circle of radius 100 in entry order. An edge joins two entries that
// have not met yet, labelled with a rating that grows with the gap in points and in rank.
Json SwissDebugInfo::getSwissSigmaData(const std::vector<DebugEntry>& entries, const DrawRounds& rounds,
                                       const WinnerMatrix& winners, const Json& options) {
  const std::vector<Id> ids = debugIds(entries);
  const int n = static_cast<int>(ids.size());
  DrawHistory history(ids, rounds, winners);
  Json nodes = Json::array();
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * kPi * i / n;
    nodes.push_back(Json{{"id", ids[i]},
                         {"label", entries[i].name},
                         {"x", 100 * std::cos(angle)},
                         {"y", 100 * std::sin(angle)},
                         {"size", 24},
                         {"color", "#e16f3d"}});
  }
  // Each pair is stored with the smaller id first, so the sides of the drawn match do not matter.
  // Only the first id of a side is used, and byes are left out.
  std::set<std::pair<Id, Id>> next;
  if (n > 0) {
    auto drawn = SwissDraw::newRound(ids, rounds, winners, options);
    for (const auto& round : drawn)
      for (const auto& m : round)
        if (m.size() == 2 && m[0].present() && m[1].present()) {
          Id a = *m[0].ids[0], b = *m[1].ids[0];
          next.insert({std::min(a, b), std::max(a, b)});
        }
  }
  // These are the points of the first and last entries in the list, so the adjustments below rely
  // on the entries coming in standings order.
  const double leader = n ? history.points(ids[0]) : 0;
  const double last = n ? history.points(ids[n - 1]) : 0;
  Json edges = Json::array();
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (history.against(ids[i], ids[j]) > 0) continue;
      const double si = history.points(ids[i]), sj = history.points(ids[j]);
      // The rank term stays below 1. With n = 4, neighbours 0 and 1 on 3 and 2 points start at 1 +
      // 0.25; the leader's half point makes 1.75, provided the last entry has neither score. A
      // pair of leader and last gets both adjustments, which cancel out.
      double rating = std::fabs(si - sj) + static_cast<double>(j - i) / n;
      if (si != sj) {
        if (si == leader || sj == leader) rating += 0.5;
        if (si == last || sj == last) rating -= 0.5;
      }
      // The rank term is above zero, so a sum of zero can arise only through the half-point
      // deduction.
      if (rating == 0) rating = 0.0001;
      // The ids must be ordered as they were when stored, or drawn pairs would not be found.
      const bool inNext = next.count({std::min(ids[i], ids[j]), std::max(ids[i], ids[j])}) > 0;
      edges.push_back(Json{{"id", ids[i] + "-" + ids[j]},
                           {"source", ids[i]},
                           {"target", ids[j]},
                           {"label", "Rating: " + jsNumberText(rating)},
                           {"color", inNext ? "#8dbd6b" : "#d6d6d6"},
                           {"size", 3}});
    }
  return Json{{"nodes", nodes}, {"edges", edges}};
}

}  // namespace zel::draw
