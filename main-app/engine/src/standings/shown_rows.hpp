#pragma once
// The rows of a group's standings as a table shows them: only the fields it
// draws, without the rows it hides, in its order. A table of a few hundred
// entries then reads a few kilobytes per change instead of every field of
// every row.
#include <string>

#include "core/repos.hpp"
#include "util/json.hpp"

namespace zel::standings {

// The group's rows by `order` (all of them, paused and deactivated ones too),
// each as an object of `entryId`, `result`, `finalResult`, `lives` and the
// named `fields` the row has. Options: `hidePaused` and `hideRemoved` leave out
// paused and deactivated rows; `sortColumns` (the selected columns) ranks the
// remaining rows as the group standings do under those two flags. An unknown
// group gives an empty list. Throws EngineError for a field that is not a text
// or a `sortColumns` that is not a list.
Json shownStandingsRows(const TournamentRepos& store, const std::string& groupId, const Json& fields,
                        const Json& options);
// The same rows written straight as JSON text (what the web app is sent): no copy of the values
// is built to be written.
std::string shownStandingsRowsText(const TournamentRepos& store, const std::string& groupId, const Json& fields,
                                   const Json& options);

}  // namespace zel::standings
