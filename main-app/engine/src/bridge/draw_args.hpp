#pragma once
// The value checks of the draw commands beyond their declared types (ranges,
// list sizes, ids given twice, the shapes of rounds and options): every value
// from outside is checked before a draw sees it, so bad input ends in a clear
// error and never in an out-of-range index. A wrong type is an error naming
// the argument, as in bridge/command.hpp.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "modes/swiss_types.hpp"
#include "util/errors.hpp"
#include "util/json.hpp"
#include "util/limits.hpp"
#include "util/random.hpp"

namespace zel::draw::bridgeargs {

// The largest entry or player list a draw command takes.
inline constexpr int kMaxListSize = limits::kMaxListSize;

inline const Json& arg(const Json& args, const char* key) {
  static const Json none;
  if (!args.is_object()) return none;
  auto it = args.find(key);
  return it == args.end() ? none : *it;
}

inline bool has(const Json& args, const char* key) { return !arg(args, key).is_null(); }

// A list of ids (strings). With `unique`, an id given twice is refused.
inline std::vector<Id> idList(const Json& args, const char* key, bool unique = true) {
  const Json& list = arg(args, key);
  if (list.is_null()) return {};
  if (!list.is_array() || list.size() > static_cast<std::size_t>(kMaxListSize))
    throw EngineError(std::string(key) + " must be a list of ids");
  std::vector<Id> out;
  std::set<Id> seen;
  for (const auto& e : list) {
    if (!e.is_string()) throw EngineError(std::string(key) + " must be a list of ids");
    out.push_back(e.get<std::string>());
    if (unique && !seen.insert(out.back()).second)
      throw EngineError(std::string(key) + " lists an id twice: " + out.back());
  }
  return out;
}

// A whole number within [lo, hi]; absent gives `fallback` (required when none).
inline long long wholeNumber(const Json& value, const std::string& what, long long lo, long long hi) {
  if (!value.is_number()) throw EngineError(what + " must be a whole number");
  const double d = value.get<double>();
  if (!std::isfinite(d) || std::floor(d) != d) throw EngineError(what + " must be a whole number");
  if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
    throw limits::RangeError(what + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<long long>(d);
}

inline int intArg(const Json& args, const char* key, int lo, int hi, std::optional<int> fallback = std::nullopt) {
  const Json& v = arg(args, key);
  if (v.is_null()) {
    if (fallback) return *fallback;
    throw EngineError(std::string("Missing argument: ") + key);
  }
  return static_cast<int>(wholeNumber(v, key, lo, hi));
}

inline double numberArg(const Json& args, const char* key, std::optional<double> fallback = std::nullopt) {
  const Json& v = arg(args, key);
  if (v.is_null()) {
    if (fallback) return *fallback;
    throw EngineError(std::string("Missing argument: ") + key);
  }
  if (!v.is_number() || !std::isfinite(v.get<double>())) throw EngineError(std::string(key) + " must be a number");
  return v.get<double>();
}

inline bool flagArg(const Json& args, const char* key) {
  const Json& v = arg(args, key);
  if (v.is_null()) return false;
  if (!v.is_boolean()) throw EngineError(std::string("Argument must be a boolean: ") + key);
  return v.get<bool>();
}

inline std::string textArg(const Json& args, const char* key, const std::string& fallback = "") {
  const Json& v = arg(args, key);
  if (v.is_null()) return fallback;
  if (!v.is_string()) throw EngineError(std::string("Argument must be a text: ") + key);
  return v.get<std::string>();
}

inline DrawRounds roundsArg(const Json& args, const char* key = "rounds") { return roundsFromJson(arg(args, key)); }
inline WinnerMatrix winnersArg(const Json& args, const char* key = "winners") {
  return winnersFromJson(arg(args, key));
}

inline DrawRound roundArg(const Json& args, const char* key) {
  const Json& r = arg(args, key);
  if (r.is_null()) return {};
  if (!r.is_array()) throw EngineError(std::string(key) + " must be a list of matches");
  DrawRound out;
  for (const auto& m : r) out.push_back(matchFromJson(m));
  return out;
}

inline DrawMatch matchArg(const Json& args, const char* key) {
  const Json& m = arg(args, key);
  if (m.is_null()) return {};
  return matchFromJson(m);
}

// The numbered options of the draws must stay in range: a team size of 1 to
// 64 players, at most 100000 planned rounds and lost matches.
inline Json optionsArg(const Json& args, const char* key = "options") {
  const Json& o = arg(args, key);
  if (o.is_null()) return Json::object();
  if (!o.is_object()) throw EngineError(std::string("Argument must be an object: ") + key);
  if (o.contains("numPlayersPerTeam") && o.at("numPlayersPerTeam").is_number())
    wholeNumber(o.at("numPlayersPerTeam"), "numPlayersPerTeam", 1, limits::kMaxTeamSize);
  for (const char* k : {"numRoundsPlanned", "maxLostMatches"})
    if (o.contains(k) && o.at(k).is_number() && std::isfinite(o.at(k).get<double>()))
      wholeNumber(o.at(k), k, -limits::kMaxRounds, limits::kMaxRounds);
  return o;
}

// The random source of a draw: seeded from {"seed": n} (repeatable), else the
// unseeded production source.
inline std::shared_ptr<RandomSource> randomArg(const Json& args) {
  const Json& seed = arg(args, "seed");
  if (seed.is_null()) return makeUnseededRandom();
  return std::make_shared<SeededRandomSource>(static_cast<std::uint32_t>(wholeNumber(seed, "seed", 0, 4294967295LL)));
}

// Match-by-match conversion of one round.
inline Json roundToJson(const DrawRound& round) {
  Json out = Json::array();
  for (const auto& m : round) out.push_back(matchToJson(m));
  return out;
}

// Calls the facade's callback of the running command: the facade installs it
// for the one call that asked for it. Answers true or false; throws when the
// callback failed (the facade then raises its error), or when the engine runs
// without the facade (no callback function set).
bool callFacade(const std::string& kind, const Json& payload);

// The function that reaches the facade's callback: 1 yes, 0 no, -1 the
// callback threw, -2 no callback installed for this command. The module's
// export (wasm/bindings.cpp) sets it.
using FacadeCallback = int (*)(const char* kind, const char* payload);
void setFacadeCallback(FacadeCallback callback);

}  // namespace zel::draw::bridgeargs
