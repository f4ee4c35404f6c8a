#pragma once
// StageManager: a stage's lifecycle, and the group operations fanned out to
// its groups with the stage's mode and options. Created per call over the
// manager services and a stage id; every operation first reads the stage
// ("Stage not found: <id>"); operations on a match use the match's group.
#include <optional>
#include <string>

#include "manager/group_manager.hpp"
#include "manager/group_manager_services.hpp"
#include "util/json.hpp"

namespace zel {

class StageManager {
 public:
  StageManager(ManagerServices& services, std::string stageId);

  const std::string& stageId() const { return stageId_; }

  // Gives the stage record after starting. A running stage is given back
  // unchanged.
  Json start(bool skipGroupCreation = false, bool force = false);
  void unprepare();
  void endStage();
  void resumeStage();
  Json addGroup(const Json& name, const Json& options, const Json& mode);
  void removeGroup(const std::string& groupId);

  void saveMatchResult(const Json& match, const Json& encounters, bool live, bool adminConfirmation, const Json& courts,
                       const Json& confirmations = Json::array());
  void proposeEncounterResult(const std::string& entryId, const Json& match, const Json& courts, int encounterIndex,
                              const Json& sets);
  void resetMatch(const Json& match);
  void pauseMatch(const Json& match);
  void resumeMatch(const Json& match);

  // A new round in every group, in group order; the first failure stops.
  void newRound();
  void removeLastRound();
  // Per seed a planned group initialised from it; gives the groups.
  Json initializeFromSeeds(const Json& groupSeeds);
  void updateStandingsConfig(const Json& config);
  // The matches created in the group, or null.
  Json preDrawMatch(const std::string& groupId);
  // Every group deleted (forced), then the stage.
  void deleteStage();
  void addEntries(const Json& entries, const std::string& entryType, const std::string& disciplineId,
                  const std::optional<std::string>& groupId = std::nullopt);

 private:
  Json stage() const;
  ManagerServices& s_;
  std::string stageId_;
};

}  // namespace zel
