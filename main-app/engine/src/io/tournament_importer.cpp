/*
 * Rebuilds a tournament by replaying a nested export as an ordered series of engine changes inside
 * one prepared transaction. The free helpers check the shape and turn one exported value into its
 * stored form, the Importer walks the nesting from tournament down to matches, and import()
 * creates the store and the persistence it writes through. Order matters: a record is added after
 * the parents it names, entries are assigned once the groups of their stage exist, and courts
 * follow the matches they may hold. Standings are recomputed when the content is complete, just
 * before the transaction is created.
 */
#include "io/tournament_importer.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/changes.hpp"
#include "core/record.hpp"
#include "standings/standings_store.hpp"
#include "util/errors.hpp"
#include "util/js_json.hpp"
#include "util/limits.hpp"

namespace zel {

namespace {

[[noreturn]] void invalidImport(const std::string& what) { throw EngineError("Invalid tournament export: " + what); }

// The static array gives importListAt something to return by reference when a list is absent; a
// local one would dangle.
const Json& noImportRecords() {
  static const Json empty = Json::array();
  return empty;
}

// An absent or null list reads as empty, so callers loop without a check, while another non-list
// value ends the import. Items must be records except under entryIds. The result refers into
// `record` or to the shared empty list, so `record` has to outlive it. `where` serves the error
// text, as in "stage s1.groups must be a list".
const Json& importListAt(const Json& record, const char* name, const std::string& where) {
  const Json* f = field(record, name);
  if (!f || f->is_null()) return noImportRecords();
  if (!f->is_array()) invalidImport(where + "." + name + " must be a list");
  for (const auto& item : *f)
    if (!item.is_object() && std::string(name) != "entryIds") invalidImport(where + "." + name + " must hold records");
  return *f;
}

std::string importIdOf(const Json& record, const std::string& where) {
  const Json* id = field(record, "_id");
  if (!id || !id->is_string() || id->get<std::string>().empty()) invalidImport(where + " has no _id");
  return id->get<std::string>();
}

// Absent fields are skipped instead of being written as null, so the stored record has no field
// the export lacked.
void copyImportFields(Json& out, const Json& source, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (const Json* f = field(source, name)) out[name] = *f;
}

// The digest belongs to the exported form and must not end up among the stored options, where
// addGroup would compare it like an option. A missing or non-object value becomes an empty object,
// so callers can iterate at once.
Json withoutHash(const Json* value) {
  Json out = value && value->is_object() ? *value : Json::object();
  out.erase("hash");
  return out;
}

// Takes the first text of a name list, or a name given as plain text; anything else yields an
// empty text instead of an error.
std::string firstText(const Json& entry) {
  const Json* names = field(entry, "name");
  if (names && names->is_array() && !names->empty() && (*names)[0].is_string()) return (*names)[0].get<std::string>();
  if (names && names->is_string()) return names->get<std::string>();
  return "";
}

// Reverses the export of one entry, with the type deciding which fields are rebuilt. An unknown
// type ends the import. A removed mark is not handled here; entryFlags turns it into a
// deactivation once the disciplines exist.
Json importEntry(const Json& e) {
  std::string id = importIdOf(e, "entry");
  std::string type = str(e, "type");
  Json out = Json::object();
  out["_id"] = id;
  out["type"] = type;
  if (type == "player") {
    std::string name = firstText(e);
    // The exported name is one text, so it is split at its last blank: "Ann Lee Fox" gives first
    // name "Ann Lee" and last name "Fox". Without a blank the whole text becomes the first name
    // and the last name stays empty.
    std::size_t blank = name.rfind(' ');
    out["firstName"] = blank == std::string::npos ? name : name.substr(0, blank);
    out["lastName"] = blank == std::string::npos ? std::string() : name.substr(blank + 1);
    out["categories"] = Json::array();
    out["reference"] = Json::array();
  } else if (type == "player_name") {
    out["name"] = firstText(e);
  } else if (type == "team_name") {
    std::string joined;
    const Json* names = field(e, "name");
    if (names && names->is_array())
      for (std::size_t k = 0; k < names->size(); ++k) {
        // The separator goes in front of every part but the first, so ["A", "B"] becomes "A / B".
        if (k) joined += " / ";
        if ((*names)[k].is_string()) joined += (*names)[k].get<std::string>();
      }
    out["name"] = joined;
    out["reference"] = Json::array();
  } else if (type == "team") {
    const Json* players = field(e, "players");
    // A team is stored by its player ids, which cannot be recovered from its name, so an export
    // without them has to be refused.
    if (!players || !players->is_array() || players->empty())
      throw EngineError("Team entry " + id + " has no players; export version too old for import");
    for (const auto& p : *players)
      if (!p.is_string()) invalidImport("team entry " + id + " has a player that is no id");
    out["players"] = *players;
  } else {
    throw EngineError("Unknown entry type: " + type);
  }
  if (flag(e, "paused")) out["paused"] = true;
  return out;
}

// Digits only, as a number; nothing otherwise.
std::optional<Json> integerText(const std::string& s) {
  // Fifteen digits stay far below the range of long long, so the loop cannot overflow, and the
  // value is still exact as a double. Longer text counts as no number.
  if (s.empty() || s.size() > 15) return std::nullopt;
  long long value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return Json(value);
}

// The round's name and name parameters back from its round name key.
void parseRoundName(const Json& round, Json& out) {
  const Json* key = field(round, "name");
  if (!key || !key->is_string()) return;
  std::string k = key->get<std::string>();
  // A round without name is exported as its index + 1, so key "1" at index 0 means there is no
  // name to restore. This test must come first, or the fallback at the end would store "1" as a
  // name.
  if (k == jsNumberToString(number(round, "index") + 1)) return;
  auto startsWith = [&](const std::string& prefix) { return k.compare(0, prefix.size(), prefix) == 0; };
  if (startsWith("FINALS-1-")) {
    // The 9 is the length of the prefix: "FINALS-1-8" gives denominator 8. When the rest is not a
    // number, as in "FINALS-1-x", control falls through and the whole key is kept as a plain name.
    if (auto n = integerText(k.substr(9))) {
      out["name"] = "FINALS";
      out["nameParams"] = {{"denominator", *n}};
      return;
    }
  }
  for (const char* bracket : {"WINNER_BRACKET", "LOSER_BRACKET"}) {
    // The dash is part of the tested prefix, so the bare bracket name does not match.
    // "LOSER_BRACKET-2" gives the name "LOSER_BRACKET" with index 2.
    std::string prefix = std::string(bracket) + "-";
    if (startsWith(prefix))
      if (auto i = integerText(k.substr(prefix.size()))) {
        out["name"] = bracket;
        out["nameParams"] = {{"index", *i}};
        return;
      }
  }
  if (startsWith("DIRECT_PLAYOFFS_PLACE-")) {
    // 22 is the length of the prefix including its dash. "DIRECT_PLAYOFFS_PLACE-3-4" leaves "3-4",
    // which is cut at the first dash into winner 3 and loser 4; both must be numbers for the key
    // to be taken apart.
    std::string rest = k.substr(22);
    std::size_t dash = rest.find('-');
    if (dash != std::string::npos) {
      auto w = integerText(rest.substr(0, dash));
      auto l = integerText(rest.substr(dash + 1));
      if (w && l) {
        out["name"] = "DIRECT_PLAYOFFS_PLACE";
        out["nameParams"] = {{"winner", *w}, {"loser", *l}};
        return;
      }
    }
  }
  // Reached by custom names and by keys that only resemble a known pattern; neither gets
  // nameParams.
  out["name"] = k;
}

// The export carries the standings configuration on the groups while the stage record holds one,
// so the first group speaks for the stage. A stage without groups gets a fixed configuration
// without columns. Of each column just the three listed fields are kept.
Json stageStandingsConfig(const Json& groups) {
  Json config = Json::object();
  if (groups.empty()) {
    config["columns"] = Json::array();
    config["direction"] = "rtl";
    config["hidePaused"] = false;
    config["hideRemoved"] = false;
    return config;
  }
  const Json* source = field(groups[0], "standingsConfig");
  Json columns = Json::array();
  if (source)
    for (const auto& c : importListAt(*source, "columns", "standingsConfig")) {
      Json column = Json::object();
      copyImportFields(column, c, {"_id", "sort", "visible"});
      columns.push_back(std::move(column));
    }
  config["columns"] = std::move(columns);
  if (source) copyImportFields(config, *source, {"direction", "hidePaused", "hideRemoved"});
  return config;
}

// Lives for a single run() inside import(): it borrows the shape and the persistence and owns
// nothing but the tournament id.
class Importer {
 public:
  Importer(const Json& shape, PersistenceService& p, std::string tournamentId)
      : shape_(shape), p_(p), tid_(std::move(tournamentId)) {}

  void run() {
    addTournament();
    addEntries();
    const Json& disciplines = importListAt(shape_, "disciplines", "export");
    std::vector<std::string> disciplineIds;
    // Reading the ids up front reports a discipline without _id before any discipline is added,
    // and addCourts needs the complete list.
    for (const auto& d : disciplines) disciplineIds.push_back(importIdOf(d, "discipline"));
    for (std::size_t i = 0; i < disciplines.size(); ++i) addDiscipline(disciplines[i], i);
    // Courts come after the disciplines because addCourts collects the groups from the store and
    // looks up the current matches there.
    addCourts(disciplineIds);
    entryFlags(disciplines);
  }

 private:
  // Hands a finished record straight to the change handler, without the writer in between. That is
  // why callers run the limits checks themselves before they call this.
  void apply(const char* type, Json payload) { p_.changeHandler.applyChange(makeChange(type, std::move(payload))); }

  void addTournament() {
    Json t = Json::object();
    copyImportFields(t, shape_,
                     {"_id", "code", "sport", "name", "description", "startTime", "endTime", "locationId", "seriesId",
                      "entryFee", "entryFeeCurrency"});
    t["options"] = withoutHash(field(shape_, "options"));
    copyImportFields(t, shape_, {"state", "stateDetail", "ownerId", "adminIds", "createdAt", "updatedAt"});
    p_.writer.addTournament(t);
  }

  void addEntries() {
    Json entries = Json::array();
    for (const auto& e : importListAt(shape_, "entries", "export")) entries.push_back(importEntry(e));
    p_.writer.addEntries(entries);
  }

  void addDiscipline(const Json& d, std::size_t i) {
    std::string disciplineId = importIdOf(d, "discipline");
    Json record = Json::object();
    record["_id"] = disciplineId;
    record["tournamentId"] = tid_;
    // The exported discipline has no order field, so its position in the list becomes the order;
    // stages and matches are treated the same way.
    record["order"] = i;
    copyImportFields(record, d, {"name", "shortName", "entryType"});
    if (flag(d, "finished")) record["finished"] = true;
    apply(change::ADD_DISCIPLINE, Json{{"discipline", record}});

    std::vector<std::string> entryIds;
    if (const Json* ids = field(d, "entryIds"); ids && !ids->is_null()) {
      if (!ids->is_array()) invalidImport("discipline " + disciplineId + ".entryIds must be a list");
      entryIds = stringsOf(*ids);
    }
    const Json& stages = importListAt(d, "stages", "discipline " + disciplineId);
    for (std::size_t j = 0; j < stages.size(); ++j) addStage(disciplineId, stages[j], j, entryIds);
  }

  // Works in four steps: the stage, then its groups, then the entry assignments, which may name a
  // group, and last the draw order and rounds of each group.
  void addStage(const std::string& disciplineId, const Json& s, std::size_t j,
                const std::vector<std::string>& disciplineEntries) {
    std::string stageId = importIdOf(s, "stage");
    std::string where = "stage " + stageId;
    const Json& groups = importListAt(s, "groups", where);
    Json stageOptions = withoutHash(field(s, "options"));
    // Checked before ADD_STAGE is applied, so options beyond the limits never reach the store.
    limits::checkStageOptions(stageOptions);
    std::string stageMode = str(s, "tournamentMode");
    Json record = Json::object();
    record["_id"] = stageId;
    record["tournamentId"] = tid_;
    record["disciplineIds"] = Json::array({disciplineId});
    record["order"] = j;
    copyImportFields(record, s, {"name"});
    record["options"] = stageOptions;
    record["standingsConfig"] = stageStandingsConfig(groups);
    copyImportFields(record, s, {"tournamentMode", "state"});
    apply(change::ADD_STAGE, Json{{"stage", record}});

    // Group of each entry by its standings row.
    std::map<std::string, std::string> groupOfEntry;
    for (const auto& g : groups) {
      std::string groupId = importIdOf(g, "group");
      addGroup(disciplineId, stageId, stageMode, stageOptions, g);
      // The standings rows are what ties an entry to its group here. emplace does not overwrite,
      // so an entry listed in two groups stays with the first.
      for (const auto& row : importListAt(g, "standings", "group " + groupId))
        groupOfEntry.emplace(str(row, "entryId"), groupId);
    }

    for (const auto& entryId : disciplineEntries) {
      auto it = groupOfEntry.find(entryId);
      // The first stage takes every entry of the discipline, those without a standings row with no
      // group. Later stages take just the entries found in their standings. With entries a, b, c,
      // a first stage listing a and b, and a second listing a, c is assigned to the first stage
      // without group and only a reaches the second.
      if (j > 0 && it == groupOfEntry.end()) continue;
      p_.writer.assignEntries({entryId}, tid_, disciplineId, stageId,
                              it == groupOfEntry.end() ? OptId() : OptId(it->second), false);
    }

    // Runs after the assignments, so that updateDrawOrder meets a group whose entries are already
    // in place.
    for (const auto& g : groups) addGroupContent(stageId, g);
  }

  // Stores on the group only what differs from its stage: the tournament mode when it is another
  // one, and the options that deviate. A group equal to its stage gets neither field.
  void addGroup(const std::string& disciplineId, const std::string& stageId, const std::string& stageMode,
                const Json& stageOptions, const Json& g) {
    Json record = Json::object();
    record["_id"] = importIdOf(g, "group");
    record["tournamentId"] = tid_;
    record["disciplineIds"] = Json::array({disciplineId});
    record["stageId"] = stageId;
    copyImportFields(record, g, {"order", "name", "state"});
    if (const Json* mode = field(g, "tournamentMode");
        mode && mode->is_string() && mode->get<std::string>() != stageMode)
      record["tournamentMode"] = *mode;
    Json own = Json::object();
    Json groupOptions = withoutHash(field(g, "options"));
    limits::checkStageOptions(groupOptions);
    for (auto it = groupOptions.begin(); it != groupOptions.end(); ++it) {
      const Json* inStage = field(stageOptions, it.key().c_str());
      // Values are compared by their serialized text, nested ones as a whole. With stage options
      // {a: 1, b: 2} and group options {a: 1, b: 3} the group keeps {b: 3}.
      if (!inStage || jsonStringify(*inStage) != jsonStringify(it.value())) own[it.key()] = it.value();
    }
    if (!own.empty()) record["options"] = std::move(own);
    apply(change::ADD_GROUP, Json{{"group", record}});
  }

  // Restores the draw order from the standings rows, then adds each round followed by its matches.
  void addGroupContent(const std::string& stageId, const Json& g) {
    std::string groupId = str(g, "_id");
    std::string where = "group " + groupId;
    const Json& rows = importListAt(g, "standings", where);
    // The draw order is restored only if there are rows and each has a startIndex of 0 or more; a
    // single row without one leaves the order untouched, since a partial order could not place
    // that entry.
    bool seeded = !rows.empty();
    for (const auto& row : rows) {
      const Json* start = field(row, "startIndex");
      seeded = seeded && start && start->is_number() && start->get<double>() >= 0;
    }
    if (seeded) {
      std::vector<const Json*> sorted;
      for (const auto& row : rows) sorted.push_back(&row);
      // Sorting pointers avoids copying the rows, and the stable sort keeps rows with equal
      // startIndex as listed. Rows a:2, b:0, c:1 give the order b, c, a.
      std::stable_sort(sorted.begin(), sorted.end(), [](const Json* a, const Json* b) {
        return (*a)["startIndex"].get<double>() < (*b)["startIndex"].get<double>();
      });
      std::vector<std::string> order;
      for (const Json* row : sorted) order.push_back(str(*row, "entryId"));
      p_.writer.updateDrawOrder(groupId, order);
    }

    Json groupOrder = field(g, "order") ? g["order"] : Json();
    for (const auto& r : importListAt(g, "rounds", where)) {
      std::string roundId = importIdOf(r, "round");
      Json round = Json::object();
      round["_id"] = roundId;
      round["tournamentId"] = tid_;
      round["stageId"] = stageId;
      round["groupId"] = groupId;
      round["groupOrder"] = groupOrder;
      const Json* index = field(r, "index");
      if (index && !index->is_number()) invalidImport("round " + roundId + " has an index that is no number");
      // One value serves as order and index of the round and as roundOrder of its matches, which
      // keeps the three in step. A round without index counts as 0.
      Json idx = index ? *index : Json(0);
      round["order"] = idx;
      round["index"] = idx;
      parseRoundName(r, round);
      apply(change::ADD_ROUND, Json{{"round", round}});

      Json matches = Json::array();
      const Json& list = importListAt(r, "matches", "round " + roundId);
      for (std::size_t k = 0; k < list.size(); ++k) {
        const Json& m = list[k];
        Json match = Json::object();
        match["_id"] = importIdOf(m, "match");
        match["tournamentId"] = tid_;
        match["stageId"] = stageId;
        match["groupId"] = groupId;
        match["roundId"] = roundId;
        match["roundOrder"] = idx;
        match["order"] = k;
        copyImportFields(match, m, {"entries", "entryIds", "state", "encounters"});
        const Json* confirmations = field(m, "confirmations");
        // Unlike the copied fields, confirmations are always written; missing or null becomes an
        // empty list.
        match["confirmations"] = confirmations && !confirmations->is_null() ? *confirmations : Json::array();
        copyImportFields(match, m, {"adminConfirmation", "startTime", "endTime", "winner", "draw", "points"});
        matches.push_back(std::move(match));
      }
      // The matches of a round go in as one change, after the round they refer to. An empty round
      // produces no such change.
      if (!matches.empty()) apply(change::ADD_MATCHES, Json{{"matches", matches}});
    }
  }

  void addCourts(const std::vector<std::string>& disciplineIds) {
    const Json& courts = importListAt(shape_, "courts", "export");
    if (courts.empty()) return;
    // The first argument is 0 because the store is new and holds no courts yet, so the whole list
    // counts against the limit.
    limits::checkCourtCount(0, static_cast<std::int64_t>(courts.size()));
    Json groupIds = Json::array();
    // The exported court does not say which groups it serves, so each court is given every group
    // now in the store.
    for (const Json* g : p_.store().groups.all()) groupIds.push_back(str(*g, "_id"));
    Json records = Json::array();
    Json assignments = Json::array();
    Json active = Json::array();
    for (const auto& c : courts) {
      std::string courtId = importIdOf(c, "court");
      Json court = Json::object();
      copyImportFields(court, c, {"_id", "number", "name"});
      records.push_back(std::move(court));
      // Must keep the same form as the assignment id in CourtManager, "<court>_<tournament>", or
      // the manager would address another record for the same pair.
      assignments.push_back(Json{{"_id", courtId + "_" + tid_},
                                 {"tournamentId", tid_},
                                 {"courtId", courtId},
                                 {"active", flag(c, "active")},
                                 {"disciplineIds", toJsonList(disciplineIds)},
                                 {"groupIds", groupIds}});
      auto matchId = optStr(c, "currentMatchId");
      auto stageId = optStr(c, "currentStageId");
      auto groupId = optStr(c, "currentGroupId");
      // The export writes these three ids only while an announced match is on the court, so a
      // court lacking one of them is treated as free. For the same reason `announced` can be set
      // to true below.
      if (!matchId || !stageId || !groupId) continue;
      const Json* m = p_.store().matches.get(*matchId);
      if (!m) continue;
      Json am = Json::object();
      am["courtId"] = courtId;
      am["matchId"] = *matchId;
      am["tournamentId"] = tid_;
      am["stageId"] = *stageId;
      am["groupId"] = *groupId;
      // Taken from the match just stored, since the exported court does not carry the entries.
      am["entryIds"] = field(*m, "entryIds") ? (*m)["entryIds"] : Json::array();
      am["announced"] = true;
      active.push_back(std::move(am));
    }
    p_.writer.addCourts(records);
    p_.writer.saveCourtAssignments(assignments);
    if (!active.empty()) apply(change::ADD_ACTIVE_MATCHES, Json{{"activeMatches", active}});
  }

  // Comes last in run(), when the entries are assigned to their stages. An entry that is both
  // paused and removed is paused first.
  void entryFlags(const Json& disciplines) {
    const Json& entries = importListAt(shape_, "entries", "export");
    for (const auto& e : entries)
      if (flag(e, "paused")) p_.writer.pauseEntry(str(e, "_id"));
    for (const auto& e : entries) {
      if (!flag(e, "removed")) continue;
      std::string id = str(e, "_id");
      // Removal is recorded per discipline: an entry listed in two disciplines is deactivated in
      // both, and one listed in none stays as it is.
      for (const auto& d : disciplines)
        if (listHas(d, "entryIds", id)) p_.writer.deactivateEntry(id, str(d, "_id"));
    }
  }

  const Json& shape_;
  PersistenceService& p_;
  std::string tid_;
};

}  // namespace

ImportResult TournamentImporter::import(const Json& exportShape, ImportOptions options) {
  if (!exportShape.is_object()) invalidImport("the export must be an object");
  ImportResult result;
  result.tournamentId = importIdOf(exportShape, "the export");
  result.store = std::make_unique<TournamentRepos>(result.tournamentId, options.streamsEnabled);
  ChangeHandlerOptions handlerOptions;
  handlerOptions.manualMode = true;
  // The persistence works on *result.store. The store sits behind its own pointer, so returning
  // the result does not move it away from under the persistence.
  result.persistence = standings::persistenceWithStandings(*result.store, handlerOptions);
  // Must precede the first write, so that everything the Importer does is gathered under this one
  // transaction name.
  result.persistence->prepareTransaction(kImportTransactionName);
  Importer(exportShape, *result.persistence, result.tournamentId).run();
  result.persistence->recalculateStandings();
  result.transactions = result.persistence->createTransaction();
  return result;
}

}  // namespace zel
