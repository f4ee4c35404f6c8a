// Bridge commands of the standings calculator on a tournament store, the row
// sort with its three flags, and the ordered dealing with a predicate.
//
//   standingsCalculator.recalculateGroup {store, groupId} -> null
//   standingsCalculator.recalculateTournament {store, tournamentId} -> null
//   standingsCalculator.recalculateFromTransaction {store, transaction} -> null
//       These run on the store's PersistenceService (its reader and writer);
//       the rows are written as transient changes.
//   standingsCalculator.sortOrder {rows, columns, zeroMatchesLast,
//       deactivatedLast, pausedLast} -> the positions of the rows in ranking
//       order; with `standingsConfig` the flags are those of the group
//       standings (zero-match rule off, hideRemoved, hidePaused). The facade
//       sorts the caller's own row objects by it.
//   groupDistribution.addOrderedTeamsToGroupsWhere {items, groups, inPlace = true,
//       accepted: [ids]} -> {items, groups}: items not among `accepted` stay in
//       the list (the facade evaluates its predicate once per item).
#include <set>
#include <string>
#include <vector>

#include "bridge/manager_commands.hpp"
#include "bridge/registry.hpp"
#include "core/record.hpp"
#include "standings/compare.hpp"
#include "standings/group_distribution.hpp"
#include "standings/standings_store.hpp"
#include "util/errors.hpp"

namespace zel::standings {

namespace {

std::string text(const Json& args, const char* name) {
  const Json* f = field(args, name);
  if (!f || !f->is_string()) throw EngineError(std::string("Missing argument: ") + name);
  return f->get<std::string>();
}

bool boolean(const Json& args, const char* name, bool fallback = false) {
  const Json* f = field(args, name);
  return f && f->is_boolean() ? f->get<bool>() : fallback;
}

// Runs `command` on the PersistenceService of the store named by args.store,
// through the runner the core's bridge installed for store commands (it looks
// the handle up, applies "now" and sends the batch-timer events).
Json onStore(const Json& args, const ManagerStoreCommand& command) { return runOnManagerStore(args, command); }

GroupDistribution::Items idsOf(const Json& list) {
  GroupDistribution::Items out;
  if (list.is_array())
    for (const Json& v : list)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

}  // namespace

ZEL_COMMAND("standingsCalculator.recalculateGroup", [](const Json& args) -> Json {
  return onStore(args, [](PersistenceService& p, const Json& a) -> Json {
    StandingsCalculator::recalculateGroup(p, text(a, "groupId"));
    return Json();
  });
});

ZEL_COMMAND("standingsCalculator.recalculateTournament", [](const Json& args) -> Json {
  return onStore(args, [](PersistenceService& p, const Json& a) -> Json {
    StandingsCalculator::recalculateTournament(p, text(a, "tournamentId"));
    return Json();
  });
});

ZEL_COMMAND("standingsCalculator.recalculateFromTransaction", [](const Json& args) -> Json {
  return onStore(args, [](PersistenceService& p, const Json& a) -> Json {
    const Json* transaction = field(a, "transaction");
    if (!transaction || !transaction->is_object()) throw EngineError("Missing argument: transaction");
    StandingsCalculator::recalculateFromTransaction(p, *transaction);
    return Json();
  });
});

ZEL_COMMAND("standingsCalculator.sortOrder", [](const Json& args) -> Json {
  const Json* given = field(args, "rows");
  std::vector<const Json*> rows;
  if (given && given->is_array())
    for (const Json& row : *given) rows.push_back(&row);
  const Json* columns = field(args, "columns");
  bool zeroMatchesLast = boolean(args, "zeroMatchesLast");
  bool deactivatedLast = boolean(args, "deactivatedLast");
  bool pausedLast = boolean(args, "pausedLast");
  if (const Json* config = field(args, "standingsConfig"); config && config->is_object()) {
    // As the group standings sort: zero-match rule off, the flags from the configuration.
    zeroMatchesLast = false;
    deactivatedLast = boolean(*config, "hideRemoved");
    pausedLast = boolean(*config, "hidePaused");
  }
  Json out = Json::array();
  for (std::size_t position :
       standingsOrder(rows, columns ? *columns : Json::array(), zeroMatchesLast, deactivatedLast, pausedLast))
    out.push_back(position);
  return out;
});

ZEL_COMMAND("groupDistribution.addOrderedTeamsToGroupsWhere", [](const Json& args) -> Json {
  GroupDistribution::Items items = idsOf(field(args, "items") ? *field(args, "items") : Json());
  GroupDistribution::Groups groups;
  const Json* given = field(args, "groups");
  if (given && given->is_array())
    for (const Json& g : *given) groups.push_back(idsOf(g));
  const GroupDistribution::Items acceptedList = idsOf(field(args, "accepted") ? *field(args, "accepted") : Json());
  const std::set<std::string> accepted(acceptedList.begin(), acceptedList.end());
  GroupDistribution::addOrderedTeamsToGroups(items, groups, boolean(args, "inPlace", true),
                                             [&accepted](const std::string& id) { return accepted.count(id) > 0; });
  Json out = Json::object();
  out["items"] = items;
  out["groups"] = groups;
  return out;
});

}  // namespace zel::standings
