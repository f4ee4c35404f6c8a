/*
 * Builds the public export of a tournament from the stored records, and derives from such an
 * export the rows for matches being played. The export is assembled from the inside out: matches
 * go into rounds, rounds into groups, groups into stages and stages into disciplines, and a nested
 * record gets its hash once its own children are in place. A TournamentReader supplies the records
 * and the effective mode and options of a group. The row builder works on the finished export
 * alone and never touches the store, so it depends on the field names and states written here.
 */
#include "io/public_export.hpp"

#include <map>
#include <set>
#include <vector>

#include "core/reader.hpp"
#include "core/record.hpp"
#include "core/record_hasher.hpp"
#include "standings/columns.hpp"
#include "util/js_json.hpp"

namespace zel {

namespace {

// Copies the listed fields that the source holds, in the listed order.
void copyExportFields(Json& out, const Json& source, std::initializer_list<const char*> names) {
  // A name the source lacks adds no key to the output, so optional fields stay absent instead of
  // turning into null.
  for (const char* name : names)
    if (const Json* f = field(source, name)) out[name] = *f;
}

// Takes the record by value, so a caller that passes a named record keeps its own copy without the
// hash. Call it last: a field added afterwards is not part of what was hashed.
Json withExportHash(Json record) {
  RecordHasher::assignHash(record);
  return record;
}

// A field that is missing or of another type becomes an empty object, so callers can hash it or
// add keys without checking.
Json objectOrEmpty(const Json& record, const char* name) {
  const Json* f = field(record, name);
  return f && f->is_object() ? *f : Json::object();
}

// A value as JavaScript writes it into a template text.
std::string jsText(const Json* value) {
  // A missing parameter becomes the word "undefined" inside the name, not an error. Strings are
  // returned directly because their JSON text would carry quotes.
  if (!value) return "undefined";
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return jsNumberToString(value->get<double>());
  return jsonStringify(*value);
}

Json exportMatch(const Json& match) {
  Json out = Json::object();
  copyExportFields(out, match,
                   {"_id", "entries", "entryIds", "state", "encounters", "startTime", "endTime", "winner", "draw",
                    "points", "adminConfirmation", "confirmations"});
  return withExportHash(std::move(out));
}

Json exportRound(const TournamentReader& reader, const Json& round) {
  Json out = Json::object();
  copyExportFields(out, round, {"_id", "index"});
  // The stored name and its nameParams are folded into one key here, which is why nameParams is
  // not exported separately.
  out["name"] = roundNameKey(round);
  Json matches = Json::array();
  for (const auto& m : reader.matchesByRound(str(round, "_id"))) matches.push_back(exportMatch(m));
  out["matches"] = std::move(matches);
  return withExportHash(std::move(out));
}

// Keeps the stage's other settings and replaces its columns with those selected for this group's
// mode and options. Groups of one stage can therefore export different columns.
Json exportStandingsConfig(const Json& stage, const std::string& mode, const Json& options) {
  Json config = objectOrEmpty(stage, "standingsConfig");
  // This points into config itself, so it must be read before config["columns"] is overwritten
  // below.
  const Json* configured = field(config, "columns");
  Json columns = Json::array();
  for (const auto& c :
       standings::getSelectedColumns(mode, options, configured && configured->is_array() ? *configured : Json::array()))
    columns.push_back(withExportHash(c));
  config["columns"] = std::move(columns);
  return withExportHash(std::move(config));
}

Json exportGroup(const TournamentReader& reader, const Json& stage, const Json& group) {
  std::string groupId = str(group, "_id");
  // Mode and options are the effective ones worked out by the reader, not the group's raw fields.
  // The same pair drives the column selection, so the exported options and columns agree.
  std::string mode = reader.effectiveMode(group);
  Json options = reader.effectiveGroupOptions(group);
  Json out = Json::object();
  copyExportFields(out, group, {"_id", "name", "order", "state"});
  out["tournamentMode"] = mode;
  // Hashes a copy; the column selection below still gets the options without a hash.
  out["options"] = withExportHash(options);
  out["standingsConfig"] = exportStandingsConfig(stage, mode, options);
  Json rounds = Json::array();
  for (const auto& r : reader.roundsByGroup(groupId)) rounds.push_back(exportRound(reader, r));
  out["rounds"] = std::move(rounds);
  Json rows = Json::array();
  // Rows of deactivated entries are asked for as well, in line with the entryIds of the
  // discipline.
  for (const auto& row : reader.standingsByGroup(groupId, Json{{"includeDeactivated", true}}))
    rows.push_back(withExportHash(row));
  out["standings"] = std::move(rows);
  return withExportHash(std::move(out));
}

Json exportStage(const TournamentReader& reader, const Json& stage) {
  Json out = Json::object();
  copyExportFields(out, stage, {"_id", "name", "state"});
  out["options"] = withExportHash(objectOrEmpty(stage, "options"));
  copyExportFields(out, stage, {"tournamentMode"});
  Json groups = Json::array();
  for (const auto& g : reader.groupsByStage(str(stage, "_id"))) groups.push_back(exportGroup(reader, stage, g));
  out["groups"] = std::move(groups);
  return withExportHash(std::move(out));
}

Json exportDiscipline(const TournamentReader& reader, const Json& discipline) {
  std::string id = str(discipline, "_id");
  Json out = Json::object();
  copyExportFields(out, discipline, {"_id", "name", "shortName", "entryType"});
  out["finished"] = flag(discipline, "finished");
  Json stages = Json::array();
  for (const auto& s : reader.stagesByDiscipline(id)) stages.push_back(exportStage(reader, s));
  out["stages"] = std::move(stages);
  out["entryIds"] = reader.entryIdsByDiscipline(id, Json{{"includeDeactivated", true}});
  return withExportHash(std::move(out));
}

Json exportCourt(const TournamentReader& reader, const std::string& tournamentId, const Json& court) {
  std::string courtId = str(court, "_id");
  Json out = Json::object();
  copyExportFields(out, court, {"_id", "name", "number"});
  // A court without an assignment in this tournament is exported as inactive.
  Json assignment = reader.courtAssignmentById(tournamentId, courtId);
  out["active"] = !assignment.is_null() && flag(assignment, "active");
  // Active matches are looked up by court id. Until the match is announced the current ids are
  // left out, so playedMatchRows does not list this court for it either.
  const Json* active = reader.store().activeMatches.get(courtId);
  if (active && flag(*active, "announced")) {
    if (const Json* f = field(*active, "stageId")) out["currentStageId"] = *f;
    if (const Json* f = field(*active, "groupId")) out["currentGroupId"] = *f;
    if (const Json* f = field(*active, "matchId")) out["currentMatchId"] = *f;
  }
  return withExportHash(std::move(out));
}

std::string playerName(const Json& entry) { return str(entry, "firstName") + " " + str(entry, "lastName"); }

}  // namespace

// Turns a round's name into one text key. A round without a name text is numbered from one, so
// index 0 gives "1". FINALS with denominator 4 gives "FINALS-1-4", and DIRECT_PLAYOFFS_PLACE with
// winner 5 and loser 6 gives "DIRECT_PLAYOFFS_PLACE-5-6". Other names are returned unchanged and
// their parameters ignored.
std::string roundNameKey(const Json& round) {
  const Json* name = field(round, "name");
  if (!name || !name->is_string()) return jsNumberToString(number(round, "index") + 1);
  std::string n = name->get<std::string>();
  const Json* params = field(round, "nameParams");
  if (!params || params->is_null()) return n;
  if (n == "FINALS") return "FINALS-1-" + jsText(field(*params, "denominator"));
  if (n == "WINNER_BRACKET" || n == "LOSER_BRACKET") return n + "-" + jsText(field(*params, "index"));
  if (n == "DIRECT_PLAYOFFS_PLACE")
    return n + "-" + jsText(field(*params, "winner")) + "-" + jsText(field(*params, "loser"));
  return n;
}

// The exported name is a list, so that a team can carry one name per member. The store is needed
// only for teams, whose members are held as ids.
Json exportEntry(const Json& entry, const TournamentRepos& store) {
  std::string type = str(entry, "type");
  Json names = Json::array();
  if (type == "player_name" || type == "team_name") {
    names.push_back(str(entry, "name"));
  } else if (type == "player") {
    names.push_back(playerName(entry));
  } else if (type == "team") {
    for (const auto& id : strings(entry, "players")) {
      const Json* member = store.entries.get(id);
      // A member that is not stored is skipped, so the name list can be shorter than the player
      // list. With players "a" and "b" and only "a" stored, both ids are exported but one name; do
      // not pair the two lists by position.
      if (!member) continue;
      names.push_back(str(*member, "type") == "player" ? playerName(*member) : str(*member, "name"));
    }
  }
  Json out = Json::object();
  copyExportFields(out, entry, {"_id"});
  out["type"] = type == "pre-registration-no-partner" ? std::string("player_name") : type;
  out["name"] = std::move(names);
  out["paused"] = flag(entry, "paused");
  out["removed"] = false;
  out["markedForRemoval"] = false;
  out["guest"] = false;
  if (type == "team") {
    Json players = Json::array();
    for (const auto& id : strings(entry, "players"))
      if (!id.empty()) players.push_back(id);
    out["players"] = std::move(players);
  }
  return withExportHash(std::move(out));
}

Json PublicTournamentExport::createExport(const std::string& tournamentId) const {
  const Json& t = store_.findTournamentById(tournamentId);
  TournamentReader reader(store_);
  Json out = Json::object();
  copyExportFields(out, t,
                   {"_id", "code", "sport", "name", "description", "startTime", "endTime", "locationId", "seriesId",
                    "entryFee", "entryFeeCurrency"});
  out["options"] = withExportHash(objectOrEmpty(t, "options"));
  copyExportFields(out, t, {"state", "stateDetail", "ownerId", "adminIds", "createdAt", "updatedAt"});
  Json disciplines = Json::array();
  for (const auto& d : reader.disciplinesByTournament(tournamentId)) disciplines.push_back(exportDiscipline(reader, d));
  out["disciplines"] = std::move(disciplines);
  out["version"] = kPublicExportVersion;
  Json courts = Json::array();
  for (const auto& c : reader.courtsByTournament(tournamentId)) courts.push_back(exportCourt(reader, tournamentId, c));
  out["courts"] = std::move(courts);
  Json entries = Json::array();
  // Goes through the stored entries directly, so an entry that no discipline lists is exported
  // too.
  for (const Json* e : store_.entries.all()) entries.push_back(exportEntry(*e, store_));
  out["entries"] = std::move(entries);
  Json reannouncements = Json::array();
  for (const auto& r : reader.reannouncementsByTournament(tournamentId)) reannouncements.push_back(withExportHash(r));
  out["reannouncements"] = std::move(reannouncements);
  // The outermost record is returned without a hash of its own, unlike the records nested in it.
  return out;
}

namespace {

// Lets callers loop over a list that may be missing. The result refers into the given record or to
// a shared empty list, so the record must outlive it.
const Json& exportList(const Json& record, const char* name) {
  static const Json empty = Json::array();
  const Json* f = field(record, name);
  return f && f->is_array() ? *f : empty;
}

// A side is either a single entry id or a list of ids; another type counts as having none.
std::vector<std::string> sideIds(const Json& side) {
  if (side.is_string()) return {side.get<std::string>()};
  if (side.is_array()) return stringsOf(side);
  return {};
}

}  // namespace

// Returns an object keyed by match id, with one row per match in state "played" whose group and
// stage are both "running". The names and ids of the surrounding records are copied into the row,
// so it can be used without walking the export again.
Json playedMatchRows(const Json& publicExport) {
  // Built once per call, so that many matches share one lookup.
  std::map<std::string, const Json*> entries;
  // The map points into publicExport instead of copying entries. If an id occurs twice, the first
  // entry is kept.
  for (const auto& e : exportList(publicExport, "entries"))
    if (auto id = optStr(e, "_id")) entries.emplace(*id, &e);
  std::set<std::pair<std::string, std::string>> reannounced;  // (match id, entry id)
  for (const auto& r : exportList(publicExport, "reannouncements"))
    if (flag(r, "active")) reannounced.emplace(str(r, "matchId"), str(r, "entryId"));
  const Json& courts = exportList(publicExport, "courts");

  // A single id gives the entry itself, or null if unknown. A list gives a list of the entries
  // found, which may be empty: side "x" with no such entry yields no leftEntry key, while ["x"]
  // yields an empty list.
  auto entryOfSide = [&](const Json& side) -> Json {
    if (side.is_string()) {
      auto it = entries.find(side.get<std::string>());
      return it == entries.end() ? Json() : *it->second;
    }
    if (!side.is_array() || side.empty()) return Json();
    Json list = Json::array();
    for (const auto& id : stringsOf(side)) {
      auto it = entries.find(id);
      if (it != entries.end()) list.push_back(*it->second);
    }
    return list;
  };
  // One reannounced id is enough to flag the whole side. The match id is part of the lookup, so a
  // reannouncement for the same entry in another match does not count.
  auto hasReannouncement = [&](const std::string& matchId, const Json& side) {
    for (const auto& id : sideIds(side))
      if (reannounced.count({matchId, id})) return true;
    return false;
  };

  Json rows = Json::object();
  for (const auto& d : exportList(publicExport, "disciplines"))
    for (const auto& s : exportList(d, "stages")) {
      if (str(s, "state") != "running") continue;
      for (const auto& g : exportList(s, "groups")) {
        if (str(g, "state") != "running") continue;
        for (const auto& r : exportList(g, "rounds"))
          for (const auto& m : exportList(r, "matches")) {
            if (str(m, "state") != "played") continue;
            std::string matchId = str(m, "_id");
            const Json& sides = exportList(m, "entries");
            // Position 0 is left and position 1 is right; a match with fewer sides gets no entry
            // and a false flag for the missing one.
            Json left = sides.size() > 0 ? entryOfSide(sides[0]) : Json();
            Json right = sides.size() > 1 ? entryOfSide(sides[1]) : Json();
            Json row = Json::object();
            row["disciplineId"] = str(d, "_id");
            if (const Json* n = field(d, "name")) row["disciplineName"] = *n;
            if (const Json* n = field(d, "shortName")) row["disciplineShortName"] = *n;
            row["stageId"] = str(s, "_id");
            if (const Json* n = field(s, "name")) row["stageName"] = *n;
            row["groupId"] = str(g, "_id");
            const Json* groupName = field(g, "name");
            row["groupName"] = groupName && groupName->is_string() ? *groupName : Json("");
            if (const Json* o = field(g, "order")) row["groupOrder"] = *o;
            row["roundId"] = str(r, "_id");
            // An empty name also falls back to the number here, so index 2 gives "3".
            const Json* roundName = field(r, "name");
            row["roundName"] = roundName && roundName->is_string() && !roundName->get<std::string>().empty()
                                   ? *roundName
                                   : Json(jsNumberToString(number(r, "index") + 1));
            row["match"] = m;
            if (!left.is_null()) row["leftEntry"] = std::move(left);
            if (!right.is_null()) row["rightEntry"] = std::move(right);
            row["leftHasReannouncement"] = sides.size() > 0 && hasReannouncement(matchId, sides[0]);
            row["rightHasReannouncement"] = sides.size() > 1 && hasReannouncement(matchId, sides[1]);
            // Courts without an announced match carry no currentMatchId, and the check for an
            // empty matchId keeps a match without an id from being paired with them.
            Json onCourts = Json::array();
            for (const auto& c : courts)
              if (str(c, "currentMatchId") == matchId && !matchId.empty()) onCourts.push_back(c);
            row["courts"] = std::move(onCourts);
            if (const Json* t = field(m, "startTime")) row["startTime"] = *t;
            // Should a match id occur twice, the later row replaces the earlier one.
            rows[matchId] = std::move(row);
          }
      }
    }
  return rows;
}

}  // namespace zel
