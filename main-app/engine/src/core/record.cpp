/*
 * Reads, copies and merges Json records and converts between milliseconds and ISO time texts. The
 * readers build on field, which gives a pointer or nullptr, and turn a missing or wrongly typed
 * field into a fallback instead of an error. Errors come from the depth check and from a patch
 * that is no object. Merging and copying treat a discarded value as "nothing", apart from null,
 * and keep the order of fields. The time functions rest on a pair of day-count helpers that undo
 * each other.
 */
#include "core/record.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "util/errors.hpp"

namespace zel {

// Not the same as null: merging null stores a null in the field, merging this value removes the
// field.
Json absent() { return Json(Json::value_t::discarded); }
bool isAbsent(const Json& value) { return value.is_discarded(); }

namespace {
// Gives `slot`, a null value, a copy of `value` without its absent members (absent list items
// become null), in one walk of the containers themselves. Each value is made in its place: a null
// holds nothing its destructor would release, so its storage is simply reused. (Every record a
// change stores is copied here: looking the record through for absent values first and copying it
// after took two walks.)
void placeWithoutAbsent(Json& slot, const Json& value) {
  if (value.is_object()) {
    ::new (static_cast<void*>(&slot)) Json(Json::value_t::object);
    const auto& from = value.get_ref<const Json::object_t&>();
    auto& members = slot.get_ref<Json::object_t&>();
    // Reserving once avoids regrowth while members are added. The recursion fills only the new
    // member, never this container, so the reference from appendNew stays valid meanwhile.
    members.reserve(from.size());
    for (const auto& [key, item] : from)
      if (!item.is_discarded()) placeWithoutAbsent(members.appendNew(key), item);  // keys of an object are distinct
  } else if (value.is_array()) {
    ::new (static_cast<void*>(&slot)) Json(Json::value_t::array);
    const auto& from = value.get_ref<const Json::array_t&>();
    auto& items = slot.get_ref<Json::array_t&>();
    items.reserve(from.size());
    for (const auto& item : from) {
      // The null is added before the test, so an absent item still takes its place: [1, absent, 3]
      // becomes [1, null, 3] and later items keep their index.
      Json& copy = items.emplace_back();
      if (!item.is_discarded()) placeWithoutAbsent(copy, item);
    }
  } else if (!value.is_discarded()) {
    ::new (static_cast<void*>(&slot)) Json(value);
  }
}
}  // namespace

Json withoutAbsent(const Json& value) {
  // Starts as null, which the walk requires of its slot. If the value itself is absent, nothing is
  // placed and null is returned.
  Json out;
  placeWithoutAbsent(out, value);
  return out;
}

const Json* field(const Json& record, const char* name) {
  if (!record.is_object()) return nullptr;
  // As fieldValue: lengths first, the name measured once (the map's own find
  // measured and compared it again at every field).
  const std::string_view key(name);
  for (const auto& member : record.get_ref<const Json::object_t&>())
    if (member.first.size() == key.size() && std::memcmp(member.first.data(), key.data(), key.size()) == 0)
      return &member.second;
  return nullptr;
}

std::string str(const Json& record, const char* name) {
  const Json* f = field(record, name);
  return f && f->is_string() ? f->get<std::string>() : std::string();
}

// Use this instead of str where a stored empty text must be told from a missing field.
std::optional<std::string> optStr(const Json& record, const char* name) {
  const Json* f = field(record, name);
  if (f && f->is_string()) return f->get<std::string>();
  return std::nullopt;
}

bool flag(const Json& record, const char* name) {
  const Json* f = field(record, name);
  return f && f->is_boolean() && f->get<bool>();
}

std::int64_t toInteger(const Json& value, std::int64_t fallback) {
  constexpr std::int64_t kMax = 9007199254740991LL;
  // Tested before the signed case because is_number_integer also holds for unsigned values, and
  // reading one beyond the signed range as int64 would turn it negative.
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    return v > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) return std::clamp(value.get<std::int64_t>(), -kMax, kMax);
  if (!value.is_number_float()) return fallback;
  double d = value.get<double>();
  if (!std::isfinite(d)) return fallback;
  // The limits are tested before the cast, as casting a double that does not fit the integer type
  // is undefined. Within them the cast cuts towards zero, so -2.7 gives -2.
  if (d >= static_cast<double>(kMax)) return kMax;
  if (d <= -static_cast<double>(kMax)) return -kMax;
  return static_cast<std::int64_t>(d);
}

void checkDepth(const Json& value, int depth) {
  if (!value.is_structured()) return;
  // Only objects and lists count as levels. The outermost is at depth 0, so 64 nested containers
  // pass and the 65th fails. Throwing here also bounds this function's own recursion.
  if (depth >= kMaxJsonDepth) throw EngineError("Value nested too deeply");
  for (const auto& item : value) checkDepth(item, depth + 1);
}

// Starting at 4 leaves a change 60 levels of its own, at depths 4 to 63.
void checkStoredChangeDepth(const Json& change) { checkDepth(change, kStoredChangeDepth); }

std::int64_t integer(const Json& record, const char* name, std::int64_t fallback) {
  const Json* f = field(record, name);
  if (!f || !f->is_number()) return fallback;
  return toInteger(*f, fallback);
}

double number(const Json& record, const char* name, double fallback) {
  const Json* f = field(record, name);
  if (!f || !f->is_number()) return fallback;
  return f->get<double>();
}

std::vector<std::string> stringsOf(const Json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& item : list)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

std::vector<std::string> strings(const Json& record, const char* name) {
  const Json* f = field(record, name);
  return f ? stringsOf(*f) : std::vector<std::string>();
}

bool listHas(const Json& record, const char* name, const std::string& value) {
  const Json* f = field(record, name);
  if (!f || !f->is_array()) return false;
  for (const auto& item : *f)
    if (item.is_string() && item.get_ref<const std::string&>() == value) return true;
  return false;
}

namespace {
// Patches with more fields than this are merged through a hash index of their
// keys (one pass over the record) instead of one search of the record per key.
constexpr std::size_t kIndexedPatchFrom = 16;

// Gives the same result and field order as the short way in mergeInto: replaced fields keep their
// place, new ones follow in patch order. The views in both tables point at the patch's keys, so
// the patch must stay unchanged throughout.
void mergeLargePatch(Json& record, const Json& patch) {
  std::unordered_map<std::string_view, const Json*> patched;
  patched.reserve(2 * patch.size());
  for (auto it = patch.begin(); it != patch.end(); ++it) patched.emplace(it.key(), &it.value());
  Json merged = Json::object();
  auto& members = merged.get_ref<Json::object_t&>();
  std::unordered_set<std::string_view> placed;
  for (auto& [key, value] : record.get_ref<Json::object_t&>()) {
    auto found = patched.find(key);
    if (found == patched.end()) {
      members.appendNew(key) = std::move(value);
      continue;
    }
    placed.insert(found->first);
    if (!found->second->is_discarded()) members.appendNew(key) = *found->second;
  }
  for (auto it = patch.begin(); it != patch.end(); ++it)
    if (!it.value().is_discarded() && !placed.count(it.key())) members.appendNew(it.key()) = it.value();
  record = std::move(merged);
}
}  // namespace

void mergeInto(Json& record, const Json& patch) {
  if (!patch.is_object()) throw EngineError("A patch must be an object");
  // Any other kind of value is dropped and the patch laid over an empty object. The patch is
  // checked first, so a bad one leaves the record as it was.
  if (!record.is_object()) record = Json::object();
  if (patch.size() > kIndexedPatchFrom) {
    mergeLargePatch(record, patch);
    return;
  }
  // The containers walked directly, each key found by its length first; a text replacing a text
  // is copied into the one held (no new value allocated, no old one freed).
  auto& members = record.get_ref<Json::object_t&>();
  for (const auto& [name, value] : patch.get_ref<const Json::object_t&>()) {
    // With {a:1, b:2} and the patch {b:absent, c:3, a:5} the result is {a:5, c:3}: b goes, c is
    // appended and a keeps its place.
    if (value.is_discarded()) {
      members.erase(name);
      continue;
    }
    Json* held = nullptr;
    for (auto& member : members)
      if (member.first.size() == name.size() && std::memcmp(member.first.data(), name.data(), name.size()) == 0) {
        held = &member.second;
        break;
      }
    if (!held)
      members.appendNew(name) = value;
    else if (held->is_string() && value.is_string())
      held->get_ref<std::string&>() = value.get_ref<const std::string&>();
    else
      *held = value;
  }
}

Json toJsonList(const std::vector<std::string>& values) {
  Json out = Json::array();
  for (const auto& v : values) out.push_back(v);
  return out;
}

namespace {
// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count to the year before, so a leap day is the last day of the shifted
  // year and month lengths need no special case.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the shifted year is 1969: era 4, yoe 369, doy 306 and doe 135080. 4 * 146097 +
  // 135080 is 719468, so the result is 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // Undoes the shift of the year: January and February belong to the next calendar year.
  y += m <= 2;
}
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

std::string isoTime(std::int64_t ms) {
  // Rounding down matters before 1970: -1 ms is day -1 with a rest of 86399999, written as
  // 1969-12-31T23:59:59.999Z. Plain division would give day 0 and a negative time.
  std::int64_t days = floorDiv(ms, 86400000);
  std::int64_t rest = ms - days * 86400000;
  std::int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  int hh = static_cast<int>(rest / 3600000);
  int mm = static_cast<int>(rest / 60000 % 60);
  int ss = static_cast<int>(rest / 1000 % 60);
  int mss = static_cast<int>(rest % 1000);
  char year[16];
  if (y >= 0 && y <= 9999)
    std::snprintf(year, sizeof year, "%04d", static_cast<int>(y));
  else
    std::snprintf(year, sizeof year, "%c%06lld", y < 0 ? '-' : '+', static_cast<long long>(y < 0 ? -y : y));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s-%02u-%02uT%02d:%02d:%02d.%03dZ", year, m, d, hh, mm, ss, mss);
  return buf;
}

std::optional<std::int64_t> parseIsoTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  int consumed = 0;
  // %n stores how far the text was read but is not counted in the result, so six means all date
  // and time fields were found.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6)
    return std::nullopt;
  std::size_t pos = static_cast<std::size_t>(consumed);
  int millis = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits after the third are cut off, not rounded, but still read past to reach the offset.
      // ".5" is filled up to 500 by the loop below, ".123456" gives 123.
      if (digits < 3) millis = millis * 10 + (text[pos] - '0');
      ++digits;
      ++pos;
    }
    for (int i = digits; i < 3; ++i) millis *= 10;
  }
  std::int64_t offsetMin = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int oh = 0, om = 0;
    if (std::sscanf(text.c_str() + pos + 1, "%2d:%2d", &oh, &om) != 2) return std::nullopt;
    // The offset is subtracted at the end: 12:00 with +02:00 has offsetMin 120 and becomes 10:00
    // UTC.
    offsetMin = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
  } else if (pos < text.size() && text[pos] != 'Z') {
    return std::nullopt;
  }
  // Must come before the casts to unsigned, which would turn a negative month or day into a huge
  // number.
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  return ((days * 24 + h) * 60 + mi - offsetMin) * 60000 + s * 1000 + millis;
}

}  // namespace zel
