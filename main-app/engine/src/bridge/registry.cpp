#include "bridge/registry.hpp"

#include <algorithm>
#include <stdexcept>

#include "util/errors.hpp"

namespace zel::bridge {

namespace {
Json& eventQueue() {
  static Json queue = Json::array();
  return queue;
}
Json& logQueue() {
  static Json queue = Json::array();
  return queue;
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
  static Registry registry;
  return registry;
}

void Registry::add(std::string name, Command command) {
  auto it = std::lower_bound(commands_.begin(), commands_.end(), name,
                             [](const auto& entry, const std::string& n) { return entry.first < n; });
  if (it != commands_.end() && it->first == name) throw std::logic_error("Duplicate bridge command: " + name);
  commands_.insert(it, {std::move(name), std::move(command)});
}

bool Registry::has(std::string_view name) const {
  auto it = std::lower_bound(commands_.begin(), commands_.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  return it != commands_.end() && it->first == name;
}

Json Registry::call(std::string_view name, const Json& args) const {
  auto it = std::lower_bound(commands_.begin(), commands_.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  if (it == commands_.end() || it->first != name)
    throw std::invalid_argument("Unknown engine command: " + std::string(name));
  return it->second(args);
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& entry : commands_) out.push_back(entry.first);
  return out;
}

// The command list itself, so the facade can be checked against it.
ZEL_COMMAND("bridge.commands", [](const Json&) -> Json {
  Json out = Json::array();
  for (const auto& name : Registry::instance().names()) {
    Json command = Json::object();
    command["name"] = name;
    out.push_back(std::move(command));
  }
  return out;
});

void emit(Json event) { eventQueue().push_back(std::move(event)); }

void log(std::string_view level, std::string_view loggerName, std::string message) {
  Json line = Json::object();
  line["level"] = level;
  line["name"] = loggerName;
  line["message"] = std::move(message);
  logQueue().push_back(std::move(line));
}

Json takeEvents() {
  Json out = Json::array();
  out.swap(eventQueue());
  return out;
}

Json takeLogs() {
  Json out = Json::array();
  out.swap(logQueue());
  return out;
}

std::string dispatch(std::string_view name, std::string_view argsJson) {
  Json envelope = Json::object();
  try {
    Json args = argsJson.empty() ? Json::object() : Json::parse(argsJson);
    envelope["ok"] = Registry::instance().call(name, args);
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
  envelope["events"] = takeEvents();
  envelope["logs"] = takeLogs();
  return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zel::bridge
