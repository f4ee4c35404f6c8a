/*
 * Turns stored records into the forms the draw code works with: a match state read from the sides,
 * the ids involved in a match, a group's rounds as parallel per-round lists, and a new mode
 * object. It writes nothing to the store; clearedResultPatch only builds a patch for a caller to
 * use. Both mode lookups test the id against a known list first, so an unknown id ends in the same
 * EngineError whichever one is called.
 */
#include "manager/group_manager_support.hpp"

#include <algorithm>
#include <set>

#include "core/entries.hpp"
#include "core/record.hpp"
#include "util/errors.hpp"
#include "util/log.hpp"

namespace zel {

void managerLog(const ManagerServices& services, const char* level, const char* logger, const std::string& message) {
  if (services.log)
    services.log(level, logger, message);
  else
    zel::log(level, logger, message);
}

namespace managers {

std::string stateFromSides(const Json& sides, const std::string& current) {
  // Tested before the current state, so even a running match that is left with one side becomes a
  // bye. Anything that is not a list counts as no sides.
  if (!sides.is_array() || sides.size() <= 1) return "bye";
  if (current == "running" || current == "played" || current == "planned") return current;
  for (const auto& side : sides) {
    if (side.is_null() || (side.is_string() && side.get<std::string>().empty())) return "incomplete";
    if (side.is_array()) {
      if (side.empty()) return "incomplete";
      for (const auto& member : side)
        if (!member.is_string() || member.get<std::string>().empty()) return "incomplete";
    }
  }
  return "open";
}

Json entryIdsOfSides(const TournamentRepos& store, const Json& sides) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  auto add = [&](const std::string& id) {
    // The set only answers whether an id was seen; the vector keeps the order of first appearance,
    // which a set alone would lose.
    if (!id.empty() && seen.insert(id).second) out.push_back(id);
  };
  auto addEntry = [&](const std::string& id) {
    if (const Json* e = store.entries.get(id)) {
      for (const auto& x : entryIdsOf(*e)) add(x);
    } else {
      // An id without a stored entry is kept as it stands, so the side is not dropped from the
      // result.
      add(id);
    }
  };
  if (sides.is_array()) {
    for (const auto& side : sides) {
      if (side.is_string()) {
        addEntry(side.get<std::string>());
      } else if (side.is_array()) {
        for (const auto& member : side)
          if (member.is_string()) addEntry(member.get<std::string>());
      }
    }
  }
  return toJsonList(out);
}

const modes::ModeConfig& modeConfig(const std::string& modeId) {
  const auto& ids = modes::modeIds();
  if (std::find(ids.begin(), ids.end(), modeId) == ids.end()) throw EngineError("Unsupported tournament mode");
  return modes::lookupModeConfig(modeId);
}

std::unique_ptr<modes::TournamentMode> makeMode(ManagerServices& services, const std::string& modeId) {
  auto registered = modes::registeredModeIds();
  if (std::find(registered.begin(), registered.end(), modeId) == registered.end())
    throw EngineError("Unsupported tournament mode");
  // The services own the source; the mode only borrows it.
  std::shared_ptr<RandomSource> random(&services.random, [](RandomSource*) {});
  return modes::createMode(modeId, random);
}

StoredRounds readStoredRounds(const TournamentReader& reader, const std::string& groupId) {
  StoredRounds out;
  out.rounds = reader.roundsByGroup(groupId);
  for (const auto& round : out.rounds) {
    std::vector<Json> matches;
    modes::DrawRound sides;
    modes::WinnerRound winners;
    for (const auto& m : reader.matchesByRound(str(round, "_id"))) {
      matches.push_back(m);
      // Sides, winners and records get one item per match, so the same pair of indexes names the
      // same match in all three. A match without an integer winner still takes a place, as
      // nullopt.
      sides.push_back(modes::matchFromJson(field(m, "entries") ? m["entries"] : Json::array()));
      const Json* w = field(m, "winner");
      if (w && w->is_number_integer())
        winners.emplace_back(w->get<int>());
      else
        winners.emplace_back(std::nullopt);
    }
    out.matches.push_back(std::move(matches));
    out.sides.push_back(std::move(sides));
    out.winners.push_back(std::move(winners));
  }
  return out;
}

Json clearedResultPatch(const Json& match) {
  Json patch = Json::object();
  patch["encounters"] = Json::array();
  // No current state is passed on purpose of the reset: a "played" match with two filled sides
  // comes out as "open", not "played" again.
  patch["state"] = stateFromSides(field(match, "entries") ? match["entries"] : Json::array());
  // Fields the match never had are left out, so the patch adds no null fields to it.
  for (const char* name : {"points", "winner", "startTime", "endTime", "draw"})
    if (field(match, name)) patch[name] = nullptr;
  patch["confirmations"] = Json::array();
  patch["adminConfirmation"] = false;
  return patch;
}

}  // namespace managers
}  // namespace zel
