/*
 * Holds the fixed table of standings columns and decides which of them apply to a mode and its
 * options. Each table entry pairs a column with a rule, and the functions that return JSON lists
 * ask ruleHolds before they emit a column. A listed column starts from its catalogue values, and
 * configured fields are laid over these where a configuration is given. Listings of all or
 * available columns follow table order, while selected columns follow the configured order, which
 * later decides how rows are sorted.
 */
#include "standings/columns.hpp"

#include "core/record.hpp"

namespace zel::standings {

namespace {

bool isTrueFlag(const Json& v) { return v.is_boolean() && v.get<bool>(); }

// The condition under which a column is offered. A new value needs its own case in ruleHolds,
// because the fallthrough there answers false and would hide the column.
enum class Rule { Always, LastOneStanding, MonsterDyp, NotQuickEntry, SeveralSets, MatchConfiguration };

struct Entry {
  CatalogueColumn column;
  Rule rule;
};

// Built on the first call and never changed afterwards, so the pointers findEntry returns into it
// stay valid. The order of the list is the order in which listAllColumns and getAvailableColumns
// emit columns.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> list = {
      {{"rank", "place", true}, Rule::Always},
      {{"result", "place", true}, Rule::Always},
      {{"prelimResult", "place", true}, Rule::Always},
      {{"lives", "lms-lives", false}, Rule::LastOneStanding},
      {{"lastRound", "int", false}, Rule::Always},
      {{"correctedPointsPerMatch", "corrected", false}, Rule::MonsterDyp},
      {{"pointsPerMatch", "float", false}, Rule::Always},
      {{"points", "int", false}, Rule::Always},
      {{"bh1", "int", false}, Rule::Always},
      {{"bh2", "int", false}, Rule::Always},
      {{"averageBh1", "float", false}, Rule::Always},
      {{"averageBh2", "float", false}, Rule::Always},
      {{"sb", "int", false}, Rule::Always},
      {{"goalsDiff", "int", false}, Rule::NotQuickEntry},
      {{"goalsIn", "int", false}, Rule::NotQuickEntry},
      {{"goals", "int", false}, Rule::NotQuickEntry},
      {{"setsDiff", "int", false}, Rule::SeveralSets},
      {{"setsWon", "int", false}, Rule::SeveralSets},
      {{"setsLost", "int", false}, Rule::SeveralSets},
      {{"matches", "int", false}, Rule::Always},
      {{"matchesDiff", "int", false}, Rule::Always},
      {{"matchesDraw", "int", false}, Rule::Always},
      {{"matchesLost", "int", false}, Rule::Always},
      {{"matchesWon", "int", false}, Rule::Always},
      {{"encounterDiff", "int", false}, Rule::MatchConfiguration},
      {{"encounterDraw", "int", false}, Rule::MatchConfiguration},
      {{"encounterWon", "int", false}, Rule::MatchConfiguration},
      {{"encounterLost", "int", false}, Rule::MatchConfiguration},
      {{"name", "name", true}, Rule::Always},
  };
  return list;
}

bool ruleHolds(Rule rule, const std::string& mode, const Json& options) {
  const Json& configs = fieldValue(options, "matchConfigurations");
  switch (rule) {
    case Rule::Always:
      return true;
    case Rule::LastOneStanding:
      return mode == "last_one_standing";
    case Rule::MonsterDyp:
      return mode == "monster_dyp";
    case Rule::NotQuickEntry:
      // One configuration without a true `quickEntry` is enough. With no configurations, or when
      // all of them are quick entry, the goal columns are not offered.
      if (configs.is_array())
        for (const Json& c : configs)
          if (!isTrueFlag(fieldValue(c, "quickEntry"))) return true;
      return false;
    case Rule::SeveralSets:
      // One configuration with more than one set is enough: `numSets` of 1 and 3 gives true, 1 and
      // 1 gives false. A missing or non-numeric value counts for nothing.
      if (configs.is_array())
        for (const Json& c : configs) {
          const Json& n = fieldValue(c, "numSets");
          if (n.is_number() && n.get<double>() > 1) return true;
        }
      return false;
    case Rule::MatchConfiguration:
      return isTrueFlag(fieldValue(options, "hasMatchConfiguration"));
  }
  return false;
}

// Returns null for an id that is not in the table; callers treat such a column as unavailable.
const Entry* findEntry(const std::string& id) {
  for (const Entry& e : entries())
    if (id == e.column.id) return &e;
  return nullptr;
}

Json columnJson(const CatalogueColumn& c, const Json& visible, const Json& sort) {
  Json out = Json::object();
  out["_id"] = c.id;
  out["renderer"] = c.renderer;
  out["reversed"] = c.reversed;
  out["visible"] = visible;
  out["sort"] = sort;
  return out;
}

// A configured entry laid over its catalogue entry (configured fields win).
Json mergedColumn(const CatalogueColumn& c, const Json& configured) {
  Json out = columnJson(c, false, false);
  // Copies every configured key, including ones the catalogue does not know. For example {_id:
  // "goals", sort: true} keeps renderer "int" and `visible` false, but ends with `sort` true.
  if (configured.is_object())
    for (auto it = configured.begin(); it != configured.end(); ++it) out[it.key()] = it.value();
  return out;
}

}  // namespace

const std::vector<CatalogueColumn>& columnCatalogue() {
  static const std::vector<CatalogueColumn> list = [] {
    std::vector<CatalogueColumn> out;
    for (const Entry& e : entries()) out.push_back(e.column);
    return out;
  }();
  return list;
}

bool isColumnAvailable(const std::string& columnId, const std::string& mode, const Json& options) {
  const Entry* e = findEntry(columnId);
  return e && ruleHolds(e->rule, mode, options);
}

Json listAllColumns(const std::string& mode, const Json& options, const Json& configuredColumns) {
  Json out = Json::array();
  for (const Entry& e : entries()) {
    if (!ruleHolds(e.rule, mode, options)) continue;
    const Json* configured = nullptr;
    // The first configured entry with a matching id wins; later duplicates are ignored. The
    // pointer refers into `configuredColumns`, so nothing is copied until the merge.
    if (configuredColumns.is_array())
      for (const Json& c : configuredColumns)
        if (fieldValue(c, "_id").is_string() && fieldValue(c, "_id").get_ref<const std::string&>() == e.column.id) {
          configured = &c;
          break;
        }
    out.push_back(configured ? mergedColumn(e.column, *configured) : columnJson(e.column, false, false));
  }
  return out;
}

Json getSelectedColumns(const std::string& mode, const Json& options, const Json& configuredColumns) {
  Json out = Json::array();
  if (!configuredColumns.is_array()) return out;
  for (const Json& c : configuredColumns) {
    const Json& id = fieldValue(c, "_id");
    if (!id.is_string()) continue;
    const Entry* e = findEntry(id.get<std::string>());
    // Unknown ids and columns whose rule fails are dropped silently, so a stored configuration may
    // name columns the current mode does not offer.
    if (!e || !ruleHolds(e->rule, mode, options)) continue;
    Json column = mergedColumn(e->column, c);
    // Tested on the output, not on the configured position. If `lives` is configured first but the
    // mode is not last_one_standing, it is skipped and the next available column becomes the main
    // one.
    if (out.empty()) column["main"] = true;
    out.push_back(std::move(column));
  }
  return out;
}

Json getAvailableColumns(const std::string& mode, const Json& options) {
  Json out = Json::array();
  for (const Entry& e : entries()) {
    if (std::string(e.column.id) == "name" || !ruleHolds(e.rule, mode, options)) continue;
    out.push_back(columnJson(e.column, true, false));
  }
  return out;
}

}  // namespace zel::standings
