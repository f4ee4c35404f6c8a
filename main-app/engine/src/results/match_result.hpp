#pragma once
// Pure helpers that judge and summarise a match result.
//
// Shapes: a match's `encounters` is a list (one per match configuration) of
// sets; a set is [points of side A, points of side B]. While a result is being
// entered a place may be empty (null or missing). `options` are the merged
// stage options holding `matchConfigurations`; a configuration holds `draw`,
// `numPoints`, `numSets` (sets to win), `quickEntry`.
#include "util/json.hpp"

namespace zel::results {

// False when a set has a missing or negative value, or a tie while draws are
// off (noDraw, or the configuration's `draw` false). With draws on: complete
// when exactly `numSets` sets are entered; otherwise when one side has won
// exactly `numSets` sets.
bool isEncounterComplete(const Json& sets, bool noDraw, const Json& configuration);

// As many encounters as configurations, each complete under its configuration.
bool isMatchResultComplete(const Json& encounters, bool noDraw, const Json& options);

// [A, B]: no encounters [null, null]; one encounter of one set: that set's
// points; one encounter: the sets won by each side; several encounters: the
// encounters won by each side, a drawn encounter counting for both. Sets with
// a missing value are ignored; an encounter without a complete set counts for
// nobody.
Json summarizeMatchResult(const Json& encounters);

// +1 (the entry form needs one more set row), -1 (remove the last row) or 0.
int setCountChange(const Json& sets, const Json& configuration);

// One set list per match configuration, each filled up with empty sets
// ([null, null]) to `numSets` rows.
Json padEncounters(const Json& encounters, const Json& options);

// Same number of sets and every value equal.
bool encountersEqual(const Json& a, const Json& b);

// Every side of the match has one of its ids (an entry id, or any player of a
// player list) among the encounter's confirmations; an empty side never is.
bool isEncounterConfirmed(const Json& match, int encounterIndex);

}  // namespace zel::results
