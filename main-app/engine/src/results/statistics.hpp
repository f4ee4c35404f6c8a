#pragma once
// TournamentStatistics: a progress report of the whole tournament (matches and
// rounds played and left, average durations, expected end time).
//
// The report is computed from plain records; `statisticsFromStore` gathers
// them from a tournament store. The page side keeps the live value
// (`statistics$`) and asks for a new report whenever a match, stage or group
// changes.
#include <cstdint>
#include <map>
#include <string>

#include "util/json.hpp"

namespace zel::results {

struct StatisticsInput {
  std::string tournamentId;
  Json disciplines = Json::array();  // Discipline records
  Json stages = Json::array();       // Stage records in stage order
  Json groups = Json::array();       // Group records
  Json rounds = Json::array();       // Round records
  Json matches = Json::array();      // Match records
  // Group id -> number of entries of the group that are not deactivated (read
  // only for groups that pre-draw matches).
  std::map<std::string, int> activeEntries;
};

// The snapshot of the tournament at `nowMs` (milliseconds since 1970, the
// engine clock). Durations come from `startTime` and `endTime` of played
// matches; a duration that comes out negative (times stamped by clocks that
// disagree) is left out of every average instead of distorting it.
Json computeStatistics(const StatisticsInput& input, std::int64_t nowMs);

}  // namespace zel::results
