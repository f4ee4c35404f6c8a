/*
 * Guards the engine's counts and list sizes: a value inside its bounds passes silently, one
 * outside ends in a RangeError. JSON fields are looked up through member, and the stage and match
 * configuration checks hand each field they find to checkNumberRange. Nothing is changed or kept
 * here, so a caller must run a check before it uses the value.
 */
#include "util/limits.hpp"

#include <cmath>
#include <cstdint>

namespace zel::limits {

namespace {

[[noreturn]] void outOfRange(const std::string& what, std::int64_t lo, std::int64_t hi) {
  throw RangeError(what + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
}

// The result points into the record, so it holds only while that record lives unchanged. Null
// covers both an absent key and a record that is no object.
const Json* member(const Json& record, const char* name) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(name);
  return it == record.end() ? nullptr : &*it;
}

}  // namespace

void checkRange(const std::string& what, std::int64_t value, std::int64_t lo, std::int64_t hi) {
  if (value < lo || value > hi) outOfRange(what, lo, hi);
}

void checkAtMost(const std::string& what, std::int64_t value, std::int64_t hi) {
  if (value > hi) throw RangeError(what + " must be at most " + std::to_string(hi));
}

std::int64_t wholeNumberArg(const Json& args, const char* key, std::int64_t lo, std::int64_t hi) {
  const Json* v = member(args, key);
  if (!v || !v->is_number_integer()) throw EngineError(std::string("Missing integer argument ") + key);
  // Must come before the signed read below: 2^63 would turn into a negative number there.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    outOfRange(key, lo, hi);
  const std::int64_t value = v->get<std::int64_t>();
  checkRange(key, value, lo, hi);
  return value;
}

void checkNumberRange(const std::string& what, const Json& value, std::int64_t lo, std::int64_t hi) {
  if (!value.is_number()) return;
  if (value.is_number_integer()) {
    // Exact for every stored integer, also beyond 2^53.
    if (value.is_number_unsigned()) {
      if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) outOfRange(what, lo, hi);
      // The test of lo > 0 comes first because a negative lo, cast to unsigned, would be huge:
      // with lo = -100000 even 5 would be refused.
      if (lo > 0 && value.get<std::uint64_t>() < static_cast<std::uint64_t>(lo)) outOfRange(what, lo, hi);
      return;
    }
    checkRange(what, value.get<std::int64_t>(), lo, hi);
    return;
  }
  const double d = value.get<double>();
  // NaN compares false with both bounds, so only isfinite catches it. A fraction within the
  // bounds, such as 2.5, passes.
  if (!std::isfinite(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi)) outOfRange(what, lo, hi);
}

void checkMatchConfigurations(const Json& configurations) {
  if (!configurations.is_array()) return;
  // The size is checked first, which also bounds the loop below.
  if (configurations.size() > static_cast<std::size_t>(kMaxEncounters))
    throw RangeError("A stage can have at most " + std::to_string(kMaxEncounters) + " match configurations");
  for (const Json& c : configurations) {
    if (const Json* v = member(c, "numSets")) checkNumberRange("numSets", *v, 1, kMaxSetsToWin);
    if (const Json* v = member(c, "numPoints")) checkNumberRange("numPoints", *v, 0, kMaxPointsPerSet);
  }
}

void checkStageOptions(const Json& options) {
  if (!options.is_object()) return;
  if (const Json* configs = member(options, "matchConfigurations")) checkMatchConfigurations(*configs);
  if (const Json* v = member(options, "numPlayersPerTeam")) checkNumberRange("numPlayersPerTeam", *v, 1, kMaxTeamSize);
  for (const char* name : {"numRoundsPlanned", "minPlannedRounds", "maxPlannedRounds", "maxLostMatches"})
    if (const Json* v = member(options, name)) checkNumberRange(name, *v, -kMaxRounds, kMaxRounds);
}

void checkCourtCount(std::int64_t existing, std::int64_t added) {
  if (existing + added > kMaxCourts)
    throw RangeError("A tournament can have at most " + std::to_string(kMaxCourts) + " courts",
                     Json{{"limit", kMaxCourts}, {"requested", existing + added}});
}

}  // namespace zel::limits
