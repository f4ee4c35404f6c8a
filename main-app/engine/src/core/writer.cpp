/*
 * Turns tournament operations into change records and hands each one to the change handler; the
 * store is only read here, never written directly. A typical method checks the ids it was given
 * against the store, builds a payload, and passes it to write. Several methods read the store
 * again right after a write, so they rely on the handler having applied the change by the time
 * applyChange returns. Some operations produce several changes, whose order matters, and some
 * produce none when there is nothing to do.
 */
#include "core/writer.hpp"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

#include "core/changes.hpp"
#include "core/entries.hpp"
#include "core/ids.hpp"
#include "core/record.hpp"
#include "util/errors.hpp"
#include "util/log.hpp"

namespace zel {

namespace {

// An object of the given fields in order; fields holding absent() are left out.
Json obj(std::initializer_list<std::pair<const char*, Json>> fields) {
  // A null value is kept as a null field; only a discarded value is left out. Callers that want
  // null to mean "not given" pass it through orAbsent first.
  Json o = Json::object();
  for (const auto& [k, v] : fields)
    if (!v.is_discarded()) o[k] = v;
  return o;
}

Json optionalId(const OptId& id) { return id ? Json(*id) : absent(); }
// Folds null and discarded into one case, so that an optional argument left null does not show up
// in the payload at all.
Json orAbsent(const Json& v) { return v.is_null() || v.is_discarded() ? absent() : v; }

Json ids(const std::vector<std::string>& list) { return toJsonList(list); }

// Shortens a kind for error messages: "matchId" becomes "match". The length test leaves a bare
// "Id" whole instead of turning it into an empty name.
std::string kindName(const std::string& kind) {
  if (kind.size() > 2 && kind.compare(kind.size() - 2, 2, "Id") == 0) return kind.substr(0, kind.size() - 2);
  return kind;
}

// Maps an id kind to the collection that must hold it. A new kind passed to checkIds needs a line
// here, or checkIds throws "Unknown id kind". The kind "tournamentId" is missing on purpose of
// order: checkIds deals with it before it asks here.
const Collection* collectionOf(const TournamentRepos& store, const std::string& kind) {
  if (kind == "disciplineId") return &store.disciplines;
  if (kind == "stageId") return &store.stages;
  if (kind == "groupId") return &store.groups;
  if (kind == "roundId") return &store.rounds;
  if (kind == "matchId") return &store.matches;
  if (kind == "entryId") return &store.entries;
  if (kind == "courtId") return &store.courts;
  return nullptr;
}

// Works on a copy, so the caller's patch keeps its _id. A patch that is no object becomes an empty
// one, and erasing a key that is not there does nothing.
Json withoutId(const Json& patch) {
  Json p = patch.is_object() ? patch : Json::object();
  p.erase("_id");
  return p;
}

}  // namespace

// Store and handler are held by reference and must outlive the writer. A null clock falls back to
// the system clock and an empty byte source to cryptoRandomBytes; passing both makes times and new
// ids predictable, for instance in tests.
TournamentWriter::TournamentWriter(TournamentRepos& store, ChangeHandler& handler, const Clock* clock,
                                   ByteSource idBytes)
    : store_(store),
      handler_(handler),
      clock_(clock ? clock : &SystemClock::instance()),
      idBytes_(idBytes ? std::move(idBytes) : ByteSource(cryptoRandomBytes)) {}

// The single way out of this class: each change passes through here to the handler. The payload is
// moved along, which is what lets updateStandings hand over large lists without copying them.
void TournamentWriter::write(const char* type, Json payload) {
  handler_.applyChange(makeChange(type, std::move(payload)));
}

std::string TournamentWriter::nextId() const { return newId(idBytes_); }

std::string TournamentWriter::now() const { return isoTime(clock_->now()); }

// Throws on the first id that the store does not hold, which is why callers run it before their
// first write. A value may be one id or a list of ids of the same kind, and an empty list passes.
void TournamentWriter::checkIds(const std::vector<std::pair<std::string, Json>>& pairs) const {
  for (const auto& [kind, value] : pairs) {
    std::vector<Json> values;
    if (value.is_array())
      values.assign(value.begin(), value.end());
    else
      values.push_back(value);
    for (const Json& v : values) {
      // Null and discarded values count as "not given", so callers can pass optional ids such as
      // groupId without testing them first.
      if (v.is_null() || v.is_discarded()) continue;
      // A value that is no string is turned into text only for the error message: the number 7
      // reads as (7) there and is then refused by the type test below.
      std::string id = v.is_string() ? v.get<std::string>() : v.dump();
      if (kind == "tournamentId") {
        // The result is not used, so only an exception from this lookup can stop the caller.
        store_.findTournamentById(id);
        continue;
      }
      const Collection* c = collectionOf(store_, kind);
      if (!c) throw EngineError("Unknown id kind: " + kind);
      if (!v.is_string() || !c->has(id))
        throw EngineError("ID Validation failed: " + kindName(kind) + " (" + id + ") not found");
    }
  }
}

// Makes sure that each player named by a team is either in the store or in the same list.
void TournamentWriter::checkTeams(const Json& entries) const {
  if (!entries.is_array()) return;
  // The ids are collected in a first pass, so the order within the list does not matter: a team
  // may stand before its players, as in [team T with players A and B, A, B].
  std::set<std::string> given;
  for (const auto& e : entries)
    if (auto id = optStr(e, "_id")) given.insert(*id);
  for (const auto& e : entries) {
    if (str(e, "type") != "team") continue;
    // Empty player ids are skipped, so a team with an open place passes.
    for (const auto& p : strings(e, "players"))
      if (!p.empty() && !given.count(p) && !store_.entries.has(p))
        throw EngineError("ID Validation failed: entry (" + str(e, "_id") + ") references missing player (" + p + ")");
  }
}

Json TournamentWriter::addTournament(const Json& tournament) {
  write(change::ADD_TOURNAMENT, obj({{"tournament", tournament}}));
  // Reads the record back from the store, so the caller gets what the handler made of the change
  // and not its own input.
  return *store_.tournament();
}

Json TournamentWriter::updateTournament(const std::string& tournamentId, const Json& patch) {
  checkIds({{"tournamentId", tournamentId}});
  write(change::UPDATE_TOURNAMENT, obj({{"tournamentId", tournamentId}, {"tournament", patch}}));
  return *store_.tournament();
}

Json TournamentWriter::addDiscipline(const std::string& tournamentId, const Json& fields) {
  checkIds({{"tournamentId", tournamentId}});
  // The caller's fields are copied first and the fixed ones set after them, so an _id,
  // tournamentId or order in the input is overwritten.
  Json record = fields.is_object() ? fields : Json::object();
  record["_id"] = nextId();
  record["tournamentId"] = tournamentId;
  // The count before the write serves as the zero-based position: with three disciplines counted,
  // the new one gets order 3.
  record["order"] = store_.disciplineCount(tournamentId);
  write(change::ADD_DISCIPLINE, obj({{"discipline", record}}));
  return record;
}

Json TournamentWriter::updateDiscipline(const std::string& disciplineId, const Json& patch) {
  checkIds({{"disciplineId", disciplineId}});
  write(change::UPDATE_DISCIPLINE, obj({{"disciplineId", disciplineId}, {"discipline", patch}}));
  return *store_.disciplines.get(disciplineId);
}

void TournamentWriter::deleteDiscipline(const std::string& disciplineId) {
  checkIds({{"disciplineId", disciplineId}});
  write(change::REMOVE_DISCIPLINE, obj({{"disciplineId", disciplineId}}));
}

Json TournamentWriter::addStage(const std::string& tournamentId, const std::vector<std::string>& disciplineIds,
                                const Json& fields) {
  checkIds({{"tournamentId", tournamentId}, {"disciplineId", ids(disciplineIds)}});
  Json record = fields.is_object() ? fields : Json::object();
  record["_id"] = nextId();
  record["tournamentId"] = tournamentId;
  record["disciplineIds"] = ids(disciplineIds);
  // The position is counted within the first discipline only, even when the stage belongs to
  // several. Without any discipline there is nothing to count and the order is 0.
  record["order"] = disciplineIds.empty() ? 0 : store_.stageCount(disciplineIds.front());
  // Set after the caller's fields were copied, so a new stage starts as planned whatever state the
  // input carried.
  record["state"] = "planned";
  write(change::ADD_STAGE, obj({{"stage", record}}));
  return record;
}

Json TournamentWriter::updateStage(const std::string& stageId, const Json& patch) {
  checkIds({{"stageId", stageId}});
  write(change::UPDATE_STAGE, obj({{"stageId", stageId}, {"stage", patch}}));
  return *store_.stages.get(stageId);
}

void TournamentWriter::removeStage(const std::string& stageId) {
  checkIds({{"stageId", stageId}});
  write(change::REMOVE_STAGE, obj({{"stageId", stageId}}));
}

Json TournamentWriter::addGroup(const std::string& tournamentId, const std::vector<std::string>& disciplineIds,
                                const std::string& stageId, const Json& fields) {
  checkIds({{"tournamentId", tournamentId}, {"disciplineId", ids(disciplineIds)}, {"stageId", stageId}});
  Json record = fields.is_object() ? fields : Json::object();
  record["_id"] = nextId();
  record["tournamentId"] = tournamentId;
  record["disciplineIds"] = ids(disciplineIds);
  record["stageId"] = stageId;
  // Counted within the stage, so the numbering of groups starts again at 0 in each stage.
  record["order"] = store_.groupCount(stageId);
  write(change::ADD_GROUP, obj({{"group", record}}));
  return record;
}

void TournamentWriter::removeGroup(const std::string& groupId) {
  checkIds({{"groupId", groupId}});
  // Two changes in a fixed order: the group's data goes while the group itself is still there,
  // then the group. removeGroupData writes the first of them alone.
  write(change::REMOVE_GROUP_DATA, obj({{"groupId", groupId}}));
  write(change::REMOVE_GROUP, obj({{"groupId", groupId}}));
}

void TournamentWriter::removeGroupData(const std::string& groupId) {
  checkIds({{"groupId", groupId}});
  write(change::REMOVE_GROUP_DATA, obj({{"groupId", groupId}}));
}

Json TournamentWriter::updateGroup(const std::string& groupId, const Json& patch) {
  checkIds({{"groupId", groupId}});
  write(change::UPDATE_GROUP, obj({{"groupId", groupId}, {"group", patch}}));
  return *store_.groups.get(groupId);
}

Json TournamentWriter::addRound(const std::string& tournamentId, const std::string& stageId, const std::string& groupId,
                                const Json& groupOrder, const Json& fields) {
  checkIds({{"tournamentId", tournamentId}, {"stageId", stageId}, {"groupId", groupId}});
  Json record = fields.is_object() ? fields : Json::object();
  record["_id"] = nextId();
  record["tournamentId"] = tournamentId;
  record["stageId"] = stageId;
  record["groupId"] = groupId;
  // The group's own position is stored as the caller gave it and is not compared with the group in
  // the store. The round's order, in contrast, is counted here.
  record["groupOrder"] = groupOrder;
  record["order"] = store_.roundCount(groupId);
  write(change::ADD_ROUND, obj({{"round", record}}));
  return record;
}

void TournamentWriter::removeRound(const std::string& roundId) {
  checkIds({{"roundId", roundId}});
  // The ids are copied out before anything is written, because the pointers from where() lead into
  // the collection that removeMatches is about to change. The matches go first and the round last;
  // a round without matches needs only the second change.
  std::vector<std::string> matchIds;
  for (const Json* m : store_.matches.where("roundId", roundId)) matchIds.push_back(str(*m, "_id"));
  removeMatches(matchIds);
  write(change::REMOVE_ROUND, obj({{"roundId", roundId}}));
}

Json TournamentWriter::updateRound(const std::string& roundId, const Json& patch) {
  checkIds({{"roundId", roundId}});
  write(change::UPDATE_ROUND, obj({{"roundId", roundId}, {"round", patch}}));
  return *store_.rounds.get(roundId);
}

Json TournamentWriter::addMatches(const std::string& tournamentId, const std::string& stageId,
                                  const std::string& groupId, const std::string& roundId, const Json& roundOrder,
                                  const Json& matches) {
  checkIds({{"tournamentId", tournamentId}, {"stageId", stageId}, {"groupId", groupId}, {"roundId", roundId}});
  Json out = Json::array();
  if (!matches.is_array() || matches.empty()) return out;
  // Read once, because nothing is written until the whole list is built. With 4 matches in the
  // round and 3 new ones, the orders are 4, 5 and 6.
  std::size_t base = store_.matchCount(roundId);
  for (std::size_t k = 0; k < matches.size(); ++k) {
    Json record = Json::object();
    // Unlike the other add methods, this one lets a match bring its own _id and draws a new one
    // only when the field is missing.
    if (!field(matches[k], "_id")) record["_id"] = nextId();
    record["tournamentId"] = tournamentId;
    record["stageId"] = stageId;
    record["groupId"] = groupId;
    record["roundId"] = roundId;
    record["roundOrder"] = roundOrder;
    record["order"] = base + k;
    // Merged in after the defaults above, where addStage or addRound set their fixed fields after
    // the caller's. An element that is no object adds nothing and leaves a match made of the
    // defaults.
    if (matches[k].is_object()) mergeInto(record, matches[k]);
    out.push_back(record);
  }
  write(change::ADD_MATCHES, obj({{"matches", out}}));
  return out;
}

void TournamentWriter::removeMatches(const std::vector<std::string>& matchIds) {
  // Checked as a whole, so one unknown id stops the removal of all. An empty list writes no
  // change.
  checkIds({{"matchId", ids(matchIds)}});
  if (matchIds.empty()) return;
  write(change::REMOVE_MATCHES, obj({{"matchIds", ids(matchIds)}}));
}

// The id travels beside the patch and is taken out of it, so a patch cannot give a match a
// different id.
void TournamentWriter::updateMatch(const std::string& matchId, const Json& patch) {
  checkIds({{"matchId", matchId}});
  write(change::UPDATE_MATCH, obj({{"matchId", matchId}, {"match", withoutId(patch)}}));
}

void TournamentWriter::updateMatches(const Json& partialMatches) {
  if (!partialMatches.is_array()) throw EngineError("Matches must be a list");
  std::vector<std::string> matchIds;
  for (const auto& m : partialMatches) matchIds.push_back(str(m, "_id"));
  // All ids are checked before the first update. Without this, an unknown third id would be
  // noticed only after two matches had been written, since each match is a change of its own.
  checkIds({{"matchId", ids(matchIds)}});
  for (std::size_t k = 0; k < matchIds.size(); ++k) updateMatch(matchIds[k], withoutId(partialMatches[k]));
}

void TournamentWriter::addEntry(const Json& entry) {
  // The entry is wrapped in a list so that the same team check serves here and in addEntries.
  // Since it stands alone, a team's players must already be in the store, unless the team names
  // itself.
  checkTeams(Json::array({entry}));
  // An entry that is already stored is left as it is: the call is no update and writes nothing.
  if (store_.entries.has(store_.entries.keyOf(entry))) return;
  write(change::ADD_ENTRY, obj({{"entry", entry}}));
}

void TournamentWriter::addEntries(const Json& entries) {
  if (!entries.is_array()) throw EngineError("Entries must be a list");
  checkTeams(entries);
  Json fresh = Json::array();
  // Catches an id that occurs twice in the list itself, which the store cannot know yet. The first
  // occurrence wins: with A in the store, the list [A, B, B, C] leads to one change holding B and
  // C.
  std::set<std::string> seen;
  for (const auto& e : entries) {
    std::string id = store_.entries.keyOf(e);
    if (store_.entries.has(id) || !seen.insert(id).second) continue;
    fresh.push_back(e);
  }
  if (fresh.empty()) return;
  write(change::ADD_ENTRIES, obj({{"entries", fresh}}));
}

namespace {
std::vector<std::string> fittingIds(const TournamentRepos& store, const Json& entries,
                                    const std::string& disciplineId) {
  // The discipline must exist, because the pointer is used without a test; both callers have run
  // checkIds on it before.
  const Json& discipline = *store.disciplines.get(disciplineId);
  std::string entryType = str(discipline, "entryType");
  std::vector<std::string> out;
  for (const auto& e : entries)
    if (entryFitsEntryType(e, entryType)) out.push_back(str(e, "_id"));
  // Refuses only when not a single entry fits. A partial fit passes quietly: of five entries with
  // three fitting, the three ids are returned and the other two left out. An empty input gives an
  // empty result and no error.
  if (out.empty() && !entries.empty())
    throw EngineError("None of the entries fits the entry type (" + entryType + ") of discipline " + disciplineId);
  return out;
}
}  // namespace

void TournamentWriter::addEntriesToDiscipline(const Json& entries, const std::string& tournamentId,
                                              const std::string& disciplineId, const OptId& stageId,
                                              const OptId& groupId, const Json& meta) {
  checkIds({{"tournamentId", tournamentId},
            {"disciplineId", disciplineId},
            {"stageId", stageId ? Json(*stageId) : Json()},
            {"groupId", groupId ? Json(*groupId) : Json()}});
  // Comes before the assignment, because assignEntries checks the entry ids against the store.
  // Entries that do not fit the discipline are still added to the tournament; they just get no
  // assignment here.
  addEntries(entries);
  std::vector<std::string> fitting = fittingIds(store_, entries, disciplineId);
  if (fitting.empty()) return;
  std::string stage;
  if (stageId) {
    stage = *stageId;
  } else {
    // Without a given stage, the discipline's stage with the lowest order is taken. The strict
    // comparison keeps the first one found when two share the lowest order.
    const Json* first = nullptr;
    for (const Json* s : store_.stages.where("disciplineIds", disciplineId))
      if (!first || number(*s, "order") < number(*first, "order")) first = s;
    // A discipline without stages ends in the same kind of message as a failed id check. The
    // entries have already been added by then.
    if (!first) throw EngineError("ID Validation failed: stage (undefined) not found");
    stage = str(*first, "_id");
  }
  // The false is replaceOrder, so this path never asks for the existing order to be replaced.
  assignEntries(fitting, tournamentId, disciplineId, stage, groupId, false, meta);
}

void TournamentWriter::addEntriesToDisciplinePreRegistration(const Json& entries, const std::string& tournamentId,
                                                             const std::string& disciplineId, const Json& order,
                                                             const Json& meta) {
  checkIds({{"tournamentId", tournamentId}, {"disciplineId", disciplineId}});
  addEntries(entries);
  // Keeps only the entries that are not yet registered for this discipline, so repeating a call
  // with the same list writes nothing the second time.
  std::vector<std::string> fresh;
  for (const auto& id : fittingIds(store_, entries, disciplineId)) {
    bool registered = false;
    // An entry can be registered for several disciplines, so having any registration is not
    // enough; its disciplineId has to match.
    for (const Json* p : store_.preRegistrations.where("entryId", id))
      registered = registered || str(*p, "disciplineId") == disciplineId;
    if (!registered) fresh.push_back(id);
  }
  if (fresh.empty()) return;
  write(change::ADD_PRE_REGISTRATION, obj({{"entryIds", ids(fresh)},
                                           {"tournamentId", tournamentId},
                                           {"disciplineId", disciplineId},
                                           {"order", orAbsent(order)},
                                           {"meta", orAbsent(meta)}}));
}

void TournamentWriter::assignEntries(const std::vector<std::string>& entryIds, const std::string& tournamentId,
                                     const std::string& disciplineId, const std::string& stageId, const OptId& groupId,
                                     bool replaceOrder, const Json& meta) {
  checkIds({{"entryId", ids(entryIds)},
            {"tournamentId", tournamentId},
            {"disciplineId", disciplineId},
            {"stageId", stageId},
            {"groupId", groupId ? Json(*groupId) : Json()}});
  // Placed after the check, so an empty list still throws when the discipline, stage or group is
  // unknown and otherwise does nothing.
  if (entryIds.empty()) return;
  write(change::ASSIGN_ENTRIES, obj({{"entryIds", ids(entryIds)},
                                     {"tournamentId", tournamentId},
                                     {"disciplineId", disciplineId},
                                     {"stageId", stageId},
                                     {"groupId", optionalId(groupId)},
                                     {"replaceOrder", replaceOrder},
                                     {"meta", orAbsent(meta)}}));
}

void TournamentWriter::updateEntryAssignments(const std::vector<std::string>& entryIds, const std::string& stageId,
                                              const OptId& groupId, bool replaceOrder) {
  // Takes no discipline or tournament id: the payload names the entries, the stage and, if given,
  // the group. An empty entry list is not cut short here, in contrast to assignEntries.
  checkIds({{"entryId", ids(entryIds)}, {"stageId", stageId}, {"groupId", groupId ? Json(*groupId) : Json()}});
  write(change::UPDATE_ENTRY_ASSIGNMENTS, obj({{"entryIds", ids(entryIds)},
                                               {"stageId", stageId},
                                               {"groupId", optionalId(groupId)},
                                               {"replaceOrder", replaceOrder}}));
}

void TournamentWriter::unassignEntries(const std::vector<std::string>& entryIds, const std::string& disciplineId) {
  checkIds({{"entryId", ids(entryIds)}});
  if (entryIds.empty()) return;
  write(change::UNASSIGN_ENTRIES, obj({{"entryIds", ids(entryIds)}, {"disciplineId", disciplineId}}));
}

void TournamentWriter::updateAssignmentOrder(const std::vector<std::string>& entryIds, const std::string& disciplineId,
                                             const std::string& stageId) {
  checkIds({{"entryId", ids(entryIds)}, {"disciplineId", disciplineId}, {"stageId", stageId}});
  if (entryIds.empty()) return;
  // The ids are passed on in the order given, and that sequence is the information the change
  // carries.
  write(change::UPDATE_CHECK_IN_ORDER,
        obj({{"entryIds", ids(entryIds)}, {"disciplineId", disciplineId}, {"stageId", stageId}}));
}

void TournamentWriter::updateDrawOrder(const std::string& groupId, const std::vector<std::string>& entryIds) {
  checkIds({{"groupId", groupId}, {"entryId", ids(entryIds)}});
  if (entryIds.empty()) return;
  write(change::UPDATE_DRAW_ORDER, obj({{"groupId", groupId}, {"entryIds", ids(entryIds)}}));
}

void TournamentWriter::updateEntryBuckets(const std::string& entryId, const std::string& disciplineId,
                                          const std::string& stageId, const Json& bucketAssignments) {
  checkIds({{"entryId", entryId}, {"disciplineId", disciplineId}, {"stageId", stageId}});
  write(change::UPDATE_ENTRY_BUCKETS, obj({{"entryId", entryId},
                                           {"disciplineId", disciplineId},
                                           {"stageId", stageId},
                                           {"bucketAssignments", bucketAssignments}}));
}

void TournamentWriter::moveEntryToDiscipline(const std::string& entryId, const std::string& fromDisciplineId,
                                             const std::string& fromStageId, const std::string& toDisciplineId,
                                             const std::string& toStageId, const OptId& groupId) {
  // Source and target ids of the same kind are checked as one list, so the move is refused as a
  // whole if either side is unknown.
  checkIds({{"entryId", entryId},
            {"disciplineId", Json::array({fromDisciplineId, toDisciplineId})},
            {"stageId", Json::array({fromStageId, toStageId})},
            {"groupId", groupId ? Json(*groupId) : Json()}});
  write(change::MOVE_ENTRY_TO_DISCIPLINE, obj({{"entryId", entryId},
                                               {"fromDisciplineId", fromDisciplineId},
                                               {"fromStageId", fromStageId},
                                               {"toDisciplineId", toDisciplineId},
                                               {"toStageId", toStageId},
                                               {"groupId", optionalId(groupId)}}));
}

void TournamentWriter::replaceEntryInDiscipline(const std::string& disciplineId, const std::string& oldEntryId,
                                                const std::string& newEntryId) {
  // Only the new entry has to be in the store. The old id goes into the change unchecked, so an
  // entry that has already left the store can still be replaced.
  checkIds({{"disciplineId", disciplineId}, {"entryId", newEntryId}});
  // The stages are looked up now and written into the change, so the change itself states which
  // stages it concerns.
  std::vector<std::string> stageIds;
  for (const Json* s : store_.stages.where("disciplineIds", disciplineId)) stageIds.push_back(str(*s, "_id"));
  write(change::REPLACE_ENTRY_IN_DISCIPLINE, obj({{"disciplineId", disciplineId},
                                                  {"stageIds", ids(stageIds)},
                                                  {"oldEntryId", oldEntryId},
                                                  {"newEntryId", newEntryId}}));
}

void TournamentWriter::removeEntry(const std::string& entryId) {
  // Removing an unknown entry is logged and otherwise ignored, so the call can be repeated. Only
  // the check stands inside the try: an error from the write itself still reaches the caller.
  try {
    checkIds({{"entryId", entryId}});
  } catch (const EngineError&) {
    zel::log("warn", "TournamentWriter", "Failed to remove entry: " + entryId);
    return;
  }
  write(change::REMOVE_ENTRY, obj({{"entryId", entryId}}));
}

void TournamentWriter::pauseEntry(const std::string& entryId) {
  checkIds({{"entryId", entryId}});
  write(change::PAUSE_ENTRY, obj({{"entryId", entryId}}));
}

void TournamentWriter::unpauseEntry(const std::string& entryId) {
  checkIds({{"entryId", entryId}});
  write(change::UNPAUSE_ENTRY, obj({{"entryId", entryId}}));
}

// Names entry and discipline together, whereas pauseEntry and unpauseEntry carry the entry alone.
void TournamentWriter::deactivateEntry(const std::string& entryId, const std::string& disciplineId) {
  checkIds({{"entryId", entryId}, {"disciplineId", disciplineId}});
  write(change::DEACTIVATE_ENTRY, obj({{"entryId", entryId}, {"disciplineId", disciplineId}}));
}

void TournamentWriter::reactivateEntry(const std::string& entryId, const std::string& disciplineId) {
  checkIds({{"entryId", entryId}, {"disciplineId", disciplineId}});
  write(change::REACTIVATE_ENTRY, obj({{"entryId", entryId}, {"disciplineId", disciplineId}}));
}

void TournamentWriter::markParticipant(const std::string& entryId, const Json& color, const Json& isPublic,
                                       const Json& glow) {
  checkIds({{"entryId", entryId}});
  // A null colour, visibility or glow is left out of the payload and does not appear as null. A
  // false value is kept, since only null and discarded count as not given.
  write(change::MARK_ENTRY, obj({{"entryId", entryId},
                                 {"color", orAbsent(color)},
                                 {"isPublic", orAbsent(isPublic)},
                                 {"glow", orAbsent(glow)}}));
}

void TournamentWriter::updatePreRegistrationBuckets(const std::string& entryId, const std::string& disciplineId,
                                                    const Json& bucketAssignments) {
  checkIds({{"entryId", entryId}, {"disciplineId", disciplineId}});
  write(change::UPDATE_PRE_REGISTRATION_BUCKETS,
        obj({{"entryId", entryId}, {"disciplineId", disciplineId}, {"bucketAssignments", bucketAssignments}}));
}

void TournamentWriter::savePreRegistrationOrder(const std::vector<std::string>& entryIds,
                                                const std::string& disciplineId) {
  checkIds({{"entryId", ids(entryIds)}, {"disciplineId", disciplineId}});
  if (entryIds.empty()) return;
  write(change::UPDATE_PRE_REGISTRATION_ORDER, obj({{"entryIds", ids(entryIds)}, {"disciplineId", disciplineId}}));
}

void TournamentWriter::removePreRegistration(const std::vector<std::string>& entryIds,
                                             const std::string& disciplineId) {
  checkIds({{"entryId", ids(entryIds)}, {"disciplineId", disciplineId}});
  if (entryIds.empty()) return;
  write(change::REMOVE_PRE_REGISTRATION, obj({{"entryIds", ids(entryIds)}, {"disciplineId", disciplineId}}));
}

// Writes only the flags that differ from the stored payments, so saving an unchanged form produces
// no change.
void TournamentWriter::markDisciplinesAsPaid(const std::string& tournamentId, const std::string& playerId,
                                             const Json& flags) {
  if (!flags.is_array()) throw EngineError("Payment flags must be a list");
  Json disciplineIds = Json::array();
  for (const auto& f : flags) disciplineIds.push_back(str(f, "disciplineId"));
  // The player is looked up among the entries, so a player's id has to be an entry id.
  checkIds({{"disciplineId", disciplineIds}, {"entryId", playerId}});
  Json changed = Json::array();
  for (const auto& f : flags) {
    const Json* stored = nullptr;
    for (const Json* p : store_.entryFeePayments.where("playerId", playerId))
      if (str(*p, "disciplineId") == str(f, "disciplineId") && str(*p, "tournamentId") == tournamentId) stored = p;
    const Json* paid = field(f, "paid");
    const Json* storedPaid = stored ? field(*stored, "paid") : nullptr;
    // Equal means that a payment is stored and that both sides either lack "paid" or hold the same
    // value. If true is stored for discipline D1 and nothing for D2, the flags D1 true and D2 true
    // lead to a change with D2 only.
    bool same = stored && ((paid == nullptr && storedPaid == nullptr) || (paid && storedPaid && *paid == *storedPaid));
    if (!same) changed.push_back(f);
  }
  if (changed.empty()) return;
  write(change::MARK_DISCIPLINES_PAID, obj({{"playerId", playerId}, {"paymentFlags", changed}}));
}

// Compares the new rows of a group with the stored ones and writes only the difference. With A, B
// and C stored, and new rows A with the same hash, B with another hash and D, it removes C and
// updates B and D. An empty list returns at once, so it does not clear the group's standings.
void TournamentWriter::updateStandings(const std::string& groupId, Json rows) {
  if (!rows.is_array() || rows.empty()) return;
  checkIds({{"groupId", groupId}});
  // The rows' ids as they are held (no copies; a row that is moved keeps its text).
  static const std::string kNoRowId;
  // Returns a reference, not a copy, which the views below depend on. The fallback is static so
  // that a reference to it is valid too.
  auto rowIdOf = [](const Json& row) -> const std::string& {
    const Json* id = field(row, "_id");
    return id && id->is_string() ? id->get_ref<const std::string&>() : kNoRowId;
  };
  // The views point at id texts inside rows, so the set may be used only while those rows are in
  // place. Its last use is the search for removed rows, before the loop that moves rows out.
  std::unordered_set<std::string_view> newIds;
  newIds.reserve(rows.size());
  for (const auto& r : rows) newIds.insert(rowIdOf(r));
  Json removed = Json::array();
  for (const Json* row : store_.standings.where("groupId", groupId))
    if (!newIds.count(rowIdOf(*row))) removed.push_back(rowIdOf(*row));
  Json updated = Json::array();
  for (auto& r : rows) {
    const Json* stored = store_.standings.get(rowIdOf(r));
    // Rows carry their hash last.
    const Json* storedHash = stored ? fieldMostlyLast(*stored, "hash") : nullptr;
    const Json* hash = fieldMostlyLast(r, "hash");
    // A row is written when it is new, when either side lacks a hash, or when the hashes differ. A
    // changed row whose hash stayed the same would be skipped. The hash pointer leads into the
    // row, so the comparison must be finished before the row is moved away.
    if (!stored || !storedHash || !hash || *storedHash != *hash) updated.push_back(std::move(r));
  }
  // Removals go out before updates. Each change is written only if it has content, so unchanged
  // standings lead to none at all.
  if (!removed.empty()) write(change::REMOVE_STANDINGS, obj({{"standingIds", removed}}));
  if (!updated.empty()) {
    // Built by hand because obj() takes an initializer list, whose elements are const and would be
    // copied.
    Json payload = Json::object();
    payload["standings"] = std::move(updated);  // the rows are moved, not copied
    write(change::UPDATE_STANDINGS, std::move(payload));
  }
}

void TournamentWriter::updateTournamentOptions(const std::string& tournamentId, const Json& options) {
  checkIds({{"tournamentId", tournamentId}});
  // Unlike updateTournament, an empty set of options writes nothing, and so does a value that is
  // no object.
  if (!options.is_object() || options.empty()) return;
  write(change::UPDATE_TOURNAMENT_OPTIONS, obj({{"tournamentId", tournamentId}, {"options", options}}));
}

void TournamentWriter::addCourts(const Json& courts) {
  // Anything but a filled list is ignored without an error. No ids are checked, as the courts need
  // not be in the store yet.
  if (!courts.is_array() || courts.empty()) return;
  write(change::ADD_COURTS, obj({{"courts", courts}}));
}

void TournamentWriter::removeCourts(const std::vector<std::string>& courtIds) {
  checkIds({{"courtId", ids(courtIds)}});
  if (courtIds.empty()) return;
  write(change::REMOVE_COURTS, obj({{"courtIds", ids(courtIds)}}));
}

void TournamentWriter::saveCourts(const Json& courts) {
  if (!courts.is_array() || courts.empty()) return;
  write(change::SAVE_COURTS, obj({{"courts", courts}}));
}

void TournamentWriter::saveCourtAssignments(const Json& assignments) {
  if (!assignments.is_array() || assignments.empty()) return;
  Json courtIds = Json::array();
  // The field is tested first because [] on a const JSON object must not be used with a missing
  // key. All court ids are gathered and checked together before the single change is written.
  for (const auto& a : assignments) courtIds.push_back(field(a, "courtId") ? a["courtId"] : Json(""));
  checkIds({{"courtId", courtIds}});
  write(change::SAVE_COURT_ASSIGNMENTS, obj({{"assignments", assignments}}));
}

// Puts a match on a court in two changes: first the active match, then the new status of the match
// itself, announced or planned.
void TournamentWriter::addActiveMatch(const std::string& courtId, const std::string& matchId, bool announced) {
  checkIds({{"courtId", courtId}, {"matchId", matchId}});
  const Json* m = store_.matches.get(matchId);
  if (!m) throw EngineError("Match (" + matchId + ") not found");
  // Gives absent() for a field the match lacks, so that obj() leaves it out of the active match.
  auto fieldOf = [&](const char* name) { return field(*m, name) ? (*m)[name] : absent(); };
  // Copies the match's ids into a record of its own before any write, so nothing here reads
  // through the match pointer once the store may have changed.
  Json am = obj({{"courtId", courtId},
                 {"matchId", matchId},
                 {"tournamentId", fieldOf("tournamentId")},
                 {"stageId", fieldOf("stageId")},
                 {"groupId", fieldOf("groupId")},
                 {"entryIds", fieldOf("entryIds")},
                 {"announced", announced}});
  write(change::ADD_ACTIVE_MATCHES, obj({{"activeMatches", Json::array({am})}}));
  // Goes through announceMatches so that the start time is set the same way as for a match
  // announced later. A planned match gets no start time in its change.
  if (announced)
    announceMatches({matchId});
  else
    write(change::PLAN_MATCHES, obj({{"matchIds", Json::array({matchId})}}));
}

void TournamentWriter::announceMatches(const std::vector<std::string>& matchIds) {
  checkIds({{"matchId", ids(matchIds)}});
  if (matchIds.empty()) return;
  // The clock is read once for the whole call, so matches announced together share the same start
  // time.
  write(change::ANNOUNCE_MATCHES, obj({{"matchIds", ids(matchIds)}, {"startTime", now()}}));
}

void TournamentWriter::unannounceMatches(const std::vector<std::string>& matchIds) {
  checkIds({{"matchId", ids(matchIds)}});
  if (matchIds.empty()) return;
  write(change::UNANNOUNCE_MATCHES, obj({{"matchIds", ids(matchIds)}}));
}

void TournamentWriter::unplanMatches(const std::vector<std::string>& matchIds) {
  checkIds({{"matchId", ids(matchIds)}});
  if (matchIds.empty()) return;
  write(change::UNPLAN_MATCHES, obj({{"matchIds", ids(matchIds)}}));
}

void TournamentWriter::removeActiveMatch(const std::string& tournamentId, const std::string& courtId) {
  checkIds({{"courtId", courtId}});
  // Active matches are looked up by court id, so a court holds at most one. A court without an
  // active match ends the call quietly.
  const Json* am = store_.activeMatches.get(courtId);
  if (!am) return;
  std::string matchId = str(*am, "matchId");
  // The entry ids are collected first, because each clearing change alters the very
  // reannouncements this loop walks over. The match id was copied above for the same reason.
  std::vector<std::string> clear;
  for (const Json* r : store_.reannouncements.where("matchId", matchId))
    if (flag(*r, "active")) clear.push_back(str(*r, "entryId"));
  for (const auto& entryId : clear)
    write(change::CLEAR_REANNOUNCEMENTS, obj({{"entryId", entryId}, {"matchId", matchId}}));
  // Written last, after the open reannouncements of the match have been cleared one entry at a
  // time.
  write(change::REMOVE_ACTIVE_MATCHES, obj({{"courtIds", Json::array({courtId})}}));
}

// Writes one removal for all the courts and, unlike removeActiveMatch, no clearing of
// reannouncements before it.
void TournamentWriter::removeActiveMatches(const std::vector<std::string>& courtIds) {
  checkIds({{"courtId", ids(courtIds)}});
  write(change::REMOVE_ACTIVE_MATCHES, obj({{"courtIds", ids(courtIds)}}));
}

void TournamentWriter::removeActiveMatchesFromDisciplines(const std::vector<std::string>& disciplineIds) {
  // All disciplines are checked before the first of the separate changes, so an unknown id among
  // them stops the call with nothing written.
  checkIds({{"disciplineId", ids(disciplineIds)}});
  for (const auto& d : disciplineIds) write(change::REMOVE_ACTIVE_MATCHES_FROM_DISCIPLINE, obj({{"disciplineId", d}}));
}

void TournamentWriter::reannounce(const std::string& entryId, const std::string& matchId) {
  checkIds({{"entryId", entryId}, {"matchId", matchId}});
  // The time is taken here and stored in the change, so applying the change needs no clock.
  write(change::ADD_REANNOUNCEMENT, obj({{"entryId", entryId}, {"matchId", matchId}, {"time", now()}}));
}

void TournamentWriter::clearReannouncements(const std::string& entryId, const std::string& matchId) {
  // Needs both ids in the store. Entry and match together name what is cleared, so calls for the
  // same entry in another match are not addressed.
  checkIds({{"entryId", entryId}, {"matchId", matchId}});
  write(change::CLEAR_REANNOUNCEMENTS, obj({{"entryId", entryId}, {"matchId", matchId}}));
}

}  // namespace zel
