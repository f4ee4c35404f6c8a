#pragma once
// Rounds as the swiss and partner draws see them. A side is a single entry id
// or, for teams drawn for one round, a list of player ids; empty places (an
// open bracket slot, a missing partner) are empty optionals.
#include <optional>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace zel::draw {

using Id = std::string;

struct DrawSide {
  std::vector<std::optional<Id>> ids;  // one element for an entry id
  bool isList = false;                 // a list of player ids

  static DrawSide entry(Id id) {
    DrawSide s;
    s.ids.push_back(std::move(id));
    return s;
  }
  static DrawSide players(std::vector<Id> players) {
    DrawSide s;
    s.isList = true;
    for (auto& p : players) s.ids.push_back(std::move(p));
    return s;
  }
  // Every defined id of the side.
  std::vector<Id> defined() const {
    std::vector<Id> out;
    for (const auto& i : ids)
      if (i) out.push_back(*i);
    return out;
  }
  bool present() const {
    for (const auto& i : ids)
      if (i) return true;
    return false;
  }
  bool operator==(const DrawSide& o) const { return ids == o.ids && isList == o.isList; }
};

using DrawMatch = std::vector<DrawSide>;  // one side: a bye
using DrawRound = std::vector<DrawMatch>;
using DrawRounds = std::vector<DrawRound>;
// Per round and match: 0 or 1 for the winning side, -1 for a draw, empty while unplayed.
using WinnerMatrix = std::vector<std::vector<std::optional<int>>>;

inline std::optional<int> winnerAt(const WinnerMatrix& w, std::size_t r, std::size_t m) {
  if (r >= w.size() || m >= w[r].size()) return std::nullopt;
  return w[r][m];
}

// JSON forms: a side is a string, null, or an array of strings and nulls.
DrawSide sideFromJson(const Json& j);
Json sideToJson(const DrawSide& s);
DrawMatch matchFromJson(const Json& j);
Json matchToJson(const DrawMatch& m);
DrawRounds roundsFromJson(const Json& j);
Json roundsToJson(const DrawRounds& r);
WinnerMatrix winnersFromJson(const Json& j);

struct PreDrawResult {
  std::vector<DrawMatch> matches;
  int roundIndex = 0;
};
Json preDrawToJson(const std::optional<PreDrawResult>& r);

// Mode options as far as these draws read them.
std::optional<double> optionalNumber(const Json& options, const char* key);
bool optionFlag(const Json& options, const char* key);

}  // namespace zel::draw
