#include "standings/calculator.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/ids.hpp"
#include "core/record.hpp"
#include "standings/columns.hpp"
#include "standings/compare.hpp"
#include "standings/row_hash.hpp"
#include "util/limits.hpp"

namespace zel::standings {

double jsRound(double x) { return std::floor(x + 0.5); }

double roundTo2Decimals(double x) { return jsRound((x + 2.220446049250313e-16) * 100) / 100; }

namespace {

const char* const kDummyKey = "<dummy>";

// ---- record readers ------------------------------------------------------------

// The field of an object record, appended (null) when missing, as
// Json::operator[] does.
Json& memberOf(Json& record, std::string_view name) {
  auto& fields = static_cast<Json::object_t::Container&>(record.get_ref<Json::object_t&>());
  for (auto& member : fields) {
    const std::string& key = member.first;
    if (key.size() == name.size() && std::memcmp(key.data(), name.data(), name.size()) == 0) return member.second;
  }
  fields.emplace_back(std::string(name), Json());
  return fields.back().second;
}

std::string textOf(const Json& record, std::string_view name) {
  const Json& v = fieldValue(record, name);
  return v.is_string() ? v.get<std::string>() : std::string();
}

double numberOf(const Json& record, std::string_view name, double fallback) {
  const Json& v = fieldValue(record, name);
  return v.is_number() ? v.get<double>() : fallback;
}

bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  return !v.is_null();
}

const Json& at(const Json& list, std::size_t i) {
  if (!list.is_array() || i >= list.size()) return nullJson();
  return list[i];
}

Json numberJson(double v) {
  if (std::floor(v) == v && std::fabs(v) < 9007199254740992.0) {
    if (v == 0) return Json(0);  // no negative zero
    return Json(static_cast<std::int64_t>(v));
  }
  return Json(v);
}

// ---- stats records -------------------------------------------------------------

struct Stats {
  double matches = 0, points = 0, pointsPerMatch = 0, correctedPointsPerMatch = 0;
  bool hasCorrectedValue = false;
  double matchesWon = 0, matchesLost = 0, matchesDraw = 0, matchesDiff = 0;
  double setsWon = 0, setsLost = 0, setsDiff = 0;
  double encounterWon = 0, encounterLost = 0, encounterDraw = 0, encounterDiff = 0;
  double goals = 0, goalsIn = 0, goalsDiff = 0;
  double bh1 = 0, bh2 = 0, averageBh1 = 0, averageBh2 = 0;
  double sb = 0;
  const std::string* key = nullptr;                              // the table's own text of the key
  std::vector<std::pair<const std::string*, double>> opponents;  // the opponents' keys, in insertion order
  double lives = 0;
  double rank = -1, result = -1;
  Json prelimResult = -1;
  double lastRound = -1, firstRound = -1;
  bool finalResult = false;
  bool taken = false;  // moved into its row's draft
  // Working values of the Buchholz passes.
  double opponentCount = 0, averageSum1 = 0, averageSum2 = 0, opponentAverage = 0;

  // Keys are compared by address: the table holds one text per key.
  void addOpponent(const Stats& other, double delta) {
    for (auto& o : opponents)
      if (o.first == other.key) {
        o.second += delta;
        return;
      }
    opponents.emplace_back(other.key, delta);
  }
};

class StatsTable {
 public:
  Stats& get(const std::string& key) {
    auto it = index_.find(key);
    if (it != index_.end()) return list_[it->second];
    index_.emplace(key, list_.size());
    keys_.push_back(key);
    list_.emplace_back();
    list_.back().key = &keys_.back();
    return list_.back();
  }
  void reserve(std::size_t entries) { index_.reserve(entries); }
  const Stats* find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &list_[it->second];
  }
  std::size_t size() const { return list_.size(); }
  Stats& at(std::size_t i) { return list_[i]; }
  const std::string& keyAt(std::size_t i) const { return keys_[i]; }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::deque<Stats> list_;
  std::deque<std::string> keys_;  // a deque: the records point at their keys
};

// ---- sides ---------------------------------------------------------------------

// A range of names held elsewhere.
struct Names {
  const std::string* first = nullptr;
  const std::string* last = nullptr;
  const std::string* begin() const { return first; }
  const std::string* end() const { return last; }
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
};

struct SideInfo {
  bool empty = true;
  bool isPlayers = false;
  const std::string* entry = nullptr;   // an entry side's id (the match's own text)
  std::string team;                     // a player list's teamId
  std::vector<std::string> playerList;  // a player list's defined players
  std::vector<std::string> keyList;     // a player list's players and teamId
  // Entry id or the player list's teamId.
  const std::string& key() const { return isPlayers ? team : *entry; }
  // Defined players; [entry id] for an entry side.
  Names players() const { return isPlayers ? range(playerList) : own(); }
  // Keys credited: entry id, or players and teamId.
  Names keys() const { return isPlayers ? range(keyList) : own(); }

 private:
  static Names range(const std::vector<std::string>& list) { return {list.data(), list.data() + list.size()}; }
  Names own() const { return empty ? Names{} : Names{entry, entry + 1}; }
};

// Reads a match side into `s`, whose lists are reused from side to side. An
// entry side points at the match's text; the match must outlive `s`.
void readSide(const Json& side, SideInfo& s, std::vector<std::optional<std::string>>& slots) {
  s.empty = true;
  s.isPlayers = false;
  s.entry = nullptr;
  s.team.clear();
  s.playerList.clear();
  s.keyList.clear();
  if (side.is_string()) {
    s.empty = false;
    s.entry = &side.get_ref<const std::string&>();
  } else if (side.is_array()) {
    slots.clear();
    for (const Json& p : side) {
      if (p.is_string()) {
        slots.emplace_back(p.get<std::string>());
        s.playerList.push_back(p.get<std::string>());
      } else {
        slots.emplace_back(std::nullopt);
      }
    }
    if (s.playerList.empty()) return;
    s.empty = false;
    s.isPlayers = true;
    s.team = teamId(slots);
    s.keyList = s.playerList;
    if (std::find(s.keyList.begin(), s.keyList.end(), s.team) == s.keyList.end()) s.keyList.push_back(s.team);
  }
}

std::vector<SideInfo> sidesOf(const Json& match) {
  std::vector<SideInfo> out;
  const Json& entries = fieldValue(match, "entries");
  if (entries.is_array()) {
    std::vector<std::optional<std::string>> slots;
    out.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) readSide(entries[i], out[i], slots);
  }
  return out;
}

// ---- played matches and byes -------------------------------------------------------

struct PointRules {
  double pointsForWin, pointsForDraw, closeWin, closeLoose, closeDifference;
  bool useClose;
  std::vector<char> quickEntry;  // per match configuration
  bool quick(std::size_t encounter) const { return encounter < quickEntry.size() && quickEntry[encounter]; }
};

PointRules pointRules(const Json& options) {
  PointRules r{numberOf(options, "pointsForWin", 0),
               numberOf(options, "pointsForDraw", 0),
               numberOf(options, "closeMatchPointsWin", 0),
               numberOf(options, "closeMatchPointsLoose", 0),
               numberOf(options, "closeMatchDifference", 1),
               truthy(fieldValue(options, "useCloseMatchRating")),
               {}};
  const Json& configs = fieldValue(options, "matchConfigurations");
  if (configs.is_array())
    for (const Json& c : configs) r.quickEntry.push_back(truthy(fieldValue(c, "quickEntry")));
  return r;
}

enum class MatchState : char { Other, Played, Bye };

// What the standings read of a match record, read once.
struct MatchFacts {
  const Json* record;
  const Json* entries;     // its sides (nullptr when missing)
  const Json* encounters;  // its results (null when missing)
  MatchState state;
};

// The records of the keys of both sides of a match, in key order; reused from
// match to match.
struct MatchRecords {
  std::vector<Stats*> a, b;
};

// Credits a match to both sides' records and gives its outcome as
// Sonneborn-Berger counts it (1: a won, -1: b won, 0: a draw): an encounter
// goes to each side that won at least as many sets by the raw set values,
// counted whether or not the stats count the set.
int addMatch(StatsTable& table, double roundNumber, const SideInfo& a, const SideInfo& b, const Json& encounters,
             const PointRules& rules, MatchRecords& records) {
  // Resolve every key once; records live in a deque, so the pointers stay
  // valid while the table grows.
  std::vector<Stats*>& sa = records.a;
  std::vector<Stats*>& sb = records.b;
  sa.clear();
  sb.clear();
  for (const auto& key : a.keys()) sa.push_back(&table.get(key));
  for (const auto& key : b.keys()) sb.push_back(&table.get(key));
  for (auto* list : {&sa, &sb})
    for (Stats* s : *list) {
      s->lastRound = roundNumber;
      if (s->firstRound == -1) s->firstRound = roundNumber;
      s->matches += 1;
    }

  double goalsA = 0, goalsB = 0, setsA = 0, setsB = 0, encA = 0, encB = 0, encDraw = 0;
  double sbEncA = 0, sbEncB = 0;
  if (encounters.is_array()) {
    for (std::size_t i = 0; i < encounters.size(); ++i) {
      const bool quick = rules.quick(i);
      const Json& sets = encounters[i];
      if (!sets.is_array()) {
        sbEncA += 1;  // no sets: as many won by either side
        sbEncB += 1;
        continue;
      }
      double wonA = 0, wonB = 0, sbWonA = 0, sbWonB = 0;
      int counted = 0;
      for (const Json& set : sets) {
        const Json& x = at(set, 0);
        const Json& y = at(set, 1);
        if (!x.is_number() || !y.is_number()) continue;  // an unfinished set counts for nothing
        double va = x.get<double>(), vb = y.get<double>();
        if (va > vb) sbWonA += 1;
        if (vb > va) sbWonB += 1;
        if (!std::isfinite(va) || !std::isfinite(vb)) continue;
        if (quick) {
          const double qa = va >= vb ? 1 : 0, qb = vb >= va ? 1 : 0;
          va = qa;
          vb = qb;
        }
        ++counted;
        goalsA += va;
        goalsB += vb;
        if (va > vb) wonA += 1;
        if (vb > va) wonB += 1;
      }
      if (sbWonA >= sbWonB) sbEncA += 1;
      if (sbWonB >= sbWonA) sbEncB += 1;
      if (counted == 0) continue;
      setsA += wonA;
      setsB += wonB;
      if (wonA > wonB)
        encA += 1;
      else if (wonB > wonA)
        encB += 1;
      else
        encDraw += 1;
    }
  }
  for (Stats* s : sa) {
    s->goals += goalsA;
    s->goalsIn += goalsB;
    s->setsWon += setsA;
    s->setsLost += setsB;
    s->encounterWon += encA;
    s->encounterLost += encB;
    s->encounterDraw += encDraw;
  }
  for (Stats* s : sb) {
    s->goals += goalsB;
    s->goalsIn += goalsA;
    s->setsWon += setsB;
    s->setsLost += setsA;
    s->encounterWon += encB;
    s->encounterLost += encA;
    s->encounterDraw += encDraw;
  }

  const int sbOutcome = sbEncA > sbEncB ? 1 : sbEncB > sbEncA ? -1 : 0;
  if (encA == encB) {
    for (auto* list : {&sa, &sb})
      for (Stats* s : *list) {
        s->matchesDraw += 1;
        s->points += rules.pointsForDraw;
      }
    return sbOutcome;
  }
  const bool aWins = encA > encB;
  const std::vector<Stats*>& winners = aWins ? sa : sb;
  const std::vector<Stats*>& losers = aWins ? sb : sa;
  const bool close = rules.useClose && std::fabs(goalsA - goalsB) <= rules.closeDifference;
  for (Stats* s : winners) {
    s->matchesWon += 1;
    s->points += close ? rules.closeWin : rules.pointsForWin;
    for (const Stats* other : losers) s->addOpponent(*other, 1);
  }
  for (Stats* s : losers) {
    s->matchesLost += 1;
    s->lives -= 1;
    if (close) s->points += rules.closeLoose;
    for (const Stats* other : winners) s->addOpponent(*other, -1);
  }
  return sbOutcome;
}

void recomputeDerived(StatsTable& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    Stats& s = table.at(i);
    s.matchesDiff = s.matchesWon - s.matchesLost;
    s.goalsDiff = s.goals - s.goalsIn;
    s.setsDiff = s.setsWon - s.setsLost;
    s.encounterDiff = s.encounterWon - s.encounterLost;
    s.pointsPerMatch = s.matches ? roundTo2Decimals(s.points / s.matches) : 0;
  }
}

// The generated result of a rated bye: per encounter i, numSets won sets
// [n, round(n/2)] and, from two sets to win on, round(numSets/2) lost sets;
// odd encounters are lost.
Json byeEncounters(const Json& options) {
  Json encounters = Json::array();
  const Json& configs = fieldValue(options, "matchConfigurations");
  if (!configs.is_array()) return encounters;
  limits::checkMatchConfigurations(configs);  // numSets sets are generated per encounter
  for (std::size_t i = 0; i < configs.size(); ++i) {
    const double n = numberOf(configs[i], "numPoints", 0);
    const double h = jsRound(n / 2);
    const double numSets = numberOf(configs[i], "numSets", 1);
    Json win = Json::array({numberJson(n), numberJson(h)});
    Json lose = Json::array({numberJson(h), numberJson(n)});
    if (i % 2 == 1) std::swap(win, lose);
    Json sets = Json::array();
    for (double k = 0; k < numSets; ++k) sets.push_back(win);
    if (numSets >= 2)
      for (double k = 0; k < jsRound(numSets / 2); ++k) sets.push_back(lose);
    encounters.push_back(std::move(sets));
  }
  return encounters;
}

// ---- Buchholz and Sonneborn-Berger ---------------------------------------------------

// The records of one side of a played match: its key's, and a player list's
// defined players' (an entry side's player is the entry itself).
struct PlayedSide {
  Stats* self = nullptr;
  bool isPlayers = false;
  std::vector<Stats*> playerRecords;  // a player list's, in its order (empty for an entry side)
  std::pair<Stats* const*, Stats* const*> players() const {
    if (!isPlayers) return {&self, &self + 1};
    return {playerRecords.data(), playerRecords.data() + playerRecords.size()};
  }
};

struct PlayedMatch {
  PlayedSide a, b;
  int sbOutcome;  // addMatch's outcome
};

double sumOf(std::pair<Stats* const*, Stats* const*> players, double Stats::*field) {
  double sum = 0;
  for (auto p = players.first; p != players.second; ++p) sum += (*p)->*field;
  return sum;
}

void addBuchholz(StatsTable& table, const std::vector<PlayedMatch>& played) {
  auto pass = [&](bool second) {
    for (const auto& m : played) {
      for (int dir = 0; dir < 2; ++dir) {
        const PlayedSide& x = dir == 0 ? m.a : m.b;
        const PlayedSide& y = dir == 0 ? m.b : m.a;
        const Stats& opponent = *y.self;
        Stats& self = *x.self;
        if (!second) {
          self.bh1 += opponent.points;
          self.averageSum1 += opponent.pointsPerMatch;
          self.opponentCount += 1;
        } else {
          self.bh2 += opponent.bh1;
          self.averageSum2 += opponent.opponentAverage;
        }
        if (!x.isPlayers) continue;
        const auto opponents = y.players();
        const double points = sumOf(opponents, &Stats::points);
        const double ppm = sumOf(opponents, &Stats::pointsPerMatch);
        const double bh1 = sumOf(opponents, &Stats::bh1);
        const double average = sumOf(opponents, &Stats::opponentAverage);
        const double count = static_cast<double>(opponents.second - opponents.first);
        for (Stats* player : x.playerRecords) {
          if (player == x.self) continue;
          if (!second) {
            player->bh1 += points;
            player->averageSum1 += ppm;
            player->opponentCount += count;
          } else {
            player->bh2 += bh1;
            player->averageSum2 += average;
          }
        }
      }
    }
  };
  pass(false);
  for (std::size_t i = 0; i < table.size(); ++i) {
    Stats& s = table.at(i);
    s.opponentAverage = s.opponentCount ? s.averageSum1 / s.opponentCount : 0;
  }
  pass(true);
  for (std::size_t i = 0; i < table.size(); ++i) {
    Stats& s = table.at(i);
    if (!s.opponentCount) {
      s.bh1 = s.bh2 = s.averageBh1 = s.averageBh2 = 0;
      continue;
    }
    s.averageBh1 = roundTo2Decimals(s.averageSum1 / s.opponentCount);
    s.averageBh2 = roundTo2Decimals(s.averageSum2 / s.opponentCount);
  }
}

void addSonnebornBerger(StatsTable& table, const std::vector<PlayedMatch>& played) {
  auto credit = [](const PlayedSide& x, const PlayedSide& y, double factor) {
    x.self->sb += factor * y.self->points;
    if (!x.isPlayers) return;
    const double points = sumOf(y.players(), &Stats::points);
    for (Stats* player : x.playerRecords)
      if (player != x.self) player->sb += factor * points;
  };
  for (const auto& m : played) {
    if (m.sbOutcome > 0) {
      credit(m.a, m.b, 1);
    } else if (m.sbOutcome < 0) {
      credit(m.b, m.a, 1);
    } else {
      credit(m.a, m.b, 0.5);
      credit(m.b, m.a, 0.5);
    }
  }
  for (std::size_t i = 0; i < table.size(); ++i) table.at(i).sb = roundTo2Decimals(table.at(i).sb);
}

// ---- places --------------------------------------------------------------------------

double matchesInWinnerColumn(double column, double columns) {
  if (column >= columns - 2) return 1;
  return std::pow(2.0, columns - column - 2);
}

// The winning side of a match by its recorded points (a one-sided match: its
// side); nothing while undecided.
const SideInfo* winnerByPoints(const std::vector<SideInfo>& sides, const Json& match) {
  std::vector<const SideInfo*> filled;
  for (const auto& s : sides)
    if (!s.empty) filled.push_back(&s);
  if (filled.size() == 1) return filled[0];
  if (sides.size() != 2 || filled.size() != 2) return nullptr;
  const Json& points = fieldValue(match, "points");
  const Json& pa = at(points, 0);
  const Json& pb = at(points, 1);
  if (!pa.is_number() || !pb.is_number() || pa.get<double>() == pb.get<double>()) return nullptr;
  return pa.get<double>() > pb.get<double>() ? &sides[0] : &sides[1];
}

const SideInfo* loserByPoints(const std::vector<SideInfo>& sides, const Json& match) {
  const SideInfo* winner = winnerByPoints(sides, match);
  if (!winner || sides.size() != 2 || sides[0].empty || sides[1].empty) return nullptr;
  return winner == &sides[0] ? &sides[1] : &sides[0];
}

void applyEliminationPlaces(StatsTable& table, double numRounds, const Json& options, const std::string& mode,
                            const std::vector<const Json*>& allMatches) {
  const double n = numRounds;
  if (mode == "direct_playoffs") {
    std::unordered_map<std::string, bool> done;
    for (std::size_t m = 0; m < allMatches.size(); ++m) {
      const Json& match = *allMatches[m];
      const auto sides = sidesOf(match);
      std::vector<const SideInfo*> filled;
      for (const auto& s : sides)
        if (!s.empty) filled.push_back(&s);
      const double first = 2.0 * static_cast<double>(m) + 1, second = first + 1;
      auto set = [&](const SideInfo& side, double result, bool final) {
        for (const auto& key : side.keys()) {
          Stats& s = table.get(key);
          s.result = result;
          s.finalResult = final;
          done[key] = true;
        }
      };
      if (filled.size() == 1) {
        set(*filled[0], first, true);
      } else if (filled.size() == 2) {
        const Json& points = fieldValue(match, "points");
        const Json& pa = at(points, 0);
        const Json& pb = at(points, 1);
        if (pa.is_number() && pb.is_number() && pa.get<double>() != pb.get<double>()) {
          const bool aHigh = pa.get<double>() > pb.get<double>();
          set(*filled[aHigh ? 0 : 1], first, true);
          set(*filled[aHigh ? 1 : 0], second, true);
        } else {
          set(*filled[0], first, false);
          set(*filled[1], first, false);
        }
      }
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (done.count(table.keyAt(i))) continue;
      Stats& s = table.at(i);
      s.result = s.prelimResult.is_number() ? s.prelimResult.get<double>() : -1;
      s.finalResult = false;
    }
    return;
  }

  if (mode == "double_elimination") {
    std::vector<std::string> lastWinners;
    if (!allMatches.empty()) {
      const auto sides = sidesOf(*allMatches.back());
      const Json& points = fieldValue(*allMatches.back(), "points");
      const Json& pa = at(points, 0);
      const Json& pb = at(points, 1);
      if (sides.size() == 2 && pa.is_number() && pb.is_number() && pa.get<double>() != pb.get<double>()) {
        const Names winners = sides[pa.get<double>() > pb.get<double>() ? 0 : 1].keys();
        lastWinners.assign(winners.begin(), winners.end());
      }
    }
    const double loserColumns = n - std::ceil(n / 3) - 1;
    for (std::size_t i = 0; i < table.size(); ++i) {
      Stats& s = table.at(i);
      const bool final = s.lastRound == n || s.matchesLost > 1;
      s.finalResult = final;
      if (!final) {
        s.result = 0;
        continue;
      }
      if (s.lastRound == n) {
        const bool won = std::find(lastWinners.begin(), lastWinners.end(), table.keyAt(i)) != lastWinners.end();
        s.result = won ? 1 : 2;
      } else if (s.lastRound == n - 1) {
        s.result = 3;
      } else if (s.lastRound == n - 3) {
        s.result = 4;
      } else {
        const double k = jsRound((s.lastRound - 2) / 3 * 2) + 1;
        const double size = k > loserColumns ? 1 : std::pow(2.0, std::floor((loserColumns - k) / 2));
        s.result = std::fmod(k, 2) == 0 ? 2 * size + 1 : 3 * size + 1;
      }
    }
    return;
  }

  // elimination and lord_have_mercy
  const bool thirdPlace = truthy(fieldValue(options, "eliminationThirdPlace"));
  for (std::size_t i = 0; i < table.size(); ++i) {
    Stats& s = table.at(i);
    const double lost = s.matchesLost;
    bool final;
    if (thirdPlace)
      final = s.lastRound == n || (s.lastRound < n - 2 && lost == 1) || (s.lastRound == n - 1 && lost > 0);
    else
      final = s.lastRound == n || lost > 0;
    s.finalResult = final;
    if (!final) {
      s.result = 0;
    } else if (s.lastRound == n) {
      s.result = lost == 0 ? 1 : 2;
    } else if (s.lastRound == n - 1) {
      s.result = lost == 1 ? 3 : 4;
    } else {
      s.result = 1 + matchesInWinnerColumn(s.lastRound - 1, n);
    }
  }
}

void applyPoulePlaces(StatsTable& table, const std::vector<std::vector<const Json*>>& roundsMatches,
                      std::size_t matchCount) {
  std::unordered_map<std::string, double> places;
  if (matchCount == 5 && roundsMatches.size() >= 3 && roundsMatches[1].size() >= 2 && !roundsMatches[2].empty()) {
    const Json& winners = *roundsMatches[1][0];
    const Json& losers = *roundsMatches[1][1];
    const Json& barrage = *roundsMatches[2][0];
    const auto winnersSides = sidesOf(winners);
    const auto losersSides = sidesOf(losers);
    const auto barrageSides = sidesOf(barrage);
    auto put = [&](const SideInfo* side, double place) {
      if (!side) return;
      for (const auto& key : side->keys()) places[key] = place;
    };
    put(winnerByPoints(winnersSides, winners), 1);
    put(winnerByPoints(barrageSides, barrage), 2);
    put(loserByPoints(barrageSides, barrage), 3);
    put(loserByPoints(losersSides, losers), 4);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    Stats& s = table.at(i);
    auto it = places.find(table.keyAt(i));
    if (it != places.end()) {
      s.result = it->second;
      s.finalResult = true;
    } else {
      s.result = s.prelimResult.is_number() ? s.prelimResult.get<double>() : -1;
      s.finalResult = false;
    }
  }
}

// ---- rows ----------------------------------------------------------------------------

// Builds a record field by field. Fields are appended without searching for
// an existing key unless the key may already be present (the meta fields of a
// row can share names with its own fields: the later value wins in place, as
// with an object spread).
class RowBuilder {
 public:
  RowBuilder() : row_(Json::object()), fields_(&row_.get_ref<Json::object_t&>()) {
    static_cast<Json::object_t::Container&>(*fields_).reserve(kFields);
  }
  void add(std::string_view key, Json value) {
    static_cast<Json::object_t::Container&>(*fields_).emplace_back(std::string(key), std::move(value));
  }
  void set(const std::string& key, Json value) {
    if (mayCollide_) {
      auto it = fields_->find(key);
      if (it != fields_->end()) {
        it->second = std::move(value);
        return;
      }
    }
    static_cast<Json::object_t::Container&>(*fields_).emplace_back(key, std::move(value));
  }
  void setStat(std::string_view key, Json value) {
    if (mayCollide_)
      set(std::string(key), std::move(value));
    else
      add(key, std::move(value));
  }
  void allowCollisions() { mayCollide_ = true; }
  Json take() { return std::move(row_); }

 private:
  // The meta fields, the statistics and the hash of a row without entry meta.
  static constexpr std::size_t kFields = 10 + 32 + 1;
  Json row_;
  Json::object_t* fields_;
  bool mayCollide_ = false;
};

struct RowDraft {
  // The fields of the entry's relation a row reads (null when missing).
  const Json* ownTournament;
  const Json* disciplineId;
  const Json* entryMeta;
  std::string entryId;
  double startIndex;
  bool deactivated, paused;
  Stats stats;
};

bool hasEntryMeta(const RowDraft& d) { return d.entryMeta->is_object() && !d.entryMeta->empty(); }

// Where a row stands: its group, stage and tournament, and its place.
struct RowPlace {
  const std::string* groupId;
  const std::string* stageId;
  const std::string* tournamentId;  // the group's, for assignments without one
  double order;
};

using OpponentList = std::vector<std::pair<const std::string*, double>>;

// The fields of a row in their order, handed to a sink: the one place that
// lays a row out, for building it (RowSink) and for comparing it with a
// stored row (StoredRowMatch).
template <class Sink>
void emitRow(Sink& out, const RowPlace& place, const RowDraft& d) {
  out.rowId("_id", *place.groupId, d.entryId);
  out.text("entryId", d.entryId);
  const Json& ownTournament = *d.ownTournament;
  const bool hasOwn = ownTournament.is_string() && !ownTournament.get_ref<const std::string&>().empty();
  out.text("tournamentId", hasOwn ? ownTournament.get_ref<const std::string&>() : *place.tournamentId);
  out.text("stageId", *place.stageId);
  out.value("disciplineId", *d.disciplineId);
  out.text("groupId", *place.groupId);
  out.number("startIndex", d.startIndex);
  out.number("order", place.order);
  out.flag("deactivated", d.deactivated);
  out.flag("paused", d.paused);
  out.meta(*d.entryMeta);
  const Stats& s = d.stats;
  out.number("matches", s.matches);
  out.number("points", s.points);
  out.number("pointsPerMatch", s.pointsPerMatch);
  out.number("correctedPointsPerMatch", s.correctedPointsPerMatch);
  out.flag("hasCorrectedValue", s.hasCorrectedValue);
  out.number("matchesWon", s.matchesWon);
  out.number("matchesLost", s.matchesLost);
  out.number("matchesDraw", s.matchesDraw);
  out.number("matchesDiff", s.matchesDiff);
  out.number("setsWon", s.setsWon);
  out.number("setsLost", s.setsLost);
  out.number("setsDiff", s.setsDiff);
  out.number("encounterWon", s.encounterWon);
  out.number("encounterLost", s.encounterLost);
  out.number("encounterDraw", s.encounterDraw);
  out.number("encounterDiff", s.encounterDiff);
  out.number("goals", s.goals);
  out.number("goalsIn", s.goalsIn);
  out.number("goalsDiff", s.goalsDiff);
  out.number("bh1", s.bh1);
  out.number("bh2", s.bh2);
  out.number("averageBh1", s.averageBh1);
  out.number("averageBh2", s.averageBh2);
  out.number("sb", s.sb);
  out.opponents("opponents", s.opponents);
  out.number("lives", s.lives);
  out.number("rank", s.rank);
  out.number("result", s.result);
  if (s.prelimResult.is_number())
    out.number("prelimResult", s.prelimResult.get<double>());
  else
    out.value("prelimResult", s.prelimResult);
  out.number("lastRound", s.lastRound);
  out.number("firstRound", s.firstRound);
  out.flag("finalResult", s.finalResult);
}

// Builds the row record.
class RowSink {
 public:
  void rowId(std::string_view key, const std::string& groupId, const std::string& entryId) {
    std::string id;
    id.reserve(groupId.size() + 1 + entryId.size());
    id.append(groupId).push_back('_');
    id.append(entryId);
    row_.setStat(key, Json(std::move(id)));
  }
  void text(std::string_view key, const std::string& v) { row_.setStat(key, Json(v)); }
  void value(std::string_view key, const Json& v) { row_.setStat(key, v); }
  void number(std::string_view key, double v) { row_.setStat(key, numberJson(v)); }
  void flag(std::string_view key, bool v) { row_.setStat(key, Json(v)); }
  void meta(const Json& meta) {
    if (!meta.is_object() || meta.empty()) return;
    row_.allowCollisions();
    for (auto it = meta.begin(); it != meta.end(); ++it) row_.set(it.key(), it.value());
  }
  void opponents(std::string_view key, const OpponentList& list) {
    Json opponents = Json::object();
    auto& fields = static_cast<Json::object_t::Container&>(opponents.get_ref<Json::object_t&>());
    fields.reserve(list.size());
    for (const auto& o : list) fields.emplace_back(*o.first, numberJson(o.second));  // keys are distinct
    row_.setStat(key, std::move(opponents));
  }
  Json take() { return row_.take(); }

 private:
  RowBuilder row_;
};

// Equal values; numbers and texts of the same kind are compared here, the
// rest as Json compares them.
bool sameFieldValue(const Json& a, const Json& b) {
  if (a.type() == b.type()) switch (a.type()) {
      case Json::value_t::number_integer:
        return a.get<std::int64_t>() == b.get<std::int64_t>();
      case Json::value_t::boolean:
        return a.get<bool>() == b.get<bool>();
      case Json::value_t::string:
        return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
      default:
        break;
    }
  return a == b;
}

bool isHashKey(const std::string& key) { return key.size() == 4 && key == "hash"; }

// Field names and ids are short: compared here byte by byte rather than
// through a library call for each.
bool sameShortText(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether two rows are equal but for their top-level `hash` (fields in the
// same order with equal values, which gives the same hashed text).
bool sameRowContent(const Json& a, const Json& b) {
  if (!a.is_object() || !b.is_object()) return false;
  const auto& x = a.get_ref<const Json::object_t&>();
  const auto& y = b.get_ref<const Json::object_t&>();
  auto i = x.begin(), j = y.begin();
  while (true) {
    if (i != x.end() && isHashKey(i->first)) ++i;
    if (j != y.end() && isHashKey(j->first)) ++j;
    if (i == x.end() || j == y.end()) return i == x.end() && j == y.end();
    if (i->first != j->first || !sameFieldValue(i->second, j->second)) return false;
    ++i;
    ++j;
  }
}

// Compares the row, field by field as it is laid out, with a stored row
// (whose top-level `hash` is passed over), without building it: as
// sameRowContent would compare the built row.
class StoredRowMatch {
 public:
  explicit StoredRowMatch(const Json& stored)
      : fields_(stored.is_object()
                    ? &static_cast<const Json::object_t::Container&>(stored.get_ref<const Json::object_t&>())
                    : nullptr),
        same_(fields_ != nullptr) {}

  void rowId(std::string_view key, const std::string& groupId, const std::string& entryId) {
    const Json* f = next(key);
    if (!f) return;
    const bool same = f->is_string() && [&] {
      const std::string& v = f->get_ref<const std::string&>();
      return v.size() == groupId.size() + 1 + entryId.size() && v.compare(0, groupId.size(), groupId) == 0 &&
             v[groupId.size()] == '_' && v.compare(groupId.size() + 1, entryId.size(), entryId) == 0;
    }();
    if (!same) same_ = false;
  }
  void text(std::string_view key, const std::string& v) {
    const Json* f = next(key);
    if (f && !(f->is_string() && sameShortText(f->get_ref<const std::string&>(), v))) same_ = false;
  }
  void value(std::string_view key, const Json& v) {
    const Json* f = next(key);
    if (f && !sameFieldValue(*f, v)) same_ = false;
  }
  // As sameFieldValue(*f, numberJson(v)), which compares a stored integer or
  // double with v as doubles.
  void number(std::string_view key, double v) {
    const Json* f = next(key);
    if (!f) return;
    bool same;
    if (f->is_number_integer())
      same = static_cast<double>(f->get<std::int64_t>()) == v;
    else if (f->is_number_float())
      same = f->get<double>() == v;
    else
      same = sameFieldValue(*f, numberJson(v));
    if (!same) same_ = false;
  }
  void flag(std::string_view key, bool v) {
    const Json* f = next(key);
    if (f && !(f->is_boolean() && f->get<bool>() == v)) same_ = false;
  }
  // Rows with meta fields are compared once built (their fields may collide).
  void meta(const Json& meta) {
    if (meta.is_object() && !meta.empty()) same_ = false;
  }
  void opponents(std::string_view key, const OpponentList& list) {
    const Json* f = next(key);
    if (!f) return;
    if (!f->is_object() || f->size() != list.size()) {
      same_ = false;
      return;
    }
    auto it = f->get_ref<const Json::object_t&>().begin();
    for (const auto& o : list) {
      if (it->first != *o.first || !sameFieldValue(it->second, numberJson(o.second))) {
        same_ = false;
        return;
      }
      ++it;
    }
  }
  bool same() {
    if (!same_) return false;
    skipHash();
    return at_ == fields_->size();
  }

 private:
  void skipHash() {
    while (at_ < fields_->size() && isHashKey((*fields_)[at_].first)) ++at_;
  }
  // The stored field in this place when it has this key (a row field is never
  // named `hash`, so a stored hash in its place is passed over).
  const Json* next(std::string_view key) {
    if (!same_) return nullptr;
    if (at_ < fields_->size() && !sameShortText((*fields_)[at_].first, key)) skipHash();
    if (at_ == fields_->size() || !sameShortText((*fields_)[at_].first, key)) {
      same_ = false;
      return nullptr;
    }
    return &(*fields_)[at_++].second;
  }
  const Json::object_t::Container* fields_;
  bool same_;
  std::size_t at_ = 0;
};

// How a sort column reads the number of a row without meta fields from its
// draft: a statistic, the previous result, the start index, the order, the
// discipline id, or nothing (the row has no number of that name).
struct DraftNumber {
  enum class Kind { None, Stat, PrelimResult, StartIndex, Order, DisciplineId } kind = Kind::None;
  double Stats::*stat = nullptr;
};

DraftNumber draftNumberOf(const std::string& id) {
  static const std::pair<const char*, double Stats::*> kStats[] = {
      {"matches", &Stats::matches},
      {"points", &Stats::points},
      {"pointsPerMatch", &Stats::pointsPerMatch},
      {"correctedPointsPerMatch", &Stats::correctedPointsPerMatch},
      {"matchesWon", &Stats::matchesWon},
      {"matchesLost", &Stats::matchesLost},
      {"matchesDraw", &Stats::matchesDraw},
      {"matchesDiff", &Stats::matchesDiff},
      {"setsWon", &Stats::setsWon},
      {"setsLost", &Stats::setsLost},
      {"setsDiff", &Stats::setsDiff},
      {"encounterWon", &Stats::encounterWon},
      {"encounterLost", &Stats::encounterLost},
      {"encounterDraw", &Stats::encounterDraw},
      {"encounterDiff", &Stats::encounterDiff},
      {"goals", &Stats::goals},
      {"goalsIn", &Stats::goalsIn},
      {"goalsDiff", &Stats::goalsDiff},
      {"bh1", &Stats::bh1},
      {"bh2", &Stats::bh2},
      {"averageBh1", &Stats::averageBh1},
      {"averageBh2", &Stats::averageBh2},
      {"sb", &Stats::sb},
      {"lives", &Stats::lives},
      {"rank", &Stats::rank},
      {"result", &Stats::result},
      {"lastRound", &Stats::lastRound},
      {"firstRound", &Stats::firstRound},
  };
  using Kind = DraftNumber::Kind;
  for (const auto& [name, member] : kStats)
    if (id == name) return {Kind::Stat, member};
  if (id == "prelimResult") return {Kind::PrelimResult};
  if (id == "startIndex") return {Kind::StartIndex};
  if (id == "order") return {Kind::Order};
  if (id == "disciplineId") return {Kind::DisciplineId};
  return {};
}

bool readDraftNumber(const DraftNumber& reader, const RowDraft& d, double& value) {
  switch (reader.kind) {
    case DraftNumber::Kind::Stat:
      value = d.stats.*reader.stat;
      return true;
    case DraftNumber::Kind::PrelimResult:
      if (!d.stats.prelimResult.is_number()) return false;
      value = d.stats.prelimResult.get<double>();
      return true;
    case DraftNumber::Kind::StartIndex:
      value = d.startIndex;
      return true;
    case DraftNumber::Kind::Order:
      value = 0;  // every row's order before ranking
      return true;
    case DraftNumber::Kind::DisciplineId: {
      const Json& id = *d.disciplineId;
      if (!id.is_number()) return false;
      value = id.get<double>();
      return true;
    }
    case DraftNumber::Kind::None:
      break;
  }
  return false;
}

// What the comparator reads of the row of a draft without meta fields.
StandingsSortKey sortKeyOf(const RowDraft& d, const std::vector<DraftNumber>& columns) {
  StandingsSortKey k;
  k.values.reserve(columns.size());
  k.has.reserve(columns.size());
  for (const auto& c : columns) {
    double v = 0;
    const bool has = readDraftNumber(c, d, v);
    k.has.push_back(has);
    k.values.push_back(has ? v : 0);
  }
  k.matches = d.stats.matches;
  k.deactivated = d.deactivated;
  k.paused = d.paused;
  k.finalResult = d.stats.finalResult;
  k.startIndex = d.startIndex;
  k.entryId = d.stats.key ? d.stats.key : &d.entryId;  // the text opponents are keyed by
  k.opponentList = &d.stats.opponents;
  return k;
}

// A row that equals its kept row: its id and the kept row's hash.
Json keptRowStub(std::string rowId, const Json& kept) {
  Json stub = Json::object();
  auto& fields = static_cast<Json::object_t::Container&>(stub.get_ref<Json::object_t&>());
  fields.reserve(2);
  fields.emplace_back("_id", Json(std::move(rowId)));
  fields.emplace_back("hash", fieldValue(kept, "hash"));
  return stub;
}

void applyCorrectedPointsPerMatch(std::vector<RowDraft>& rows) {
  double e = 0, ppmSum = 0, matchSum = 0;
  for (const auto& r : rows) {
    const Stats& s = r.stats;
    if (s.firstRound <= 1 && !r.deactivated && !r.paused && s.matches >= 1) {
      e += 1;
      ppmSum += s.pointsPerMatch;
      matchSum += s.matches;
    }
  }
  const double average = e ? ppmSum / e : 0;
  const double threshold = std::min(jsRound(0.75 * (e ? matchSum / e : 0)), jsRound(0.75 * e));
  for (auto& r : rows) {
    Stats& s = r.stats;
    if (r.paused || r.deactivated || s.firstRound > 1) {
      s.hasCorrectedValue = s.matches < threshold;
      double corrected = s.points;
      if (s.hasCorrectedValue && s.matches > 0) corrected = s.points + (s.matches - threshold) * average;
      s.correctedPointsPerMatch = s.matches ? roundTo2Decimals(corrected / s.matches) : 0;
    } else {
      s.hasCorrectedValue = false;
      s.correctedPointsPerMatch = s.pointsPerMatch;
    }
  }
}

// The record of `key` among a side's records (found in the table otherwise).
Stats* recordOf(StatsTable& table, const std::vector<Stats*>& records, const std::string& key) {
  for (Stats* s : records)
    if (*s->key == key) return s;
  return &table.get(key);
}

double roundIndexOf(const Json& round, std::size_t position) {
  const Json& v = fieldValue(round, "index");
  return v.is_number() ? v.get<double>() : static_cast<double>(position);
}

}  // namespace

std::vector<Json> calculateGroupStandings(const GroupStandingsInput& input) {
  GroupStandingsView view;
  view.tournamentId = input.tournamentId;
  view.group = &input.group;
  view.stage = &input.stage;
  view.mode = input.mode;
  view.eliminationMode = input.eliminationMode;
  view.options = input.options;
  auto pointers = [](const Json& list) {
    std::vector<const Json*> out;
    if (list.is_array()) {
      out.reserve(list.size());
      for (const Json& record : list) out.push_back(&record);
    }
    return out;
  };
  view.assignments = pointers(input.assignments);
  view.rounds = pointers(input.rounds);
  view.matches = pointers(input.matches);
  view.pausedEntries = input.pausedEntries;
  view.deactivatedEntries = input.deactivatedEntries;
  view.hasPreviousStage = input.hasPreviousStage;
  view.previousResults = input.previousResults;
  return calculateGroupStandings(view);
}

std::vector<Json> calculateGroupStandings(const GroupStandingsView& in) {
  RowHasher hasher;
  return calculateGroupStandings(
      in, [&hasher](const Json& row) { return Json(hasher.hash(row)); }, nullptr);
}

std::vector<Json> calculateGroupStandings(const GroupStandingsView& in, const RowHashFunction& hashOf,
                                          const KeptRowFunction& keptRow) {
  static const Json kNoRecord = Json::object();
  const Json& group = in.group ? *in.group : kNoRecord;
  const Json& stage = in.stage ? *in.stage : kNoRecord;
  const Json& options = in.options;
  const PointRules rules = pointRules(options);
  const std::string groupId = textOf(group, "_id");

  // The fields read of every relation and match, each found where it was in the record before.
  PlacedField entryIdField("entryId"), roundIdField("roundId"), orderField("order"), stateField("state"),
      entriesField("entries"), encountersField("encounters");

  // 1-2. One empty record per entry of the group (deactivated ones included).
  StatsTable table;
  table.reserve(in.assignments.size());
  for (const Json* a : in.assignments) {
    const Json* id = entryIdField.in(*a);
    if (id && id->is_string() && !id->get_ref<const std::string&>().empty())
      table.get(id->get_ref<const std::string&>());
  }

  // Rounds in index order with their matches in match order.
  // The sort keys are read once per record (a stable sort over keyed
  // positions orders exactly as a stable sort reading the fields would).
  std::vector<const Json*> rounds;
  {
    std::vector<std::pair<double, const Json*>> keyed;
    keyed.reserve(in.rounds.size());
    for (const Json* r : in.rounds) keyed.emplace_back(roundIndexOf(*r, 0), r);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& k : keyed) rounds.push_back(k.second);
  }
  std::unordered_map<std::string_view, std::size_t> roundSlot;
  roundSlot.reserve(rounds.size());
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    const Json& id = fieldValue(*rounds[i], "_id");
    roundSlot.emplace(id.is_string() ? std::string_view(id.get_ref<const std::string&>()) : std::string_view(), i);
  }
  // Each match is read once, in one walk over the records: what the rounds
  // below and the places read of it.
  std::vector<std::vector<MatchFacts>> roundMatches(rounds.size());
  {
    std::vector<std::vector<std::pair<double, MatchFacts>>> keyed(rounds.size());
    // A round's matches mostly come one after the other: the last round found is tried first.
    std::string_view lastId;
    bool haveLast = false;
    std::size_t lastSlot = 0;
    for (const Json* m : in.matches) {
      const Json* roundId = roundIdField.in(*m);
      const std::string_view id = roundId && roundId->is_string()
                                      ? std::string_view(roundId->get_ref<const std::string&>())
                                      : std::string_view();
      if (!haveLast || lastId != id) {
        auto it = roundSlot.find(id);
        if (it == roundSlot.end()) continue;
        haveLast = true;
        lastId = it->first;
        lastSlot = it->second;
      }
      const Json* order = orderField.in(*m);
      MatchFacts facts{m, entriesField.in(*m), &encountersField.value(*m), MatchState::Other};
      const Json* state = stateField.in(*m);
      if (state && state->is_string()) {
        const std::string& text = state->get_ref<const std::string&>();
        if (text == "played")
          facts.state = MatchState::Played;
        else if (text == "bye")
          facts.state = MatchState::Bye;
      }
      keyed[lastSlot].emplace_back(order && order->is_number() ? order->get<double>() : 0, facts);
    }
    for (std::size_t r = 0; r < keyed.size(); ++r) {
      std::stable_sort(keyed[r].begin(), keyed[r].end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      roundMatches[r].reserve(keyed[r].size());
      for (const auto& k : keyed[r]) roundMatches[r].push_back(k.second);
    }
  }

  // 3. Played matches, then byes, round by round.
  const bool byeRating = truthy(fieldValue(options, "byeRating"));
  const Json ratedBye = byeRating ? byeEncounters(options) : Json::array();
  static const std::string kDummy = kDummyKey;
  SideInfo dummy;
  dummy.empty = false;
  dummy.entry = &kDummy;
  std::vector<PlayedMatch> played;
  played.reserve(in.matches.size());
  MatchRecords records;
  // The sides of the match in hand, their lists reused from match to match.
  SideInfo sideA, sideB;
  std::vector<std::optional<std::string>> slots;
  auto playedSide = [&table](const SideInfo& side, const std::vector<Stats*>& credited) {
    PlayedSide out;
    out.self = recordOf(table, credited, side.key());
    out.isPlayers = side.isPlayers;
    if (side.isPlayers)
      for (const auto& p : side.players()) out.playerRecords.push_back(recordOf(table, credited, p));
    return out;
  };
  for (std::size_t r = 0; r < rounds.size(); ++r) {
    const double roundNumber = roundIndexOf(*rounds[r], r) + 1;
    for (const MatchFacts& m : roundMatches[r]) {
      if (m.state != MatchState::Played || !m.entries || !m.entries->is_array() || m.entries->size() != 2) continue;
      readSide((*m.entries)[0], sideA, slots);
      readSide((*m.entries)[1], sideB, slots);
      if (sideA.empty || sideB.empty) continue;
      const int sbOutcome = addMatch(table, roundNumber, sideA, sideB, *m.encounters, rules, records);
      // Every key of a side has its record now (addMatch credits them all).
      played.push_back(PlayedMatch{playedSide(sideA, records.a), playedSide(sideB, records.b), sbOutcome});
    }
    for (const MatchFacts& m : roundMatches[r]) {
      if (m.state != MatchState::Bye || !m.entries || !m.entries->is_array()) continue;
      const SideInfo* side = nullptr;
      for (const Json& entry : *m.entries) {
        readSide(entry, sideA, slots);
        if (!sideA.empty) {
          side = &sideA;
          break;
        }
      }
      if (!side) continue;
      for (const auto& key : side->keys()) table.get(key).lastRound = roundNumber;
      if (byeRating) addMatch(table, roundNumber, *side, dummy, ratedBye, rules, records);
    }
  }
  // The values derived from the totals (nothing above reads them).
  if (!rounds.empty()) recomputeDerived(table);

  // 4. Buchholz and Sonneborn-Berger over all played matches.
  addBuchholz(table, played);
  addSonnebornBerger(table, played);

  // 5. Results of the previous stage.
  if (in.hasPreviousStage)
    for (const auto& [entryId, result] : in.previousResults) {
      if (!table.find(entryId)) continue;
      table.get(entryId).prelimResult = result.is_number() ? result : Json(-1);
    }

  // 6. Places of knock-out and poule stages.
  if (in.eliminationMode || in.mode == "poules") {
    std::vector<std::vector<const Json*>> roundRecords(roundMatches.size());
    std::vector<const Json*> allMatches;
    for (std::size_t r = 0; r < roundMatches.size(); ++r)
      for (const MatchFacts& m : roundMatches[r]) {
        roundRecords[r].push_back(m.record);
        allMatches.push_back(m.record);
      }
    if (in.eliminationMode)
      applyEliminationPlaces(table, static_cast<double>(rounds.size()), options, in.mode, allMatches);
    else
      applyPoulePlaces(table, roundRecords, allMatches.size());
  }

  // 7. Rows in the group's entry order.
  std::vector<RowDraft> drafts;
  drafts.reserve(in.assignments.size());
  PlacedField drawOrderField("drawOrder"), deactivatedField("deactivated"), tournamentIdField("tournamentId"),
      disciplineIdField("disciplineId"), entryMetaField("entryMeta");
  double withDrawOrder = 0;
  for (const Json* a : in.assignments)
    if (drawOrderField.value(*a).is_number()) withDrawOrder += 1;
  double counter = 0;
  for (const Json* a : in.assignments) {
    const Json& idValue = entryIdField.value(*a);
    if (!idValue.is_string() || idValue.get_ref<const std::string&>().empty()) continue;
    const std::string& id = idValue.get_ref<const std::string&>();
    Stats& record = table.get(id);
    if (record.taken) continue;
    record.taken = true;
    // Each entry's record is taken once, and the table is not read after this.
    RowDraft d{&tournamentIdField.value(*a),
               &disciplineIdField.value(*a),
               &entryMetaField.value(*a),
               id,
               0,
               false,
               false,
               std::move(record)};
    const Json& drawOrder = drawOrderField.value(*a);
    d.startIndex = drawOrder.is_number() ? drawOrder.get<double>() : withDrawOrder + counter++;
    d.paused = in.pausedEntries.count(id) > 0;
    d.deactivated = truthy(deactivatedField.value(*a)) || in.deactivatedEntries.count(id) > 0;
    drafts.push_back(std::move(d));
  }
  applyCorrectedPointsPerMatch(drafts);
  if (in.mode == "last_one_standing") {
    const double maxLost = numberOf(options, "maxLostMatches", 0);
    for (auto& d : drafts) {
      const Json& offset = fieldValue(*d.entryMeta, "maxLostMatchesOffset");
      d.stats.lives = maxLost - d.stats.matchesLost + (offset.is_number() ? offset.get<double>() : 0);
    }
  }

  const std::string stageId = textOf(group, "stageId").empty() ? textOf(stage, "_id") : textOf(group, "stageId");
  RowPlace place{&groupId, &stageId, &in.tournamentId, 0};
  const Json& config = fieldValue(stage, "standingsConfig");
  const Json selected = getSelectedColumns(in.mode, options, fieldValue(config, "columns"));
  const bool hideRemoved = truthy(fieldValue(config, "hideRemoved"));
  const bool hidePaused = truthy(fieldValue(config, "hidePaused"));
  std::vector<Json> rows;
  rows.reserve(drafts.size());

  if (std::none_of(drafts.begin(), drafts.end(), hasEntryMeta)) {
    // 8. Sort and rank. Without meta fields every row has the same fields, so
    // the drafts are sorted as their rows would be, and a row is built only
    // when it differs from its kept row.
    std::vector<DraftNumber> columns;
    for (const auto& id : standingsSortColumns(selected)) columns.push_back(draftNumberOf(id));
    std::vector<StandingsSortKey> keys;
    keys.reserve(drafts.size());
    for (const auto& d : drafts) keys.push_back(sortKeyOf(d, columns));
    const std::vector<std::size_t> order = standingsOrder(keys, selected, false, hideRemoved, hidePaused);
    for (std::size_t i = 0; i < order.size(); ++i) {
      RowDraft& d = drafts[order[i]];
      const double place1 = static_cast<double>(i + 1);
      if (d.stats.result == -1) d.stats.result = place1;
      d.stats.rank = place1;
      place.order = static_cast<double>(i);
      // 9. The row with its hash, or only its id and hash when it equals its kept row.
      std::string rowId = groupId + "_" + d.entryId;
      if (const Json* kept = keptRow ? keptRow(rowId) : nullptr) {
        StoredRowMatch match(*kept);
        emitRow(match, place, d);
        if (match.same()) {
          rows.push_back(keptRowStub(std::move(rowId), *kept));
          continue;
        }
      }
      RowSink sink;
      emitRow(sink, place, d);
      Json row = sink.take();
      Json hash = hashOf(row);
      static_cast<Json::object_t::Container&>(row.get_ref<Json::object_t&>()).emplace_back("hash", std::move(hash));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // Rows with meta fields: the rows are built, then sorted and ranked (8).
  for (const auto& d : drafts) {
    RowSink sink;
    emitRow(sink, place, d);
    rows.push_back(sink.take());
  }
  sortStandingsRows(rows, selected, false, hideRemoved, hidePaused);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Json& row = rows[i];
    Json& result = memberOf(row, "result");
    if (result.is_number() && result.get<double>() == -1) result = static_cast<int>(i + 1);
    memberOf(row, "rank") = static_cast<int>(i + 1);
    memberOf(row, "order") = static_cast<int>(i);
    // 9. The row's hash: its kept row's when their contents are equal.
    const Json* id = &fieldValue(row, "_id");
    const Json* kept = keptRow && id->is_string() ? keptRow(id->get_ref<const std::string&>()) : nullptr;
    Json hash = kept && sameRowContent(row, *kept) ? fieldValue(*kept, "hash") : hashOf(row);
    memberOf(row, "hash") = std::move(hash);
  }
  return rows;
}

}  // namespace zel::standings
