#pragma once
// Small helpers over tournament records. Records are plain zel::Json objects
// whose field order is kept; these helpers never reorder fields.
//
// "Nothing" in a patch: a patch field holding `absent()` (a discarded Json
// value) removes the field from the stored record, as a field set to
// undefined does in the web app. Such fields never reach the stored log:
// `withoutAbsent` drops them the way JSON.stringify drops undefined members.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace zel {

// The value that stands for "nothing" in a patch.
Json absent();
bool isAbsent(const Json& value);

// A deep copy without `absent()` members (array slots become null, as with
// JSON.stringify).
Json withoutAbsent(const Json& value);

// The field of an object, or nullptr when the value is no object or the field
// is missing. Never throws.
const Json* field(const Json& record, const char* name);

// The null value that stands for a missing field.
inline const Json& nullJson() {
  static const Json empty;
  return empty;
}

// The field of an object, or null when the value is no object or the field is
// missing: a linear search over the fields comparing lengths first (no
// temporary key text), for the hot loops of standings and results.
inline const Json& fieldValue(const Json& record, std::string_view name) {
  if (!record.is_object()) return nullJson();
  for (const auto& member : record.get_ref<const Json::object_t&>()) {
    const std::string& key = member.first;
    if (key.size() == name.size() && std::memcmp(key.data(), name.data(), name.size()) == 0) return member.second;
  }
  return nullJson();
}

// One field name with the place it last had in a record. Records of one kind
// are mostly written field by field in one order, so a name is mostly where it
// was in the record before: the record is searched (as fieldValue does) only
// when that place holds another key, and the place read is the only one touched
// otherwise. Keys of a record are distinct, so the field found is the one
// fieldValue finds. The name must outlive the object.
class PlacedField {
 public:
  explicit PlacedField(std::string_view name) : name_(name) {}
  std::string_view name() const { return name_; }
  // The field, or nullptr when the value is no object or the field is missing.
  const Json* in(const Json& record) {
    if (!record.is_object()) return nullptr;
    const auto& fields = static_cast<const Json::object_t::Container&>(record.get_ref<const Json::object_t&>());
    if (place_ < fields.size() && named(fields[place_].first)) return &fields[place_].second;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (named(fields[i].first)) {
        place_ = i;
        return &fields[i].second;
      }
    return nullptr;
  }
  // The same as fieldValue gives it: null when missing.
  const Json& value(const Json& record) {
    const Json* f = in(record);
    return f ? *f : nullJson();
  }

 private:
  // Field names are short: compared here byte by byte rather than through a library call.
  bool named(const std::string& key) const {
    if (key.size() != name_.size()) return false;
    const char* text = key.data();
    for (std::size_t i = 0; i < name_.size(); ++i)
      if (text[i] != name_[i]) return false;
    return true;
  }
  std::string_view name_;
  std::size_t place_ = 0;
};

// The field of an object as field() finds it, tried first in the last place,
// where the writer of such records puts it (a standings row's `hash`).
inline const Json* fieldMostlyLast(const Json& record, std::string_view name) {
  if (!record.is_object() || record.empty()) return nullptr;
  const auto& fields = static_cast<const Json::object_t::Container&>(record.get_ref<const Json::object_t&>());
  const std::string& last = fields.back().first;
  if (last.size() == name.size() && std::memcmp(last.data(), name.data(), name.size()) == 0)
    return &fields.back().second;
  for (const auto& member : fields)
    if (member.first.size() == name.size() && std::memcmp(member.first.data(), name.data(), name.size()) == 0)
      return &member.second;
  return nullptr;
}

// A string field, or "" when missing or not a string.
std::string str(const Json& record, const char* name);
// A string field, or nothing when missing or not a string.
std::optional<std::string> optStr(const Json& record, const char* name);
// A boolean field: true only when it holds true.
bool flag(const Json& record, const char* name);
// A number as integer: fractions cut off, values beyond +-(2^53 - 1) clamped,
// `fallback` for non-numbers and non-finite values.
std::int64_t toInteger(const Json& value, std::int64_t fallback = 0);
// The deepest nesting a record may have; deeper values are refused at the
// boundary, before any recursive walk could exhaust the stack.
inline constexpr int kMaxJsonDepth = 64;
// Fails with "Value nested too deeply" beyond kMaxJsonDepth levels.
void checkDepth(const Json& value, int depth = 0);
// Where a change sits in the deepest command that carries a stored log back
// into the engine: {"transactions": [{"changes": [<change>]}]} (loading a
// log, the chain check). A snapshot holds every record less deep than the
// change that wrote it sits here, so the same bound covers snapshots.
inline constexpr int kStoredChangeDepth = 4;
// The one bound for what the engine writes: a change to be logged must pass
// checkDepth at the depth it has in a stored log, so that whatever the engine
// stores, it loads. Fails with "Value nested too deeply".
void checkStoredChangeDepth(const Json& change);
// A number field as integer, or `fallback` when missing or not a number.
std::int64_t integer(const Json& record, const char* name, std::int64_t fallback = 0);
// A number field as double, or `fallback`.
double number(const Json& record, const char* name, double fallback = 0);
// The strings of a list field (non-strings skipped).
std::vector<std::string> strings(const Json& record, const char* name);
std::vector<std::string> stringsOf(const Json& list);
// Whether a list field holds the string.
bool listHas(const Json& record, const char* name, const std::string& value);

// Lays the patch's fields over the record (shallow merge): a field holding
// absent() is removed, every other field is set (kept in place when present,
// appended otherwise). A patch that is no object fails.
void mergeInto(Json& record, const Json& patch);

// JSON from a list of strings.
Json toJsonList(const std::vector<std::string>& values);

// Milliseconds since 1970 written as Date.prototype.toISOString does:
// "YYYY-MM-DDTHH:mm:ss.sssZ" (years beyond 9999 get a sign and six digits).
std::string isoTime(std::int64_t ms);
// The other direction, for ISO-8601 texts with a 'Z' or numeric offset; gives
// nothing for texts it cannot read.
std::optional<std::int64_t> parseIsoTime(const std::string& text);

}  // namespace zel
