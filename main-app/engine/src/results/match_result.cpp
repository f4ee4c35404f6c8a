/*
 * Judges, summarises and compares match results held as nested JSON lists: encounters, then sets,
 * then the two sides' values. Lookups go through small readers that answer null or nothing for a
 * missing place, so half-entered results can be examined without throwing on a short list. Stored
 * results are read strictly as numbers, whereas setCountChange also accepts the text a user is
 * still typing. Configurations are matched to encounters by position.
 */
#include "results/match_result.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/record.hpp"
#include "util/limits.hpp"

namespace zel::results {

namespace {

// Returns a reference, with a shared null for a missing place or a non-list, so lookups can be
// nested without checking each level.
const Json& resultAt(const Json& list, std::size_t i) {
  if (!list.is_array() || i >= list.size()) return nullJson();
  return list[i];
}

bool flagSet(const Json& record, const char* name) {
  const Json& v = fieldValue(record, name);
  return v.is_boolean() && v.get<bool>();
}

std::int64_t numSetsOf(const Json& configuration) {
  const Json& v = fieldValue(configuration, "numSets");
  // A missing or non-numeric value counts as one set; a fraction is cut off.
  return v.is_number() ? static_cast<std::int64_t>(v.get<double>()) : 1;
}

const Json& configurations(const Json& options) {
  const Json& v = fieldValue(options, "matchConfigurations");
  // Static because a reference to it is returned and has to outlive the call.
  static const Json none = Json::array();
  return v.is_array() ? v : none;
}

// A stored set value: a number, else nothing.
std::optional<double> pointsOf(const Json& set, std::size_t side) {
  const Json& v = resultAt(set, side);
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

// A value of the entry form read as a whole number (as parseInt would): a
// number is truncated, a text is read from its leading digits; anything else
// is no number.
std::optional<std::int64_t> wholeNumber(const Json& v) {
  if (v.is_number()) {
    double d = v.get<double>();
    // Infinity and NaN have no integer value, so they are refused before the cast.
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(d));
  }
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.get_ref<const std::string&>();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::size_t start = i;
  // Reading stops after 15 digits, so the value cannot overflow 64 bits. " -3" gives -3, "12abc"
  // gives 12, and a sign without digits gives nothing.
  std::int64_t value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 15) value = value * 10 + (s[i++] - '0');
  if (i == start) return std::nullopt;
  return negative ? -value : value;
}

Json resultNumber(double v) {
  // Whole values below 2^53 in size are written as integers, so 3.0 appears as 3 while 2.5 stays a
  // fraction.
  if (std::floor(v) == v && std::fabs(v) < 9007199254740992.0) return Json(static_cast<std::int64_t>(v));
  return Json(v);
}

// Sets won by each side over the complete sets of one encounter; `counted`
// is the number of complete sets.
struct SetWins {
  int a = 0;
  int b = 0;
  int counted = 0;
};

// A tie is counted as complete but won by nobody: [[5, 3], [4, 4], [null, 2]] gives a = 1, b = 0,
// counted = 2.
SetWins setWins(const Json& sets) {
  SetWins w;
  if (!sets.is_array()) return w;
  for (const Json& set : sets) {
    auto a = pointsOf(set, 0);
    auto b = pointsOf(set, 1);
    if (!a || !b) continue;
    ++w.counted;
    if (*a > *b) ++w.a;
    if (*b > *a) ++w.b;
  }
  return w;
}

}  // namespace

bool isEncounterComplete(const Json& sets, bool noDraw, const Json& configuration) {
  if (!sets.is_array()) return false;
  // noDraw overrides a configuration that allows draws.
  const bool drawsOn = !noDraw && flagSet(configuration, "draw");
  const std::int64_t numSets = numSetsOf(configuration);
  std::int64_t wonA = 0, wonB = 0;
  for (const Json& set : sets) {
    auto a = pointsOf(set, 0);
    auto b = pointsOf(set, 1);
    if (!a || !b || *a < 0 || *b < 0) return false;
    if (*a == *b && !drawsOn) return false;
    if (*a > *b) ++wonA;
    if (*b > *a) ++wonB;
  }
  if (drawsOn) return static_cast<std::int64_t>(sets.size()) == numSets;
  // Tested for equality, so extra wins do not pass: with numSets 2, a result of 2:1 in sets is
  // complete and 3:1 is not.
  return wonA == numSets || wonB == numSets;
}

bool isMatchResultComplete(const Json& encounters, bool noDraw, const Json& options) {
  const Json& configs = configurations(options);
  // Equal sizes are required first, so the loop can use one index for both lists. An empty list is
  // complete when there are no configurations.
  if (!encounters.is_array() || encounters.size() != configs.size()) return false;
  for (std::size_t i = 0; i < configs.size(); ++i)
    if (!isEncounterComplete(encounters[i], noDraw, configs[i])) return false;
  return true;
}

Json summarizeMatchResult(const Json& encounters) {
  if (!encounters.is_array() || encounters.empty()) return Json::array({nullptr, nullptr});
  if (encounters.size() == 1) {
    const Json& sets = encounters[0];
    if (sets.is_array() && sets.size() == 1) {
      auto a = pointsOf(sets[0], 0);
      auto b = pointsOf(sets[0], 1);
      if (a && b) return Json::array({resultNumber(*a), resultNumber(*b)});
      // A single set with a missing value gives 0:0, unlike a match without encounters, which
      // gives nulls.
      return Json::array({0, 0});
    }
    SetWins w = setWins(sets);
    return Json::array({w.a, w.b});
  }
  int a = 0, b = 0;
  for (const Json& sets : encounters) {
    SetWins w = setWins(sets);
    // Without this skip, an encounter with no complete set would stand at 0:0 and count for both
    // sides below.
    if (w.counted == 0) continue;
    if (w.a >= w.b) ++a;
    if (w.b >= w.a) ++b;
  }
  return Json::array({a, b});
}

int setCountChange(const Json& sets, const Json& configuration) {
  const std::int64_t numSets = numSetsOf(configuration);
  const std::int64_t rows = sets.is_array() ? static_cast<std::int64_t>(sets.size()) : 0;
  if (flagSet(configuration, "draw")) {
    if (rows < numSets) return 1;
    if (rows > numSets) return -1;
    return 0;
  }
  std::int64_t wonA = 0, wonB = 0;
  // First pass: while a row is unreadable or negative, the row count stays as it is. It also
  // guarantees that the second pass finds a number in each place it dereferences.
  for (std::int64_t i = 0; i < rows; ++i) {
    auto a = wholeNumber(resultAt(sets[i], 0));
    auto b = wholeNumber(resultAt(sets[i], 1));
    if (!a || !b || *a < 0 || *b < 0) return 0;
  }
  for (std::int64_t i = 0; i < rows; ++i) {
    // Checked before the last row is counted, so it asks whether the earlier rows already decide
    // the encounter. With numSets 2 and rows 5:1, 5:2, 0:0, side A has two wins on reaching the
    // third row, which is then surplus.
    if (i == rows - 1 && (wonA >= numSets || wonB >= numSets)) return -1;
    auto a = wholeNumber(resultAt(sets[i], 0));
    auto b = wholeNumber(resultAt(sets[i], 1));
    if (*a > *b)
      ++wonA;
    else
      ++wonB;  // a tie row counts for side B
  }
  if (wonA < numSets && wonB < numSets) return 1;
  return 0;
}

Json padEncounters(const Json& encounters, const Json& options) {
  const Json& configs = configurations(options);
  // Runs before the loop below, which appends as many rows as numSets asks for.
  limits::checkMatchConfigurations(configs);
  Json out = Json::array();
  for (std::size_t i = 0; i < configs.size(); ++i) {
    const Json& given = resultAt(encounters, i);
    // Works on a copy; rows beyond numSets are kept, since padding only adds.
    Json sets = given.is_array() ? given : Json::array();
    const std::int64_t numSets = numSetsOf(configs[i]);
    while (static_cast<std::int64_t>(sets.size()) < numSets) sets.push_back(Json::array({nullptr, nullptr}));
    out.push_back(std::move(sets));
  }
  return out;
}

bool encountersEqual(const Json& a, const Json& b) {
  const std::size_t na = a.is_array() ? a.size() : 0;
  const std::size_t nb = b.is_array() ? b.size() : 0;
  if (na != nb) return false;
  for (std::size_t i = 0; i < na; ++i) {
    // At least two places are compared, so a missing value equals a null one: [5] matches [5,
    // null], and an empty set matches [null, null].
    const std::size_t width =
        std::max<std::size_t>({2, a[i].is_array() ? a[i].size() : 0, b[i].is_array() ? b[i].size() : 0});
    for (std::size_t j = 0; j < width; ++j) {
      const Json& x = resultAt(a[i], j);
      const Json& y = resultAt(b[i], j);
      if (x.is_null() != y.is_null()) return false;
      if (!(x == y)) return false;
    }
  }
  return true;
}

bool isEncounterConfirmed(const Json& match, int encounterIndex) {
  const Json& entries = fieldValue(match, "entries");
  // A negative index becomes the largest size, which resultAt answers with null, so nothing counts
  // as confirmed.
  const Json& confirmed = resultAt(fieldValue(match, "confirmations"), encounterIndex < 0 ? SIZE_MAX : encounterIndex);
  // Without sides the loop below would fall through to true.
  if (!entries.is_array() || entries.empty()) return false;
  auto has = [&](const Json& id) {
    if (!id.is_string() || !confirmed.is_array()) return false;
    for (const Json& c : confirmed)
      if (c == id) return true;
    return false;
  };
  for (const Json& side : entries) {
    bool sideConfirmed = false;
    if (side.is_string()) {
      sideConfirmed = has(side);
    } else if (side.is_array()) {
      for (const Json& player : side) sideConfirmed = sideConfirmed || has(player);
    }
    if (!sideConfirmed) return false;
  }
  return true;
}

}  // namespace zel::results
