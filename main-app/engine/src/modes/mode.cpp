/*
 * Converts the draw exchange types to and from JSON, holds the table that maps mode ids to
 * factories, and supplies the default behaviour that modes inherit. The JSON readers are nested:
 * rounds read matches and matches read sides, so a bad value deep inside surfaces as an
 * EngineError from the level that meets it. Factories enter the table through registerModeFactory;
 * createMode later finds one by id, builds the mode and may hand it a random source. The table is
 * shared by the whole process, so a mode has to be registered before it can be created.
 */
#include "modes/mode.hpp"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>

#include "core/ids.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"

namespace zel::modes {

// ---- Side and JSON conversions ------------------------------------------------------

Side Side::players(const std::vector<std::string>& ids) {
  // Every id becomes a filled slot. An empty list still makes a player side, which counts as
  // filled, unlike a default Side.
  PlayerSlots slots;
  for (const auto& id : ids) slots.emplace_back(id);
  return Side(std::move(slots));
}

// Empty slots are skipped, so an index into the result is not a slot number: the slots {a, empty,
// b} give {a, b}.
std::vector<std::string> Side::ids() const {
  std::vector<std::string> out;
  if (isEntry()) {
    out.push_back(entryId());
  } else if (isPlayers()) {
    for (const auto& slot : playerSlots())
      if (slot) out.push_back(*slot);
  }
  return out;
}

// Empty slots are written as null instead of being dropped, so fromJson restores the same number
// of slots in the same positions.
Json Side::toJson() const {
  if (isEntry()) return entryId();
  if (isPlayers()) {
    Json list = Json::array();
    for (const auto& slot : playerSlots()) list.push_back(slot ? Json(*slot) : Json(nullptr));
    return list;
  }
  return nullptr;
}

// The JSON type alone picks the kind of side. Any other type throws, also for a single slot inside
// an array, so a partly read side is not returned.
Side Side::fromJson(const Json& json) {
  if (json.is_null()) return Side();
  if (json.is_string()) return Side(json.get<std::string>());
  if (json.is_array()) {
    PlayerSlots slots;
    for (const auto& slot : json) {
      if (slot.is_null())
        slots.emplace_back(std::nullopt);
      else if (slot.is_string())
        slots.emplace_back(slot.get<std::string>());
      else
        throw EngineError("Invalid side: " + json.dump());
    }
    return Side(std::move(slots));
  }
  throw EngineError("Invalid side: " + json.dump());
}

Json toJson(const MatchSides& match) {
  Json list = Json::array();
  for (const auto& side : match) list.push_back(side.toJson());
  return list;
}

Json toJson(const DrawRound& round) {
  Json list = Json::array();
  for (const auto& match : round) list.push_back(toJson(match));
  return list;
}

Json toJson(const DrawRounds& rounds) {
  Json list = Json::array();
  for (const auto& round : rounds) list.push_back(toJson(round));
  return list;
}

// Unplayed matches are written as null, which keeps each winner at the index of its match.
Json toJson(const WinnerMatrix& winners) {
  Json list = Json::array();
  for (const auto& round : winners) {
    Json row = Json::array();
    for (const auto& w : round) row.push_back(w ? Json(*w) : Json(nullptr));
    list.push_back(std::move(row));
  }
  return list;
}

Json toJson(const PreDrawResult& result) {
  Json json = Json::object();
  json["matches"] = toJson(result.matches);
  json["roundIndex"] = result.roundIndex;
  return json;
}

Json toJson(const RoundName& name) {
  Json json = Json::object();
  json["name"] = name.name;
  json["nameParams"] = name.nameParams;
  return json;
}

namespace {
// Returns its own argument so that callers can loop over the checked value directly. The reference
// is valid as long as the JSON passed in; `what` just names the value in the error text.
const Json& requireArray(const Json& json, const char* what) {
  if (!json.is_array()) throw EngineError(std::string("Invalid ") + what + ": " + json.dump());
  return json;
}
}  // namespace

MatchSides matchFromJson(const Json& json) {
  MatchSides match;
  for (const auto& side : requireArray(json, "match")) match.push_back(Side::fromJson(side));
  return match;
}

DrawRound roundFromJson(const Json& json) {
  DrawRound round;
  for (const auto& match : requireArray(json, "round")) round.push_back(matchFromJson(match));
  return round;
}

DrawRounds roundsFromJson(const Json& json) {
  DrawRounds rounds;
  // Null reads as no rounds, but a null round or match inside the list is refused by requireArray.
  if (json.is_null()) return rounds;
  for (const auto& round : requireArray(json, "rounds")) rounds.push_back(roundFromJson(round));
  return rounds;
}

// A row element is null or an integer; a floating-point number such as 1.0 is refused even though
// its value is whole.
WinnerMatrix winnersFromJson(const Json& json) {
  WinnerMatrix winners;
  if (json.is_null()) return winners;
  for (const auto& round : requireArray(json, "winners")) {
    WinnerRound row;
    for (const auto& w : requireArray(round, "winners")) {
      if (w.is_null())
        row.emplace_back(std::nullopt);
      else if (w.is_number_integer())
        row.emplace_back(w.get<int>());
      else
        throw EngineError("Invalid winner: " + w.dump());
    }
    winners.push_back(std::move(row));
  }
  return winners;
}

EntryIds entryIdsFromJson(const Json& json) {
  EntryIds ids;
  if (json.is_null()) return ids;
  for (const auto& id : requireArray(json, "entry ids")) {
    if (!id.is_string()) throw EngineError("Invalid entry id: " + id.dump());
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

EntryMetaMap entryMetaFromJson(const Json& json) {
  EntryMetaMap meta;
  if (json.is_null()) return meta;
  if (!json.is_object()) throw EngineError("Invalid entry meta: " + json.dump());
  for (auto it = json.begin(); it != json.end(); ++it) meta[it.key()] = it.value();
  return meta;
}

bool isEmptyDraw(const DrawRounds& rounds) { return rounds.empty() || rounds.front().empty(); }

// Where both hold a match at the same index, the answer wins. With stored rounds of 4 and 2
// matches and an answer of one round with 2 matches, the result has the answer's 2 plus stored
// matches 2 and 3, then the whole stored second round.
DrawRounds layOverStoredRounds(const DrawRounds& stored, const DrawRounds& answer) {
  DrawRounds out = answer;
  if (out.size() < stored.size()) out.resize(stored.size());
  for (std::size_t r = 0; r < stored.size(); ++r) {
    // Starts at the number of matches the answer gave, so the loop appends the missing tail and
    // does nothing when the answer is as long or longer.
    for (std::size_t m = out[r].size(); m < stored[r].size(); ++m) out[r].push_back(stored[r][m]);
  }
  return out;
}

namespace {

// The table is a function-local static because registrations run during static initialisation,
// whose order across source files is not fixed. The first caller builds it, whichever file that is
// in.
std::map<std::string, ModeFactory>& factoryTable() {
  static std::map<std::string, ModeFactory> table;
  return table;
}

}  // namespace

// The three checks guard against an unknown id, a null function pointer and a duplicate. Thrown
// from a static ZEL_REGISTER_MODE object, the exception ends the program at startup.
void registerModeFactory(const std::string& modeId, ModeFactory factory) {
  if (!isModeId(modeId)) throw std::logic_error("Registering an unknown mode: " + modeId);
  if (!factory) throw std::logic_error("Registering mode " + modeId + " without a factory");
  if (!factoryTable().emplace(modeId, factory).second) throw std::logic_error("Mode registered twice: " + modeId);
}

std::vector<std::string> registeredModeIds() {
  std::vector<std::string> ids;
  for (const auto& entry : factoryTable()) ids.push_back(entry.first);
  return ids;
}

std::unique_ptr<TournamentMode> createMode(const std::string& modeId, std::shared_ptr<RandomSource> random) {
  // Called for its exception: an unknown id fails here, before the separate error for a known id
  // without a factory.
  lookupModeConfig(modeId);
  auto it = factoryTable().find(modeId);
  if (it == factoryTable().end()) throw EngineError("Mode " + modeId + " has no implementation");
  std::unique_ptr<TournamentMode> mode = it->second();
  // Without a source the mode is left alone and makes its own on the first call of random().
  if (random) mode->setRandomSource(std::move(random));
  return mode;
}

// The elimination flag is tested first, so it decides for a mode that has both flags set.
std::string stageKindOfMode(const std::string& modeId) {
  const ModeConfig& config = lookupModeConfig(modeId);
  if (config.elimination) return "elimination";
  if (config.pouleBracket) return "poules";
  return "qualifying";
}

bool isEliminationMode(const std::optional<std::string>& modeId) {
  if (!modeId || modeId->empty()) return false;
  return lookupModeConfig(*modeId).elimination;
}

// An empty string in the group counts as not set and falls through to the stage. A value that is
// not a string is passed over in the same way.
std::string modeIdOfGroup(const Json& group, const Json& stage) {
  if (group.is_object() && group.contains("tournamentMode") && group.at("tournamentMode").is_string() &&
      !group.at("tournamentMode").get<std::string>().empty())
    return group.at("tournamentMode").get<std::string>();
  if (stage.is_object() && stage.contains("tournamentMode") && stage.at("tournamentMode").is_string())
    return stage.at("tournamentMode").get<std::string>();
  throw EngineError("Neither the group nor its stage names a mode");
}

// The overlay is shallow: a group value replaces the whole stage value under its key, nested
// objects included. Stage {a: 1, b: 2} with group {b: 3} gives {a: 1, b: 3}.
Json effectiveOptions(const Json& stageOptions, const Json& groupOptions) {
  Json options = stageOptions.is_object() ? stageOptions : Json::object();
  if (groupOptions.is_object())
    for (auto it = groupOptions.begin(); it != groupOptions.end(); ++it) options[it.key()] = it.value();
  return options;
}

// Ids come out in order of first appearance; the set answers whether an id was seen, the vector
// keeps the order.
EntryIds distinctEntriesOfRounds(const std::vector<MatchSides>& matches, bool flattenTeams) {
  EntryIds out;
  std::set<std::string> seen;
  auto add = [&](const std::string& id) {
    if (seen.insert(id).second) out.push_back(id);
  };
  for (const auto& match : matches) {
    for (const auto& side : match) {
      if (side.isEntry()) {
        add(side.entryId());
      } else if (side.isPlayers()) {
        std::vector<std::string> ids = side.ids();
        if (flattenTeams) {
          for (const auto& id : ids) add(id);
        } else if (!ids.empty()) {
          // teamId is given optional members, so the filled ids are wrapped again. A player list
          // with no filled slot is left out, as there is nobody to build an id from.
          std::vector<std::optional<std::string>> members(ids.begin(), ids.end());
          add(teamId(members));
        }
      }
    }
  }
  return out;
}

// ---- base behaviour ---------------------------------------------------------------------

TournamentMode::TournamentMode(std::string modeId) : id_(std::move(modeId)) { lookupModeConfig(id_); }

const ModeConfig& TournamentMode::getConfig() const { return lookupModeConfig(id_); }

std::optional<RoundName> TournamentMode::generateRoundName(int, int) const { return std::nullopt; }

bool TournamentMode::lateCheckInEnabled(const EntryIds&, const DrawRounds&, const Json&) { return false; }

Json TournamentMode::createLateCheckInMeta(const Json&, const Json&) { return Json::object(); }

DrawRounds TournamentMode::lateCheckIn(const EntryIds&, const DrawRounds& rounds, const EntryIds&, const Json&,
                                       const WinnerMatrix&) {
  return rounds;
}

// Not virtual, unlike lateCheckIn: a subclass overrides the inner step and its answer still passes
// through the overlay.
DrawRounds TournamentMode::lateCheckInOverStored(const EntryIds& entryIds, const DrawRounds& rounds,
                                                 const EntryIds& newEntryIds, const Json& options,
                                                 const WinnerMatrix& winners) {
  return layOverStoredRounds(rounds, lateCheckIn(entryIds, rounds, newEntryIds, options, winners));
}

std::optional<PreDrawResult> TournamentMode::preDrawMatches(const EntryIds&, const DrawRounds&, const WinnerMatrix&,
                                                            const std::string&, const Json&) {
  return std::nullopt;
}

std::optional<int> TournamentMode::partialRoundIndex(const EntryIds&, const DrawRounds&) { return std::nullopt; }

bool TournamentMode::isCheckInValid(const std::string& entryType, const EntryIds& entries) {
  std::size_t minimum = entryType == "monster_dyp" ? 4 : 3;
  return entries.size() >= minimum;
}

Json TournamentMode::filterStandings(const Json& standingsRows) {
  if (!getConfig().supportsDynamicEntryCount) return standingsRows;
  Json rows = Json::array();
  for (const auto& row : standingsRows) {
    // A row without a `paused` field counts as taking part.
    if (!row.value("paused", false)) rows.push_back(row);
  }
  return rows;
}

// The source is made on first use, so one set earlier through setRandomSource is kept. Setting
// another source later can invalidate a reference returned here.
RandomSource& TournamentMode::random() {
  if (!random_) random_ = makeUnseededRandom();
  return *random_;
}

// ---- bridge --------------------------------------------------------------------------------

}  // namespace zel::modes
