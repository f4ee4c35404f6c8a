// TournamentManager: the command interface of one tournament, over the engine's
// "tournamentManager.<operation>" commands on the store of a PersistenceService.
// Every locked operation gives a promise and runs under the tournament lock on
// the manager's tournament id (time-out 5,000 ms); the engine logs each call
// at info level through the AppLogger ("TournamentManager") and names the
// transaction it produces. The lock is not re-entrant: locked operations never
// call one another, they only call the engine.
import { engineCommands } from './bridge';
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
import { withTournamentLock } from './lock';

/** The 66 operations that run under the tournament lock. */
export const LOCKED_MANAGER_OPERATIONS = [
  'createTournament',
  'updateTournament',
  'addDisciplineWithStage',
  'addDiscipline',
  'updateDiscipline',
  'deleteDiscipline',
  'updateOptionsForDiscipline',
  'addStage',
  'updateStage',
  'updateStageAndGroups',
  'updateOptionsForStage',
  'prepareForCheckIn',
  'switchToPreRegistration',
  'switchToCheckIn',
  'addEntriesToDiscipline',
  'addPreRegistration',
  'savePreRegistrationOrder',
  'replacePreRegistration',
  'saveCheckInOrder',
  'replaceEntryInDiscipline',
  'removeEntryFromDiscipline',
  'moveEntryToDiscipline',
  'updateEntryBuckets',
  'updatePreRegistrationBuckets',
  'removePreRegistration',
  'removeEntryFromTournament',
  'removeAllPreRegistrationsForEntry',
  'assignEntriesToGroup',
  'markDisciplinesAsPaid',
  'startStages',
  'addGroup',
  'removeGroup',
  'proposeEncounterResult',
  'saveMatchResult',
  'saveLiveMatchResult',
  'resetMatch',
  'pauseMatch',
  'resumeMatch',
  'newRound',
  'removeLastRound',
  'createStageFromSeeds',
  'updateStandingsConfig',
  'addCourts',
  'ensureCourts',
  'removeCourts',
  'saveCourts',
  'saveCourtAssignments',
  'markParticipant',
  'announceMatch',
  'announceAllMatches',
  'unannounceMatch',
  'updateTournamentSettings',
  'assignMatch',
  'reannounce',
  'clearReannouncements',
  'pauseEntry',
  'unpauseEntry',
  'deactivateEntry',
  'reactivateEntry',
  'resetDisciplineToCheckIn',
  'forceStage',
  'endTournament',
  'resumeTournament',
  'finishDiscipline',
  'resumeDiscipline',
  'deleteStage',
] as const satisfies readonly (keyof TournamentManager)[];

/** The operations that answer without the lock (read only; checkPrerequisitesForNextStage names the next transaction). */
const UNLOCKED_MANAGER_OPERATIONS = [
  'getMeta',
  'getSnapshot',
  'getDisciplineSummary',
  'checkPrerequisitesForNextStage',
  'createTestRound',
] as const satisfies readonly (keyof TournamentManager)[];

type ManagerOperation = (typeof LOCKED_MANAGER_OPERATIONS)[number] | (typeof UNLOCKED_MANAGER_OPERATIONS)[number];

const tournamentManagerCommands = engineCommands('tournamentManager', [
  'buildDefaultStageOptions',
  'notSetBucket',
  ...LOCKED_MANAGER_OPERATIONS,
  ...UNLOCKED_MANAGER_OPERATIONS,
]);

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

export class TournamentManager {
  constructor(
    readonly tournamentId: TournamentId,
    readonly persistence: PersistenceService,
    private readonly options: TournamentManagerOptions = {},
  ) {}

  // ---- tournament
  async createTournament(sport: string, data?: Partial<Tournament>, options?: TournamentOptions): Promise<Tournament> {
    return this.call('createTournament', { sport, data, options });
  }
  async updateTournament(patch: Patch<Tournament>): Promise<Tournament> {
    return this.call('updateTournament', { patch });
  }
  async prepareForCheckIn(numberOfCourts = 0): Promise<void> {
    return this.call('prepareForCheckIn', { numberOfCourts });
  }
  async switchToPreRegistration(): Promise<void> {
    return this.call('switchToPreRegistration');
  }
  async switchToCheckIn(): Promise<void> {
    return this.call('switchToCheckIn');
  }
  async updateTournamentSettings(options: TournamentOptions): Promise<void> {
    return this.call('updateTournamentSettings', { options });
  }
  async endTournament(): Promise<void> {
    return this.call('endTournament');
  }
  async resumeTournament(): Promise<void> {
    return this.call('resumeTournament');
  }

  // ---- disciplines and stages
  async addDisciplineWithStage(
    name: string,
    shortName: string,
    stageName: string,
    entryType: DisciplineEntryType,
    mode: TournamentModeId,
    stageOptions: StageOptions,
    standingsConfig: Partial<StandingsConfig>,
    extra: Partial<Discipline> = {},
  ): Promise<Discipline> {
    return this.call('addDisciplineWithStage', {
      name,
      shortName,
      stageName,
      entryType,
      mode,
      stageOptions,
      standingsConfig,
      extra,
    });
  }
  async addDiscipline(
    name: string,
    shortName: string,
    entryType: DisciplineEntryType,
    extra: Partial<Discipline> = {},
  ): Promise<Discipline> {
    return this.call('addDiscipline', { name, shortName, entryType, extra });
  }
  async updateDiscipline(disciplineId: DisciplineId, patch: Patch<Discipline>): Promise<void> {
    return this.call('updateDiscipline', { disciplineId, patch });
  }
  async deleteDiscipline(disciplineId: DisciplineId): Promise<void> {
    return this.call('deleteDiscipline', { disciplineId });
  }
  async updateOptionsForDiscipline(disciplineId: DisciplineId, options: StageOptions): Promise<void> {
    return this.call('updateOptionsForDiscipline', { disciplineId, options });
  }
  async addStage(
    name: string,
    mode: TournamentModeId,
    standingsConfig: Partial<StandingsConfig>,
    options: StageOptions,
    disciplineIds: DisciplineId[],
  ): Promise<Stage> {
    return this.call('addStage', { name, mode, standingsConfig, options, disciplineIds });
  }
  async updateStage(stageId: StageId, patch: Patch<Stage>): Promise<void> {
    return this.call('updateStage', { stageId, patch });
  }
  async updateStageAndGroups(
    stageId: StageId,
    mode: TournamentModeId,
    standingsConfig: Partial<StandingsConfig>,
    options: StageOptions,
    alsoGroups: boolean,
    disciplineIds?: DisciplineId[],
  ): Promise<void> {
    return this.call('updateStageAndGroups', { stageId, mode, standingsConfig, options, alsoGroups, disciplineIds });
  }
  async updateOptionsForStage(stageId: StageId, options: StageOptions): Promise<void> {
    return this.call('updateOptionsForStage', { stageId, options });
  }
  async startStages(stageIds: StageId[], options: StartStageOptions = {}): Promise<void> {
    return this.call('startStages', { stageIds, ...options });
  }
  async addGroup(
    disciplineId: DisciplineId,
    stageId: StageId | undefined,
    name: string,
    options: StageOptions,
    mode: TournamentModeId,
  ): Promise<Group> {
    return this.call('addGroup', { disciplineId, stageId, name, options, mode });
  }
  async removeGroup(groupId: GroupId): Promise<void> {
    return this.call('removeGroup', { groupId });
  }
  async newRound(stageId: StageId): Promise<void> {
    return this.call('newRound', { stageId });
  }
  async removeLastRound(stageId: StageId): Promise<void> {
    return this.call('removeLastRound', { stageId });
  }
  async createStageFromSeeds(
    disciplineId: DisciplineId,
    name: string,
    standingsConfig: Partial<StandingsConfig>,
    seeds: GroupSeed[],
  ): Promise<Stage> {
    return this.call('createStageFromSeeds', { disciplineId, name, standingsConfig, seeds });
  }
  async updateStandingsConfig(stageId: StageId, standingsConfig: Partial<StandingsConfig>): Promise<void> {
    return this.call('updateStandingsConfig', { stageId, standingsConfig });
  }
  async resetDisciplineToCheckIn(disciplineId: DisciplineId): Promise<void> {
    return this.call('resetDisciplineToCheckIn', { disciplineId });
  }
  async forceStage(stageId: StageId, deleteFollowing: boolean): Promise<void> {
    return this.call('forceStage', { stageId, deleteFollowing });
  }
  async finishDiscipline(disciplineId: DisciplineId): Promise<void> {
    return this.call('finishDiscipline', { disciplineId });
  }
  async resumeDiscipline(disciplineId: DisciplineId): Promise<void> {
    return this.call('resumeDiscipline', { disciplineId });
  }
  async deleteStage(stageId: StageId): Promise<void> {
    return this.call('deleteStage', { stageId });
  }

  // ---- entries and pre-registrations
  async addEntriesToDiscipline(
    entries: Entry[],
    disciplineId: DisciplineId,
    stageId?: StageId,
    groupId?: GroupId,
  ): Promise<void> {
    return this.call('addEntriesToDiscipline', { entries, disciplineId, stageId, groupId });
  }
  async addPreRegistration(entries: Entry[], disciplineId: DisciplineId, meta?: EntryMeta): Promise<void> {
    return this.call('addPreRegistration', { entries, disciplineId, meta });
  }
  async savePreRegistrationOrder(entryIds: EntryId[], disciplineId: DisciplineId): Promise<void> {
    return this.call('savePreRegistrationOrder', { entryIds, disciplineId });
  }
  async replacePreRegistration(
    entryId: EntryId,
    newEntries: Entry[],
    disciplineId: DisciplineId,
    meta?: EntryMeta,
  ): Promise<void> {
    return this.call('replacePreRegistration', { entryId, newEntries, disciplineId, meta });
  }
  async saveCheckInOrder(entryIds: EntryId[], disciplineId: DisciplineId): Promise<void> {
    return this.call('saveCheckInOrder', { entryIds, disciplineId });
  }
  async replaceEntryInDiscipline(disciplineId: DisciplineId, oldEntryId: EntryId, newEntry: Entry): Promise<void> {
    return this.call('replaceEntryInDiscipline', { disciplineId, oldEntryId, newEntry });
  }
  async removeEntryFromDiscipline(entryId: EntryId, disciplineId: DisciplineId): Promise<void> {
    return this.call('removeEntryFromDiscipline', { entryId, disciplineId });
  }
  async moveEntryToDiscipline(entryId: EntryId, disciplineId: DisciplineId): Promise<void> {
    return this.call('moveEntryToDiscipline', { entryId, disciplineId });
  }
  async updateEntryBuckets(
    entryId: EntryId,
    disciplineId: DisciplineId,
    bucketAssignments: BucketAssignment[],
  ): Promise<void> {
    return this.call('updateEntryBuckets', { entryId, disciplineId, bucketAssignments });
  }
  async updatePreRegistrationBuckets(
    entryId: EntryId,
    disciplineId: DisciplineId,
    bucketAssignments: BucketAssignment[],
  ): Promise<void> {
    return this.call('updatePreRegistrationBuckets', { entryId, disciplineId, bucketAssignments });
  }
  async removePreRegistration(entryId: EntryId, disciplineId: DisciplineId): Promise<void> {
    return this.call('removePreRegistration', { entryId, disciplineId });
  }
  async removeEntryFromTournament(entryId: EntryId): Promise<void> {
    return this.call('removeEntryFromTournament', { entryId });
  }
  async removeAllPreRegistrationsForEntry(entryId: EntryId): Promise<void> {
    return this.call('removeAllPreRegistrationsForEntry', { entryId });
  }
  async assignEntriesToGroup(entryIds: EntryId[], stageId: StageId, groupId: GroupId): Promise<void> {
    return this.call('assignEntriesToGroup', { entryIds, stageId, groupId });
  }
  async markDisciplinesAsPaid(
    playerId: EntryId,
    flags: { disciplineId: DisciplineId; paid: boolean }[],
  ): Promise<void> {
    return this.call('markDisciplinesAsPaid', { playerId, flags });
  }
  async markParticipant(entryId: EntryId, color?: string, isPublic?: boolean, glow?: boolean): Promise<void> {
    return this.call('markParticipant', { entryId, color, isPublic, glow });
  }
  async pauseEntry(entryId: EntryId, removeFromCourts = false): Promise<void> {
    return this.call('pauseEntry', { entryId, removeFromCourts });
  }
  async unpauseEntry(entryId: EntryId): Promise<void> {
    return this.call('unpauseEntry', { entryId });
  }
  async deactivateEntry(entryId: EntryId, disciplineIds: DisciplineId[]): Promise<void> {
    return this.call('deactivateEntry', { entryId, disciplineIds });
  }
  async reactivateEntry(entryId: EntryId, disciplineIds: DisciplineId[]): Promise<void> {
    return this.call('reactivateEntry', { entryId, disciplineIds });
  }

  // ---- matches
  async proposeEncounterResult(
    entryId: EntryId,
    matchId: MatchId,
    encounterIndex: number,
    sets: number[][],
  ): Promise<void> {
    return this.call('proposeEncounterResult', { entryId, matchId, encounterIndex, sets });
  }
  async saveMatchResult(
    matchId: MatchId,
    encounters: number[][][],
    adminConfirmation: boolean,
    confirmations: EntryId[][] = [],
  ): Promise<void> {
    return this.call('saveMatchResult', { matchId, encounters, adminConfirmation, confirmations });
  }
  async saveLiveMatchResult(matchId: MatchId, encounters: number[][][]): Promise<void> {
    return this.call('saveLiveMatchResult', { matchId, encounters });
  }
  async resetMatch(matchId: MatchId): Promise<void> {
    return this.call('resetMatch', { matchId });
  }
  async pauseMatch(matchId: MatchId): Promise<void> {
    return this.call('pauseMatch', { matchId });
  }
  async resumeMatch(matchId: MatchId): Promise<void> {
    return this.call('resumeMatch', { matchId });
  }
  async announceMatch(matchId: MatchId): Promise<void> {
    return this.call('announceMatch', { matchId });
  }
  async announceAllMatches(): Promise<void> {
    return this.call('announceAllMatches');
  }
  async unannounceMatch(matchId: MatchId): Promise<void> {
    return this.call('unannounceMatch', { matchId });
  }
  async reannounce(entryId: EntryId, matchId: MatchId): Promise<void> {
    return this.call('reannounce', { entryId, matchId });
  }
  async clearReannouncements(entryId: EntryId, matchId: MatchId): Promise<void> {
    return this.call('clearReannouncements', { entryId, matchId });
  }

  // ---- courts
  async addCourts(count: number, start?: number): Promise<Court[]> {
    return this.call('addCourts', { count, start });
  }
  async ensureCourts(count: number): Promise<void> {
    return this.call('ensureCourts', { count });
  }
  async removeCourts(courtIds: CourtId[]): Promise<void> {
    return this.call('removeCourts', { courtIds });
  }
  async saveCourts(courts: Court[]): Promise<void> {
    return this.call('saveCourts', { courts });
  }
  async saveCourtAssignments(assignments: CourtAssignment[]): Promise<void> {
    return this.call('saveCourtAssignments', { assignments });
  }
  async assignMatch(matchId: MatchId, courtId: CourtId): Promise<void> {
    return this.call('assignMatch', { matchId, courtId });
  }

  // ---- unlocked: read only (checkPrerequisitesForNextStage names the next transaction)
  getMeta(sport: string): TournamentMeta {
    return this.call('getMeta', { sport });
  }
  getSnapshot(appVersion: string, sport: string): TournamentSnapshot {
    return this.call('getSnapshot', { appVersion, sport });
  }
  getDisciplineSummary(): DisciplineSummary[] {
    return this.call('getDisciplineSummary');
  }
  checkPrerequisitesForNextStage(stageId: StageId): boolean {
    return this.call('checkPrerequisitesForNextStage', { stageId });
  }
  /** The first rounds of a seeded bracket stage, without touching the store. */
  createTestRound(disciplineId: DisciplineId, seed: GroupSeed): DrawRounds {
    return this.call('createTestRound', { disciplineId, seed });
  }

  private call<T>(operation: ManagerOperation, args: Record<string, unknown> = {}): T {
    const now = (this.options.timestampGenerator ?? this.persistence.timestampGenerator)?.now();
    // An optional argument left out is not sent at all; only fields inside records
    // (patches) travel as the "set to nothing" marker.
    const given = Object.fromEntries(Object.entries(args).filter(([, value]) => value !== undefined));
    return tournamentManagerCommands[operation]<T>({
      ...(encodeUndefined(given) as object),
      store: this.persistence.store.handle,
      tournamentId: this.tournamentId,
      ...(now === undefined ? {} : { now }),
    });
  }
}

for (const operation of LOCKED_MANAGER_OPERATIONS) {
  const descriptor = Object.getOwnPropertyDescriptor(TournamentManager.prototype, operation);
  if (descriptor)
    Object.defineProperty(
      TournamentManager.prototype,
      operation,
      withTournamentLock()(TournamentManager.prototype, operation, descriptor as TypedPropertyDescriptor<never>),
    );
}
