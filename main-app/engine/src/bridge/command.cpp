/*
 * Turns a command's written argument list into specs and gives the command's code typed access to
 * the JSON of one call. command() and textCommand() parse the list once, when the command is
 * declared; the Args constructor then tests a call's values against those specs, and the typed
 * getters read through given(), which looks up the declaration again. Mistakes in a declaration or
 * in the code reading it raise std::logic_error, while bad input raises an EngineError or a range
 * error. Args holds references to the values and the specs, so both must outlive it.
 */
#include "bridge/command.hpp"

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zel::bridge {

namespace {

// Strips spaces only: a tab or line break stays and would end up in an argument's name or make its
// type unknown.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Matches exact, lower-case names. A new type needs a branch here and a case in mustBe(), fits()
// and argTypeName(), which switch over the same enum.
ArgType typeOf(std::string_view name) {
  if (name == "text") return ArgType::Text;
  if (name == "int") return ArgType::Int;
  if (name == "number") return ArgType::Number;
  if (name == "bool") return ArgType::Bool;
  if (name == "ids") return ArgType::Ids;
  if (name == "list") return ArgType::List;
  if (name == "record") return ArgType::Record;
  if (name == "json") return ArgType::Json;
  throw std::logic_error("Unknown argument type: " + std::string(name));
}

// The message of a value of the wrong type, in the words the facade's users know.
std::string mustBe(ArgType type, std::string_view name) {
  const char* what = "";
  switch (type) {
    case ArgType::Text:
      what = "a text";
      break;
    case ArgType::Int:
      what = "a whole number";
      break;
    case ArgType::Number:
      what = "a number";
      break;
    case ArgType::Bool:
      what = "a boolean";
      break;
    case ArgType::Ids:
      what = "a list of ids";
      break;
    case ArgType::List:
      what = "a list";
      break;
    case ArgType::Record:
      what = "an object";
      break;
    case ArgType::Json:
      what = "a value";
      break;
  }
  return "Argument must be " + std::string(what) + ": " + std::string(name);
}

// Accepts 3 and 3.0 but not 3.5. A float is taken up to 2^53 only, since larger doubles cannot
// tell neighbouring integers apart; the limit also keeps the cast in toInt() inside the 64-bit
// range.
bool isWhole(const Json& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740992.0;
}

bool fits(const Json& v, ArgType type) {
  switch (type) {
    case ArgType::Text:
      return v.is_string();
    case ArgType::Int:
      return isWhole(v);
    case ArgType::Number:
      return v.is_number() && std::isfinite(v.get<double>());
    case ArgType::Bool:
      return v.is_boolean();
    case ArgType::Ids:
      if (!v.is_array()) return false;
      // An empty list passes; one item that is no string refuses the whole list.
      for (const auto& item : v)
        if (!item.is_string()) return false;
      return true;
    case ArgType::List:
      return v.is_array();
    case ArgType::Record:
      return v.is_object();
    case ArgType::Json:
      // Null never gets this far: both callers sort out null and discarded values before they ask.
      return true;
  }
  return false;
}

const ArgSpec& specOf(const std::vector<ArgSpec>& specs, std::string_view name) {
  for (const auto& s : specs)
    if (s.name == name) return s;
  throw std::logic_error("Argument not declared: " + std::string(name));
}

// A whole number as a 64-bit integer; one beyond that range (an unsigned JSON
// number above 2^63 - 1) is a RangeError naming the argument.
std::int64_t toInt(std::string_view name, const Json& v) {
  // Reading an unsigned JSON number as a signed one wraps without an error: 9223372036854775808
  // would come out as the lowest negative value. So the range is checked while the number is still
  // JSON.
  if (v.is_number_unsigned())
    limits::checkNumberRange(std::string(name), v, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max());
  return v.is_number_integer() ? v.get<std::int64_t>() : static_cast<std::int64_t>(v.get<double>());
}

}  // namespace

const char* argTypeName(ArgType type) {
  switch (type) {
    case ArgType::Text:
      return "text";
    case ArgType::Int:
      return "int";
    case ArgType::Number:
      return "number";
    case ArgType::Bool:
      return "bool";
    case ArgType::Ids:
      return "ids";
    case ArgType::List:
      return "list";
    case ArgType::Record:
      return "record";
    case ArgType::Json:
      return "json";
  }
  return "json";
}

// Works through the text one comma at a time. "stageId: text, options?: record" first yields the
// item "stageId: text" and leaves "options?: record"; no comma follows that one, so the rest
// becomes empty and the loop ends. An empty text gives no specs, which declares a command without
// arguments.
std::vector<ArgSpec> parseArgSpecs(std::string_view text) {
  std::vector<ArgSpec> specs;
  text = trim(text);
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view item = trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : trim(text.substr(comma + 1));
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) throw std::logic_error("Argument without a type: " + std::string(item));
    std::string_view name = trim(item.substr(0, colon));
    ArgSpec spec;
    if (!name.empty() && name.back() == '?') {
      spec.optional = true;
      name.remove_suffix(1);
    }
    // Tested after the mark is cut off, so "?: int" is refused as well as ": int".
    if (name.empty()) throw std::logic_error("Argument without a name");
    spec.name = std::string(name);
    spec.type = typeOf(trim(item.substr(colon + 1)));
    for (const auto& other : specs)
      if (other.name == spec.name) throw std::logic_error("Argument declared twice: " + spec.name);
    specs.push_back(std::move(spec));
  }
  return specs;
}

Args::Args(const Json& values, const std::vector<ArgSpec>& specs, Json* owned)
    : values_(values), specs_(specs), owned_(owned) {
  // find() on JSON that is no object just reports nothing found, so without this check a list
  // would look like a call that left out every argument.
  if (!values.is_object()) throw EngineError("The arguments must be an object");
  // Walks the declarations, not the values: a key the command did not declare raises no error
  // here, and reading it later fails in specOf().
  for (const auto& spec : specs) {
    auto it = values.find(spec.name);
    const bool absent = it == values.end() || it->is_null() || it->is_discarded();
    if (absent) {
      if (!spec.optional) throw EngineError("Missing argument: " + spec.name);
      continue;
    }
    if (!fits(*it, spec.type)) throw EngineError(mustBe(spec.type, spec.name));
  }
}

// The typed getters share this lookup. It returns null for an argument left out, else a pointer
// into the caller's JSON. The getter must fit the declared type; only `json` may be read as
// another type, and since the constructor let any value of it through, the test against the
// expected type happens here: a list under `members: json` read with text() gives "Argument must
// be a text: members".
const Json* Args::given(std::string_view name, ArgType expected) const {
  const ArgSpec& spec = specOf(specs_, name);
  if (spec.type != expected && spec.type != ArgType::Json)
    throw std::logic_error("Argument " + std::string(name) + " is declared " + argTypeName(spec.type));
  auto it = values_.find(std::string(name));
  if (it == values_.end() || it->is_null() || it->is_discarded()) return nullptr;
  if (spec.type == ArgType::Json && !fits(*it, expected)) throw EngineError(mustBe(expected, name));
  return &*it;
}

bool Args::has(std::string_view name) const {
  // Called for its check alone: an undeclared name throws instead of answering false.
  specOf(specs_, name);
  auto it = values_.find(std::string(name));
  return it != values_.end() && !it->is_null() && !it->is_discarded();
}

std::string Args::text(std::string_view name) const {
  const Json* v = given(name, ArgType::Text);
  // Reached when an optional argument is read with the form that has no fallback; the constructor
  // has already refused a required one that is missing.
  if (!v) throw EngineError("Missing argument: " + std::string(name));
  return v->get<std::string>();
}

std::optional<std::string> Args::optText(std::string_view name) const {
  const Json* v = given(name, ArgType::Text);
  return v ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

std::string Args::text(std::string_view name, std::string fallback) const {
  const Json* v = given(name, ArgType::Text);
  return v ? v->get<std::string>() : std::move(fallback);
}

std::int64_t Args::integer(std::string_view name) const {
  const Json* v = given(name, ArgType::Int);
  if (!v) throw EngineError("Missing argument: " + std::string(name));
  return toInt(name, *v);
}

std::optional<std::int64_t> Args::optInteger(std::string_view name) const {
  const Json* v = given(name, ArgType::Int);
  return v ? std::optional<std::int64_t>(toInt(name, *v)) : std::nullopt;
}

std::int64_t Args::integer(std::string_view name, std::int64_t fallback) const {
  const Json* v = given(name, ArgType::Int);
  return v ? toInt(name, *v) : fallback;
}

int Args::int32(std::string_view name) const {
  const std::int64_t v = integer(name);
  // Compared as 64 bits before narrowing: 3000000000 passes as an `int` argument but does not fit
  // here, and the cast alone would change its value.
  limits::checkRange(std::string(name), v, INT_MIN, INT_MAX);
  return static_cast<int>(v);
}

int Args::int32(std::string_view name, int fallback) const {
  const std::int64_t v = integer(name, fallback);
  limits::checkRange(std::string(name), v, INT_MIN, INT_MAX);
  return static_cast<int>(v);
}

double Args::number(std::string_view name) const {
  const Json* v = given(name, ArgType::Number);
  if (!v) throw EngineError("Missing argument: " + std::string(name));
  return v->get<double>();
}

double Args::number(std::string_view name, double fallback) const {
  const Json* v = given(name, ArgType::Number);
  return v ? v->get<double>() : fallback;
}

bool Args::flag(std::string_view name, bool fallback) const {
  const Json* v = given(name, ArgType::Bool);
  return v ? v->get<bool>() : fallback;
}

std::vector<std::string> Args::ids(std::string_view name) const {
  const Json* v = given(name, ArgType::Ids);
  std::vector<std::string> out;
  if (!v) return out;
  out.reserve(v->size());
  for (const auto& item : *v) out.push_back(item.get<std::string>());
  return out;
}

// Returns a reference into the caller's JSON or to one of three shared constants, so a result must
// not be kept longer than the call's values. An explicit null counts as left out: null for a
// `list` argument reads as an empty list.
const Json& Args::value(std::string_view name) const {
  static const Json null;
  static const Json emptyList = Json::array();
  static const Json emptyRecord = Json::object();
  const ArgSpec& spec = specOf(specs_, name);
  auto it = values_.find(std::string(name));
  if (it != values_.end() && !it->is_null() && !it->is_discarded()) return *it;
  switch (spec.type) {
    case ArgType::Ids:
    case ArgType::List:
      return emptyList;
    case ArgType::Record:
      return emptyRecord;
    default:
      return null;
  }
}

const Json& Args::optValue(std::string_view name) const {
  static const Json null;
  specOf(specs_, name);
  auto it = values_.find(std::string(name));
  return it != values_.end() && !it->is_discarded() ? *it : null;
}

Json Args::take(std::string_view name) const {
  const Json& given = value(name);
  if (owned_ && owned_ == &values_) {
    // The address test tells the caller's own value from a shared fallback of value(): with
    // "list": null the key exists, but `given` is the static empty list, so it is copied. Moving
    // leaves null in the slot, which makes a later read see the argument as left out.
    auto it = owned_->find(std::string(name));
    if (it != owned_->end() && &*it == &given) return std::move(*it);
  }
  return given;  // left out (a fallback of value()) or not given up: a copy
}

// Parses the list here, so a malformed one throws when the command is declared, not when it is
// first called.
CommandSpec command(std::string name, std::string_view args, std::string result, Run run) {
  return CommandSpec{std::move(name), parseArgSpecs(args), std::move(result), std::move(run)};
}

CommandSpec textCommand(std::string name, std::string_view args, std::string result, RunText run) {
  // The null fills the place of `run`, which comes before `runText` in the struct.
  return CommandSpec{std::move(name), parseArgSpecs(args), std::move(result), nullptr, std::move(run)};
}

}  // namespace zel::bridge
