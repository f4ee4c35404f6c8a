#pragma once
// One declaration per engine command: its name, its arguments (name, type,
// whether it may be left out) and its result type, next to the code that runs
// it. The arguments of a call are checked against the declaration before the
// code runs, so that code reads them through Args without checking again: a
// required argument that is missing, or a value of the wrong type, is an error
// naming the argument, never a silent default.
//
// Argument lists are written as text, "stageId: text, entryIds: ids,
// options?: record"; a "?" marks an argument that may be left out (or sent as
// null). Types:
//   text     a string                     int      a whole number (64 bits)
//   number   a finite number              bool     true or false
//   ids      a list of strings            list     a list of anything
//   record   an object                    json     any value
// The result is named by its type in the facade's terms ("Match[]", "boolean").
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace zel::bridge {

enum class ArgType { Text, Int, Number, Bool, Ids, List, Record, Json };

struct ArgSpec {
  std::string name;
  ArgType type = ArgType::Json;
  bool optional = false;
};

// Parses an argument list; throws std::logic_error for a malformed one (a
// programming error, found by the registry's own test).
std::vector<ArgSpec> parseArgSpecs(std::string_view text);
const char* argTypeName(ArgType type);

// The checked arguments of one call. Reading an argument the declaration does
// not name is a programming error (std::logic_error).
class Args {
 public:
  // Checks `values` against `specs`; throws EngineError naming the argument.
  // `owned` is `values` itself when the caller gives the arguments up (take()
  // may then move values out of them), else null.
  Args(const Json& values, const std::vector<ArgSpec>& specs, Json* owned = nullptr);

  // Given and not null.
  bool has(std::string_view name) const;

  std::string text(std::string_view name) const;
  std::optional<std::string> optText(std::string_view name) const;
  std::string text(std::string_view name, std::string fallback) const;
  std::int64_t integer(std::string_view name) const;
  std::optional<std::int64_t> optInteger(std::string_view name) const;
  std::int64_t integer(std::string_view name, std::int64_t fallback) const;
  // A whole number that fits an int (a larger one: RangeError).
  int int32(std::string_view name) const;
  int int32(std::string_view name, int fallback) const;
  double number(std::string_view name) const;
  double number(std::string_view name, double fallback) const;
  bool flag(std::string_view name, bool fallback = false) const;
  // A list of strings; left out: empty.
  std::vector<std::string> ids(std::string_view name) const;
  // The value as given; left out: an empty list, object or null by type.
  const Json& value(std::string_view name) const;
  // The value as given; left out: null whatever the type.
  const Json& optValue(std::string_view name) const;
  // The value as value() gives it, moved out of arguments the caller gave up
  // (a large list then costs no copy; read it once), else a copy.
  Json take(std::string_view name) const;

  // Every argument as given (for code that hands the object on).
  const Json& all() const { return values_; }

 private:
  const Json* given(std::string_view name, ArgType expected) const;

  const Json& values_;
  const std::vector<ArgSpec>& specs_;
  Json* owned_;
};

using Run = std::function<Json(const Args& args)>;
// A command that writes its answer as JSON text itself, without a Json tree built to be written.
using RunText = std::function<std::string(const Args& args)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  std::string result;
  Run run;
  // Set for a command declared by textCommand (run is then unset).
  RunText runText = nullptr;
};

// Declares a command: name, argument list, result type and code.
CommandSpec command(std::string name, std::string_view args, std::string result, Run run);
// The same for a command whose code answers JSON text (the envelope carries it as written).
CommandSpec textCommand(std::string name, std::string_view args, std::string result, RunText run);

}  // namespace zel::bridge
