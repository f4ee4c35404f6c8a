#include "bridge/registry.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/record.hpp"
#include "util/errors.hpp"
#include "util/log.hpp"

namespace zel::bridge {

namespace {
Json& eventQueue() {
  static Json queue = Json::array();
  return queue;
}
// Whether a JSON text nests arrays and objects deeper than `limit` (strings skipped).
bool nestedDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool isAbsentMarker(const Json& value) {
  if (!value.is_object() || value.size() != 1) return false;
  auto it = value.begin();
  return it.key() == "$undefined" && it.value() == true;
}

// {"$undefined": true} -> absent(), everywhere in the arguments (in place).
void decodeAbsent(Json& value) {
  if (!value.is_structured()) return;
  for (auto& item : value) {
    if (isAbsentMarker(item))
      item = absent();
    else
      decodeAbsent(item);
  }
}

// The arguments of a call: refused when nested too deeply; markers of nothing
// decoded. The engine's own reader notes the depth and the marker's key as it
// reads, so a text it reads is not scanned again; for one it declines, the
// text is checked first and then read by the library.
Json readArguments(std::string_view argsJson) {
  if (argsJson.empty()) return Json::object();
  // JSON has no undefined: a patch field set to nothing travels as {"$undefined": true}.
  constexpr std::string_view kMarker = "\"$undefined\"";
  JsonTextFacts facts;
  if (std::optional<Json> args = readPlainJson(argsJson, kMarker.substr(1, kMarker.size() - 2), facts)) {
    if (facts.depth > kMaxJsonDepth) throw EngineError("Value nested too deeply");
    // Without the marker's key there is nothing to decode.
    if (facts.sawKey && argsJson.find(kMarker) != std::string_view::npos) decodeAbsent(*args);
    return std::move(*args);
  }
  if (nestedDeeperThan(argsJson, kMaxJsonDepth)) throw EngineError("Value nested too deeply");
  Json args = parseJson(argsJson);
  if (argsJson.find(kMarker) != std::string_view::npos) decodeAbsent(args);
  return args;
}

Json errorObject(const std::string& name, const std::string& message, Json details) {
  Json e = Json::object();
  e["name"] = name;
  e["message"] = message;
  e["details"] = std::move(details);
  return e;
}
}  // namespace

Registry& Registry::instance() {
  static Registry registry = [] {
    Registry r;
    addEngineCommands(r);
    return r;
  }();
  return registry;
}

void Registry::insert(Entry entry) {
  auto it = std::lower_bound(commands_.begin(), commands_.end(), entry.name,
                             [](const Entry& e, const std::string& n) { return e.name < n; });
  if (it != commands_.end() && it->name == entry.name)
    throw std::logic_error("Duplicate bridge command: " + entry.name);
  commands_.insert(it, std::move(entry));
}

void Registry::add(std::string name, Command command) {
  insert(Entry{std::move(name), [command = std::move(command)](const Json& values, Json*) { return command(values); },
               std::nullopt, ""});
}

void Registry::add(const CommandSpec& spec) {
  // The specs live as long as the registry: the entry keeps its own copy.
  auto args = std::make_shared<const std::vector<ArgSpec>>(spec.args);
  if (spec.runText) {
    RunText runText = spec.runText;
    TextRunner text = [args, runText](const Json& values, Json* owned) -> std::string {
      const Args checked(values, *args, owned);
      return runText(checked);
    };
    // Native callers that want the value read the text back.
    insert(Entry{spec.name, [text](const Json& values, Json* owned) -> Json { return parseJson(text(values, owned)); },
                 spec.args, spec.result, text});
    return;
  }
  Run run = spec.run;
  insert(Entry{spec.name,
               [args, run](const Json& values, Json* owned) -> Json {
                 const Args checked(values, *args, owned);
                 return run(checked);
               },
               spec.args, spec.result});
}

bool Registry::has(std::string_view name) const {
  auto it = std::lower_bound(commands_.begin(), commands_.end(), name,
                             [](const Entry& e, std::string_view n) { return e.name < n; });
  return it != commands_.end() && it->name == name;
}

const Registry::Entry& Registry::find(std::string_view name) const {
  auto it = std::lower_bound(commands_.begin(), commands_.end(), name,
                             [](const Entry& e, std::string_view n) { return e.name < n; });
  if (it == commands_.end() || it->name != name)
    throw std::invalid_argument("Unknown engine command: " + std::string(name));
  return *it;
}

Json Registry::call(std::string_view name, const Json& args) const { return find(name).run(args, nullptr); }

Json Registry::call(std::string_view name, Json&& args) const { return find(name).run(args, &args); }

std::string Registry::callText(std::string_view name, Json&& args) const {
  const Entry& entry = find(name);
  if (entry.runText) return entry.runText(args, &args);
  return entry.run(args, &args).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& entry : commands_) out.push_back(entry.name);
  return out;
}

Json Registry::describe() const {
  Json out = Json::array();
  for (const auto& entry : commands_) {
    Json command = Json::object();
    command["name"] = entry.name;
    if (entry.args) {
      Json args = Json::array();
      for (const auto& spec : *entry.args) {
        Json arg = Json::object();
        arg["name"] = spec.name;
        arg["type"] = argTypeName(spec.type);
        arg["optional"] = spec.optional;
        args.push_back(std::move(arg));
      }
      command["args"] = std::move(args);
      command["result"] = entry.result;
    }
    out.push_back(std::move(command));
  }
  return out;
}

void emit(Json event) { eventQueue().push_back(std::move(event)); }

void log(std::string_view level, std::string_view loggerName, std::string message) {
  zel::log(level, loggerName, std::move(message));
}

Json takeEvents() {
  Json out = Json::array();
  out.swap(eventQueue());
  return out;
}

Json takeLogs() { return takeLogLines(); }

namespace {

// The envelope of one command; throws only when the envelope itself cannot be
// built (out of memory, or a failure while it is written).
std::string envelopeOf(std::string_view name, std::string_view argsJson) {
  Json envelope = Json::object();
  std::string ok;
  try {
    ok = Registry::instance().callText(name, readArguments(argsJson));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EngineError& e) {
    envelope["error"] = errorObject(e.name(), e.what(), e.details());
  } catch (const Json::exception& e) {
    envelope["error"] = errorObject(
        "TypeError", std::string("Malformed engine call ") + std::string(name) + ": " + e.what(), Json::object());
  } catch (const std::exception& e) {
    envelope["error"] = errorObject("Error", e.what(), Json::object());
  } catch (...) {
    envelope["error"] = errorObject("Error", "Unknown engine failure in " + std::string(name), Json::object());
  }
  const std::string events = takeEvents().dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string logs = takeLogs().dump(-1, ' ', false, Json::error_handler_t::replace);
  // {"ok": ..., "events": ..., "logs": ...}, or "error" in the place of "ok"; the answer's text
  // is copied in as it was written.
  std::string text;
  if (envelope.empty()) {
    text.reserve(ok.size() + events.size() + logs.size() + 32);
    text += "{\"ok\":";
    text += ok;
  } else {
    text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
    text.pop_back();
  }
  text += ",\"events\":";
  text += events;
  text += ",\"logs\":";
  text += logs;
  text += '}';
  return text;
}

// Drops what the failed command queued, freeing its memory (clearing a list
// allocates nothing).
void dropQueues() noexcept {
  eventQueue().get_ref<Json::array_t&>().clear();
  dropLogLines();
}

}  // namespace

const char kOutOfMemoryAnswer[] =
    R"({"error":{"name":"OutOfMemoryError","message":"The engine ran out of memory","details":{}},)"
    R"("events":[],"logs":[]})";

const char* answer(std::string_view name, std::string_view argsJson) {
  // The last answer; kept so that the caller can copy it out without a second
  // allocation.
  static std::string text;
  try {
    text = envelopeOf(name, argsJson);
    return text.c_str();
  } catch (const std::bad_alloc&) {
  } catch (...) {
    // Writing the envelope failed: answer the failure itself.
    try {
      dropQueues();
      Json envelope = Json::object();
      envelope["error"] =
          errorObject("Error", "The answer of " + std::string(name) + " could not be written", Json::object());
      envelope["events"] = Json::array();
      envelope["logs"] = Json::array();
      text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
      return text.c_str();
    } catch (...) {
    }
  }
  dropQueues();
  std::string().swap(text);  // frees the previous answer
  return kOutOfMemoryAnswer;
}

std::string dispatch(std::string_view name, std::string_view argsJson) { return answer(name, argsJson); }

}  // namespace zel::bridge
