#pragma once
// DisciplineManager: check-in targets, seeded stages and the end and
// resumption of one discipline. Created per call over the manager services,
// the tournament id and the discipline id.
#include <optional>
#include <string>

#include "manager/group_manager_services.hpp"
#include "util/json.hpp"

namespace zel {

class DisciplineManager {
 public:
  DisciplineManager(ManagerServices& services, std::string tournamentId, std::string disciplineId);

  // The first running stage of the discipline (by order) other than the given
  // one is ended.
  void endRunningStage(const std::string& stageId);
  // The first stage unprepared, every later one deleted.
  void unprepareAllStages();
  // The first rounds of a seeded stage, without touching the store
  // ("Unsupported tournament mode" outside the bracket modes).
  Json createSeededRounds(const Json& seed) const;
  // A planned stage from the seeds; gives the stage.
  Json createStageFromSeeds(const Json& name, const Json& standingsConfig, const Json& seeds);
  void addPreRegistration(const Json& entries, const Json& order, const Json& meta);
  void addEntries(const Json& entries, const std::optional<std::string>& stageId = std::nullopt,
                  const std::optional<std::string>& groupId = std::nullopt);
  void deactivateEntry(const std::string& entryId);
  void reactivateEntry(const std::string& entryId);
  void endTournament();
  void resumeTournament();
  void endAllStages(bool skipSharedStagesWithUnfinishedSiblings = false);
  void resumeLatestStage(bool skipSharedStageWithFinishedSiblings = false);
  void deleteDiscipline();

 private:
  ManagerServices& s_;
  std::string tournamentId_;
  std::string disciplineId_;
};

}  // namespace zel
