// The writer's operations with their argument and answer types (commands
// "writer.<operation>"); see TournamentWriter.
import type { CourtId, DisciplineId, EntryId, GroupId, MatchId, RoundId, StageId, TournamentId } from './ids';
import type { MatchSide } from './modes';
import type {
  BucketAssignment,
  Court,
  CourtAssignment,
  Discipline,
  Entry,
  EntryMeta,
  Group,
  Match,
  Patch,
  Round,
  Stage,
  Tournament,
  TournamentOptions,
} from './records';
import type { StandingsEntry } from './standings';

/** A flag of `markDisciplinesAsPaid`. */
export interface PaymentFlag {
  disciplineId: DisciplineId;
  paid: boolean;
}

/** The tournament record given to `addTournament`. */
export type NewTournament = Partial<Tournament> & Pick<Tournament, '_id'>;

/** A standings row given to `updateStandings` (the calculator's rows carry every field). */
export type StandingsRowUpdate = Partial<StandingsEntry> & Pick<StandingsEntry, '_id'>;

/** A match given to `addMatches`: its sides and anything of its own. */
export type NewMatch = Partial<Match> & { entries: MatchSide[] };

/**
 * The writer's operations: each checks its ids, builds the change records and applies them; a
 * failed check throws the engine's error and writes nothing.
 */
export interface TournamentWriterOperations {
  addTournament(tournament: NewTournament): Tournament;
  updateTournament(tournamentId: TournamentId, patch: Patch<Tournament>): Tournament;
  addDiscipline(tournamentId: TournamentId, fields: Partial<Discipline>): Discipline;
  updateDiscipline(disciplineId: DisciplineId, patch: Patch<Discipline>): Discipline;
  deleteDiscipline(disciplineId: DisciplineId): void;
  addStage(tournamentId: TournamentId, disciplineIds: DisciplineId[], fields: Partial<Stage>): Stage;
  updateStage(stageId: StageId, patch: Patch<Stage>): Stage;
  removeStage(stageId: StageId): void;
  addGroup(tournamentId: TournamentId, disciplineIds: DisciplineId[], stageId: StageId, fields: Partial<Group>): Group;
  removeGroup(groupId: GroupId): void;
  removeGroupData(groupId: GroupId): void;
  updateGroup(groupId: GroupId, patch: Patch<Group>): Group;
  addRound(
    tournamentId: TournamentId,
    stageId: StageId,
    groupId: GroupId,
    groupOrder: number,
    fields: Partial<Round>,
  ): Round;
  removeRound(roundId: RoundId): void;
  updateRound(roundId: RoundId, patch: Patch<Round>): Round;
  addMatches(
    tournamentId: TournamentId,
    stageId: StageId,
    groupId: GroupId,
    roundId: RoundId,
    roundOrder: number,
    matches: NewMatch[],
  ): Match[];
  removeMatches(matchIds: MatchId[]): void;
  updateMatch(matchId: MatchId, patch: Patch<Match>): void;
  updateMatches(matches: Array<Patch<Match> & { _id: MatchId }>): void;
  addEntry(entry: Entry): void;
  addEntries(entries: Entry[]): void;
  addEntriesToDiscipline(
    entries: Entry[],
    tournamentId: TournamentId,
    disciplineId: DisciplineId,
    stageId?: StageId,
    groupId?: GroupId,
    meta?: EntryMeta,
  ): void;
  addEntriesToDisciplinePreRegistration(
    entries: Entry[],
    tournamentId: TournamentId,
    disciplineId: DisciplineId,
    order?: number,
    meta?: EntryMeta,
  ): void;
  assignEntries(
    entryIds: EntryId[],
    tournamentId: TournamentId,
    disciplineId: DisciplineId,
    stageId: StageId,
    groupId?: GroupId,
    replaceOrder?: boolean,
    meta?: EntryMeta,
  ): void;
  updateEntryAssignments(entryIds: EntryId[], stageId: StageId, groupId?: GroupId, replaceOrder?: boolean): void;
  unassignEntries(entryIds: EntryId[], disciplineId: DisciplineId): void;
  updateAssignmentOrder(entryIds: EntryId[], disciplineId: DisciplineId, stageId: StageId): void;
  updateDrawOrder(groupId: GroupId, entryIds: EntryId[]): void;
  updateEntryBuckets(
    entryId: EntryId,
    disciplineId: DisciplineId,
    stageId: StageId,
    bucketAssignments: BucketAssignment[],
  ): void;
  moveEntryToDiscipline(
    entryId: EntryId,
    fromDisciplineId: DisciplineId,
    fromStageId: StageId,
    toDisciplineId: DisciplineId,
    toStageId: StageId,
    groupId?: GroupId,
  ): void;
  replaceEntryInDiscipline(disciplineId: DisciplineId, oldEntryId: EntryId, newEntryId: EntryId): void;
  removeEntry(entryId: EntryId): void;
  pauseEntry(entryId: EntryId): void;
  unpauseEntry(entryId: EntryId): void;
  deactivateEntry(entryId: EntryId, disciplineId: DisciplineId): void;
  reactivateEntry(entryId: EntryId, disciplineId: DisciplineId): void;
  markParticipant(entryId: EntryId, color?: string, isPublic?: boolean, glow?: boolean): void;
  updatePreRegistrationBuckets(
    entryId: EntryId,
    disciplineId: DisciplineId,
    bucketAssignments: BucketAssignment[],
  ): void;
  savePreRegistrationOrder(entryIds: EntryId[], disciplineId: DisciplineId): void;
  removePreRegistration(entryIds: EntryId[], disciplineId: DisciplineId): void;
  markDisciplinesAsPaid(tournamentId: TournamentId, playerId: EntryId, flags: PaymentFlag[]): void;
  updateStandings(groupId: GroupId, rows: StandingsRowUpdate[]): void;
  updateTournamentOptions(tournamentId: TournamentId, options: TournamentOptions): void;
  addCourts(courts: Court[]): void;
  removeCourts(courtIds: CourtId[]): void;
  saveCourts(courts: Court[]): void;
  saveCourtAssignments(assignments: CourtAssignment[]): void;
  addActiveMatch(courtId: CourtId, matchId: MatchId, announced: boolean): void;
  announceMatches(matchIds: MatchId[]): void;
  unannounceMatches(matchIds: MatchId[]): void;
  unplanMatches(matchIds: MatchId[]): void;
  removeActiveMatch(tournamentId: TournamentId, courtId: CourtId): void;
  removeActiveMatches(courtIds: CourtId[]): void;
  removeActiveMatchesFromDisciplines(disciplineIds: DisciplineId[]): void;
  reannounce(entryId: EntryId, matchId: MatchId): void;
  clearReannouncements(entryId: EntryId, matchId: MatchId): void;
}
