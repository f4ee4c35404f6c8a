#pragma once
// The engine's one call convention across the WebAssembly boundary:
// a command name ("object.method") and a JSON argument object in, a JSON
// envelope out. Each command is declared once (bridge/command.hpp): its name,
// its arguments and its result; the registry checks every call's arguments
// against that declaration before the command runs.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command.hpp"
#include "util/json.hpp"

namespace zel::bridge {

using Command = std::function<Json(const Json& args)>;

class Registry {
 public:
  // The engine's registry, holding every declared command.
  static Registry& instance();
  // A command whose arguments the command reads itself.
  void add(std::string name, Command command);
  // A declared command: its arguments are checked before it runs.
  void add(const CommandSpec& spec);
  bool has(std::string_view name) const;
  // Runs a command; throws what the command throws, or std::invalid_argument
  // for an unknown name.
  Json call(std::string_view name, const Json& args) const;
  // The same with arguments the caller gives up: a declared command may move
  // values out of them (Args::take) instead of copying.
  Json call(std::string_view name, Json&& args) const;
  // The answer of a command as JSON text: written by a text command itself, else the result
  // written out.
  std::string callText(std::string_view name, Json&& args) const;
  std::vector<std::string> names() const;
  // Every command with its declaration: {name, args: [{name, type, optional}], result}
  // (args and result only for declared commands).
  Json describe() const;

 private:
  // Runs with the arguments and, when the caller gives them up, the same
  // object again as mutable (else null).
  using Runner = std::function<Json(const Json& args, Json* owned)>;
  using TextRunner = std::function<std::string(const Json& args, Json* owned)>;
  struct Entry {
    std::string name;
    Runner run;
    std::optional<std::vector<ArgSpec>> args;
    std::string result;
    // Text commands only: the answer as written by the command (run reads it back).
    TextRunner runText = nullptr;
  };
  void insert(Entry entry);
  const Entry& find(std::string_view name) const;
  std::vector<Entry> commands_;  // sorted by name
};

// Adds the declared commands of every area (bridge/commands.cpp).
void addEngineCommands(Registry& registry);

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

// Log lines of the engine (util/log.hpp), routed to the facade's logger by the envelope.
// level: "silly" "trace" "debug" "info" "warn" "error" "fatal".
void log(std::string_view level, std::string_view loggerName, std::string message);

// Drains what is queued (also used by native tests).
Json takeEvents();
Json takeLogs();

}  // namespace zel::bridge
