/*
 * Runs a stage by reading its record, taking mode and options from it and handing them to a
 * GroupManager for each group or for the group of one match. Stage states move from planned,
 * through group-creation where the mode supports groups, to running and finished; cancelled is the
 * end of a stage that was not running. Groups are changed before the stage's own state is written,
 * so an exception from a group leaves the stage state as it was. Nothing is cached between calls:
 * stage and groups are read again each time.
 */
#include "manager/stage_manager.hpp"

#include <algorithm>

#include "core/record.hpp"
#include "manager/group_manager_support.hpp"
#include "util/errors.hpp"

namespace zel {

StageManager::StageManager(ManagerServices& services, std::string stageId)
    : s_(services), stageId_(std::move(stageId)) {}

Json StageManager::stage() const { return s_.reader.stageById(stageId_); }

namespace {

std::string modeOf(const Json& stage) { return str(stage, "tournamentMode"); }
Json optionsOf(const Json& stage) {
  const Json* o = field(stage, "options");
  return o && o->is_object() ? *o : Json::object();
}
// The ids are copied out first, so callers can remove or change groups while they loop over the
// result.
std::vector<std::string> groupIds(const TournamentReader& reader, const std::string& stageId) {
  std::vector<std::string> out;
  for (const auto& g : reader.groupsByStage(stageId)) out.push_back(str(g, "_id"));
  return out;
}

}  // namespace

Json StageManager::start(bool skipGroupCreation, bool force) {
  Json st = stage();
  std::string state = str(st, "state");
  if (state == "running") return st;
  // The first start of a planned stage whose mode supports groups stops here. A second call finds
  // "group-creation", passes this test and starts the groups; skipGroupCreation does both in one
  // call.
  if (state == "planned" && managers::modeConfig(modeOf(st)).groupsSupported && !skipGroupCreation)
    return s_.writer.updateStage(stageId_, Json{{"state", "group-creation"}});
  auto groups = groupIds(s_.reader, stageId_);
  if (groups.empty()) {
    Json group = addGroup("COMMON-QUALIFICATION", optionsOf(st), st["tournamentMode"]);
    std::vector<const Json*> free;
    // Relations that already name a group are passed over; the rest join the new group.
    for (const Json* rel : s_.store.entryRelations.where("stageId", stageId_))
      if (!optStr(*rel, "groupId")) free.push_back(rel);
    // The relations are sorted by their order number, and a stable sort leaves equal numbers in
    // the sequence the store gave. With orders 2, 1, 1 the two entries of order 1 come first,
    // unswapped.
    std::stable_sort(free.begin(), free.end(),
                     [](const Json* a, const Json* b) { return number(*a, "order") < number(*b, "order"); });
    std::vector<std::string> ids;
    for (const Json* rel : free) ids.push_back(str(*rel, "entryId"));
    if (!ids.empty()) s_.writer.updateEntryAssignments(ids, stageId_, str(group, "_id"), false);
    groups.push_back(str(group, "_id"));
  }
  for (const auto& g : groups) GroupManager(s_, g).start(modeOf(st), optionsOf(st), force);
  return s_.writer.updateStage(stageId_, Json{{"state", "running"}});
}

void StageManager::unprepare() {
  stage();
  auto groups = groupIds(s_.reader, stageId_);
  // A single group is removed altogether, and the next start creates one from the stage's options
  // of that time. Several groups are kept and only reset, so the division into groups survives.
  if (groups.size() == 1) {
    s_.writer.removeGroup(groups.front());
  } else {
    for (const auto& g : groups) GroupManager(s_, g).unprepare();
  }
  s_.writer.updateStage(stageId_, Json{{"state", "planned"}});
}

void StageManager::endStage() {
  Json st = stage();
  std::string state = str(st, "state");
  if (state == "finished" || state == "cancelled") return;
  for (const auto& g : groupIds(s_.reader, stageId_)) GroupManager(s_, g).endGroup();
  // The two end states remember where the stage came from: running becomes finished, anything else
  // becomes cancelled. resumeStage relies on this to go back to running or to planned.
  s_.writer.updateStage(stageId_, Json{{"state", state == "running" ? "finished" : "cancelled"}});
}

void StageManager::resumeStage() {
  Json st = stage();
  std::string state = str(st, "state");
  if (state != "finished" && state != "cancelled") return;
  for (const auto& g : groupIds(s_.reader, stageId_)) GroupManager(s_, g).resumeGroup();
  s_.writer.updateStage(stageId_, Json{{"state", state == "finished" ? "running" : "planned"}});
}

Json StageManager::addGroup(const Json& name, const Json& options, const Json& mode) {
  Json st = stage();
  Json fields = Json::object();
  fields["name"] = name;
  // A null mode is left out of the record, so the group has no mode of its own and the stage's
  // mode applies.
  if (!mode.is_null()) fields["tournamentMode"] = mode;
  fields["options"] = options.is_object() ? options : Json::object();
  fields["state"] = "planned";
  return s_.writer.addGroup(str(st, "tournamentId"), strings(st, "disciplineIds"), stageId_, fields);
}

void StageManager::removeGroup(const std::string& groupId) {
  stage();
  // Read only so that an unknown group fails before the writer is called.
  s_.reader.groupById(groupId);
  s_.writer.removeGroup(groupId);
}

void StageManager::saveMatchResult(const Json& match, const Json& encounters, bool live, bool adminConfirmation,
                                   const Json& courts, const Json& confirmations) {
  Json st = stage();
  GroupManager(s_, str(match, "groupId"))
      .saveMatchResult(match, modeOf(st), optionsOf(st), encounters, live, adminConfirmation, courts, confirmations);
}

void StageManager::proposeEncounterResult(const std::string& entryId, const Json& match, const Json& courts,
                                          int encounterIndex, const Json& sets) {
  Json st = stage();
  GroupManager(s_, str(match, "groupId"))
      .proposeEncounterResult(entryId, match, courts, encounterIndex, sets, modeOf(st), optionsOf(st));
}

void StageManager::resetMatch(const Json& match) {
  Json st = stage();
  GroupManager(s_, str(match, "groupId")).resetMatch(match, modeOf(st), optionsOf(st));
}

void StageManager::pauseMatch(const Json& match) {
  stage();
  GroupManager(s_, str(match, "groupId")).pauseMatch(match);
}

void StageManager::resumeMatch(const Json& match) {
  stage();
  GroupManager(s_, str(match, "groupId")).resumeMatch(match);
}

void StageManager::newRound() {
  Json st = stage();
  for (const auto& g : groupIds(s_.reader, stageId_)) GroupManager(s_, g).newRound(modeOf(st), optionsOf(st));
}

void StageManager::removeLastRound() {
  Json st = stage();
  for (const auto& g : groupIds(s_.reader, stageId_)) GroupManager(s_, g).removeLastRound(modeOf(st));
}

Json StageManager::initializeFromSeeds(const Json& groupSeeds) {
  stage();
  Json groups = Json::array();
  if (!groupSeeds.is_array()) return groups;
  for (const auto& seed : groupSeeds) {
    Json mode = field(seed, "tournamentMode") ? seed["tournamentMode"] : Json();
    Json group = addGroup(field(seed, "name") ? seed["name"] : Json(""),
                          field(seed, "options") ? seed["options"] : Json::object(), mode);
    GroupManager(s_, str(group, "_id")).initializeFromSeed(seed);
    // Read again, because initializeFromSeed has changed the group since addGroup gave its record.
    groups.push_back(s_.reader.groupById(str(group, "_id")));
  }
  return groups;
}

void StageManager::updateStandingsConfig(const Json& config) {
  stage();
  s_.writer.updateStage(stageId_, Json{{"standingsConfig", config}});
}

Json StageManager::preDrawMatch(const std::string& groupId) {
  Json st = stage();
  return GroupManager(s_, groupId).preDrawMatch(modeOf(st), optionsOf(st));
}

void StageManager::deleteStage() {
  stage();
  // Forced, since deleteGroup refuses a started group otherwise. The groups go before the stage
  // that holds them.
  for (const auto& g : groupIds(s_.reader, stageId_)) GroupManager(s_, g).deleteGroup(true);
  s_.writer.removeStage(stageId_);
}

void StageManager::addEntries(const Json& entries, const std::string& entryType, const std::string& disciplineId,
                              const std::optional<std::string>& groupId) {
  Json st = stage();
  if (groupId) {
    GroupManager(s_, *groupId).addEntries(entries, entryType, disciplineId, modeOf(st), optionsOf(st));
    return;
  }
  auto groups = groupIds(s_.reader, stageId_);
  // Without a group the entries go to the discipline; a single group is the obvious target; with
  // several the choice would be arbitrary, so the caller must name one.
  if (groups.empty()) {
    s_.writer.addEntriesToDiscipline(entries, str(st, "tournamentId"), disciplineId);
  } else if (groups.size() == 1) {
    GroupManager(s_, groups.front()).addEntries(entries, entryType, disciplineId, modeOf(st), optionsOf(st));
  } else {
    throw EngineError("Cannot add entries to stage with multiple groups, without specifying the group");
  }
}

}  // namespace zel
