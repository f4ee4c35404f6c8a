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

// The shown rows in their order and the field names they carry.
struct ShownRows {
  std::vector<std::string> names;
  std::vector<const Json*> rows;
};

ShownRows shownRowsInOrder(const TournamentRepos& store, const std::string& groupId, const Json& fields,
                           const Json& options) {
  ShownRows shown{shownRowsFieldNames(fields), {}};
  const Json* sortColumns = options.is_object() ? field(options, "sortColumns") : nullptr;
  if (sortColumns && !sortColumns->is_null() && !sortColumns->is_array())
    throw EngineError("Option must be a list of columns: sortColumns");
  const bool hidePaused = shownRowsOption(options, "hidePaused");
  const bool hideRemoved = shownRowsOption(options, "hideRemoved");

  // By order, each row's order read once (a row has many fields to look it up among).
  PlacedField paused("paused"), deactivated("deactivated"), order("order");
  auto isSet = [](const Json* value) { return value && value->is_boolean() && value->get<bool>(); };
  std::vector<std::pair<double, const Json*>> ordered;
  for (const Json* row : store.standings.where("groupId", groupId)) {
    if (!row->is_object()) {
      ordered.emplace_back(0, row);
      continue;
    }
    if (hidePaused && isSet(paused.in(*row))) continue;
    if (hideRemoved && isSet(deactivated.in(*row))) continue;
    const Json* place = order.in(*row);
    ordered.emplace_back(place && place->is_number() ? place->get<double>() : 0, row);
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Json*>& rows = shown.rows;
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
  return shown;
}

}  // namespace

Json shownStandingsRows(const TournamentRepos& store, const std::string& groupId, const Json& fields,
                        const Json& options) {
  const ShownRows shown = shownRowsInOrder(store, groupId, fields, options);
  std::vector<PlacedField> shownFields(shown.names.begin(), shown.names.end());
  Json out = Json::array();
  auto& list = out.get_ref<Json::array_t&>();
  list.reserve(shown.rows.size());
  for (const Json* row : shown.rows) {
    Json& fieldsOut = list.emplace_back(Json::object());
    if (!row->is_object()) continue;
    // The names are distinct: each is appended without a search, into room made once.
    auto& values = fieldsOut.get_ref<Json::object_t&>();
    values.reserve(shown.names.size());
    for (std::size_t i = 0; i < shownFields.size(); ++i)
      if (const Json* value = shownFields[i].in(*row)) values.appendNew(shown.names[i]) = *value;
  }
  return out;
}

std::string shownStandingsRowsText(const TournamentRepos& store, const std::string& groupId, const Json& fields,
                                   const Json& options) {
  const ShownRows shown = shownRowsInOrder(store, groupId, fields, options);
  std::vector<PlacedField> shownFields(shown.names.begin(), shown.names.end());
  // Each field's key as written, `"name":`, made once.
  std::vector<std::string> keys;
  keys.reserve(shown.names.size());
  for (const std::string& name : shown.names)
    keys.push_back(Json(name).dump(-1, ' ', false, Json::error_handler_t::replace) + ':');
  std::string out = "[";
  out.reserve(2 + shown.rows.size() * 16 * (keys.size() + 1));
  // One writer for every value, appending to the text (a dump per value would set one up each time).
  nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                            Json::error_handler_t::replace);
  for (std::size_t r = 0; r < shown.rows.size(); ++r) {
    if (r > 0) out += ',';
    out += '{';
    const Json* row = shown.rows[r];
    if (row->is_object()) {
      bool first = true;
      for (std::size_t i = 0; i < shownFields.size(); ++i) {
        const Json* value = shownFields[i].in(*row);
        if (!value) continue;
        if (!first) out += ',';
        first = false;
        out += keys[i];
        writer.dump(*value, false, false, 0);
      }
    }
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace zel::standings
