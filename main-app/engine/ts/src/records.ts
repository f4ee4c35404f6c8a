// The tournament store's records as the engine keeps them (plain values, field
// order kept). Every field the engine itself writes is named; records may carry
// more (an import, an older format), which the index signatures admit.
import type { CourtId, DisciplineId, EntryId, GroupId, MatchId, RoundId, StageId, TournamentId } from './ids';
import type { DisciplineEntryType, MatchSide, TournamentModeId } from './modes';
import type { MatchEncounters } from './results';
import type { StandingsConfig } from './standings';

export type TournamentState =
  'planned' | 'pre-registration' | 'check-in' | 'ready' | 'running' | 'finished' | 'cancelled';
export type StageState = 'planned' | 'group-creation' | 'ready' | 'running' | 'finished' | 'cancelled';
export type GroupState = 'planned' | 'ready' | 'running' | 'finished' | 'cancelled';
export type MatchState = 'open' | 'planned' | 'running' | 'paused' | 'incomplete' | 'played' | 'bye' | 'skipped';

export interface TournamentOptions {
  brasquelAppEnabled?: boolean;
  appCheckInAllowed?: boolean;
  disableSingleDisciplineCheckInMode?: boolean;
  shareOnResultPage?: boolean;
  multiDisciplineTournament?: boolean;
  matchAnnouncement?: 'automatic' | 'manual';
  activeMatchSize?: 'normal' | 'small' | 'tiny';
  longMatchIndicatorEnabled?: boolean;
  /** Minutes. */
  longMatchIndicatorThreshold?: number;
  preRegistration?: boolean;
  preRegistrationInfo?: string;
  preRegistrationPublicWaitlist?: boolean;
  fairPlayRating?: boolean;
  fairPlayWinnerId?: EntryId;
  fairPlaySponsorImage?: { darkMode?: string; lightMode?: string };
  primaryColor?: string;
  sharedPreliminary?: boolean;
  automaticallyOpenEntryFeeDialog?: boolean;
  [option: string]: unknown;
}

export interface Tournament {
  _id: TournamentId;
  code?: string;
  sport: string;
  name?: string;
  description?: string;
  startTime?: string;
  endTime?: string;
  stateDetail?: string;
  entryFee?: boolean;
  entryFeeCurrency?: string;
  seriesId?: string;
  wizzard?: string;
  numTablesPlanned?: number;
  options?: TournamentOptions;
  adminIds?: string[];
  ownerId?: string;
  locationId?: string;
  state?: TournamentState;
  createdAt?: string;
  updatedAt?: string;
  [field: string]: unknown;
}

export interface Discipline {
  _id: DisciplineId;
  tournamentId: TournamentId;
  order: number;
  name?: string;
  shortName?: string;
  entryType: DisciplineEntryType;
  finished?: boolean;
  preRegistrationLimit?: number;
  seriesFormat?: string;
  rules?: 'normal' | 'classic';
  playerCategoryRestriction?: string[];
  requiredPlayerCategories?: string[];
  [field: string]: unknown;
}

/** One encounter of a match: its points, sets and entry rules. */
export interface MatchConfigurationRecord {
  name?: string;
  draw?: boolean;
  numPoints?: number;
  numSets?: number;
  twoAhead?: boolean;
  quickEntry?: boolean;
}

export interface Bucket {
  bucketId: string;
  name?: string;
  code?: string;
  color?: string;
}

export interface BucketCategoryRecord {
  categoryId: string;
  buckets: Bucket[];
}

export interface BucketAssignment {
  categoryId: string;
  bucketId: string | null;
}

export interface StageOptions {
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
  matchConfigurations?: MatchConfigurationRecord[];
  eliminationThirdPlace?: boolean;
  preventByes?: boolean;
  preDrawMatches?: boolean;
  pairingStyle?: 'monrad' | 'dutch';
  randomizeEntries?: boolean;
  numRoundsPlanned?: number;
  bucketCategories?: BucketCategoryRecord[];
  minPlannedRounds?: number;
  maxPlannedRounds?: number;
  [option: string]: unknown;
}

export interface Stage {
  _id: StageId;
  tournamentId: TournamentId;
  disciplineIds: DisciplineId[];
  order: number;
  state: StageState;
  name?: string;
  tournamentMode: TournamentModeId;
  options?: StageOptions;
  standingsConfig?: StandingsConfig;
  [field: string]: unknown;
}

export interface Group {
  _id: GroupId;
  tournamentId: TournamentId;
  disciplineIds: DisciplineId[];
  stageId: StageId;
  order: number;
  name?: string;
  tournamentMode?: TournamentModeId;
  options?: StageOptions;
  state: GroupState;
  noNewRoundPossible?: boolean;
  [field: string]: unknown;
}

export interface Round {
  _id: RoundId;
  tournamentId: TournamentId;
  stageId: StageId;
  groupId: GroupId;
  groupOrder: number;
  order: number;
  index: number;
  name?: string;
  nameParams?: Record<string, number>;
  [field: string]: unknown;
}

export interface Match {
  _id: MatchId;
  tournamentId: TournamentId;
  stageId: StageId;
  groupId: GroupId;
  roundId: RoundId;
  roundOrder: number;
  order: number;
  /** One or two sides: an entry id, or the player ids of a team formed for the round or stage. */
  entries: MatchSide[];
  entryIds: EntryId[];
  state: MatchState;
  encounters?: MatchEncounters;
  points?: [number, number];
  /** 0 or 1 for the winning side, -1 for a draw; absent while not played. */
  winner?: number;
  draw?: boolean;
  startTime?: string;
  endTime?: string;
  confirmations?: EntryId[][];
  adminConfirmation?: boolean;
  isLiveResult?: boolean;
  courts?: CourtId[];
  [field: string]: unknown;
}

export type EntryType = 'player' | 'player_name' | 'team_name' | 'team' | 'pre-registration-no-partner';

/** A player's record in a player database. */
export interface EntryReference {
  _id: string;
  database: string;
}

export interface Entry {
  _id: EntryId;
  type: EntryType;
  /** "player" */
  firstName?: string;
  lastName?: string;
  categories?: string[];
  /** "player" and "team_name" */
  reference?: EntryReference[];
  /** "player_name" and "team_name" */
  name?: string;
  /** "team": the member ids (a slot may be empty). */
  players?: Array<EntryId | null>;
  paused?: boolean;
  color?: string;
  colorPublic?: boolean;
  colorGlow?: boolean;
  [field: string]: unknown;
}

/** A simple entry: a display name and, for a team, its members. */
export interface SimpleEntry {
  _id: EntryId;
  name: string;
  entries: Array<{ _id: EntryId; name: string }>;
}

export interface EntryMeta {
  bucketAssignments?: BucketAssignment[];
  maxLostMatchesOffset?: number;
  [field: string]: unknown;
}

/** The check-in of an entry into a discipline and a stage (collection "entry-relations"). */
export interface EntryRelation {
  _id: string;
  entryId: EntryId;
  playerIds: EntryId[];
  tournamentId: TournamentId;
  disciplineId: DisciplineId;
  stageId: StageId;
  groupId?: GroupId;
  order?: number;
  entryMeta?: EntryMeta;
  drawOrder?: number;
  deactivated?: boolean;
  [field: string]: unknown;
}

export interface PreRegistration {
  _id: string;
  entryId: EntryId;
  playerIds: EntryId[];
  tournamentId: TournamentId;
  disciplineId: DisciplineId;
  order: number;
  entryMeta?: EntryMeta;
  [field: string]: unknown;
}

export interface Court {
  _id: CourtId;
  number: number;
  name?: string;
  [field: string]: unknown;
}

export interface CourtAssignment {
  _id: string;
  tournamentId: TournamentId;
  courtId: CourtId;
  active: boolean;
  disciplineIds: DisciplineId[];
  groupIds: GroupId[];
  [field: string]: unknown;
}

export interface ActiveMatch {
  courtId: CourtId;
  matchId: MatchId;
  tournamentId: TournamentId;
  stageId: StageId;
  groupId: GroupId;
  entryIds: EntryId[];
  announced: boolean;
  [field: string]: unknown;
}

export interface Reannouncement {
  _id: string;
  tournamentId: TournamentId;
  stageId: StageId;
  groupId: GroupId;
  matchId: MatchId;
  entryId: EntryId;
  active: boolean;
  reannouncements: Array<{ time: string; cleared: boolean }>;
  [field: string]: unknown;
}

export interface EntryFeePayment {
  _id: string;
  tournamentId: TournamentId;
  disciplineId: DisciplineId;
  playerId: EntryId;
  paid: boolean;
  [field: string]: unknown;
}

/** A record patch: fields to lay over the stored record; a field set to undefined is removed. */
export type Patch<T> = { [K in keyof T]?: T[K] | undefined };
