#pragma once
// What the court, group, stage and discipline managers work on: one store with
// its reader and writer, the engine clock (match times), the random source
// of every draw and shuffle, and a few hooks the surrounding engine plugs in.
// The managers hold no state of their own and take no lock; the tournament
// manager runs them inside its locked operations.
#include <functional>
#include <string>

#include "core/clock.hpp"
#include "core/reader.hpp"
#include "core/repos.hpp"
#include "core/writer.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel {

struct ManagerServices {
  TournamentRepos& store;
  TournamentReader& reader;
  TournamentWriter& writer;
  // The engine clock, the same one the writer stamps announcements with:
  // match end times come from it too, so that a match's duration never mixes
  // two clocks.
  const Clock& clock;
  // Draw order shuffles and every draw of the modes.
  RandomSource& random;

  // Recomputes and writes the standings rows of one group (transient
  // changes). Without it the stored rows are used, and a group without rows
  // draws from its entry relations in draw order.
  std::function<void(const std::string& groupId)> recomputeStandings;

  // Seeds a group from its own standings: (group id, stage transition group
  // {name, mode, options, createTeams, teamSeedingMode, entrySeedingMode,
  // source}) gives {seed, newEntries}. Without it a single-group elimination
  // seeding from the group's standings order is used.
  std::function<Json(const std::string& groupId, const Json& transition)> seedGroup;

  // Log lines (level, logger name, message); default: the bridge's engine log.
  std::function<void(const std::string& level, const std::string& logger, const std::string& message)> log;
};

// Writes a log line through services.log, or the bridge's engine log.
void managerLog(const ManagerServices& services, const char* level, const char* logger, const std::string& message);

}  // namespace zel
