#pragma once
// TournamentManager: the command interface of one tournament. Every change a
// user or the application makes to a tournament is one of its operations.
//
// Each operation first logs its name and arguments at info level under the
// logger "TournamentManager" (lists as their ids in brackets, objects as
// "..."), then names the pending transaction, checks its preconditions
// before anything is written, and carries the work out through the
// discipline, stage, group and court managers and the writer. Operations
// marked "assigns courts" end with the automatic court assignment.
//
// Every locked operation is all or nothing: when it fails, also midway (a
// group of the stage refuses its draw, a check-in the mode refuses after the
// entries went in), whatever it wrote is taken back, so the store, the
// pending batch and the streams are as before the call and the log gets no
// transaction for it (see Scope).
//
// The engine itself is synchronous; the facade runs every locked operation
// under the tournament lock on the manager's tournament id, so one operation
// never waits for another.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/persistence.hpp"
#include "manager/group_manager_services.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel {

// A complete StageOptions from flat, optional input fields.
Json buildDefaultStageOptions(const Json& input = Json::object());
// The display item of an entry without bucket.
Json notSetBucket(const std::string& name);

struct StartStageFlags {
  bool skipGroupCreation = false;
  bool force = false;
};

class TournamentManager {
 public:
  // `localClock` stamps record creation times (default: the system clock);
  // match start and end times come from the engine clock of `persistence`;
  // `random` is the source of every draw and shuffle (default: unseeded).
  TournamentManager(std::string tournamentId, PersistenceService& persistence, const Clock* localClock = nullptr,
                    std::shared_ptr<RandomSource> random = nullptr);
  TournamentManager(const TournamentManager&) = delete;
  TournamentManager& operator=(const TournamentManager&) = delete;

  const std::string& tournamentId() const { return tournamentId_; }
  ManagerServices& services() { return services_; }

  // ---- tournament
  Json createTournament(const std::string& sport, const Json& data = Json(), const Json& options = Json());
  Json updateTournament(const Json& patch);
  void prepareForCheckIn(int numberOfCourts = 0);
  void switchToPreRegistration();
  void switchToCheckIn();
  void updateTournamentSettings(const Json& options);
  void endTournament();
  void resumeTournament();

  // ---- disciplines and stages
  Json addDisciplineWithStage(const Json& name, const Json& shortName, const Json& stageName,
                              const std::string& entryType, const std::string& mode, const Json& stageOptions,
                              const Json& standingsConfig, const Json& extra = Json::object());
  Json addDiscipline(const Json& name, const Json& shortName, const std::string& entryType,
                     const Json& extra = Json::object());
  void updateDiscipline(const std::string& disciplineId, const Json& patch);
  void deleteDiscipline(const std::string& disciplineId);
  void updateOptionsForDiscipline(const std::string& disciplineId, const Json& options);
  Json addStage(const Json& name, const std::string& mode, const Json& standingsConfig, const Json& options,
                const std::vector<std::string>& disciplineIds);
  void updateStage(const std::string& stageId, const Json& patch);
  void updateStageAndGroups(const std::string& stageId, const std::string& mode, const Json& standingsConfig,
                            const Json& options, bool alsoGroups,
                            const std::optional<std::vector<std::string>>& disciplineIds = std::nullopt);
  void updateOptionsForStage(const std::string& stageId, const Json& options);
  void startStages(const std::vector<std::string>& stageIds, StartStageFlags flags = {});
  Json addGroup(const std::string& disciplineId, const std::optional<std::string>& stageId, const Json& name,
                const Json& options, const std::string& mode);
  void removeGroup(const std::string& groupId);
  void newRound(const std::string& stageId);
  void removeLastRound(const std::string& stageId);
  Json createStageFromSeeds(const std::string& disciplineId, const Json& name, const Json& standingsConfig,
                            const Json& seeds);
  void updateStandingsConfig(const std::string& stageId, const Json& standingsConfig);
  void resetDisciplineToCheckIn(const std::string& disciplineId);
  void forceStage(const std::string& stageId, bool deleteFollowing);
  void finishDiscipline(const std::string& disciplineId);
  void resumeDiscipline(const std::string& disciplineId);
  void deleteStage(const std::string& stageId);

  // ---- entries and pre-registrations
  void addEntriesToDiscipline(const Json& entries, const std::string& disciplineId,
                              const std::optional<std::string>& stageId = std::nullopt,
                              const std::optional<std::string>& groupId = std::nullopt);
  void addPreRegistration(const Json& entries, const std::string& disciplineId, const Json& meta = Json());
  void savePreRegistrationOrder(const std::vector<std::string>& entryIds, const std::string& disciplineId);
  void replacePreRegistration(const std::string& entryId, const Json& newEntries, const std::string& disciplineId,
                              const Json& meta = Json());
  void saveCheckInOrder(const std::vector<std::string>& entryIds, const std::string& disciplineId);
  void replaceEntryInDiscipline(const std::string& disciplineId, const std::string& oldEntryId, const Json& newEntry);
  void removeEntryFromDiscipline(const std::string& entryId, const std::string& disciplineId);
  void moveEntryToDiscipline(const std::string& entryId, const std::string& disciplineId);
  void updateEntryBuckets(const std::string& entryId, const std::string& disciplineId, const Json& bucketAssignments);
  void updatePreRegistrationBuckets(const std::string& entryId, const std::string& disciplineId,
                                    const Json& bucketAssignments);
  void removePreRegistration(const std::string& entryId, const std::string& disciplineId);
  void removeEntryFromTournament(const std::string& entryId);
  void removeAllPreRegistrationsForEntry(const std::string& entryId);
  void assignEntriesToGroup(const std::vector<std::string>& entryIds, const std::string& stageId,
                            const std::optional<std::string>& groupId = std::nullopt);
  void markDisciplinesAsPaid(const std::string& playerId, const Json& flags);
  void markParticipant(const std::string& entryId, const Json& color, const Json& isPublic, const Json& glow);
  void pauseEntry(const std::string& entryId, bool removeFromCourts = false);
  void unpauseEntry(const std::string& entryId);
  void deactivateEntry(const std::string& entryId, const std::vector<std::string>& disciplineIds);
  void reactivateEntry(const std::string& entryId, const std::vector<std::string>& disciplineIds);

  // ---- matches
  void proposeEncounterResult(const std::string& entryId, const std::string& matchId, int encounterIndex,
                              const Json& sets);
  void saveMatchResult(const std::string& matchId, const Json& encounters, bool adminConfirmation,
                       const Json& confirmations = Json::array());
  void saveLiveMatchResult(const std::string& matchId, const Json& encounters);
  void resetMatch(const std::string& matchId);
  void pauseMatch(const std::string& matchId);
  void resumeMatch(const std::string& matchId);
  void announceMatch(const std::string& matchId);
  void announceAllMatches();
  void unannounceMatch(const std::string& matchId);
  void reannounce(const std::string& entryId, const std::string& matchId);
  void clearReannouncements(const std::string& entryId, const std::string& matchId);

  // ---- courts
  Json addCourts(int count, std::optional<int> start = std::nullopt);
  void ensureCourts(int count);
  void removeCourts(const std::vector<std::string>& courtIds);
  void saveCourts(const Json& courts);
  void saveCourtAssignments(const Json& assignments);
  void assignMatch(const std::string& matchId, const std::string& courtId);

  // ---- unlocked: read only
  Json getMeta(const std::string& sport);
  Json getSnapshot(const std::string& appVersion, const std::string& sport);
  Json getDisciplineSummary();
  bool checkPrerequisitesForNextStage(const std::string& stageId);
  Json createTestRound(const std::string& disciplineId, const Json& seed);

 private:
  // One locked operation, all or nothing: names the pending transaction and
  // marks the store and the pending batch. When the operation fails, every
  // write it made is taken back, its changes leave the pending batch, the
  // name it gave is dropped again and the streams never hear of it; so a
  // refused operation leaves no trace in the store, the batch or the log.
  class Scope {
   public:
    Scope(PersistenceService& p, const char* transaction);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    PersistenceService& p_;
    ChangeHandler::Mark batch_;
    std::optional<StoreCheckpoint> checkpoint_;
    int uncaught_;
  };
  // Logs "<name>(<arguments>)" at info level and names the pending transaction.
  [[nodiscard]] std::unique_ptr<Scope> begin(const char* logName, const char* transaction,
                                             std::initializer_list<Json> args);
  void logInfo(const std::string& message) const;
  void logDebug(const std::string& message) const;
  void logWarn(const std::string& message) const;
  void assignCourts();

  // Starting a stage (startStages, forceStage).
  void startStage(const std::string& stageId, StartStageFlags flags);
  // Removes the entry when nothing holds it any more (teams: then their
  // members too).
  void removeWhenOrphaned(const std::string& entryId);
  bool isOrphaned(const std::string& entryId) const;
  // Every entry must be a record; at least one must fit the discipline's
  // entry type; teams must find their members. Nothing is written.
  void checkEntriesFor(const Json& entries, const Json& discipline) const;
  Json relationsHolding(const std::string& entryId) const;
  Json preRegistrationHolding(const std::string& entryId, const std::string& disciplineId) const;
  Json disciplineSummaries() const;
  void checkMode(const std::string& mode) const;
  void checkEntryType(const std::string& entryType) const;

  std::string tournamentId_;
  PersistenceService& p_;
  const Clock& localClock_;
  std::shared_ptr<RandomSource> random_;
  ManagerServices services_;
};

}  // namespace zel
