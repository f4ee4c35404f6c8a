#pragma once
// The largest counts the engine accepts from outside. Every number that makes
// the engine loop or allocate (courts to create, sets to win, encounters per
// match, a bracket's size ...) is checked against these before the first write,
// so a careless or hostile value ends in a RangeError instead of a loop that
// never ends or an allocation that takes the module down.
//
// The limits lie well above what the setup pages offer, so no tournament that
// the application can build comes near them:
//
//   kMaxCourts        1000    courts of one tournament (the setup offers 1 to 300)
//   kMaxCourtNumber   1000000 the number a new court may start counting from
//   kMaxSetsToWin     100     `numSets` of one match configuration (the setup offers 1 to 10)
//   kMaxEncounters    100     match configurations of a stage, and so encounters of a match
//                             (the setup offers 1 to 10)
//   kMaxPointsPerSet  100000  `numPoints` of one match configuration (the setup offers 1 to 500)
//   kMaxTeamSize      64      `numPlayersPerTeam`
//   kMaxRounds        100000  `numRoundsPlanned`, `minPlannedRounds`, `maxPlannedRounds` and
//                             `maxLostMatches` (from -kMaxRounds to kMaxRounds)
//   kMaxListSize      100000  entries, players or matches one draw command takes, and the
//                             entry count poule sizes are computed for
//   kMaxBracketSize   131072  first-round slots of a bracket (2^17, the power of two above kMaxListSize)
#include <cstdint>
#include <string>

#include "util/errors.hpp"
#include "util/json.hpp"

namespace zel::limits {

inline constexpr int kMaxCourts = 1000;
inline constexpr int kMaxCourtNumber = 1000000;
inline constexpr int kMaxSetsToWin = 100;
inline constexpr int kMaxEncounters = 100;
inline constexpr int kMaxPointsPerSet = 100000;
inline constexpr int kMaxTeamSize = 64;
inline constexpr int kMaxRounds = 100000;
inline constexpr int kMaxListSize = 100000;
inline constexpr int kMaxBracketSize = 131072;

// A value beyond one of the limits above (or beyond what its type can hold).
// JavaScript's name for a value outside its allowed range.
class RangeError : public EngineError {
 public:
  using EngineError::EngineError;
  std::string name() const override { return "RangeError"; }
};

// Fails with RangeError "<what> must be from <lo> to <hi>" unless lo <= value <= hi.
void checkRange(const std::string& what, std::int64_t value, std::int64_t lo, std::int64_t hi);
// The same for a JSON number (a non-finite one fails too); anything that is
// no number passes (its reader decides what it stands for).
void checkNumberRange(const std::string& what, const Json& value, std::int64_t lo, std::int64_t hi);
// Fails with RangeError "<what> must be at most <hi>" when value > hi.
void checkAtMost(const std::string& what, std::int64_t value, std::int64_t hi);
// A whole-number argument of a bridge command within [lo, hi]: missing or no
// whole number fails with "Missing integer argument <key>", a value out of
// range (also one beyond 64 bits) with the RangeError of checkRange.
std::int64_t wholeNumberArg(const Json& args, const char* key, std::int64_t lo, std::int64_t hi);

// Checks a list of match configurations: at most kMaxEncounters of them,
// `numSets` from 1 to kMaxSetsToWin and `numPoints` from 0 to
// kMaxPointsPerSet where they are numbers. Anything that is no list passes.
void checkMatchConfigurations(const Json& configurations);

// Checks the counted fields of stage options (or of a group's partial
// options): `numSets` (1 to kMaxSetsToWin) and `numPoints` (0 to
// kMaxPointsPerSet) of every match configuration, at most kMaxEncounters
// match configurations, `numPlayersPerTeam` (1 to kMaxTeamSize), and
// `numRoundsPlanned`, `minPlannedRounds`, `maxPlannedRounds`,
// `maxLostMatches` (-kMaxRounds to kMaxRounds). Fields that are absent or no
// numbers are left alone, as every reader falls back to its default for them.
void checkStageOptions(const Json& options);

// A tournament that has `existing` courts may get `added` more: fails with
// RangeError "A tournament can have at most 1000 courts" (details: `limit`,
// `requested`) beyond kMaxCourts.
void checkCourtCount(std::int64_t existing, std::int64_t added);

}  // namespace zel::limits
