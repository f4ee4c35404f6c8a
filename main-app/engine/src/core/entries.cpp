/*
 * Answers questions about an entry record by branching on its "type" string: which disciplines it
 * fits, which ids it stands for and what name to show. The functions keep no state. Only the
 * display name needs the store, because a team record holds its players as ids; each is looked up
 * and named by the same function.
 */
#include "core/entries.hpp"

#include "core/ids.hpp"
#include "core/record.hpp"
#include "util/core_error.hpp"
#include "util/errors.hpp"

namespace zel {

bool entryFitsEntryType(const Json& entry, const std::string& entryType) {
  std::string type = str(entry, "type");
  if (entryType == "byp") return type == "team";
  if (entryType == "single" || entryType == "dyp" || entryType == "monster_dyp")
    return type == "player" || type == "player_name";
  if (entryType == "team_name") return type == "team_name";
  throw UnreachableCaseError(Json(entryType));
}

bool isSingleEntry(const Json& entry) {
  std::string type = str(entry, "type");
  return type == "player" || type == "player_name" || type == "team_name";
}

std::vector<std::string> entryIdsOf(const Json& entry) {
  std::vector<std::string> out;
  if (auto id = optStr(entry, "_id")) out.push_back(*id);
  if (str(entry, "type") == "team")
    for (const auto& p : strings(entry, "players")) out.push_back(p);
  return out;
}

std::vector<std::string> playerIdsOfEntry(const Json& entry) {
  if (str(entry, "type") == "team") return strings(entry, "players");
  return {str(entry, "_id")};
}

std::string entryDisplayName(const Json* entry, const TournamentRepos& store) {
  if (!entry) return "";
  std::string type = str(*entry, "type");
  if (type == "player") {
    std::string first = str(*entry, "firstName"), last = str(*entry, "lastName");
    if (first.empty()) return last;
    if (last.empty()) return first;
    return first + " " + last;
  }
  if (type == "player_name" || type == "team_name") return str(*entry, "name");
  // The placeholder is also known by its id. This test comes before the team branch, so a "team"
  // record with that id reads "N.N." too.
  if (type == "pre-registration-no-partner" || str(*entry, "_id") == NO_PARTNER_ENTRY_ID) return "N.N.";
  if (type == "team") {
    std::string out;
    for (const auto& p : strings(*entry, "players")) {
      const Json* member = store.entries.get(p);
      // A member without a stored record is left out together with its separator: three players
      // with the second unknown give "A / C".
      if (!member) continue;
      if (!out.empty()) out += " / ";
      out += entryDisplayName(member, store);
    }
    return out;
  }
  return str(*entry, "name");
}

}  // namespace zel
