// The swiss debug data of one stored group, read through the store's reader:
//
//   swissDebugReader.getSwissFairnessRounds {store, groupId} -> SwissFairnessRound list
//   swissDebugReader.getContext {store, groupId}             -> DrawHistory of all rounds
//   swissDebugReader.getSwissSigmaData {store, groupId}      -> {nodes, edges}
//
// The entries are the group's standings rows in rank order (deactivated
// entries left out, paused ones kept, as for a draw), or, before any standings
// exist, its entry assignments in draw order; names are the entries' display
// names. Rounds and winners are the group's stored matches. The commands run
// on the store's engine instance like the tournament manager's commands.
#include <algorithm>
#include <set>

#include "bridge/command.hpp"
#include "bridge/registry.hpp"
#include "bridge/store.hpp"
#include "core/entries.hpp"
#include "core/persistence.hpp"
#include "core/record.hpp"
#include "manager/group_manager_support.hpp"
#include "modes/swiss_debug.hpp"
#include "modes/swiss_mode.hpp"
#include "util/errors.hpp"

namespace zel::draw {

namespace {

struct GroupDebugInput {
  std::vector<DebugEntry> entries;
  DrawRounds rounds;
  WinnerMatrix winners;
  Json options = Json::object();
};

double numberField(const Json& record, const char* name, double fallback) {
  const Json* f = field(record, name);
  return f && f->is_number() ? f->get<double>() : fallback;
}

GroupDebugInput readGroup(PersistenceService& persistence, const std::string& groupId) {
  const TournamentReader& reader = persistence.reader;
  const TournamentRepos& store = persistence.store();
  const Json group = reader.groupById(groupId);
  GroupDebugInput in;

  std::vector<std::string> ids;
  const Json rows = reader.standingsByGroup(groupId, Json{{"includeDeactivated", false}, {"includePaused", true}});
  for (const auto& row : rows) ids.push_back(str(row, "entryId"));
  if (ids.empty()) {
    const Json relations = reader.entryAssignmentsByGroup(groupId);
    std::vector<Json> ordered(relations.begin(), relations.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](const Json& a, const Json& b) {
      const double da = numberField(a, "drawOrder", 1e18), db = numberField(b, "drawOrder", 1e18);
      if (da != db) return da < db;
      return numberField(a, "order", 0) < numberField(b, "order", 0);
    });
    for (const auto& rel : ordered) ids.push_back(str(rel, "entryId"));
  }
  std::set<std::string> seen;
  for (const auto& id : ids) {
    if (id.empty() || !seen.insert(id).second) continue;
    const std::string name = entryDisplayName(store.entries.get(id), store);
    in.entries.push_back(DebugEntry{id, name.empty() ? id : name});
  }

  const managers::StoredRounds stored = managers::readStoredRounds(reader, groupId);
  in.rounds = fromModeRounds(stored.sides);
  in.winners = fromModeWinners(stored.winners);

  const std::string stageId = str(group, "stageId");
  const Json* stage = stageId.empty() ? nullptr : store.stages.get(stageId);
  const Json* stageOptions = stage ? field(*stage, "options") : nullptr;
  const Json* groupOptions = field(group, "options");
  in.options = modes::effectiveOptions(stageOptions ? *stageOptions : Json::object(),
                                       groupOptions ? *groupOptions : Json::object());
  return in;
}

// A swiss debug query on one stored group of the store's engine instance.
template <typename Fn>
bridge::CommandSpec onGroup(const char* name, Fn fn) {
  return bridge::command(name, "groupId: text", "json", [fn](const bridge::Args& a) -> Json {
    return bridge::onStore(a.all(), [&](PersistenceService& persistence) -> Json {
      return fn(readGroup(persistence, a.text("groupId")));
    });
  });
}

}  // namespace

}  // namespace zel::draw

namespace zel::bridge {

void addSwissDebugCommands(Registry& registry) {
  using draw::GroupDebugInput;
  using draw::SwissDebugInfo;
  registry.add(draw::onGroup("swissDebugReader.getSwissFairnessRounds", [](const GroupDebugInput& in) {
    return SwissDebugInfo::getSwissFairnessRounds(in.entries, in.rounds, in.winners);
  }));
  registry.add(draw::onGroup("swissDebugReader.getContext", [](const GroupDebugInput& in) {
    return SwissDebugInfo::getContext(in.entries, in.rounds, in.winners);
  }));
  registry.add(draw::onGroup("swissDebugReader.getSwissSigmaData", [](const GroupDebugInput& in) {
    return SwissDebugInfo::getSwissSigmaData(in.entries, in.rounds, in.winners, in.options);
  }));
}

}  // namespace zel::bridge
