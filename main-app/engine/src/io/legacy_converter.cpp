/*
 * Converts an older JSON export of a tournament into the engine's own tournament document. The
 * entry point checks the outer shape, sets up a converter that holds the export by reference, and
 * builds the parts in order: entries, the qualifying stage, an elimination stage if there are
 * trees, then courts. Stages are built from the inside out, so matches are hashed before their
 * round, rounds before their group and groups before their stage. Entries come first because that
 * pass checks the qualifying groups which later steps read without checking again. The export is
 * only read, and bad input ends the conversion with an EngineError, so no partial document is
 * returned.
 */
#include "io/legacy_converter.hpp"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/record_hasher.hpp"
#include "util/errors.hpp"
#include "util/js_json.hpp"
#include "util/limits.hpp"

namespace zel {

namespace {

// Marked noreturn so that callers may use a pointer right after a failed check has been ruled out,
// and so that isoOf can end with this call instead of a return.
[[noreturn]] void invalid(const std::string& what) { throw EngineError("Invalid legacy export: " + what); }

// A value as JavaScript writes it into a message.
std::string text(const Json* value) {
  // An absent field reads "undefined" in messages, while a field that is present but null goes
  // through jsonStringify. Strings are given without quotes.
  if (!value) return "undefined";
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return jsNumberToString(value->get<double>());
  return jsonStringify(*value);
}

// Static so that listAt can return a reference that stays valid after the call; a local empty list
// would leave it dangling.
const Json& emptyList() {
  static const Json empty = Json::array();
  return empty;
}
const Json& emptyObject() {
  static const Json empty = Json::object();
  return empty;
}

// A list field (absent: empty); anything else is refused.
const Json& listAt(const Json& record, const char* name, const std::string& where) {
  // Null counts as absent. The result refers into the record itself, so it is valid only as long
  // as the export is.
  const Json* f = field(record, name);
  if (!f || f->is_null()) return emptyList();
  if (!f->is_array()) invalid(where + "." + name + " must be a list");
  return *f;
}

// An object field (absent: empty); anything else is refused.
const Json& objectAt(const Json& record, const char* name, const std::string& where) {
  const Json* f = field(record, name);
  if (!f || f->is_null()) return emptyObject();
  if (!f->is_object()) invalid(where + "." + name + " must be an object");
  return *f;
}

void requireObject(const Json& value, const std::string& where) {
  if (!value.is_object()) invalid(where + " must be an object");
}

// Missing, non-string and empty ids are all refused, because ids are joined into other ids and
// compared later on.
std::string idOf(const Json& record, const std::string& where) {
  const Json* id = field(record, "_id");
  if (!id || !id->is_string() || id->get<std::string>().empty()) invalid(where + " has no _id");
  return id->get<std::string>();
}

// An absent source field leaves the target key untouched, so optional fields stay absent in the
// result instead of turning into null.
void copyAs(Json& out, const Json& source, const char* from, const char* to) {
  if (const Json* f = field(source, from)) out[to] = *f;
}

// Has to be the last step on a record: a field set afterwards would not be covered by the hash. It
// takes the record by value so that callers can move theirs in.
Json hashed(Json record) {
  RecordHasher::assignHash(record);
  return record;
}

// Numbers are milliseconds and strings are parsed and written again, so both forms leave in the
// format of isoTime.
std::string isoOf(const Json& value, const std::string& where) {
  if (value.is_number()) {
    double ms = value.get<double>();
    // Written as a negated range so that NaN fails too. The bounds are those of a JavaScript date,
    // and they keep the cast to a 64-bit integer below within range.
    if (!(ms > -8.64e15 && ms < 8.64e15)) invalid(where + " has an invalid time");
    return isoTime(static_cast<std::int64_t>(ms));
  }
  if (value.is_string()) {
    auto ms = parseIsoTime(value.get<std::string>());
    if (!ms) invalid(where + " has an invalid time: " + value.get<std::string>());
    return isoTime(*ms);
  }
  invalid(where + " has an invalid time");
}

bool hasPlayers(const Json& participant) {
  const Json* p = field(participant, "players");
  return p && p->is_array() && !p->empty();
}

// Holds the export by reference, so it must not outlive it. The methods are const or static, and
// the two stage ids have to be set before stages or courts are built, since courts point at them.
struct Converter {
  const Json& legacy;
  std::string exportId;
  std::string nameType;
  std::string qualifyingStageId;
  std::string eliminationStageId;

  // ---- entries

  std::string participantType(const Json& participant) const {
    // Players decide first: a participant that lists players is a "team" whatever the name type
    // says. The name type matters only for participants without players, so "dyp" still gives
    // "team" but "monster_dyp" gives "player_name".
    if (hasPlayers(participant)) return "team";
    if (nameType == "single") return "player_name";
    if (nameType == "team") return "team_name";
    if (nameType == "dyp" || nameType == "byp") return "team";
    if (nameType == "monster_dyp") return "player_name";
    // convert lets this type past its early check so that this message can appear. If no
    // participant without players is met, entryType refuses the type afterwards.
    if (nameType == "pre-registration-no-partner") throw EngineError("Pre-registration no partner is not supported");
    throw EngineError("Unknown entry type: " + nameType);
  }

  // Returns players and participants as one flat list and fills participantIds with the
  // participants alone. Only the qualifying groups are searched. An id met again is skipped and
  // the first record stays: a participant p1 in two groups gives one entry and one id.
  Json entries(std::vector<std::string>& participantIds) const {
    Json out = Json::array();
    std::set<std::string> seen;
    std::set<std::string> seenParticipants;
    const Json& groups = listAt(legacy, "qualifying", "export");
    for (std::size_t g = 0; g < groups.size(); ++g) {
      std::string where = "qualifying group " + std::to_string(g);
      // qualifyingStage and currentMatch read the groups without this check, so entries has to run
      // before them.
      requireObject(groups[g], where);
      const Json& participants = listAt(groups[g], "participants", where);
      for (const auto& participant : participants) {
        requireObject(participant, where + " participant");
        std::string id = idOf(participant, where + " participant");
        const Json& players = listAt(participant, "players", "participant " + id);
        Json names = Json::array();
        Json playerIds = Json::array();
        for (const auto& player : players) {
          requireObject(player, "player of participant " + id);
          std::string playerId = idOf(player, "player of participant " + id);
          const Json* name = field(player, "name");
          names.push_back(name ? *name : Json());
          playerIds.push_back(playerId);
          Json e = Json::object();
          e["_id"] = playerId;
          e["name"] = Json::array({name ? *name : Json()});
          copyAs(e, player, "deactivated", "paused");
          for (const char* f : {"avatar", "guest", "removed", "markedForRemoval"}) copyAs(e, player, f, f);
          e["type"] = "player_name";
          // Players are added before their participant, so in the list a team follows any members
          // that it introduces.
          if (seen.insert(playerId).second) out.push_back(hashed(std::move(e)));
        }
        Json e = Json::object();
        e["_id"] = id;
        // The participant's own name is used only when it has no players. Otherwise the name list
        // holds the players' names in order, so a team of A and B becomes ["A", "B"].
        if (players.empty()) {
          const Json* name = field(participant, "name");
          names.push_back(name ? *name : Json());
        }
        e["name"] = std::move(names);
        e["type"] = participantType(participant);
        copyAs(e, participant, "deactivated", "paused");
        for (const char* f : {"avatar", "guest", "removed", "markedForRemoval"}) copyAs(e, participant, f, f);
        if (!players.empty()) e["players"] = std::move(playerIds);
        if (seen.insert(id).second) out.push_back(hashed(std::move(e)));
        // Kept apart from the test above: an id already used by a player adds no second entry, but
        // it must still count as a participant of the discipline.
        if (seenParticipants.insert(id).second) participantIds.push_back(id);
      }
    }
    return out;
  }

  // The type of the whole discipline, not of one entry: "dyp" stays "dyp" here, while
  // participantType turns such a participant into "team". Any name type not listed is refused.
  std::string entryType() const {
    if (nameType == "single" || nameType == "dyp" || nameType == "byp" || nameType == "monster_dyp") return nameType;
    if (nameType == "team") return "team_name";
    throw EngineError("Unknown name type: " + text(field(legacy, "nameType")));
  }

  // ---- modes and options

  static std::string mode(const Json* value) {
    // A missing or non-string mode becomes an empty string, which matches nothing below and so
    // ends in the error, where the original value is printed.
    std::string m = value && value->is_string() ? value->get<std::string>() : std::string();
    // Both names end as "swiss". qualifyingStage looks at the legacy mode again to keep the
    // difference as the pairing style.
    if (m == "swiss" || m == "dutch_system") return "swiss";
    if (m == "monster_dyp" || m == "jobkickoff") return "monster_dyp";
    if (m == "last_man_standing") return "last_one_standing";
    for (const char* same : {"lord_have_mercy", "direct_playoffs", "poules", "round_robin", "rounds", "elimination",
                             "double_elimination", "whist", "snake_draw"})
      if (m == same) return m;
    throw EngineError("Unknown mode: " + text(value));
  }

  std::string treeMode(const Json& tree) const {
    // The double flag wins over the name type, so a double tree in a "monster_dyp" tournament is
    // "double_elimination" and not "lord_have_mercy".
    if (flag(tree, "double")) return "double_elimination";
    if (nameType == "monster_dyp") return "lord_have_mercy";
    return "elimination";
  }

  // Copies known settings under their new names; a legacy setting not named here is dropped, and
  // an absent one stays absent. It serves both the qualifying options and the options of each
  // tree, with `where` used only in error messages.
  static Json options(const Json& legacyOptions, bool dutch, const std::string& where) {
    Json out = Json::object();
    copyAs(out, legacyOptions, "pointsWin", "pointsForWin");
    copyAs(out, legacyOptions, "pointsDraw", "pointsForDraw");
    copyAs(out, legacyOptions, "tablesPerPlay", "courtsPerMatch");
    copyAs(out, legacyOptions, "maxLostGames", "maxLostMatches");
    copyAs(out, legacyOptions, "byeRating", "byeRating");
    copyAs(out, legacyOptions, "useCloseGameRating", "useCloseMatchRating");
    copyAs(out, legacyOptions, "closeGameDifference", "closeMatchDifference");
    copyAs(out, legacyOptions, "closeGamePointsWin", "closeMatchPointsWin");
    copyAs(out, legacyOptions, "closeGamePointsLoose", "closeMatchPointsLoose");
    copyAs(out, legacyOptions, "numPlayersPerTeam", "numPlayersPerTeam");
    copyAs(out, legacyOptions, "hasDisciplines", "hasMatchConfiguration");
    copyAs(out, legacyOptions, "eliminationThirdPlace", "eliminationThirdPlace");
    copyAs(out, legacyOptions, "preventByes", "preventByes");
    out["preDrawMatches"] = false;
    // The one place where the legacy "dutch_system" mode survives; trees pass false and so get
    // "monrad".
    out["pairingStyle"] = dutch ? "dutch" : "monrad";
    out["randomizeEntries"] = true;
    copyAs(out, legacyOptions, "numRoundsPlanned", "numRoundsPlanned");
    const Json* disciplines = field(legacyOptions, "disciplines");
    // Without this list the result has no matchConfigurations key at all, while an empty list
    // gives an empty one. These legacy "disciplines" describe the parts of a match and are
    // unrelated to the tournament's own discipline.
    if (disciplines && !disciplines->is_null()) {
      const Json& list = listAt(legacyOptions, "disciplines", where);
      Json configs = Json::array();
      for (const auto& d : list) {
        requireObject(d, where + " discipline");
        Json c = Json::object();
        for (const char* f : {"name", "numPoints", "draw", "numSets"}) copyAs(c, d, f, f);
        copyAs(c, d, "fastInput", "quickEntry");
        copyAs(c, d, "twoAhead", "twoAhead");
        configs.push_back(std::move(c));
      }
      out["matchConfigurations"] = std::move(configs);
    }
    // Runs on the converted names and before the hash, once all options are in place.
    limits::checkStageOptions(out);
    return hashed(std::move(out));
  }

  // ---- standings

  static Json qualifyingStandingsConfig(const Json& legacyOptions) {
    static const std::vector<std::pair<const char*, const char*>> columnIds = {
        {"lives", "lives"},
        {"cppg", "correctedPointsPerMatch"},
        {"ppg", "pointsPerMatch"},
        {"points", "points"},
        {"bh1", "bh1"},
        {"bh2", "bh2"},
        {"sb", "sb"},
        {"draw", "matchesDraw"},
        {"lost", "matchesLost"},
        {"won", "matchesWon"},
        {"dis_diff", "encounterDiff"},
        {"dis_won", "encounterWon"},
        {"dis_lost", "encounterLost"},
        {"sets_diff", "setsDiff"},
        {"sets_won", "setsWon"},
        {"sets_lost", "setsLost"},
        {"goals_diff", "goalsDiff"},
        {"goals_in", "goalsIn"},
        {"goals", "goals"},
        {"games", "matches"},
    };
    Json columns = Json::array();
    for (const auto& c : listAt(legacyOptions, "tableConfig", "options")) {
      requireObject(c, "options.tableConfig column");
      std::string id = str(c, "_id");
      const char* mapped = nullptr;
      for (const auto& [from, to] : columnIds)
        if (id == from) mapped = to;
      // An unknown column is left out without an error, and before its renderer is looked at. An
      // unknown renderer on a known column does stop the conversion.
      if (!mapped) continue;
      Json column = Json::object();
      column["_id"] = mapped;
      // The meaning is turned round: the old flag says to ignore a column when sorting, the new
      // one says to use it.
      column["sort"] = !flag(c, "ignoreSort");
      copyAs(column, c, "visible", "visible");
      const Json* renderer = field(c, "renderer");
      if (!renderer || renderer->is_null()) {
        column["renderer"] = "int";
      } else {
        std::string r = renderer->is_string() ? renderer->get<std::string>() : std::string();
        bool known = false;
        for (const char* k : {"float", "corrected", "name", "lms-lives", "int", "place"}) known = known || r == k;
        if (!known) throw EngineError("Unknown renderer: " + text(renderer));
        column["renderer"] = r;
      }
      columns.push_back(hashed(std::move(column)));
    }
    return standingsConfig(std::move(columns));
  }

  // Trees ignore the export's table setup and show a single column, the final place, which
  // standings() stores as "result".
  static Json eliminationStandingsConfig() {
    Json column = {{"_id", "result"}, {"sort", true}, {"visible", true}, {"renderer", "place"}};
    return standingsConfig(Json::array({hashed(std::move(column))}));
  }

  static Json standingsConfig(Json columns) {
    Json out = Json::object();
    out["columns"] = std::move(columns);
    out["direction"] = "rtl";
    out["hidePaused"] = false;
    out["hideRemoved"] = true;
    return hashed(std::move(out));
  }

  // Missing stats count as an empty object, so such a row holds only its ids and the fixed values.
  static Json standings(const Json& owner, const std::string& groupId, const std::string& where) {
    Json rows = Json::array();
    for (const auto& legacyRow : listAt(owner, "standings", where)) {
      requireObject(legacyRow, where + " standings row");
      std::string entryId = idOf(legacyRow, where + " standings row");
      const Json& stats = objectAt(legacyRow, "stats", where + " standings row " + entryId);
      Json row = Json::object();
      // The group id is part of the row id because one entry can stand in several groups: entry e5
      // in group g1 becomes "g1_e5".
      row["_id"] = groupId + "_" + entryId;
      row["entryId"] = entryId;
      copyAs(row, stats, "matches", "matches");
      copyAs(row, stats, "points", "points");
      copyAs(row, stats, "points_per_game", "pointsPerMatch");
      copyAs(row, stats, "corrected_points_per_game", "correctedPointsPerMatch");
      row["hasCorrectedValue"] = false;
      copyAs(row, stats, "won", "matchesWon");
      copyAs(row, stats, "lost", "matchesLost");
      copyAs(row, stats, "draws", "matchesDraw");
      const Json* won = field(stats, "won");
      const Json* lost = field(stats, "lost");
      // Worked out only when both counts are numbers, so 5 won and 3 lost give 2. Otherwise the
      // key is left out instead of showing a false 0.
      if (won && lost && won->is_number() && lost->is_number())
        row["matchesDiff"] = won->get<double>() - lost->get<double>();
      copyAs(row, stats, "sets_won", "setsWon");
      copyAs(row, stats, "sets_lost", "setsLost");
      copyAs(row, stats, "sets_diff", "setsDiff");
      copyAs(row, stats, "dis_won", "encounterWon");
      copyAs(row, stats, "dis_lost", "encounterLost");
      copyAs(row, stats, "dis_draw", "encounterDraw");
      copyAs(row, stats, "dis_diff", "encounterDiff");
      copyAs(row, stats, "goals", "goals");
      copyAs(row, stats, "goals_in", "goalsIn");
      // The stats spell this "goal_diff", while the column id in tableConfig is "goals_diff". Both
      // lead to "goalsDiff".
      copyAs(row, stats, "goal_diff", "goalsDiff");
      copyAs(row, stats, "bh1", "bh1");
      copyAs(row, stats, "bh2", "bh2");
      copyAs(row, stats, "sb", "sb");
      row["opponents"] = Json::object();
      copyAs(row, stats, "lives", "lives");
      // The legacy place fills both result and rank, so the two start out equal.
      copyAs(row, stats, "place", "result");
      copyAs(row, stats, "place", "rank");
      row["prelimResult"] = -1;
      copyAs(row, stats, "lastRound", "lastRound");
      copyAs(row, stats, "finalResult", "finalResult");
      rows.push_back(hashed(std::move(row)));
    }
    return rows;
  }

  // ---- matches and rounds

  Json side(const Json& team) const {
    // A side is a list of player ids in "monster_dyp" when players are given, and a single id
    // string otherwise. match() tells the two cases apart by this type.
    if (nameType == "monster_dyp" && hasPlayers(team)) {
      Json ids = Json::array();
      for (const auto& p : team["players"]) ids.push_back(str(p, "_id"));
      return ids;
    }
    return str(team, "_id");
  }

  // Checks both teams first, then settles the state, and builds the record from these. The teams
  // vector always has two places, with a null pointer for an empty slot, so index 0 and 1 keep
  // their meaning throughout.
  Json match(const Json& m, const std::string& where) const {
    requireObject(m, where);
    std::string id = idOf(m, where);
    std::string at = "match " + id;
    std::vector<const Json*> teams;
    for (const char* name : {"team1", "team2"}) {
      const Json* t = field(m, name);
      if (t && !t->is_null()) {
        requireObject(*t, at + "." + name);
        idOf(*t, at + "." + name);
        for (const auto& p : listAt(*t, "players", at + "." + name)) {
          requireObject(p, at + "." + name + " player");
          idOf(p, at + "." + name + " player");
        }
        teams.push_back(t);
      } else {
        teams.push_back(nullptr);
      }
    }
    bool first = teams[0] != nullptr;
    bool second = teams[1] != nullptr;
    bool valid = flag(m, "valid");
    // A match counts as a bye when either flag is set, or when it is valid but has just one team.
    // One team in a match that is not valid gives "incomplete" instead.
    bool bye = flag(m, "team1bye") || flag(m, "team2bye") || (valid && first != second);
    bool onTables = !listAt(m, "tables", at).empty();

    const Json* result = field(m, "result");
    // A null result is treated like a missing one; any other value has to be exactly two numbers.
    if (result && result->is_null()) result = nullptr;
    if (result && !(result->is_array() && result->size() == 2 && (*result)[0].is_number() && (*result)[1].is_number()))
      invalid(at + " result must be two numbers");

    // The order of the tests matters, as the first that holds wins. A valid match that still lists
    // a table is "played", not "running", and a deactivated match on a table is "running", not
    // "paused".
    std::string state;
    if (bye)
      state = "bye";
    else if (flag(m, "skipped"))
      state = "skipped";
    else if (valid)
      state = "played";
    else if (onTables)
      state = "running";
    else if (flag(m, "deactivated"))
      state = "paused";
    else if (!first || !second)
      state = "incomplete";
    else
      state = "open";

    // An empty slot is stored as null and not left out, so that winner 0 or 1 still points at the
    // right side.
    Json entries = Json::array();
    Json entryIds = Json::array();
    std::vector<Json> sides;
    for (const Json* t : teams) {
      if (!t) {
        entries.push_back(Json());
        sides.push_back(Json());
        continue;
      }
      Json s = side(*t);
      entries.push_back(s);
      sides.push_back(s);
      // Collects the ids on both sides in one flat list. Team t1 with players p1 and p2 adds t1,
      // p1, p2; in "monster_dyp" the side is a list, so only p1 and p2 are added.
      if (s.is_string()) entryIds.push_back(s);
      if (hasPlayers(*t))
        for (const auto& p : (*t)["players"]) entryIds.push_back(str(p, "_id"));
    }

    Json out = Json::object();
    out["_id"] = id;
    out["state"] = state;
    out["entries"] = std::move(entries);
    if (!bye && result) out["points"] = *result;
    if (const Json* t = field(m, "timeEnd"); t && !t->is_null()) out["endTime"] = isoOf(*t, at + " timeEnd");
    if (const Json* t = field(m, "timeStart"); t && !t->is_null()) out["startTime"] = isoOf(*t, at + " timeStart");
    double a = result ? (*result)[0].get<double>() : 0;
    double b = result ? (*result)[1].get<double>() : 0;
    // The result itself must be tested as well: without one, a and b are both 0 and would pass for
    // a draw.
    out["draw"] = !bye && valid && result && a == b;
    out["entryIds"] = std::move(entryIds);
    // A bye goes to side 0 if that slot holds a team, else to side 1, without looking at the
    // result. Other matches get a winner only when valid with unequal points, so 5 to 3 gives 0;
    // draws and unplayed matches have no winner key.
    if (bye)
      out["winner"] = first ? 0 : 1;
    else if (valid && result && a != b)
      out["winner"] = a > b ? 0 : 1;
    // Byes get neither encounters nor confirmations. For the rest the two lists run in parallel,
    // with one element in each for every legacy discipline.
    if (!bye) {
      Json encounters = Json::array();
      Json confirmations = Json::array();
      for (const auto& d : listAt(m, "disciplines", at)) {
        requireObject(d, at + " discipline");
        Json sets = Json::array();
        for (const auto& s : listAt(d, "sets", at + " discipline")) {
          const Json* scores = field(s, "scores");
          sets.push_back(scores ? *scores : Json());
        }
        encounters.push_back(std::move(sets));
        Json confirmed = Json::array();
        const char* flags[2] = {"team1Confirmed", "team2Confirmed"};
        // Adds the ids of each side that confirmed: one id for a string side, every player for a
        // list side, and nothing for an empty slot.
        for (int k = 0; k < 2; ++k) {
          if (!flag(d, flags[k])) continue;
          if (sides[k].is_string()) confirmed.push_back(sides[k]);
          if (sides[k].is_array())
            for (const auto& p : sides[k]) confirmed.push_back(p);
        }
        confirmations.push_back(std::move(confirmed));
      }
      out["encounters"] = std::move(encounters);
      out["confirmations"] = std::move(confirmations);
    }
    out["adminConfirmation"] = true;
    return hashed(std::move(out));
  }

  // The index is the position the caller gives, so for trees it follows playOrder and not the
  // place in the legacy level lists.
  Json round(const Json& level, std::size_t k, const std::string& where) const {
    requireObject(level, where);
    Json out = Json::object();
    out["_id"] = idOf(level, where);
    out["index"] = k;
    if (const Json* name = field(level, "name"); name && !name->is_null())
      out["name"] = name->is_string() && name->get<std::string>() == "THIRD" ? Json("THIRD_PLACE") : *name;
    Json matches = Json::array();
    const Json& list = listAt(level, "matches", where);
    for (std::size_t i = 0; i < list.size(); ++i)
      matches.push_back(match(list[i], where + " match " + std::to_string(i)));
    out["matches"] = std::move(matches);
    return hashed(std::move(out));
  }

  // Puts the levels of a tree in the order in which they become rounds. The pointers lead into the
  // export and are valid only while it lives.
  static std::vector<const Json*> playOrder(const Json& tree, const std::string& where) {
    const Json& levels = listAt(tree, "levels", where);
    std::vector<const Json*> out;
    if (flag(tree, "double")) {
      const Json& left = listAt(tree, "leftLevels", where);
      // The left levels are used up from the back. Each step adds one main level and one left
      // level, odd steps add a second left level, and the last main level is held back to the end.
      // With three main levels M0 to M2 and three left ones L0 to L2 the order is M0, L2, M1, L1,
      // L0, M2.
      std::size_t remaining = left.size();
      for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i + 1 < levels.size()) out.push_back(&levels[i]);
        if (remaining > 0) out.push_back(&left[--remaining]);
        if (i % 2 == 1 && remaining > 0) out.push_back(&left[--remaining]);
      }
      if (!levels.empty()) out.push_back(&levels[levels.size() - 1]);
      return out;
    }
    const Json* third = field(tree, "third");
    // The third-place level needs both the flag and an object. It goes just before the last level,
    // so three levels become 0, 1, third, 2.
    bool withThird = flag(tree, "thirdPlace") && third && third->is_object();
    for (std::size_t i = 0; i < levels.size(); ++i) {
      if (withThird && i + 1 == levels.size()) out.push_back(third);
      out.push_back(&levels[i]);
    }
    return out;
  }

  // Works on converted rounds, because it compares the state names that match() sets. One running
  // match outweighs any number of played ones, and a group with neither is "planned".
  static std::string groupState(const Json& rounds) {
    bool running = false;
    bool played = false;
    for (const auto& r : rounds)
      for (const auto& m : r["matches"]) {
        running = running || m["state"] == "running";
        played = played || m["state"] == "played";
      }
    return running ? "running" : played ? "finished" : "planned";
  }

  // ---- stages

  Json qualifyingStage(const Json& legacyOptions, bool hasTrees) const {
    // An unknown mode stops the conversion here, before any round is built.
    std::string modeName = mode(field(legacy, "mode"));
    bool dutch = str(legacy, "mode") == "dutch_system";
    Json stageOptions = options(legacyOptions, dutch, "options");
    Json groups = Json::array();
    const Json& qualifying = listAt(legacy, "qualifying", "export");
    for (std::size_t r = 0; r < qualifying.size(); ++r) {
      const Json& g = qualifying[r];
      std::string where = "qualifying group " + std::to_string(r);
      std::string groupId = idOf(g, where);
      Json rounds = Json::array();
      const Json& levels = listAt(g, "rounds", where);
      for (std::size_t k = 0; k < levels.size(); ++k)
        rounds.push_back(round(levels[k], k, where + " round " + std::to_string(k)));
      Json group = Json::object();
      group["_id"] = groupId;
      if (const Json* name = field(g, "name"); name && !name->is_null()) group["name"] = *name;
      group["order"] = r;
      // Has to be read before the next line moves the rounds away.
      std::string state = groupState(rounds);
      group["rounds"] = std::move(rounds);
      group["state"] = state;
      group["tournamentMode"] = modeName;
      group["standings"] = standings(g, groupId, where);
      group["standingsConfig"] = qualifyingStandingsConfig(legacyOptions);
      // The stage and each of its groups carry the same options, converted and hashed once above.
      group["options"] = stageOptions;
      groups.push_back(hashed(std::move(group)));
    }
    Json stage = Json::object();
    stage["_id"] = qualifyingStageId;
    stage["name"] = "Qualifying";
    // Depends only on whether elimination trees exist, not on the state of the single matches.
    stage["state"] = hasTrees ? "finished" : "running";
    stage["options"] = stageOptions;
    stage["tournamentMode"] = modeName;
    stage["groups"] = std::move(groups);
    return hashed(std::move(stage));
  }

  Json treeOptions(const Json& tree, const std::string& where) const {
    Json out = options(objectAt(tree, "options", where), false, where + ".options");
    // options() has already hashed the record. That hash is dropped because the third-place
    // setting changes below, and a new one is taken at the end.
    out.erase("hash");
    // The tree's own field decides. It replaces a value copied from the options, and if the tree
    // has none, the copied value is removed as well.
    const Json* third = field(tree, "thirdPlace");
    out["eliminationThirdPlace"] = third ? *third : Json();
    if (!third) out.erase("eliminationThirdPlace");
    return hashed(std::move(out));
  }

  // Needs at least one tree, since the stage takes its options and mode from the first; convert
  // calls it only then. Each tree becomes one group.
  Json eliminationStage(const Json& trees) const {
    Json groups = Json::array();
    bool allFinished = true;
    for (std::size_t r = 0; r < trees.size(); ++r) {
      const Json& tree = trees[r];
      std::string where = "elimination tree " + std::to_string(r);
      std::string groupId = idOf(tree, where);
      Json rounds = Json::array();
      std::vector<const Json*> order = playOrder(tree, where);
      for (std::size_t k = 0; k < order.size(); ++k)
        rounds.push_back(round(*order[k], k, where + " level " + std::to_string(k)));
      bool finished = flag(tree, "finished");
      allFinished = allFinished && finished;
      Json group = Json::object();
      group["_id"] = groupId;
      if (const Json* name = field(tree, "name"); name && !name->is_null()) group["name"] = *name;
      group["order"] = r;
      // The tree's own finished flag comes first. As above, the state is settled before the rounds
      // are moved.
      std::string state = finished ? "finished" : groupState(rounds) == "running" ? "running" : "planned";
      group["rounds"] = std::move(rounds);
      group["state"] = state;
      group["tournamentMode"] = treeMode(tree);
      group["standings"] = standings(tree, groupId, where);
      group["standingsConfig"] = eliminationStandingsConfig();
      group["options"] = treeOptions(tree, where);
      groups.push_back(hashed(std::move(group)));
    }
    Json stage = Json::object();
    stage["_id"] = eliminationStageId;
    stage["name"] = "Elimination";
    stage["state"] = allFinished ? "finished" : "running";
    stage["options"] = treeOptions(trees[0], "elimination tree 0");
    stage["tournamentMode"] = treeMode(trees[0]);
    stage["groups"] = std::move(groups);
    return hashed(std::move(stage));
  }

  // ---- courts

  // The stage, group and match of the first match that lists the table.
  void currentMatch(const std::string& tableId, Json& court) const {
    // Searches qualifying groups before trees and stops at the first hit, so a table gets at most
    // one match. If no match lists it, the court is left without the three "current" fields.
    auto lists = [&](const Json& m) {
      for (const auto& t : listAt(m, "tables", "match"))
        if (str(t, "_id") == tableId) return true;
      return false;
    };
    for (const auto& g : listAt(legacy, "qualifying", "export"))
      for (const auto& r : listAt(g, "rounds", "qualifying group"))
        for (const auto& m : listAt(r, "matches", "round"))
          if (lists(m)) {
            court["currentStageId"] = qualifyingStageId;
            court["currentGroupId"] = str(g, "_id");
            court["currentMatchId"] = str(m, "_id");
            return;
          }
    for (const auto& tree : listAt(legacy, "eliminations", "export"))
      for (const Json* level : playOrder(tree, "elimination tree"))
        for (const auto& m : listAt(*level, "matches", "level"))
          if (lists(m)) {
            court["currentStageId"] = eliminationStageId;
            court["currentGroupId"] = str(tree, "_id");
            court["currentMatchId"] = str(m, "_id");
            return;
          }
  }

  // parseInt of a table name; nothing when it starts with no number.
  static std::optional<long long> leadingInteger(const std::string& s) {
    // Reads "12b" as 12 and " -3" as -3, while "Table 5" gives nothing because it starts with a
    // letter.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::size_t start = i;
    // At most 15 digits are read, which keeps the value far below the limit of long long; further
    // digits are ignored.
    long long value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 15) value = value * 10 + (s[i++] - '0');
    // The start is taken after the sign, so a lone "+" or "-" also counts as no number.
    if (i == start) return std::nullopt;
    return negative ? -value : value;
  }

  Json courts(const Json& legacyOptions) const {
    Json out = Json::array();
    const Json& tables = listAt(legacyOptions, "tables", "options");
    // The count is checked before the loop, so a list that is too long is refused before any court
    // is built.
    limits::checkCourtCount(0, static_cast<std::int64_t>(tables.size()));
    for (std::size_t r = 0; r < tables.size(); ++r) {
      std::string where = "table " + std::to_string(r);
      requireObject(tables[r], where);
      std::string id = idOf(tables[r], where);
      const Json* name = field(tables[r], "name");
      std::optional<long long> n;
      if (name && name->is_string()) n = leadingInteger(name->get<std::string>());
      // The bound is two to the power of 53. It keeps the cast within range and, as a comparison
      // with NaN is false, keeps NaN out. Fractions are cut off, so 2.7 becomes 2.
      if (name && name->is_number() && std::fabs(name->get<double>()) < 9007199254740992.0)
        n = static_cast<long long>(name->get<double>());
      Json court = Json::object();
      court["_id"] = id;
      // Falls back to the position counted from 1: a third table named "Center" gets number 3,
      // while one named "7b" gets 7. Two courts can end up with the same number.
      court["number"] = n ? *n : static_cast<long long>(r + 1);
      if (name) court["name"] = *name;
      court["active"] = !flag(tables[r], "deactivated");
      currentMatch(id, court);
      out.push_back(hashed(std::move(court)));
    }
    return out;
  }
};

}  // namespace

// Runs the checks on the outer shape first so that the steps below can rely on it. A null override
// means none; any other value that is not an object is refused before the conversion starts.
Json LegacyExportConverter::convert(const Json& legacyExport, const Json& override) {
  requireObject(legacyExport, "the export");
  if (!override.is_null() && !override.is_object()) throw EngineError("The override must be an object");
  Converter c{legacyExport, idOf(legacyExport, "the export"), str(legacyExport, "nameType"), "", ""};
  // The stage ids are derived from the export's id, so converting the same export again gives the
  // same ids: export x has stages x_s1 and x_s2.
  c.qualifyingStageId = c.exportId + "_s1";
  c.eliminationStageId = c.exportId + "_s2";
  const Json* nameType = field(legacyExport, "nameType");
  if (nameType && !nameType->is_string()) throw EngineError("Unknown name type: " + text(nameType));
  const Json* q = field(legacyExport, "qualifying");
  const Json* e = field(legacyExport, "eliminations");
  // Both lists must be present here, though listAt would accept a missing one as empty. "No
  // eliminations" has to be written as an empty list.
  if (!q || !q->is_array()) invalid("qualifying must be a list");
  if (!e || !e->is_array()) invalid("eliminations must be a list");
  const Json& legacyOptions = objectAt(legacyExport, "options", "export");
  const Json& trees = *e;
  // Done up front because the loop over the finished flags and the stage builder read the trees
  // without checking their type.
  for (std::size_t r = 0; r < trees.size(); ++r) requireObject(trees[r], "elimination tree " + std::to_string(r));

  // The placeholder type gets its own message from the entries below.
  if (c.nameType != "pre-registration-no-partner") c.entryType();
  std::vector<std::string> participantIds;
  Json entries = c.entries(participantIds);
  // Also refuses the placeholder type when the entries pass raised no error for it.
  std::string entryType = c.entryType();
  // Starts as false without trees, so a tournament that has only a qualifying stage is never
  // marked finished.
  bool allTreesFinished = !trees.empty();
  for (const auto& tree : trees) allTreesFinished = allTreesFinished && flag(tree, "finished");

  Json stages = Json::array();
  // The qualifying stage is always written, even with no groups. The elimination stage needs a
  // first tree and is left out otherwise.
  stages.push_back(c.qualifyingStage(legacyOptions, !trees.empty()));
  if (!trees.empty()) stages.push_back(c.eliminationStage(trees));

  Json discipline = Json::object();
  discipline["_id"] = c.exportId + "_d1";
  discipline["name"] = "Discipline 1";
  discipline["shortName"] = "D1";
  discipline["entryType"] = entryType;
  discipline["finished"] = allTreesFinished;
  // Lists participants only; players known solely as team members are in the tournament's entries
  // but not here.
  discipline["entryIds"] = toJsonList(participantIds);
  discipline["stages"] = std::move(stages);

  // Fixed settings that don't depend on the export; an override can still change them at the end.
  Json options = {{"appCheckInAllowed", false},
                  {"fairPlayRating", false},
                  {"disableSingleDisciplineCheckInMode", false},
                  {"brasquelAppEnabled", false},
                  {"activeMatchSize", "normal"},
                  {"matchAnnouncement", "automatic"},
                  {"shareOnResultPage", false},
                  {"multiDisciplineTournament", false},
                  {"preRegistration", false}};

  Json out = Json::object();
  out["_id"] = c.exportId;
  copyAs(out, legacyExport, "name", "name");
  const Json* sport = field(legacyExport, "sport");
  // A missing sport, or one that is not a string, becomes "table_soccer".
  out["sport"] = sport && sport->is_string() ? *sport : Json("table_soccer");
  out["entryFee"] = false;
  out["options"] = hashed(std::move(options));
  out["state"] = "running";
  out["adminIds"] = Json::array();
  // Copied as they stand, without the conversion that isoOf does for match times.
  copyAs(out, legacyExport, "createdAt", "createdAt");
  copyAs(out, legacyExport, "updatedAt", "updatedAt");
  copyAs(out, legacyExport, "version", "version");
  out["disciplines"] = Json::array({hashed(std::move(discipline))});
  out["entries"] = std::move(entries);
  out["courts"] = c.courts(legacyOptions);
  out["reannouncements"] = Json::array();
  // Merged last, into the finished document, so that none of the steps above can write over the
  // caller's values.
  if (override.is_object()) mergeInto(out, override);
  return out;
}

}  // namespace zel
