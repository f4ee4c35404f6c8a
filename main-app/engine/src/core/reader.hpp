/*
 * Answers questions about a tournament store through one class whose single member is a constant
 * reference to that store. Callers pass ids or records they fetched earlier, sometimes with an
 * options object, and get back Json values, numbers, texts or booleans. No method changes the
 * reader and it has no field for cached results, so nothing is carried from one call to the next
 * and no order of calls is needed. The private helpers work on references and pointers to records,
 * which keeps intermediate steps free of copying. The public queries return by value, so their
 * results do not depend on the life of a record.
 */
#pragma once
// TournamentReader: every synchronous question about one tournament store.
// It never writes.
//
// Conventions: "<record>ById" fails with "<Record> not found: <id>" when the
// record is missing, "<record>OrNullById" gives null instead; plural queries
// give lists. Disciplines, stages, groups, relations, pre-registrations and
// matches come by `order`, rounds by `index`, courts by `number` (stable, so
// ties keep insertion order). "Play order" is the round's order, then the
// match's order. Option objects: `includeDeactivated` (false),
// `includePaused` (standings, true), `includeCancelled` (latest stage, true).
// Records are handed out as copies (plain Json values).
#include <optional>
#include <string>
#include <vector>

#include "core/repos.hpp"
#include "util/json.hpp"

namespace zel {

using Ids = std::vector<std::string>;

// The reader is no more than a reference, so making one where it is needed costs next to nothing.
// Copies of a reader look at the same store. A reader cannot be assigned to another, because a
// reference member cannot be pointed at a different store.
class TournamentReader {
 public:
  // The store is borrowed, not copied, and must outlive the reader. A temporary would also bind to
  // this constant reference and be gone after the statement, leaving the reader with a dangling
  // one. The constructor is explicit so that a store is not turned into a reader unnoticed in a
  // call.
  explicit TournamentReader(const TournamentRepos& store) : store_(store) {}
  // Gives the very store the reader was built on, for callers that need the repositories
  // themselves. Unlike the Json results of the queries this is no copy, so it shows later changes
  // and must not be kept longer than the store lives.
  const TournamentRepos& store() const { return store_; }

  // ---- tournament, disciplines and stages
  std::string tournamentId() const;
  // Fails for an unknown id under the naming rule above. Use a variant with OrNull in its name
  // where a missing record is a normal case, as catching the error would be the only other way to
  // tell.
  Json tournamentById(const std::string& id) const;
  Json tournamentState(const std::string& id) const;
  Json disciplinesByTournament(const std::string& tournamentId) const;
  // Takes a list of ids, so a single id has to be wrapped, as in Ids{id}. The same holds for the
  // other queries with an Ids parameter.
  Json disciplinesByIds(const Ids& ids) const;
  Json disciplineById(const std::string& id) const;
  // The id is optional so that the result of optStr on a record's reference field can be passed on
  // directly, without testing first whether the field is there. The other lookups with OrNull and
  // ById in their names take their id the same way.
  Json disciplineOrNullById(const std::optional<std::string>& id) const;
  Json plannedDisciplinesByTournament(const std::string& tournamentId) const;
  // Options are a Json object and not separate boolean parameters, so a call names just the flags
  // it wants to change, as in {"includeDeactivated": true}. Leaving the argument out passes an
  // empty object, and the defaults listed at the top then apply.
  Json runningDisciplinesByTournament(const std::string& tournamentId, const Json& options = Json::object()) const;
  Json disciplinesByStage(const std::string& stageId) const;
  Json disciplineIdsByStage(const std::string& stageId) const;
  Json disciplineNameByStage(const std::string& stageId) const;
  Json entryTypeByDisciplineId(const std::string& disciplineId) const;
  Json stageById(const std::string& id) const;
  Json stageOrNullById(const std::optional<std::string>& id) const;
  Json stagesByTournament(const std::string& tournamentId) const;
  Json stagesByDiscipline(const std::string& disciplineId) const;
  Json stagesByDisciplines(const Ids& disciplineIds) const;
  Json stageIdsByEntryId(const std::string& entryId) const;
  // Cancelled stages count here by default, so the answer may be a cancelled stage. A caller that
  // wants to go on working with the stage should pass {"includeCancelled": false} or look at the
  // result. This variant fails where the next one gives null.
  Json latestStageByDiscipline(const std::string& disciplineId, const Json& options = Json::object()) const;
  Json latestStageOrNullByDiscipline(const std::string& disciplineId, const Json& options = Json::object()) const;
  Json previousStageOrNull(const std::string& stageId) const;
  Json runningStagesByTournament(const std::string& tournamentId, const Json& options = Json::object()) const;
  Json plannedStagesByTournament(const std::string& tournamentId) const;
  // Takes the stage record itself, not its id. A record obtained from this class is a copy and
  // does not follow the store, so fetch it again if something was written since.
  bool isStageOfFinishedDisciplines(const Json& stage) const;
  Json readyStages(const std::string& tournamentId) const;
  Json standingsConfigByStage(const std::string& stageId) const;

  // ---- groups, rounds and matches
  Json groupById(const std::string& id) const;
  Json groupOrNullById(const std::optional<std::string>& id) const;
  Json groupsByTournament(const std::string& tournamentId) const;
  Json groupsByStage(const std::string& stageId) const;
  Json groupsByDisciplines(const Ids& disciplineIds) const;
  Json groupIdsByEntryId(const std::string& entryId) const;
  Json roundById(const std::string& id) const;
  Json roundOrNullById(const std::optional<std::string>& id) const;
  Json roundsByGroup(const std::string& groupId) const;
  Json roundIdsByGroup(const std::string& groupId) const;
  Json roundIdsByStage(const std::string& stageId) const;
  /**
   * What a match row names of where the match is played: {shortName, group, round} with the
   * stage's discipline short names (", "-joined; "" without such a stage), the group's name and
   * order and the round's index, name and name parameters (null when missing or not asked for).
   */
  Json matchLabels(const std::optional<std::string>& stageId, const std::optional<std::string>& groupId,
                   const std::optional<std::string>& roundId) const;
  Json matchById(const std::string& id) const;
  Json matchOrNullById(const std::optional<std::string>& id) const;
  Json matchesByIds(const Ids& ids) const;
  Json matchesByRound(const std::string& roundId) const;
  Json matchesByGroup(const std::string& groupId) const;
  Json matchesByStage(const std::string& stageId) const;
  Json matchesByDiscipline(const std::string& disciplineId) const;
  Json matchesByEntry(const std::string& entryId) const;
  Json runningAndPlannedMatchesByEntry(const std::string& entryId) const;
  // Several entries can be asked about in one call despite the singular in the name. The stage id
  // comes second and is a plain string, while the entry ids are a list.
  Json matchesByEntryAndStage(const Ids& entryIds, const std::string& stageId,
                              const Json& options = Json::object()) const;
  // A plain int, so this result cannot be null, unlike the two planned-round queries below.
  int currentRoundNumberByGroup(const std::string& groupId) const;
  int lastRoundNumberByGroup(const std::string& groupId) const;
  // Returned as Json and not as int, which leaves room for null where there is no number. Test the
  // result before reading it as a number, or pass it through toInteger, which gives its fallback
  // for anything that is no number.
  Json maxPlannedRoundsByGroup(const std::string& groupId) const;
  Json minPlannedRoundsByGroup(const std::string& groupId) const;
  // Returned as a plain string, so there is no null to test for, unlike with the Json results
  // around it.
  std::string lastMatchStartDateByGroup(const std::string& groupId) const;
  Json nextMatchByGroup(const std::string& groupId) const;
  // Judges a match record handed in by the caller. Records from this class are copies, so one
  // fetched before a change still holds the old fields; read the match again after writing and
  // before asking.
  bool checkIfMatchCanBePlayed(const Json& match) const;
  Json nextMatchesByGroup(const std::string& groupId, const Json& options = Json::object()) const;
  Json allNextMatches(const std::string& tournamentId, const Json& options = Json::object()) const;
  Json allPreviousMatches(const std::string& tournamentId) const;
  Json groupOrderByLastCourtAssignment(const Ids& groupIds, int offset) const;
  Json nextMatchesByCourt(const std::string& tournamentId, const std::string& courtId,
                          const Json& options = Json::object()) const;

  // ---- entries, relations and pre-registrations
  Json entryById(const std::string& id) const;
  Json entryOrNullById(const std::optional<std::string>& id) const;
  /**
   * The entry with its display name, {entry, name}, a team's with its members in team order as
   * {entry, name} each (null for an empty or missing place); null without such an entry.
   */
  Json namedEntryById(const std::optional<std::string>& id) const;
  Json entriesByIds(const Ids& ids) const;
  // Needs no tournament id, because a reader is bound to one store. The simple entry list below
  // works the same way, though its name ends in ByTournament.
  Json allPlayersAndTeams() const;
  Json entryIdsByDiscipline(const std::string& disciplineId, const Json& options = Json::object()) const;
  Json entriesByDiscipline(const std::string& disciplineId, const Json& options = Json::object()) const;
  Json entriesByDisciplines(const Ids& disciplineIds, const Json& options = Json::object()) const;
  Json entryIdsByDisciplineAndStage(const std::string& disciplineId, const std::string& stageId,
                                    const Json& options = Json::object()) const;
  Json entriesOfFirstStage(const std::string& disciplineId, const Json& options = Json::object()) const;
  Json entriesGroupedByDisciplines(const std::string& tournamentId) const;
  Json entryIdsByGroup(const std::string& groupId, const Json& options = Json::object()) const;
  Json entriesByGroup(const std::string& groupId, const Json& options = Json::object()) const;
  Json entryAssignmentsByGroup(const std::string& groupId, const Json& options = Json::object()) const;
  Json entriesWithoutGroup(const Ids& disciplineIds) const;
  Json deactivatedEntryIdsByDiscipline(const Ids& disciplineIds) const;
  Json pausedEntryIdsByGroup(const std::string& groupId) const;
  Json entriesByTournament(const std::string& tournamentId) const;
  Json simpleEntriesByTournament() const;
  Json simpleEntryById(const std::optional<std::string>& id) const;
  // Works on an entry record the caller already has, which saves a lookup, but the result can only
  // be as fresh as that record. To start from an id, use simpleEntryById.
  Json convertEntryToSimple(const Json& entry) const;
  Json convertPlayerToSimple(const Json& entry) const;
  // Leaving out the discipline id passes nullopt, which is not the same argument as a text. The
  // parameters are all texts or convert from one, so the compiler does not notice ids given in the
  // wrong order.
  bool isEntryCheckedIn(const std::string& tournamentId, const std::string& entryId,
                        const std::optional<std::string>& disciplineId = std::nullopt) const;
  bool isPlayerCheckedIn(const std::string& tournamentId, const std::string& playerId,
                         const std::optional<std::string>& disciplineId = std::nullopt) const;
  bool isEntryAssignedToDiscipline(const std::string& tournamentId, const std::string& entryId,
                                   const std::string& disciplineId) const;
  Json assignments(const std::string& tournamentId) const;
  Json assignmentsByDiscipline(const std::string& disciplineId) const;
  Json assignmentsByPlayerId(const std::string& tournamentId, const std::string& playerId) const;
  Json assignmentsByEntryIds(const std::string& tournamentId, const Ids& entryIds) const;
  Json directAssignmentsByEntryId(const std::string& tournamentId, const std::string& entryId) const;
  Json directAssignmentByEntryIdAndDiscipline(const std::string& tournamentId, const std::string& entryId,
                                              const std::string& disciplineId) const;
  Json allAssignmentsByEntryId(const std::string& tournamentId, const std::string& entryId) const;
  Json disciplineAssignmentsByPlayerId(const std::string& tournamentId, const std::string& playerId) const;
  Json assignmentByEntryAndStageId(const std::string& entryId, const std::string& stageId) const;
  Json playerIdsByDiscipline(const std::string& disciplineId, const Json& options = Json::object()) const;
  Json playerIdsByDisciplines(const Ids& disciplineIds, const Json& options = Json::object()) const;
  Json playersByDiscipline(const std::string& disciplineId, const Json& options = Json::object()) const;
  Json playerIdsByTournament(const std::string& tournamentId) const;
  Json playersByTournament(const std::string& tournamentId) const;
  Json teamsByPlayerId(const std::string& playerId) const;
  Json preRegistrationById(const std::string& id) const;
  Json preRegistrations(const std::string& tournamentId) const;
  Json preRegistrationsByDiscipline(const std::string& disciplineId) const;
  Json preRegistrationEntryIdsByDiscipline(const std::string& disciplineId) const;
  Json preRegistrationEntriesByDiscipline(const std::string& disciplineId) const;
  Json preRegistrationEntriesByTournament(const std::string& tournamentId) const;
  Json preRegistrationsByPlayerId(const std::string& tournamentId, const std::string& playerId) const;
  Json preRegistrationsByEntryId(const std::string& tournamentId, const std::string& entryId) const;
  // Takes the discipline first and the entry second, while preRegistrationByEntryIdAndDiscipline
  // takes them the other way round. Both ids are strings, so a swapped call compiles without a
  // warning. This one gives a list, the other a single result.
  Json preRegistrationsByDisciplineAndEntryId(const std::string& disciplineId, const std::string& entryId) const;
  Json preRegistrationByEntryIdAndDiscipline(const std::string& entryId, const std::string& disciplineId) const;
  Json preRegisteredPlayersByDiscipline(const std::string& disciplineId) const;
  Json preRegisteredPlayerIdsByTournament(const std::string& tournamentId) const;
  Json preRegisteredPlayerByTournament(const std::string& tournamentId) const;
  Json openPreRegistrationsByPlayerId(const std::string& tournamentId, const std::string& playerId) const;
  Json entryIdsWithCompletedPreRegistrations(const std::string& tournamentId) const;
  bool hasUnPaidDisciplines(const std::string& tournamentId, const std::string& playerId) const;
  Json entryFeePaymentByPlayerAndDiscipline(const std::string& playerId, const std::string& disciplineId) const;
  bool allGroupsEmpty(const std::string& disciplineId) const;

  // ---- counts
  int numberOfEntriesInDiscipline(const std::string& disciplineId) const;
  int numberOfEntriesInFirstStage(const std::string& disciplineId) const;
  int numberOfTeams(const std::string& tournamentId) const;
  int numberOfTeamsByDiscipline(const std::string& disciplineId) const;
  int numberOfPlayersByDiscipline(const std::string& disciplineId) const;
  int numberOfCheckedInPlayers(const std::string& tournamentId) const;
  int simpleNumberOfPreRegisteredPlayers(const std::string& tournamentId) const;
  int numberOfPreRegistrationPlayersByDiscipline(const std::string& disciplineId) const;
  int numberOfPreRegisteredTeamsByDiscipline(const std::string& disciplineId) const;
  int numberOfPreRegistrationEntriesByDiscipline(const std::string& disciplineId) const;
  // Json, unlike the int counts just above, so the result need not be one number. Do not assign it
  // to an int without looking at its shape first. The same goes for the team count that follows.
  Json numberOfPreRegisteredPlayers(const std::string& tournamentId) const;
  Json numberOfPreRegisteredTeams(const std::string& tournamentId) const;
  int maxNumberOfEntriesInGroup(const std::string& disciplineId) const;
  int maxNumEliminationTrees(const std::string& disciplineId, int wanted) const;

  // ---- standings, courts and active matches
  Json standingsByGroup(const std::string& groupId, const Json& options = Json::object()) const;
  Json standingsByStage(const std::string& stageId) const;
  Json standingsEntryInStage(const std::string& entryId, const std::string& stageId) const;
  Json standingsByStageGrouped(const std::string& stageId, const Json& options = Json::object()) const;
  // The tournament id may be left out here, which the other tournament queries do not allow.
  Json courtsByTournament(const std::string& tournamentId = "") const;
  Json courtById(const std::string& courtId) const;
  Json courtsByIds(const Ids& courtIds) const;
  Json courtIdsByTournament(const std::string& tournamentId, const Json& options = Json::object()) const;
  Json courtAssignmentById(const std::string& tournamentId, const std::string& courtId) const;
  Json courtAssignmentsByTournament(const std::string& tournamentId) const;
  Json courtAssignmentsByDisciplines(const Ids& disciplineIds) const;
  Json getCourtAssignmentsByGroup(const std::string& groupId) const;
  Json activeMatchesByTournament(const std::string& tournamentId) const;
  Json activeMatchByCourt(const std::string& tournamentId, const std::string& courtId) const;
  Json activeMatchByMatchId(const std::string& matchId) const;
  /** The courts of each match of the group that is on a court: [{matchId, courts}], by match id. */
  Json courtsByGroupMatches(const std::string& groupId) const;
  Json activeMatchesByEntry(const std::string& entryId) const;
  Json activeMatchesByEntryAndStage(const std::string& entryId, const std::string& stageId) const;
  Json unannouncedActiveMatches(const std::string& tournamentId) const;
  Json reannouncementsByTournament(const std::string& tournamentId) const;
  Json reannouncementsByMatch(const std::string& matchId) const;

  // The group's effective options: the stage's options with the group's over them.
  Json effectiveGroupOptions(const Json& group) const;
  // The group's own mode, else its stage's.
  std::string effectiveMode(const Json& group) const;

 private:
  // Gives a reference instead of a copy, so reading a field or two does not duplicate the whole
  // record. Use it at once and do not hold it across a change to the store. A reference cannot be
  // null, so a missing record cannot be reported through the result.
  const Json& requireGroup(const std::string& id) const;
  const Json& requireStage(const std::string& id) const;
  // The pointers do not own their records: never delete them, and do not keep them once the
  // records may change or move. Copy the record a pointer refers to before handing it out of the
  // class. The flag has no default here, so each caller must pass its own choice on.
  std::vector<const Json*> relationsOfDiscipline(const std::string& disciplineId, bool includeDeactivated) const;
  // The list is taken by value, so it can be reordered or shortened without touching the caller's
  // list. Pass it with std::move when it is no longer needed, which saves copying the pointers.
  // The match records themselves are not copied.
  std::vector<const Json*> playMatches(std::vector<const Json*> matches) const;
  bool entryDeactivatedIn(const std::string& entryId, const Ids& disciplineIds) const;

  // Constant, so the methods of this class cannot call a changing method of the store through it.
  const TournamentRepos& store_;
};

}  // namespace zel
