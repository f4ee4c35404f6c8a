/*
 * Converts between JSON and the nested draw types, each level calling the one below it: rounds to
 * matches to sides. Reading sides, matches and rounds is strict, so a wrong shape throws
 * EngineError at the level where it is found. Winners and mode options are read leniently instead:
 * a value of the wrong type becomes an empty place, nothing or false. Writing mirrors reading, so
 * a side keeps its form, entry id or player list, on the way through both directions.
 */
#include "modes/swiss_types.hpp"

#include "util/errors.hpp"

namespace zel::draw {

DrawSide sideFromJson(const Json& j) {
  DrawSide s;
  if (j.is_string()) {
    s.ids.push_back(j.get<std::string>());
  } else if (j.is_null()) {
    // Null still adds one empty place, so the side keeps its position in the match and is written
    // back as null.
    s.ids.push_back(std::nullopt);
  } else if (j.is_array()) {
    // Set before the elements are read, so a list of one or no players stays a list: ["p1"] is
    // written back as ["p1"], not as "p1".
    s.isList = true;
    for (const auto& p : j) {
      if (p.is_string())
        s.ids.push_back(p.get<std::string>());
      else if (p.is_null())
        s.ids.push_back(std::nullopt);
      else
        throw EngineError("Invalid match side: player ids must be strings", Json{{"side", j}});
    }
  } else {
    throw EngineError("Invalid match side: expected an entry id or a list of player ids", Json{{"side", j}});
  }
  return s;
}

Json sideToJson(const DrawSide& s) {
  if (!s.isList) {
    // The empty test comes first because a default-built side has no ids[0].
    if (s.ids.empty() || !s.ids[0]) return nullptr;
    return *s.ids[0];
  }
  Json a = Json::array();
  for (const auto& p : s.ids) {
    if (p)
      a.push_back(*p);
    else
      a.push_back(nullptr);
  }
  return a;
}

DrawMatch matchFromJson(const Json& j) {
  if (!j.is_array()) throw EngineError("Invalid match: expected a list of sides", Json{{"match", j}});
  DrawMatch m;
  for (const auto& s : j) m.push_back(sideFromJson(s));
  return m;
}

Json matchToJson(const DrawMatch& m) {
  Json a = Json::array();
  for (const auto& s : m) a.push_back(sideToJson(s));
  return a;
}

DrawRounds roundsFromJson(const Json& j) {
  DrawRounds out;
  if (j.is_null()) return out;
  if (!j.is_array()) throw EngineError("Invalid rounds: expected a list of rounds");
  for (const auto& r : j) {
    if (!r.is_array()) throw EngineError("Invalid round: expected a list of matches");
    DrawRound round;
    for (const auto& m : r) round.push_back(matchFromJson(m));
    out.push_back(std::move(round));
  }
  return out;
}

Json roundsToJson(const DrawRounds& rounds) {
  Json a = Json::array();
  for (const auto& r : rounds) {
    Json round = Json::array();
    for (const auto& m : r) round.push_back(matchToJson(m));
    a.push_back(std::move(round));
  }
  return a;
}

WinnerMatrix winnersFromJson(const Json& j) {
  WinnerMatrix out;
  if (j.is_null()) return out;
  if (!j.is_array()) throw EngineError("Invalid winners: expected a list of rounds");
  for (const auto& r : j) {
    std::vector<std::optional<int>> row;
    // A row that is not a list stays as an empty row; dropping it would shift the later rounds
    // against their index in winnerAt.
    if (r.is_array()) {
      for (const auto& w : r) {
        if (w.is_number_integer())
          row.push_back(w.get<int>());
        else if (w.is_number())
          row.push_back(static_cast<int>(w.get<double>()));
        else
          row.push_back(std::nullopt);
      }
    }
    out.push_back(std::move(row));
  }
  return out;
}

Json preDrawToJson(const std::optional<PreDrawResult>& r) {
  if (!r) return nullptr;
  Json matches = Json::array();
  for (const auto& m : r->matches) matches.push_back(matchToJson(m));
  return Json{{"matches", matches}, {"roundIndex", r->roundIndex}};
}

std::optional<double> optionalNumber(const Json& options, const char* key) {
  if (!options.is_object()) return std::nullopt;
  auto it = options.find(key);
  if (it == options.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

bool optionFlag(const Json& options, const char* key) {
  if (!options.is_object()) return false;
  auto it = options.find(key);
  // 1 and "true" read as false here; it takes a JSON true.
  return it != options.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace zel::draw
