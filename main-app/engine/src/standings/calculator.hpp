#pragma once
// The standings computation of one group: one row per entry with points, won
// and lost matches, encounters, sets and goals, Buchholz and Sonneborn-Berger
// values, lives, knock-out and poule places, and a rank.
//
// The computation works on plain records handed to it (GroupStandingsInput);
// standings_store.hpp gathers them from a tournament store and writes the rows
// back as transient changes.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace zel::standings {

struct GroupStandingsInput {
  std::string tournamentId;
  Json group = Json::object();               // Group record
  Json stage = Json::object();               // Stage record (its standingsConfig is used)
  std::string mode;                          // the group's mode, else the stage's
  bool eliminationMode = false;              // the mode configuration's `elimination` flag
  Json options = Json::object();             // stage options overlaid with the group's
  Json assignments = Json::array();          // the group's relations in order, deactivated ones included
  Json rounds = Json::array();               // the group's rounds
  Json matches = Json::array();              // the group's matches
  std::set<std::string> pausedEntries;       // paused entries of the group
  std::set<std::string> deactivatedEntries;  // deactivated in any of the group's disciplines
  bool hasPreviousStage = false;
  std::map<std::string, Json> previousResults;  // entry id -> `result` of its row in the previous stage
};

// The same input over records held elsewhere (the store's records, without
// copies); the pointers must stay valid during the computation.
struct GroupStandingsView {
  std::string tournamentId;
  const Json* group = nullptr;  // Group record
  const Json* stage = nullptr;  // Stage record
  std::string mode;
  bool eliminationMode = false;
  Json options = Json::object();
  std::vector<const Json*> assignments;  // in the group's entry order
  std::vector<const Json*> rounds;       // in any order (sorted by `index` here)
  std::vector<const Json*> matches;      // in store order (sorted by `order` within each round here)
  std::set<std::string> pausedEntries;
  std::set<std::string> deactivatedEntries;
  bool hasPreviousStage = false;
  std::map<std::string, Json> previousResults;
};

// The rows of the group, sorted and ranked, each with its `hash`.
std::vector<Json> calculateGroupStandings(const GroupStandingsInput& input);
std::vector<Json> calculateGroupStandings(const GroupStandingsView& input);
// The same for rows that were computed before. keptRow answers, for a row id,
// a row held from an earlier computation whose `hash` is the hash of its
// content (or null). A row whose content equals that row's (but for the hash)
// gets its hash, and may come back as only its `_id` and `hash`: enough for
// the writer's updateStandings, which writes only rows whose hash changed.
// Any other row's `hash` is given by hashOf, called in rank order with the row
// complete but for its hash; it must give what RowHasher::hash gives.
using RowHashFunction = std::function<Json(const Json& row)>;
using KeptRowFunction = std::function<const Json*(const std::string& rowId)>;
std::vector<Json> calculateGroupStandings(const GroupStandingsView& input, const RowHashFunction& hashOf,
                                          const KeptRowFunction& keptRow);

// Math.round((x + Number.EPSILON) * 100) / 100.
double roundTo2Decimals(double x);
// Math.round.
double jsRound(double x);

}  // namespace zel::standings
