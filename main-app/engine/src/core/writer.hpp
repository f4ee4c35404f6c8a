/*
 * Declares the write side of the tournament engine as one class, with a public method for each
 * kind of request: the tournament tree from disciplines down to matches, then entries, standings
 * and courts. Callers name their targets by id strings and pass field values as Json. Most methods
 * that create or patch a single record hand a Json value back, while removals and the entry and
 * court calls return nothing. The class keeps no records of its own: its state is a store, a
 * change handler, a clock and a source of id bytes, shared by all calls.
 */
#pragma once
// TournamentWriter: turns the managers' requests into change records. Every
// id it is given is checked against the store before the first change is
// made ("ID Validation failed: <kind> (<id>) not found"); new records get
// their ids, order counters and defaults here; requests that would change
// nothing write nothing. Each change goes through ChangeHandler::applyChange.
// The writer's clock stamps announcements and reannouncements.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/change_handler.hpp"
#include "core/clock.hpp"
#include "core/repos.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace zel {

using OptId = std::optional<std::string>;

// Store and handler are held by reference, so both must outlive the writer, and a writer can't be
// pointed at another store by assignment.
class TournamentWriter {
 public:
  // The clock is a plain pointer that may be null. The class declares no destructor, so it doesn't
  // free the clock; whoever passes one keeps it alive as long as the writer.
  TournamentWriter(TournamentRepos& store, ChangeHandler& handler, const Clock* clock = nullptr,
                   ByteSource idBytes = {});

  // Pairs of an id kind ("tournamentId", "disciplineId", "stageId", "groupId",
  // "roundId", "matchId", "entryId", "courtId") and one id (a string) or a
  // list of ids; null values are skipped.
  void checkIds(const std::vector<std::pair<std::string, Json>>& pairs) const;
  // Every team among `entries` must find each non-empty member among
  // `entries` or in the store.
  void checkTeams(const Json& entries) const;

  Json addTournament(const Json& tournament);
  Json updateTournament(const std::string& tournamentId, const Json& patch);
  Json addDiscipline(const std::string& tournamentId, const Json& fields);
  Json updateDiscipline(const std::string& disciplineId, const Json& patch);
  void deleteDiscipline(const std::string& disciplineId);
  // The disciplines come as a list, so one stage can be tied to several of them at once. addGroup
  // takes the same kind of list.
  Json addStage(const std::string& tournamentId, const std::vector<std::string>& disciplineIds, const Json& fields);
  Json updateStage(const std::string& stageId, const Json& patch);
  void removeStage(const std::string& stageId);
  Json addGroup(const std::string& tournamentId, const std::vector<std::string>& disciplineIds,
                const std::string& stageId, const Json& fields);
  void removeGroup(const std::string& groupId);
  void removeGroupData(const std::string& groupId);
  Json updateGroup(const std::string& groupId, const Json& patch);
  // The parent ids are passed in by the caller from the tournament down. groupOrder is Json and
  // not an integer, so it can also carry null.
  Json addRound(const std::string& tournamentId, const std::string& stageId, const std::string& groupId,
                const Json& groupOrder, const Json& fields);
  void removeRound(const std::string& roundId);
  Json updateRound(const std::string& roundId, const Json& patch);
  Json addMatches(const std::string& tournamentId, const std::string& stageId, const std::string& groupId,
                  const std::string& roundId, const Json& roundOrder, const Json& matches);
  void removeMatches(const std::vector<std::string>& matchIds);
  void updateMatch(const std::string& matchId, const Json& patch);
  // There is no id parameter here, unlike updateMatch, so each partial match has to carry its own
  // id inside the list.
  void updateMatches(const Json& partialMatches);

  void addEntry(const Json& entry);
  void addEntries(const Json& entries);
  // Stage and group are optional and default to none; meta defaults to a null Json.
  void addEntriesToDiscipline(const Json& entries, const std::string& tournamentId, const std::string& disciplineId,
                              const OptId& stageId = std::nullopt, const OptId& groupId = std::nullopt,
                              const Json& meta = Json());
  void addEntriesToDisciplinePreRegistration(const Json& entries, const std::string& tournamentId,
                                             const std::string& disciplineId, const Json& order = Json(),
                                             const Json& meta = Json());
  // groupId may be empty but has no default, so each caller has to state std::nullopt when no
  // group is meant. The stage is required, unlike in addEntriesToDiscipline.
  void assignEntries(const std::vector<std::string>& entryIds, const std::string& tournamentId,
                     const std::string& disciplineId, const std::string& stageId, const OptId& groupId,
                     bool replaceOrder, const Json& meta = Json());
  void updateEntryAssignments(const std::vector<std::string>& entryIds, const std::string& stageId,
                              const OptId& groupId, bool replaceOrder);
  void unassignEntries(const std::vector<std::string>& entryIds, const std::string& disciplineId);
  void updateAssignmentOrder(const std::vector<std::string>& entryIds, const std::string& disciplineId,
                             const std::string& stageId);
  void updateDrawOrder(const std::string& groupId, const std::vector<std::string>& entryIds);
  void updateEntryBuckets(const std::string& entryId, const std::string& disciplineId, const std::string& stageId,
                          const Json& bucketAssignments);
  // All ids are strings, so swapping the "from" pair with the "to" pair still compiles. Keep the
  // order: discipline then stage, source before target.
  void moveEntryToDiscipline(const std::string& entryId, const std::string& fromDisciplineId,
                             const std::string& fromStageId, const std::string& toDisciplineId,
                             const std::string& toStageId, const OptId& groupId);
  // The old entry comes before the new one; the compiler can't tell the two apart.
  void replaceEntryInDiscipline(const std::string& disciplineId, const std::string& oldEntryId,
                                const std::string& newEntryId);
  void removeEntry(const std::string& entryId);
  void pauseEntry(const std::string& entryId);
  void unpauseEntry(const std::string& entryId);
  void deactivateEntry(const std::string& entryId, const std::string& disciplineId);
  void reactivateEntry(const std::string& entryId, const std::string& disciplineId);
  // The three settings are Json, so a caller can pass null as well as a value.
  void markParticipant(const std::string& entryId, const Json& color, const Json& isPublic, const Json& glow);
  void updatePreRegistrationBuckets(const std::string& entryId, const std::string& disciplineId,
                                    const Json& bucketAssignments);
  void savePreRegistrationOrder(const std::vector<std::string>& entryIds, const std::string& disciplineId);
  void removePreRegistration(const std::vector<std::string>& entryIds, const std::string& disciplineId);
  void markDisciplinesAsPaid(const std::string& tournamentId, const std::string& playerId, const Json& flags);

  // The rows are taken by value, so the method can change its own copy and a caller can move a
  // finished list in.
  void updateStandings(const std::string& groupId, Json rows);
  void updateTournamentOptions(const std::string& tournamentId, const Json& options);

  void addCourts(const Json& courts);
  void removeCourts(const std::vector<std::string>& courtIds);
  void saveCourts(const Json& courts);
  void saveCourtAssignments(const Json& assignments);
  void addActiveMatch(const std::string& courtId, const std::string& matchId, bool announced);
  void announceMatches(const std::vector<std::string>& matchIds);
  void unannounceMatches(const std::vector<std::string>& matchIds);
  void unplanMatches(const std::vector<std::string>& matchIds);
  // The single form also needs the tournament id; the list form below works from court ids alone.
  void removeActiveMatch(const std::string& tournamentId, const std::string& courtId);
  void removeActiveMatches(const std::vector<std::string>& courtIds);
  void removeActiveMatchesFromDisciplines(const std::vector<std::string>& disciplineIds);
  // The entry comes first and the match second, here and in clearReannouncements.
  void reannounce(const std::string& entryId, const std::string& matchId);
  void clearReannouncements(const std::string& entryId, const std::string& matchId);

 private:
  // The payload is taken by value so that a caller can move a record in without a copy.
  void write(const char* type, Json payload);
  std::string nextId() const;
  std::string now() const;

  TournamentRepos& store_;
  ChangeHandler& handler_;
  // Not owned, and null when the constructor's default was used.
  const Clock* clock_;
  ByteSource idBytes_;
};

}  // namespace zel
