// Bridge commands of the standings: the column catalogue, the ranking order
// and comparator, the recalculation on a store, and the group distribution.
//
// standingsCalculator.sortOrder gives the positions of the rows in ranking
// order; with `standingsConfig` the flags are those of the group standings
// (zero-match rule off, hideRemoved, hidePaused). The facade sorts the
// caller's own row objects by it. groupDistribution.addOrderedTeamsToGroupsWhere
// leaves the items that are not `accepted` in the list (the facade evaluates
// its predicate once per item).
#include <set>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/registry.hpp"
#include "bridge/store.hpp"
#include "core/record.hpp"
#include "standings/columns.hpp"
#include "standings/compare.hpp"
#include "standings/group_distribution.hpp"
#include "standings/standings_store.hpp"
#include "util/errors.hpp"
#include "util/random.hpp"

namespace zel::bridge {

namespace {

using standings::GroupDistribution;
using standings::StandingsCalculator;

GroupDistribution::Groups groupsOf(const Json& list) {
  GroupDistribution::Groups out;
  for (const Json& g : list) {
    if (!g.is_array()) throw EngineError("Argument must be a list of lists of ids: groups");
    out.emplace_back();
    for (const Json& v : g) {
      if (!v.is_string()) throw EngineError("Argument must be a list of lists of ids: groups");
      out.back().push_back(v.get<std::string>());
    }
  }
  return out;
}

Json distribution(const GroupDistribution::Items& items, const GroupDistribution::Groups& groups) {
  Json out = Json::object();
  out["items"] = items;
  out["groups"] = groups;
  return out;
}

bool flagOf(const Json& record, const char* name) {
  const Json* f = field(record, name);
  return f && f->is_boolean() && f->get<bool>();
}

const std::vector<CommandSpec>& standingsCommands() {
  static const std::vector<CommandSpec> table = {
      command("standingsCalculator.listAllColumns", "mode?: text, options?: record, configuredColumns?: list",
              "StandingsColumn[]",
              [](const Args& a) -> Json {
                return standings::listAllColumns(a.text("mode", ""), a.value("options"), a.value("configuredColumns"));
              }),
      command("standingsCalculator.getSelectedColumns", "mode?: text, options?: record, configuredColumns?: list",
              "StandingsColumn[]",
              [](const Args& a) -> Json {
                return standings::getSelectedColumns(a.text("mode", ""), a.value("options"),
                                                     a.value("configuredColumns"));
              }),
      command(
          "standingsCalculator.getAvailableColumns", "mode?: text, options?: record", "StandingsColumn[]",
          [](const Args& a) -> Json { return standings::getAvailableColumns(a.text("mode", ""), a.value("options")); }),
      command("standingsCalculator.sortOrder",
              "rows: list, columns?: list, zeroMatchesLast?: bool, deactivatedLast?: bool, pausedLast?: bool, "
              "standingsConfig?: record",
              "number[]",
              [](const Args& a) -> Json {
                std::vector<const Json*> rows;
                for (const Json& row : a.value("rows")) rows.push_back(&row);
                bool zeroMatchesLast = a.flag("zeroMatchesLast");
                bool deactivatedLast = a.flag("deactivatedLast");
                bool pausedLast = a.flag("pausedLast");
                if (a.has("standingsConfig")) {
                  // As the group standings sort: zero-match rule off, the flags from the configuration.
                  const Json& config = a.value("standingsConfig");
                  zeroMatchesLast = false;
                  deactivatedLast = flagOf(config, "hideRemoved");
                  pausedLast = flagOf(config, "hidePaused");
                }
                Json out = Json::array();
                for (std::size_t position :
                     standings::standingsOrder(rows, a.value("columns"), zeroMatchesLast, deactivatedLast, pausedLast))
                  out.push_back(position);
                return out;
              }),
      command("standingsCalculator.compareStandingsRows",
              "columns?: list, a: record, b: record, zeroMatchesLast?: bool, deactivatedLast?: bool, pausedLast?: bool",
              "number",
              [](const Args& a) -> Json {
                return standings::compareStandingsRows(a.value("columns"), a.value("a"), a.value("b"),
                                                       a.flag("zeroMatchesLast"), a.flag("deactivatedLast"),
                                                       a.flag("pausedLast"));
              }),
      command("standingsCalculator.recalculateGroup", "groupId: text", "void",
              [](const Args& a) -> Json {
                return onStore(a.all(), [&](PersistenceService& p) -> Json {
                  StandingsCalculator::recalculateGroup(p, a.text("groupId"));
                  return Json();
                });
              }),
      command("standingsCalculator.recalculateTournament", "tournamentId: text", "void",
              [](const Args& a) -> Json {
                return onStore(a.all(), [&](PersistenceService& p) -> Json {
                  StandingsCalculator::recalculateTournament(p, a.text("tournamentId"));
                  return Json();
                });
              }),
      command("standingsCalculator.recalculateFromTransaction", "transaction: record", "void",
              [](const Args& a) -> Json {
                return onStore(a.all(), [&](PersistenceService& p) -> Json {
                  StandingsCalculator::recalculateFromTransaction(p, a.value("transaction"));
                  return Json();
                });
              }),
      command("groupDistribution.addRandomTeamsToGroups", "items?: ids, groups?: list, inPlace?: bool", "Distribution",
              [](const Args& a) -> Json {
                auto items = a.ids("items");
                auto groups = groupsOf(a.value("groups"));
                auto random = makeUnseededRandom();
                GroupDistribution::addRandomTeamsToGroups(items, groups, *random, a.flag("inPlace", true));
                return distribution(items, groups);
              }),
      command("groupDistribution.addOrderedTeamsToGroups", "items?: ids, groups?: list, inPlace?: bool", "Distribution",
              [](const Args& a) -> Json {
                auto items = a.ids("items");
                auto groups = groupsOf(a.value("groups"));
                GroupDistribution::addOrderedTeamsToGroups(items, groups, a.flag("inPlace", true));
                return distribution(items, groups);
              }),
      command("groupDistribution.addOrderedTeamsToGroupsWhere",
              "items?: ids, groups?: list, inPlace?: bool, accepted?: ids", "Distribution",
              [](const Args& a) -> Json {
                auto items = a.ids("items");
                auto groups = groupsOf(a.value("groups"));
                const auto acceptedList = a.ids("accepted");
                const std::set<std::string> accepted(acceptedList.begin(), acceptedList.end());
                GroupDistribution::addOrderedTeamsToGroups(
                    items, groups, a.flag("inPlace", true),
                    [&accepted](const std::string& id) { return accepted.count(id) > 0; });
                return distribution(items, groups);
              }),
      command("groupDistribution.shuffleGroups", "groups?: list", "Distribution",
              [](const Args& a) -> Json {
                auto groups = groupsOf(a.value("groups"));
                auto random = makeUnseededRandom();
                GroupDistribution::shuffleGroups(groups, *random);
                return distribution({}, groups);
              }),
  };
  return table;
}

}  // namespace

void addStandingsCommands(Registry& registry) {
  for (const auto& spec : standingsCommands()) registry.add(spec);
}

}  // namespace zel::bridge
