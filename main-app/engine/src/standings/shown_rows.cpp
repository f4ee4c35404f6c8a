#include "standings/shown_rows.hpp"

#include <algorithm>
#include <vector>

#include "core/record.hpp"
#include "standings/compare.hpp"
#include "util/errors.hpp"

namespace zel::standings {

namespace {

// The fields every shown row carries: the name's entry, the place and what the place and lives cells read.
constexpr const char* kShownRowBaseFields[] = {"entryId", "result", "finalResult", "lives"};

bool shownRowsOption(const Json& options, const char* name) {
  const Json* f = options.is_object() ? field(options, name) : nullptr;
  return f && f->is_boolean() && f->get<bool>();
}

std::vector<std::string> shownRowsFieldNames(const Json& fields) {
  std::vector<std::string> names;
  for (const char* base : kShownRowBaseFields) names.emplace_back(base);
  if (fields.is_null()) return names;
  if (!fields.is_array()) throw EngineError("Argument must be a list of texts: fields");
  for (const Json& f : fields) {
    if (!f.is_string()) throw EngineError("Argument must be a list of texts: fields");
    const std::string& name = f.get_ref<const std::string&>();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

}  // namespace

Json shownStandingsRows(const TournamentRepos& store, const std::string& groupId, const Json& fields,
                        const Json& options) {
  const std::vector<std::string> names = shownRowsFieldNames(fields);
  const Json* sortColumns = options.is_object() ? field(options, "sortColumns") : nullptr;
  if (sortColumns && !sortColumns->is_null() && !sortColumns->is_array())
    throw EngineError("Option must be a list of columns: sortColumns");
  const bool hidePaused = shownRowsOption(options, "hidePaused");
  const bool hideRemoved = shownRowsOption(options, "hideRemoved");

  // By order, each row's order read once (a row has many fields to look it up among).
  std::vector<std::pair<double, const Json*>> ordered;
  for (const Json* row : store.standings.where("groupId", groupId)) {
    if (hidePaused && flag(*row, "paused")) continue;
    if (hideRemoved && flag(*row, "deactivated")) continue;
    ordered.emplace_back(number(*row, "order"), row);
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Json*> rows;
  rows.reserve(ordered.size());
  for (const auto& [order, row] : ordered) rows.push_back(row);
  if (sortColumns && sortColumns->is_array()) {
    // As the group standings rank: zero-match rule off, hidden kinds last.
    std::vector<const Json*> ranked;
    ranked.reserve(rows.size());
    for (std::size_t position : standingsOrder(rows, *sortColumns, false, hideRemoved, hidePaused))
      ranked.push_back(rows[position]);
    rows.swap(ranked);
  }

  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(rows.size());
  for (const Json* row : rows) {
    Json shown = Json::object();
    for (const std::string& name : names)
      if (const Json* value = field(*row, name.c_str())) shown[name] = *value;
    out.push_back(std::move(shown));
  }
  return out;
}

}  // namespace zel::standings
