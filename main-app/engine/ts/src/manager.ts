// TournamentManager: the command interface of one tournament, over the engine's
// "tournamentManager.<operation>" commands on the store of a PersistenceService.
// Every locked operation gives a promise and runs under the tournament lock on
// the manager's tournament id (time-out 5,000 ms); the engine logs each call
// at info level through the AppLogger ("TournamentManager") and names the
// transaction it produces. The lock is not re-entrant: locked operations never
// call one another, they only call the engine.
import { engineCall, engineCommands, engineObjectCommands } from './bridge';
import type { EngineClock, PersistenceService, TournamentSnapshot } from './core';
import type { DisciplineEntryType, DrawRounds, TournamentModeId } from './modes';
import type {
  BucketAssignment,
  BucketCategoryRecord,
  Court,
  CourtAssignment,
  Discipline,
  Entry,
  EntryMeta,
  Group,
  Patch,
  Stage,
  StageOptions,
  Tournament,
  TournamentOptions,
} from './records';
import type { GroupSeed } from './seeding';
import type { StandingsConfig } from './standings';
import { encodeUndefined } from './core';
import type { CourtId, DisciplineId, EntryId, GroupId, MatchId, StageId, TournamentId } from './ids';
import { runLocked } from './lock';

const tournamentManagerCommands = engineCommands('tournamentManager', ['buildDefaultStageOptions', 'notSetBucket']);

// The operations of TournamentManager: every other command "tournamentManager.<operation>".
const operationDeclarations = engineObjectCommands('tournamentManager', ['buildDefaultStageOptions', 'notSetBucket']);

/**
 * The operations that answer at once, without the lock (read only;
 * checkPrerequisitesForNextStage names the next transaction). Every other one gives a promise and
 * runs under the tournament lock.
 */
const UNLOCKED_OPERATIONS: ReadonlySet<string> = new Set([
  'getMeta',
  'getSnapshot',
  'getDisciplineSummary',
  'checkPrerequisitesForNextStage',
  'createTestRound',
] satisfies Array<keyof TournamentManagerOperations>);

/** The tournament's summary record (stored and listed with the tournament list). */
export interface TournamentMeta {
  _id: TournamentId;
  code?: string;
  ownerId?: string;
  adminIds?: string[];
  locationId?: string;
  brasquelAppEnabled?: boolean;
  appCheckInAllowed?: boolean;
  description?: string;
  stateDetail?: string;
  startTime?: string;
  endTime?: string;
  entryFeeCurrency?: string;
  name?: string;
  sport: string;
  disciplines: DisciplineSummary[];
  numPlayers: number;
  numTeams: number;
  state: string;
  stage: number;
  seriesId: 'none';
  entryFee: false;
  createdAt?: string;
  updatedAt?: string;
  shareOnResultPage?: boolean;
  seriesFormat?: 'ravk-challenger';
  hash: string;
}

export interface DisciplineSummary {
  _id: DisciplineId;
  shortName?: string;
  name?: string;
  /** The `tournamentMode` of each of the discipline's stages, by order. */
  modes: (string | null)[];
  entryType?: string;
  seriesFormat?: string;
}

/** Flat input of `buildDefaultStageOptions`; every field is optional. */
export interface DefaultStageOptionsInput {
  pointsForWin?: number;
  pointsForDraw?: number;
  courtsPerMatch?: number;
  maxLostMatches?: number;
  byeRating?: boolean;
  useCloseMatchRating?: boolean;
  closeMatchDifference?: number;
  closeMatchPointsWin?: number;
  closeMatchPointsLoose?: number;
  numPlayersPerTeam?: number;
  hasMatchConfiguration?: boolean;
  eliminationThirdPlace?: boolean;
  preventByes?: boolean;
  preDrawMatches?: boolean;
  pairingStyle?: 'monrad' | 'dutch';
  randomizeEntries?: boolean;
  numRoundsPlanned?: number;
  bucketCategories?: BucketCategoryRecord[];
  /** The match configuration's fields. */
  name?: string;
  draw?: boolean;
  numPoints?: number;
  numSets?: number;
  twoAhead?: boolean;
  quickEntry?: boolean;
}

/** A complete StageOptions record from flat, optional input. */
export function buildDefaultStageOptions(input: DefaultStageOptionsInput = {}): StageOptions {
  return tournamentManagerCommands.buildDefaultStageOptions<StageOptions>({ input: encodeUndefined(input) });
}

export interface BucketItem {
  bucketId: string | null;
  name: string;
  code: string;
  color: string;
}

/** The display item of an entry without bucket. */
export function notSetBucket(name: string): BucketItem {
  return tournamentManagerCommands.notSetBucket<BucketItem>({ name });
}

export interface StartStageOptions {
  skipGroupCreation?: boolean;
  force?: boolean;
}

export interface TournamentManagerOptions {
  /** The clock of match start times and the like; by default the PersistenceService's clock. */
  timestampGenerator?: EngineClock;
}

/**
 * The command interface of one tournament: every operation but the read-only ones
 * (getMeta, getSnapshot, getDisciplineSummary, checkPrerequisitesForNextStage, createTestRound)
 * gives a promise and runs under the tournament lock of the manager's tournament.
 */
export interface TournamentManagerOperations {
  // tournament
  createTournament(sport: string, data?: Partial<Tournament>, options?: TournamentOptions): Promise<Tournament>;
  updateTournament(patch: Patch<Tournament>): Promise<Tournament>;
  prepareForCheckIn(numberOfCourts?: number): Promise<void>;
  switchToPreRegistration(): Promise<void>;
  switchToCheckIn(): Promise<void>;
  updateTournamentSettings(options: TournamentOptions): Promise<void>;
  endTournament(): Promise<void>;
  resumeTournament(): Promise<void>;
  // disciplines and stages
  addDisciplineWithStage(
    name: string,
    shortName: string,
    stageName: string,
    entryType: DisciplineEntryType,
    mode: TournamentModeId,
    stageOptions: StageOptions,
    standingsConfig: Partial<StandingsConfig>,
    extra?: Partial<Discipline>,
  ): Promise<Discipline>;
  addDiscipline(
    name: string,
    shortName: string,
    entryType: DisciplineEntryType,
    extra?: Partial<Discipline>,
  ): Promise<Discipline>;
  updateDiscipline(disciplineId: DisciplineId, patch: Patch<Discipline>): Promise<void>;
  deleteDiscipline(disciplineId: DisciplineId): Promise<void>;
  updateOptionsForDiscipline(disciplineId: DisciplineId, options: StageOptions): Promise<void>;
  addStage(
    name: string,
    mode: TournamentModeId,
    standingsConfig: Partial<StandingsConfig>,
    options: StageOptions,
    disciplineIds: DisciplineId[],
  ): Promise<Stage>;
  updateStage(stageId: StageId, patch: Patch<Stage>): Promise<void>;
  updateStageAndGroups(
    stageId: StageId,
    mode: TournamentModeId,
    standingsConfig: Partial<StandingsConfig>,
    options: StageOptions,
    alsoGroups: boolean,
    disciplineIds?: DisciplineId[],
  ): Promise<void>;
  updateOptionsForStage(stageId: StageId, options: StageOptions): Promise<void>;
  startStages(stageIds: StageId[], options?: StartStageOptions): Promise<void>;
  addGroup(
    disciplineId: DisciplineId,
    stageId: StageId | undefined,
    name: string,
    options: StageOptions,
    mode: TournamentModeId,
  ): Promise<Group>;
  removeGroup(groupId: GroupId): Promise<void>;
  newRound(stageId: StageId): Promise<void>;
  removeLastRound(stageId: StageId): Promise<void>;
  createStageFromSeeds(
    disciplineId: DisciplineId,
    name: string,
    standingsConfig: Partial<StandingsConfig>,
    seeds: GroupSeed[],
  ): Promise<Stage>;
  updateStandingsConfig(stageId: StageId, standingsConfig: Partial<StandingsConfig>): Promise<void>;
  resetDisciplineToCheckIn(disciplineId: DisciplineId): Promise<void>;
  forceStage(stageId: StageId, deleteFollowing: boolean): Promise<void>;
  finishDiscipline(disciplineId: DisciplineId): Promise<void>;
  resumeDiscipline(disciplineId: DisciplineId): Promise<void>;
  deleteStage(stageId: StageId): Promise<void>;
  // entries and pre-registrations
  addEntriesToDiscipline(
    entries: Entry[],
    disciplineId: DisciplineId,
    stageId?: StageId,
    groupId?: GroupId,
  ): Promise<void>;
  addPreRegistration(entries: Entry[], disciplineId: DisciplineId, meta?: EntryMeta): Promise<void>;
  savePreRegistrationOrder(entryIds: EntryId[], disciplineId: DisciplineId): Promise<void>;
  replacePreRegistration(
    entryId: EntryId,
    newEntries: Entry[],
    disciplineId: DisciplineId,
    meta?: EntryMeta,
  ): Promise<void>;
  saveCheckInOrder(entryIds: EntryId[], disciplineId: DisciplineId): Promise<void>;
  replaceEntryInDiscipline(disciplineId: DisciplineId, oldEntryId: EntryId, newEntry: Entry): Promise<void>;
  removeEntryFromDiscipline(entryId: EntryId, disciplineId: DisciplineId): Promise<void>;
  moveEntryToDiscipline(entryId: EntryId, disciplineId: DisciplineId): Promise<void>;
  updateEntryBuckets(
    entryId: EntryId,
    disciplineId: DisciplineId,
    bucketAssignments: BucketAssignment[],
  ): Promise<void>;
  updatePreRegistrationBuckets(
    entryId: EntryId,
    disciplineId: DisciplineId,
    bucketAssignments: BucketAssignment[],
  ): Promise<void>;
  removePreRegistration(entryId: EntryId, disciplineId: DisciplineId): Promise<void>;
  removeEntryFromTournament(entryId: EntryId): Promise<void>;
  removeAllPreRegistrationsForEntry(entryId: EntryId): Promise<void>;
  /** Without a group the entries become the stage's entries without a group, in the given order. */
  assignEntriesToGroup(entryIds: EntryId[], stageId: StageId, groupId?: GroupId): Promise<void>;
  markDisciplinesAsPaid(playerId: EntryId, flags: { disciplineId: DisciplineId; paid: boolean }[]): Promise<void>;
  markParticipant(entryId: EntryId, color?: string, isPublic?: boolean, glow?: boolean): Promise<void>;
  pauseEntry(entryId: EntryId, removeFromCourts?: boolean): Promise<void>;
  unpauseEntry(entryId: EntryId): Promise<void>;
  deactivateEntry(entryId: EntryId, disciplineIds: DisciplineId[]): Promise<void>;
  reactivateEntry(entryId: EntryId, disciplineIds: DisciplineId[]): Promise<void>;
  // matches
  proposeEncounterResult(entryId: EntryId, matchId: MatchId, encounterIndex: number, sets: number[][]): Promise<void>;
  saveMatchResult(
    matchId: MatchId,
    encounters: number[][][],
    adminConfirmation: boolean,
    confirmations?: EntryId[][],
  ): Promise<void>;
  saveLiveMatchResult(matchId: MatchId, encounters: number[][][]): Promise<void>;
  resetMatch(matchId: MatchId): Promise<void>;
  pauseMatch(matchId: MatchId): Promise<void>;
  resumeMatch(matchId: MatchId): Promise<void>;
  announceMatch(matchId: MatchId): Promise<void>;
  announceAllMatches(): Promise<void>;
  unannounceMatch(matchId: MatchId): Promise<void>;
  reannounce(entryId: EntryId, matchId: MatchId): Promise<void>;
  clearReannouncements(entryId: EntryId, matchId: MatchId): Promise<void>;
  // courts
  addCourts(count: number, start?: number): Promise<Court[]>;
  ensureCourts(count: number): Promise<void>;
  removeCourts(courtIds: CourtId[]): Promise<void>;
  saveCourts(courts: Court[]): Promise<void>;
  saveCourtAssignments(assignments: CourtAssignment[]): Promise<void>;
  assignMatch(matchId: MatchId, courtId: CourtId): Promise<void>;
  // unlocked: read only (checkPrerequisitesForNextStage names the next transaction)
  getMeta(sport: string): TournamentMeta;
  getSnapshot(appVersion: string, sport: string): TournamentSnapshot;
  getDisciplineSummary(): DisciplineSummary[];
  checkPrerequisitesForNextStage(stageId: StageId): boolean;
  /** The first rounds of a seeded bracket stage, without touching the store. */
  createTestRound(disciplineId: DisciplineId, seed: GroupSeed): DrawRounds;
}

export interface TournamentManager extends TournamentManagerOperations {}
// eslint-disable-next-line @typescript-eslint/no-unsafe-declaration-merging -- the interface declares the methods the prototype gets from the engine's command list
export class TournamentManager {
  constructor(
    readonly tournamentId: TournamentId,
    readonly persistence: PersistenceService,
    private readonly options: TournamentManagerOptions = {},
  ) {
    bindOperations();
  }

  private call<T>(operation: string, args: Record<string, unknown> = {}): T {
    const now = (this.options.timestampGenerator ?? this.persistence.timestampGenerator)?.now();
    // An optional argument left out is not sent at all; only fields inside records
    // (patches) travel as the "set to nothing" marker.
    const given = Object.fromEntries(Object.entries(args).filter(([, value]) => value !== undefined));
    return engineCall<T>(`tournamentManager.${operation}`, {
      ...(encodeUndefined(given) as object),
      store: this.persistence.store.handle,
      tournamentId: this.tournamentId,
      ...(now === undefined ? {} : { now }),
    });
  }
}

// Installs, once, one ordinary prototype method per declared operation: positional values are
// sent by the declaration's argument names through the manager's engine call, under the lock
// unless the operation is read only.
let operationsBound = false;
function bindOperations(): void {
  if (operationsBound) return;
  operationsBound = true;
  type Callable = { call(operation: string, args: Record<string, unknown>): unknown; tournamentId: TournamentId };
  for (const declaration of operationDeclarations()) {
    const operation = declaration.name.slice('tournamentManager.'.length);
    const argNames = (declaration.args ?? []).map((arg) => arg.name);
    const named = (values: unknown[]) => Object.fromEntries(argNames.map((argName, i) => [argName, values[i]]));
    const method = UNLOCKED_OPERATIONS.has(operation)
      ? function (this: TournamentManager, ...values: unknown[]) {
          return (this as unknown as Callable).call(operation, named(values));
        }
      : function (this: TournamentManager, ...values: unknown[]) {
          return runLocked(String(this.tournamentId), () =>
            (this as unknown as Callable).call(operation, named(values)),
          );
        };
    Object.defineProperty(TournamentManager.prototype, operation, {
      configurable: true,
      writable: true,
      enumerable: false,
      value: method,
    });
  }
}
