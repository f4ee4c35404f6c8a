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
 * The writer's operations: each checks its ids, builds the change records and applies them
 * before it returns; its promise gives the answer, or rejects with the engine's error (a failed
 * check writes nothing).
 */
export interface TournamentWriterOperations {
  addTournament(tournament: NewTournament): Promise<Tournament>;
  updateTournament(tournamentId: TournamentId, patch: Patch<Tournament>): Promise<Tournament>;
  addDiscipline(tournamentId: TournamentId, fields: Partial<Discipline>): Promise<Discipline>;
  updateDiscipline(disciplineId: DisciplineId, patch: Patch<Discipline>): Promise<Discipline>;
  deleteDiscipline(disciplineId: DisciplineId): Promise<void>;
  addStage(tournamentId: TournamentId, disciplineIds: DisciplineId[], fields: Partial<Stage>): Promise<Stage>;
  updateStage(stageId: StageId, patch: Patch<Stage>): Promise<Stage>;
  removeStage(stageId: StageId): Promise<void>;
  addGroup(
    tournamentId: TournamentId,
    disciplineIds: DisciplineId[],
    stageId: StageId,
    fields: Partial<Group>,
  ): Promise<Group>;
  removeGroup(groupId: GroupId): Promise<void>;
  removeGroupData(groupId: GroupId): Promise<void>;
  updateGroup(groupId: GroupId, patch: Patch<Group>): Promise<Group>;
  addRound(
    tournamentId: TournamentId,
    stageId: StageId,
    groupId: GroupId,
    groupOrder: number,
    fields: Partial<Round>,
  ): Promise<Round>;
  removeRound(roundId: RoundId): Promise<void>;
  updateRound(roundId: RoundId, patch: Patch<Round>): Promise<Round>;
  addMatches(
    tournamentId: TournamentId,
    stageId: StageId,
    groupId: GroupId,
    roundId: RoundId,
    roundOrder: number,
    matches: NewMatch[],
  ): Promise<Match[]>;
  removeMatches(matchIds: MatchId[]): Promise<void>;
  updateMatch(matchId: MatchId, patch: Patch<Match>): Promise<void>;
  updateMatches(matches: Array<Patch<Match> & { _id: MatchId }>): Promise<void>;
  addEntry(entry: Entry): Promise<void>;
  addEntries(entries: Entry[]): Promise<void>;
  addEntriesToDiscipline(
    entries: Entry[],
    tournamentId: TournamentId,
    disciplineId: DisciplineId,
    stageId?: StageId,
    groupId?: GroupId,
    meta?: EntryMeta,
  ): Promise<void>;
  addEntriesToDisciplinePreRegistration(
    entries: Entry[],
    tournamentId: TournamentId,
    disciplineId: DisciplineId,
    order?: number,
    meta?: EntryMeta,
  ): Promise<void>;
  assignEntries(
    entryIds: EntryId[],
    tournamentId: TournamentId,
    disciplineId: DisciplineId,
    stageId: StageId,
    groupId?: GroupId,
    replaceOrder?: boolean,
    meta?: EntryMeta,
  ): Promise<void>;
  updateEntryAssignments(
    entryIds: EntryId[],
    stageId: StageId,
    groupId?: GroupId,
    replaceOrder?: boolean,
  ): Promise<void>;
  unassignEntries(entryIds: EntryId[], disciplineId: DisciplineId): Promise<void>;
  updateAssignmentOrder(entryIds: EntryId[], disciplineId: DisciplineId, stageId: StageId): Promise<void>;
  updateDrawOrder(groupId: GroupId, entryIds: EntryId[]): Promise<void>;
  updateEntryBuckets(
    entryId: EntryId,
    disciplineId: DisciplineId,
    stageId: StageId,
    bucketAssignments: BucketAssignment[],
  ): Promise<void>;
  moveEntryToDiscipline(
    entryId: EntryId,
    fromDisciplineId: DisciplineId,
    fromStageId: StageId,
    toDisciplineId: DisciplineId,
    toStageId: StageId,
    groupId?: GroupId,
  ): Promise<void>;
  replaceEntryInDiscipline(disciplineId: DisciplineId, oldEntryId: EntryId, newEntryId: EntryId): Promise<void>;
  removeEntry(entryId: EntryId): Promise<void>;
  pauseEntry(entryId: EntryId): Promise<void>;
  unpauseEntry(entryId: EntryId): Promise<void>;
  deactivateEntry(entryId: EntryId, disciplineId: DisciplineId): Promise<void>;
  reactivateEntry(entryId: EntryId, disciplineId: DisciplineId): Promise<void>;
  markParticipant(entryId: EntryId, color?: string, isPublic?: boolean, glow?: boolean): Promise<void>;
  updatePreRegistrationBuckets(
    entryId: EntryId,
    disciplineId: DisciplineId,
    bucketAssignments: BucketAssignment[],
  ): Promise<void>;
  savePreRegistrationOrder(entryIds: EntryId[], disciplineId: DisciplineId): Promise<void>;
  removePreRegistration(entryIds: EntryId[], disciplineId: DisciplineId): Promise<void>;
  markDisciplinesAsPaid(tournamentId: TournamentId, playerId: EntryId, flags: PaymentFlag[]): Promise<void>;
  updateStandings(groupId: GroupId, rows: StandingsRowUpdate[]): Promise<void>;
  updateTournamentOptions(tournamentId: TournamentId, options: TournamentOptions): Promise<void>;
  addCourts(courts: Court[]): Promise<void>;
  removeCourts(courtIds: CourtId[]): Promise<void>;
  saveCourts(courts: Court[]): Promise<void>;
  saveCourtAssignments(assignments: CourtAssignment[]): Promise<void>;
  addActiveMatch(courtId: CourtId, matchId: MatchId, announced: boolean): Promise<void>;
  announceMatches(matchIds: MatchId[]): Promise<void>;
  unannounceMatches(matchIds: MatchId[]): Promise<void>;
  unplanMatches(matchIds: MatchId[]): Promise<void>;
  removeActiveMatch(tournamentId: TournamentId, courtId: CourtId): Promise<void>;
  removeActiveMatches(courtIds: CourtId[]): Promise<void>;
  removeActiveMatchesFromDisciplines(disciplineIds: DisciplineId[]): Promise<void>;
  reannounce(entryId: EntryId, matchId: MatchId): Promise<void>;
  clearReannouncements(entryId: EntryId, matchId: MatchId): Promise<void>;
}
