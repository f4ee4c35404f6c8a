/*
 * Applies requests about one discipline to its stages. Each call looks up the stages it needs
 * through the reader, hands the work on a stage to a short-lived StageManager and makes direct
 * changes through the writer; between calls the object holds only the services and two ids. A
 * stage can list several disciplines, so resuming the tournament, and ending or resuming stages
 * with the skip flag set, first asks sharedWith about the siblings. Deleting the discipline keeps
 * a shared stage and only takes this id off it.
 */
#include "manager/discipline_manager.hpp"

#include <set>

#include "core/record.hpp"
#include "manager/group_manager_support.hpp"
#include "manager/stage_manager.hpp"
#include "modes/mode.hpp"
#include "util/errors.hpp"

namespace zel {

DisciplineManager::DisciplineManager(ManagerServices& services, std::string tournamentId, std::string disciplineId)
    : s_(services), tournamentId_(std::move(tournamentId)), disciplineId_(std::move(disciplineId)) {}

namespace {

// Whether another discipline of the stage matches `finished`.
bool sharedWith(const TournamentReader& reader, const Json& stage, const std::string& self, bool finished) {
  for (const auto& d : strings(stage, "disciplineIds")) {
    if (d == self) continue;
    Json discipline = reader.disciplineOrNullById(d);
    // An id without a record counts as neither finished nor unfinished, so it cannot hold a stage
    // back.
    if (discipline.is_null()) continue;
    if (flag(discipline, "finished") == finished) return true;
  }
  return false;
}

}  // namespace

void DisciplineManager::endRunningStage(const std::string& stageId) {
  for (const auto& st : s_.reader.stagesByDiscipline(disciplineId_)) {
    if (str(st, "state") == "running" && str(st, "_id") != stageId) {
      // The return right after this call means at most one stage is ended, even if another one is
      // running.
      StageManager(s_, str(st, "_id")).endStage();
      return;
    }
  }
}

void DisciplineManager::unprepareAllStages() {
  // The list is copied before the loop, so k keeps its meaning while stages are deleted: of three
  // stages, 0 is unprepared and 1 and 2 go.
  Json stages = s_.reader.stagesByDiscipline(disciplineId_);
  for (std::size_t k = 0; k < stages.size(); ++k) {
    StageManager stage(s_, str(stages[k], "_id"));
    if (k == 0)
      stage.unprepare();
    else
      stage.deleteStage();
  }
}

Json DisciplineManager::createSeededRounds(const Json& seed) const {
  std::string modeId = str(seed, "tournamentMode");
  static const std::set<std::string> seeded = {modes::ELIMINATION, modes::DOUBLE_ELIMINATION, modes::DIRECT_PLAYOFFS,
                                               modes::LORD_HAVE_MERCY};
  if (!seeded.count(modeId)) throw EngineError("Unsupported tournament mode");
  auto mode = managers::makeMode(s_, modeId);
  auto rounds = mode->initializeFromSeed(modes::roundFromJson(field(seed, "seed") ? seed["seed"] : Json::array()),
                                         Json::object());
  return modes::toJson(rounds);
}

Json DisciplineManager::createStageFromSeeds(const Json& name, const Json& standingsConfig, const Json& seeds) {
  s_.reader.disciplineById(disciplineId_);
  if (!seeds.is_array() || seeds.empty()) throw EngineError("No seeds given");
  const Json& first = seeds[0];
  Json fields = Json::object();
  fields["name"] = name;
  // The stage's mode and options come from the first seed alone; in this method the modes of the
  // other seeds only decide how their entries are read.
  fields["tournamentMode"] = field(first, "tournamentMode") ? first["tournamentMode"] : Json();
  fields["options"] = field(first, "options") ? first["options"] : Json::object();
  fields["standingsConfig"] = standingsConfig;
  Json stage = s_.writer.addStage(tournamentId_, {disciplineId_}, fields);
  std::vector<std::string> ids;
  // An entry that occurs in several seeds is assigned once, at the place of its first appearance.
  std::set<std::string> seen;
  for (const auto& seed : seeds) {
    bool transient = managers::modeConfig(str(seed, "tournamentMode")).transientTeams;
    auto sides = modes::roundFromJson(field(seed, "seed") ? seed["seed"] : Json::array());
    for (const auto& id : modes::distinctEntriesOfRounds(sides, transient))
      if (seen.insert(id).second) ids.push_back(id);
  }
  s_.writer.assignEntries(ids, tournamentId_, disciplineId_, str(stage, "_id"), std::nullopt, false);
  StageManager(s_, str(stage, "_id")).initializeFromSeeds(seeds);
  // Read again, because `stage` was copied before the seeds were applied.
  return s_.reader.stageById(str(stage, "_id"));
}

void DisciplineManager::addPreRegistration(const Json& entries, const Json& order, const Json& meta) {
  s_.writer.addEntriesToDisciplinePreRegistration(entries, tournamentId_, disciplineId_, order, meta);
}

void DisciplineManager::addEntries(const Json& entries, const std::optional<std::string>& stageId,
                                   const std::optional<std::string>& groupId) {
  std::string entryType = s_.reader.entryTypeByDisciplineId(disciplineId_).get<std::string>();
  // Without a given stage, a cancelled latest stage still receives the entries instead of being
  // passed over.
  Json stage = stageId ? s_.reader.stageById(*stageId)
                       : s_.reader.latestStageOrNullByDiscipline(disciplineId_, Json{{"includeCancelled", true}});
  // With no stage at all the entries join the discipline only, and a given groupId has no effect.
  if (stage.is_null()) {
    s_.writer.addEntriesToDiscipline(entries, tournamentId_, disciplineId_);
    return;
  }
  StageManager(s_, str(stage, "_id")).addEntries(entries, entryType, disciplineId_, groupId);
}

void DisciplineManager::deactivateEntry(const std::string& entryId) {
  s_.writer.deactivateEntry(entryId, disciplineId_);
}

void DisciplineManager::reactivateEntry(const std::string& entryId) {
  s_.writer.reactivateEntry(entryId, disciplineId_);
}

void DisciplineManager::endTournament() {
  Json discipline = s_.reader.disciplineById(disciplineId_);
  // Stages shared with other disciplines end as well; endAllStages is the call that can spare
  // them.
  for (const auto& st : s_.reader.stagesByDiscipline(disciplineId_)) StageManager(s_, str(st, "_id")).endStage();
  if (!flag(discipline, "finished")) s_.writer.updateDiscipline(disciplineId_, Json{{"finished", true}});
}

void DisciplineManager::resumeTournament() {
  Json discipline = s_.reader.disciplineById(disciplineId_);
  // Nothing resumes while the discipline is still marked finished, so the caller has to clear that
  // mark first.
  if (flag(discipline, "finished")) return;
  Json latest = s_.reader.latestStageOrNullByDiscipline(disciplineId_);
  // A finished sibling keeps the shared stage closed, as resuming it would reopen that
  // discipline's play too.
  if (latest.is_null() || sharedWith(s_.reader, latest, disciplineId_, true)) return;
  StageManager(s_, str(latest, "_id")).resumeStage();
}

void DisciplineManager::endAllStages(bool skipSharedStagesWithUnfinishedSiblings) {
  for (const auto& st : s_.reader.stagesByDiscipline(disciplineId_)) {
    // With the flag set, a stage of A and B stays open when A ends while B is unfinished.
    if (skipSharedStagesWithUnfinishedSiblings && sharedWith(s_.reader, st, disciplineId_, false)) continue;
    StageManager(s_, str(st, "_id")).endStage();
  }
}

void DisciplineManager::resumeLatestStage(bool skipSharedStageWithFinishedSiblings) {
  Json latest = s_.reader.latestStageOrNullByDiscipline(disciplineId_);
  if (latest.is_null()) return;
  if (skipSharedStageWithFinishedSiblings && sharedWith(s_.reader, latest, disciplineId_, true)) return;
  StageManager(s_, str(latest, "_id")).resumeStage();
}

void DisciplineManager::deleteDiscipline() {
  s_.reader.disciplineById(disciplineId_);
  for (const auto& st : s_.reader.stagesByDiscipline(disciplineId_)) {
    auto disciplines = strings(st, "disciplineIds");
    if (disciplines.size() <= 1) {
      StageManager(s_, str(st, "_id")).deleteStage();
    } else {
      // The stage goes on for the others: deleting A from ["A", "B"] leaves ["B"].
      Json rest = Json::array();
      for (const auto& d : disciplines)
        if (d != disciplineId_) rest.push_back(d);
      s_.writer.updateStage(str(st, "_id"), Json{{"disciplineIds", rest}});
    }
  }
  // The record goes last, so the stage work above still finds the discipline.
  s_.writer.deleteDiscipline(disciplineId_);
}

}  // namespace zel
