#pragma once
// The engine's one call convention across the WebAssembly boundary:
// a command name ("object.method") and a JSON argument object in, a JSON
// envelope out. Commands register themselves with ZEL_COMMAND next to the code
// they expose, so the dispatch table grows with the engine.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace zel::bridge {

using Command = std::function<Json(const Json& args)>;

class Registry {
 public:
  static Registry& instance();
  void add(std::string name, Command command);
  bool has(std::string_view name) const;
  // Runs a command; throws what the command throws, or std::invalid_argument
  // for an unknown name.
  Json call(std::string_view name, const Json& args) const;
  std::vector<std::string> names() const;

 private:
  std::vector<std::pair<std::string, Command>> commands_;  // sorted by name
};

struct Registration {
  Registration(const char* name, Command command) { Registry::instance().add(name, std::move(command)); }
};

// Runs `name` with `argsJson` and answers one JSON text:
//   {"ok": <result>, "events": [...], "logs": [...]}
// or
//   {"error": {"name": ..., "message": ..., "details": {...}}, "events": [...], "logs": [...]}
// Nothing escapes as a C++ exception: every error, also one raised while the
// answer itself is built, is answered with a name and a message. When memory
// runs out, the answer is the fixed text kOutOfMemoryAnswer (error
// "OutOfMemoryError"), given without allocating anything; the events and log
// lines of that command are dropped.
// The text stays valid until the next call (and is null-terminated).
const char* answer(std::string_view name, std::string_view argsJson);
// The same answer as a string of its own (native callers and tests).
std::string dispatch(std::string_view name, std::string_view argsJson);

extern const char kOutOfMemoryAnswer[];

// Events (store change notifications and the like) queued by engine code while
// a command runs; the next envelope carries them to the facade.
void emit(Json event);

// Log lines of the engine, routed to the facade's logger by the envelope.
// level: "silly" "trace" "debug" "info" "warn" "error" "fatal".
void log(std::string_view level, std::string_view loggerName, std::string message);

// Drains what is queued (also used by native tests).
Json takeEvents();
Json takeLogs();

}  // namespace zel::bridge

#define ZEL_BRIDGE_CONCAT2(a, b) a##b
#define ZEL_BRIDGE_CONCAT(a, b) ZEL_BRIDGE_CONCAT2(a, b)
#define ZEL_COMMAND(name, ...) \
  static const ::zel::bridge::Registration ZEL_BRIDGE_CONCAT(zelCommand_, __LINE__)(name, __VA_ARGS__)
