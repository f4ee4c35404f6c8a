#include "standings/standings_store.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

#include "core/changes.hpp"
#include "core/record.hpp"
#include "modes/mode.hpp"
#include "standings/row_hash.hpp"
#include "util/errors.hpp"

namespace zel::standings {

const std::vector<std::string>& standingsTriggerTypes() {
  static const std::vector<std::string> types = {"ADD_ENTRIES",
                                                 "ASSIGN_ENTRIES",
                                                 "UPDATE_ENTRY_ASSIGNMENTS",
                                                 "UNASSIGN_ENTRIES",
                                                 "REPLACE_ENTRY_IN_DISCIPLINE",
                                                 "PAUSE_ENTRY",
                                                 "UNPAUSE_ENTRY",
                                                 "DEACTIVATE_ENTRY",
                                                 "REACTIVATE_ENTRY",
                                                 "UPDATE_CHECK_IN_ORDER",
                                                 "UPDATE_DRAW_ORDER",
                                                 "MOVE_ENTRY_TO_DISCIPLINE",
                                                 "ADD_MATCHES",
                                                 "UPDATE_MATCH",
                                                 "REMOVE_ROUND",
                                                 "UPDATE_STAGE"};
  return types;
}

bool transactionAffectsStandings(const Json& transaction) {
  const Json* changes = field(transaction, "changes");
  if (!changes || !changes->is_array()) return false;
  const auto& types = standingsTriggerTypes();
  for (const Json& change : *changes) {
    const std::string type = str(change, "change");
    if (std::find(types.begin(), types.end(), type) != types.end()) return true;
  }
  return false;
}

GroupStandingsInput groupStandingsInput(const TournamentReader& reader, const std::string& groupId) {
  Json group = reader.groupOrNullById(groupId);
  if (!group.is_object()) throw EngineError("Group not found");
  const std::string stageId = str(group, "stageId");
  Json stage = reader.stageOrNullById(stageId);
  if (!stage.is_object()) throw EngineError("Stage not found");

  GroupStandingsInput in;
  in.tournamentId = str(group, "tournamentId");
  in.mode = reader.effectiveMode(group);
  in.eliminationMode = modes::lookupModeConfig(in.mode).elimination;
  in.options = reader.effectiveGroupOptions(group);
  in.assignments = reader.entryAssignmentsByGroup(groupId, Json{{"includeDeactivated", true}});
  in.rounds = reader.roundsByGroup(groupId);
  in.matches = reader.matchesByGroup(groupId);
  for (const Json& id : reader.pausedEntryIdsByGroup(groupId))
    if (id.is_string()) in.pausedEntries.insert(id.get<std::string>());
  for (const Json& id : reader.deactivatedEntryIdsByDiscipline(strings(group, "disciplineIds")))
    if (id.is_string()) in.deactivatedEntries.insert(id.get<std::string>());
  Json previous = reader.previousStageOrNull(stageId);
  if (previous.is_object()) {
    in.hasPreviousStage = true;
    for (const Json& rows : reader.standingsByStage(str(previous, "_id")))
      for (const Json& row : rows) {
        const std::string entryId = str(row, "entryId");
        if (!in.previousResults.count(entryId))
          in.previousResults[entryId] = row.contains("result") ? row["result"] : Json(-1);
      }
  }
  in.group = std::move(group);
  in.stage = std::move(stage);
  return in;
}

namespace {

std::vector<const Json*> sortedByNumber(std::vector<const Json*> records, const char* name) {
  std::vector<std::pair<double, const Json*>> keyed;
  keyed.reserve(records.size());
  PlacedField number(name);  // records of one kind: the field mostly in one place
  for (const Json* r : records) {
    const Json& value = number.value(*r);
    keyed.emplace_back(value.is_number() ? value.get<double>() : 0, r);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) records[i] = keyed[i].second;
  return records;
}

// The records of one group straight from the store (as groupStandingsInput
// reads them, without copying the group's rounds and matches).
GroupStandingsView groupStandingsView(const TournamentReader& reader, const std::string& groupId) {
  const TournamentRepos& store = reader.store();
  const Json* group = store.groups.get(groupId);
  if (!group || !group->is_object()) throw EngineError("Group not found");
  const std::string stageId = str(*group, "stageId");
  const Json* stage = store.stages.get(stageId);
  if (!stage || !stage->is_object()) throw EngineError("Stage not found");

  GroupStandingsView in;
  in.group = group;
  in.stage = stage;
  in.tournamentId = str(*group, "tournamentId");
  in.mode = reader.effectiveMode(*group);
  in.eliminationMode = modes::lookupModeConfig(in.mode).elimination;
  in.options = reader.effectiveGroupOptions(*group);
  // Every relation of the group by `order`, deactivated ones included.
  in.assignments = sortedByNumber(store.entryRelations.where("groupId", groupId), "order");
  in.rounds = store.rounds.where("groupId", groupId);
  in.matches = store.matches.where("groupId", groupId);
  PlacedField entryId("entryId"), paused("paused");
  static const std::string kNoId;
  for (const Json* r : in.assignments) {
    const Json& idValue = entryId.value(*r);
    const std::string& id = idValue.is_string() ? idValue.get_ref<const std::string&>() : kNoId;
    const Json* e = store.entries.get(id);
    const Json* p = e ? paused.in(*e) : nullptr;
    if (p && p->is_boolean() && p->get<bool>()) in.pausedEntries.insert(id);
  }
  for (const auto& d : strings(*group, "disciplineIds"))
    for (const Json* r : store.entryRelations.where("disciplineId", d))
      if (flag(*r, "deactivated")) in.deactivatedEntries.insert(str(*r, "entryId"));
  Json previous = reader.previousStageOrNull(stageId);
  if (previous.is_object()) {
    in.hasPreviousStage = true;
    // The first row of each entry over the previous stage's groups (by order) and their rows (by order).
    for (const Json* g : sortedByNumber(store.groups.where("stageId", str(previous, "_id")), "order"))
      for (const Json* row : sortedByNumber(store.standings.where("groupId", str(*g, "_id")), "order")) {
        const std::string entryId = str(*row, "entryId");
        if (!in.previousResults.count(entryId))
          in.previousResults[entryId] = row->contains("result") ? (*row)["result"] : Json(-1);
      }
  }
  return in;
}

}  // namespace

namespace {

// The last hash computed for each standings row id. A stored row holding that
// hash was written from the row it was computed for, so when a new row has
// the stored row's content the stored hash is its hash, without hashing it
// again. Rows from elsewhere (loaded, or written by other means) are hashed.
class ComputedRowHashes {
 public:
  const std::string* find(const std::string& rowId) const {
    auto it = hashes_.find(rowId);
    return it == hashes_.end() ? nullptr : &it->second;
  }
  void remember(const std::string& rowId, const std::string& hash) {
    if (hashes_.size() >= kLimit && !hashes_.count(rowId)) hashes_.clear();
    hashes_[rowId] = hash;
  }

 private:
  static constexpr std::size_t kLimit = 100000;
  std::unordered_map<std::string, std::string> hashes_;
};

ComputedRowHashes& computedRowHashes() {
  static ComputedRowHashes hashes;
  return hashes;
}

}  // namespace

void StandingsCalculator::recalculateGroup(const TournamentReader& reader, TournamentWriter& writer,
                                           const std::string& groupId) {
  const TournamentRepos& store = reader.store();
  ComputedRowHashes& computed = computedRowHashes();
  RowHasher hasher;
  // A stored row holding the hash last computed for its id keeps it while
  // its content stays the same; any other row is hashed.
  auto keptRow = [&](const std::string& rowId) -> const Json* {
    const Json* stored = store.standings.get(rowId);
    if (!stored) return nullptr;
    const Json* storedHash = fieldMostlyLast(*stored, "hash");  // written last
    const std::string* known = computed.find(rowId);
    return storedHash && storedHash->is_string() && known && *known == storedHash->get_ref<const std::string&>()
               ? stored
               : nullptr;
  };
  auto hashOf = [&](const Json& row) -> Json {
    std::string hash = hasher.hash(row);
    const Json* id = field(row, "_id");
    if (id && id->is_string()) computed.remember(id->get_ref<const std::string&>(), hash);
    return hash;
  };
  Json rows = Json::array();
  {
    const GroupStandingsView in = groupStandingsView(reader, groupId);
    std::vector<Json> rowsOfGroup = calculateGroupStandings(in, hashOf, keptRow);
    rows.get_ref<Json::array_t&>().reserve(rowsOfGroup.size());
    for (auto& row : rowsOfGroup) rows.push_back(std::move(row));
  }
  writer.updateStandings(groupId, std::move(rows));
}

namespace {

// The tournament's groups stage by stage in stage order, each stage's in group order, then any
// group of no known stage: a stage's rows take the previous stage's results, so those must be
// current first (group order alone puts a later stage's first group before an earlier stage's
// second).
std::vector<Json> groupsInStageOrder(const TournamentReader& reader, const std::string& tournamentId) {
  std::vector<Json> out;
  std::set<std::string> placed;
  for (const Json& stage : reader.stagesByTournament(tournamentId))
    for (const Json& group : reader.groupsByStage(str(stage, "_id")))
      if (placed.insert(str(group, "_id")).second) out.push_back(group);
  for (const Json& group : reader.groupsByTournament(tournamentId))
    if (!placed.count(str(group, "_id"))) out.push_back(group);
  return out;
}

}  // namespace

void StandingsCalculator::recalculateTournament(const TournamentReader& reader, TournamentWriter& writer,
                                                const std::string& tournamentId) {
  for (const Json& group : groupsInStageOrder(reader, tournamentId))
    recalculateGroup(reader, writer, str(group, "_id"));
}

namespace {

bool sharesDiscipline(const Json& a, const Json& b) {
  const std::vector<std::string> theirs = strings(b, "disciplineIds");
  for (const auto& d : strings(a, "disciplineIds"))
    if (std::find(theirs.begin(), theirs.end(), d) != theirs.end()) return true;
  return false;
}

// What the standings of a transaction's changes depend on: whole stages and single groups.
struct StandingsTouched {
  std::set<std::string> stages;
  std::set<std::string> groups;
};

// The stages and groups whose standings the transaction can change, or nullopt
// when that may be any of them. Only results, match states, new matches and
// stage settings name what they change; any other change that triggers a
// recalculation (entries, relations, a removed round), or that may change what
// the computation reads, counts for the whole tournament. A group's standings
// read its own matches only, so a match counts for its group; a stage's
// standings feed the stages after it in its disciplines (their entries'
// previous results), so those count whole.
std::optional<StandingsTouched> standingsTouchedBy(const TournamentReader& reader, const Json& changes) {
  static const std::set<std::string> unread = {change::ADD_ACTIVE_MATCHES,
                                               change::REMOVE_ACTIVE_MATCHES,
                                               change::REMOVE_ACTIVE_MATCHES_FROM_DISCIPLINE,
                                               change::ADD_COURTS,
                                               change::REMOVE_COURTS,
                                               change::SAVE_COURTS,
                                               change::SAVE_COURT_ASSIGNMENTS,
                                               change::ADD_REANNOUNCEMENT,
                                               change::CLEAR_REANNOUNCEMENTS,
                                               change::UPDATE_STANDINGS,
                                               change::REMOVE_STANDINGS};
  // Changes of the named matches' state only.
  static const std::set<std::string> matchStates = {change::PLAN_MATCHES, change::ANNOUNCE_MATCHES,
                                                    change::UNANNOUNCE_MATCHES, change::UNPLAN_MATCHES};
  const TournamentRepos& store = reader.store();
  StandingsTouched touched;
  // A match counts for its group, or for its stage without one; false when it names neither.
  auto byMatch = [&touched](const Json& match) {
    const std::string stageId = str(match, "stageId");
    if (stageId.empty()) return false;
    const std::string groupId = str(match, "groupId");
    if (groupId.empty())
      touched.stages.insert(stageId);
    else
      touched.groups.insert(groupId);
    return true;
  };
  auto storedMatch = [&](const std::string& matchId) {
    const Json* match = store.matches.get(matchId);
    return match && byMatch(*match);
  };
  for (const Json& c : changes) {
    const std::string type = str(c, "change");
    if (unread.count(type)) continue;
    if (type == change::UPDATE_STAGE) {
      // A stage moved or given other disciplines changes which stage comes before which.
      const Json* patch = field(c, "stage");
      if (!patch || !patch->is_object() || patch->contains("order") || patch->contains("disciplineIds") ||
          patch->contains("disciplineId"))
        return std::nullopt;
      const std::string stageId = str(c, "stageId");
      if (stageId.empty()) return std::nullopt;
      touched.stages.insert(stageId);
    } else if (type == change::UPDATE_MATCH) {
      // A match moved to another group or stage leaves one the store no longer names.
      const Json* patch = field(c, "match");
      if (patch && patch->is_object() && (patch->contains("groupId") || patch->contains("stageId")))
        return std::nullopt;
      if (!storedMatch(str(c, "matchId"))) return std::nullopt;
    } else if (matchStates.count(type)) {
      for (const auto& id : strings(c, "matchIds"))
        if (!storedMatch(id)) return std::nullopt;
    } else if (type == change::ADD_MATCHES) {
      const Json* added = field(c, "matches");
      if (!added || !added->is_array()) return std::nullopt;
      for (const Json& match : *added)
        if (!byMatch(match)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // The stages of the groups, as the later stages follow from them.
  std::set<std::string> stagesOfGroups;
  for (const auto& id : touched.groups) {
    const Json* group = store.groups.get(id);
    if (!group) return std::nullopt;
    stagesOfGroups.insert(str(*group, "stageId"));
  }
  std::set<std::string> changed = touched.stages;
  changed.insert(stagesOfGroups.begin(), stagesOfGroups.end());
  for (const auto& id : changed)
    if (!store.stages.get(id)) return std::nullopt;
  // The stages after a changed one in a shared discipline, until none is added; they count whole.
  for (bool added = true; added;) {
    added = false;
    for (const Json* later : store.stages.all()) {
      const std::string id = str(*later, "_id");
      if (changed.count(id)) continue;
      for (const auto& changedId : changed) {
        const Json& earlier = *store.stages.get(changedId);
        if (number(*later, "order") > number(earlier, "order") && sharesDiscipline(*later, earlier)) {
          changed.insert(id);
          touched.stages.insert(id);
          added = true;
          break;
        }
      }
    }
  }
  return touched;
}

}  // namespace

void StandingsCalculator::recalculateFromTransaction(const TournamentReader& reader, TournamentWriter& writer,
                                                     const Json& transaction) {
  if (!transactionAffectsStandings(transaction)) return;
  std::string tournamentId = str(transaction, "tournamentId");
  if (tournamentId.empty()) tournamentId = reader.tournamentId();
  const std::optional<StandingsTouched> touched = standingsTouchedBy(reader, transaction["changes"]);
  if (!touched) {
    recalculateTournament(reader, writer, tournamentId);
    return;
  }
  // The other groups' standings were computed from records the transaction left as they were.
  for (const Json& group : groupsInStageOrder(reader, tournamentId)) {
    const std::string groupId = str(group, "_id");
    if (touched->stages.count(str(group, "stageId")) || touched->groups.count(groupId))
      recalculateGroup(reader, writer, groupId);
  }
}

void StandingsCalculator::recalculateFromTransaction(PersistenceService& p, const Json& transaction) {
  recalculateFromTransaction(p.reader, p.writer, transaction);
}

void StandingsCalculator::recalculateTournament(PersistenceService& p, const std::string& tournamentId) {
  recalculateTournament(p.reader, p.writer, tournamentId);
}

void StandingsCalculator::recalculateGroup(PersistenceService& p, const std::string& groupId) {
  recalculateGroup(p.reader, p.writer, groupId);
}

StandingsCalculatorHooks calculatorHooks() {
  StandingsCalculatorHooks hooks;
  hooks.recalculateFromTransaction = [](PersistenceService& p, const Json& transaction) {
    StandingsCalculator::recalculateFromTransaction(p, transaction);
  };
  hooks.recalculateAll = [](PersistenceService& p) {
    auto tournamentId = p.store().getTournamentId();
    if (tournamentId) StandingsCalculator::recalculateTournament(p, *tournamentId);
  };
  return hooks;
}

std::unique_ptr<PersistenceService> persistenceWithStandings(TournamentRepos& store, ChangeHandlerOptions options) {
  return std::make_unique<PersistenceService>(store, std::move(options), calculatorHooks());
}

}  // namespace zel::standings
