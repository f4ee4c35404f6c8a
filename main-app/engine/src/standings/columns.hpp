#pragma once
// The catalogue of standings columns and the rules that decide which of them a
// stage offers.
//
// StandingsConfig (field `standingsConfig` of a stage): {columns: [{_id,
// visible, sort}], direction: "ltr" | "rtl", hidePaused, hideRemoved}. The
// list order of `columns` is display order and tie-break order.
//
// A StandingsColumn as returned to callers: {_id, renderer, reversed, visible,
// sort} and, on the first selected column, `main` true.
#include <string>
#include <vector>

#include "util/json.hpp"

namespace zel::standings {

struct CatalogueColumn {
  const char* id;
  const char* renderer;
  bool reversed;  // ascending sort
};

// The 29 columns in catalogue order.
const std::vector<CatalogueColumn>& columnCatalogue();

// Whether the column is offered for the mode and the merged stage options.
bool isColumnAvailable(const std::string& columnId, const std::string& mode, const Json& options);

// Every available column in catalogue order, merged with its configured entry
// or, when not configured, with `visible` false and `sort` false.
Json listAllColumns(const std::string& mode, const Json& options, const Json& configuredColumns);

// The configured columns that are available, in configured order, each merged
// over its catalogue entry; the first one gets `main` true.
Json getSelectedColumns(const std::string& mode, const Json& options, const Json& configuredColumns);

// The available columns except `name`, each with `sort` false and `visible`
// true.
Json getAvailableColumns(const std::string& mode, const Json& options);

}  // namespace zel::standings
