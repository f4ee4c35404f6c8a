#pragma once
// Helpers shared by the group, stage and court managers: match states from
// sides, the draw exchange read from the store, and mode objects.
#include <memory>
#include <string>
#include <vector>

#include "manager/group_manager_services.hpp"
#include "modes/mode.hpp"
#include "util/json.hpp"

namespace zel::managers {

// The state of a match built from its sides: "bye" with at most one side;
// the current state when it is "running", "played" or "planned"; "incomplete"
// when a side or a member of a player-list side is missing; otherwise "open".
// An empty `current` means none.
std::string stateFromSides(const Json& sides, const std::string& current = "");

// Every entry involved in the sides: each side's ids and, for a team entry
// of the store, its members (no id twice).
Json entryIdsOfSides(const TournamentRepos& store, const Json& sides);

// A new mode object drawing from the services' random source; an id without
// an implementation fails with "Unsupported tournament mode".
std::unique_ptr<modes::TournamentMode> makeMode(ManagerServices& services, const std::string& modeId);
// The configuration; an unknown id fails with "Unsupported tournament mode".
const modes::ModeConfig& modeConfig(const std::string& modeId);

// The stored rounds of a group by index, and their matches by order.
struct StoredRounds {
  Json rounds = Json::array();             // round records by index
  std::vector<std::vector<Json>> matches;  // per round, the match records by order
  modes::DrawRounds sides;                 // the matches' `entries`
  modes::WinnerMatrix winners;             // the matches' `winner`
};
StoredRounds readStoredRounds(const TournamentReader& reader, const std::string& groupId);

// The patch that clears a match's result: encounters, points, winner, draw,
// times, confirmations and admin confirmation. Cleared fields are written as
// null so that a replay of the stored log clears them too.
Json clearedResultPatch(const Json& match);

}  // namespace zel::managers
