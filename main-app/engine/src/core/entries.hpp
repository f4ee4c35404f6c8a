#pragma once
// Helpers over entry records ("player", "player_name", "team_name", "team",
// "pre-registration-no-partner").
#include <string>
#include <vector>

#include "core/repos.hpp"
#include "util/json.hpp"

namespace zel {

// Whether an entry may take part in a discipline of the entry type: "byp"
// takes teams; "single", "dyp" and "monster_dyp" take "player" and
// "player_name"; "team_name" takes "team_name". Any other entry type fails with
// "Unreachable case: <value as JSON>".
bool entryFitsEntryType(const Json& entry, const std::string& entryType);
// "player", "player_name" or "team_name".
bool isSingleEntry(const Json& entry);
// [id] or, for a team, [team id, player ids...]; absent values dropped.
std::vector<std::string> entryIdsOf(const Json& entry);
// The player ids a relation or pre-registration of the entry holds: a team's
// members without empty slots, otherwise [entry id].
std::vector<std::string> playerIdsOfEntry(const Json& entry);
// The name shown for an entry; "" for none.
std::string entryDisplayName(const Json* entry, const TournamentRepos& store);

}  // namespace zel
