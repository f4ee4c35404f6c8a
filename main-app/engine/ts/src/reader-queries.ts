// The reader's queries with their argument and answer types: what every page
// asks a tournament store synchronously. The engine answers each (commands
// "reader.<query>"); see TournamentReader.
import type { CourtId, DisciplineId, EntryId, GroupId, MatchId, RoundId, StageId, TournamentId } from './ids';
import type { DisciplineEntryType } from './modes';
import type {
  ActiveMatch,
  Court,
  CourtAssignment,
  Discipline,
  Entry,
  EntryFeePayment,
  EntryRelation,
  Group,
  Match,
  PreRegistration,
  Reannouncement,
  Round,
  SimpleEntry,
  Stage,
  Tournament,
  TournamentState,
} from './records';
import type {
  ShownStandingsRow,
  StandingsColumn,
  StandingsColumnConfig,
  StandingsConfig,
  StandingsEntry,
} from './standings';

/** Options of the queries over relations, entries and players. */
export interface IncludeDeactivatedOptions {
  includeDeactivated?: boolean;
}

export interface RunningDisciplinesOptions {
  excludeFinished?: boolean;
}

export interface LatestStageOptions {
  includeCancelled?: boolean;
}

export interface RunningStagesOptions {
  includePlanned?: boolean;
  excludeFinishedDisciplines?: boolean;
  finishedDisciplinesLast?: boolean;
}

/** The courts a match is on. */
export interface MatchCourts {
  matchId: MatchId;
  courts: Court[];
}

export interface NextMatchesOptions {
  limit?: number;
  includePlanned?: boolean;
}

export interface NextMatchesByCourtOptions {
  includeBlocked?: boolean;
}

export interface MatchesByEntryAndStageOptions {
  normalizeEntries?: 'left' | 'right';
}

export interface StandingsOptions {
  includeDeactivated?: boolean;
  includePaused?: boolean;
}

/** What a standings table hides and how it ranks the rest (see `shownStandingsRows`). */
export interface ShownStandingsOptions {
  hidePaused?: boolean;
  hideRemoved?: boolean;
  /** The selected columns: with them the rows are ranked as the group standings rank. */
  sortColumns?: StandingsColumnConfig[] | StandingsColumn[];
}

export interface StandingsGroupedOptions {
  disciplineId?: DisciplineId;
  groupId?: GroupId;
}

export interface PreRegisteredCount {
  num: number;
  waitingList: number;
  total: number;
}

export interface DisciplineNames {
  shortName: string;
  name: string;
}

/** What a match row names of where the match is played (see `matchLabels`). */
export interface MatchLabels {
  /** The short names of the stage's disciplines, ", "-joined; "" without the stage. */
  shortName: string;
  group: Pick<Group, 'name' | 'order'> | null;
  round: Pick<Round, 'index' | 'name' | 'nameParams'> | null;
}

/** An entry with its display name as the store names it (a team by its present members). */
export interface NamedEntryRecord {
  entry: Entry;
  name: string;
  /** A team's members in team order; null for an empty or missing place. */
  members?: Array<{ entry: Entry; name: string } | null>;
}

export interface DisciplineEntries {
  disciplineId: DisciplineId;
  entryIds: EntryId[];
}

/** Every synchronous query about one store. */
export interface TournamentReaderQueries {
  tournamentId(): TournamentId;
  tournamentById(tournamentId: TournamentId): Tournament;
  tournamentState(tournamentId: TournamentId): TournamentState;
  disciplinesByTournament(tournamentId: TournamentId): Discipline[];
  disciplinesByIds(ids: DisciplineId[]): Discipline[];
  disciplineById(id: DisciplineId): Discipline;
  disciplineOrNullById(id?: DisciplineId | null): Discipline | null;
  plannedDisciplinesByTournament(tournamentId: TournamentId): Discipline[];
  runningDisciplinesByTournament(tournamentId: TournamentId, options?: RunningDisciplinesOptions): Discipline[];
  disciplinesByStage(stageId: StageId): Discipline[];
  disciplineIdsByStage(stageId: StageId): DisciplineId[];
  disciplineNameByStage(stageId: StageId): DisciplineNames;
  entryTypeByDisciplineId(disciplineId: DisciplineId): DisciplineEntryType;
  stageById(id: StageId): Stage;
  stageOrNullById(id?: StageId | null): Stage | null;
  stagesByTournament(tournamentId: TournamentId): Stage[];
  stagesByDiscipline(disciplineId: DisciplineId): Stage[];
  stagesByDisciplines(disciplineIds: DisciplineId[]): Stage[];
  stageIdsByEntryId(entryId: EntryId): StageId[];
  latestStageByDiscipline(disciplineId: DisciplineId, options?: LatestStageOptions): Stage;
  latestStageOrNullByDiscipline(disciplineId: DisciplineId, options?: LatestStageOptions): Stage | null;
  previousStageOrNull(stageId: StageId): Stage | null;
  runningStagesByTournament(tournamentId: TournamentId, options?: RunningStagesOptions): Stage[];
  plannedStagesByTournament(tournamentId: TournamentId): Stage[];
  isStageOfFinishedDisciplines(stage: Stage): boolean;
  readyStages(tournamentId: TournamentId): Stage[];
  standingsConfigByStage(stageId: StageId): StandingsConfig | null;

  groupById(id: GroupId): Group;
  groupOrNullById(id?: GroupId | null): Group | null;
  groupsByTournament(tournamentId: TournamentId): Group[];
  groupsByStage(stageId: StageId): Group[];
  groupsByDisciplines(disciplineIds: DisciplineId[]): Group[];
  groupIdsByEntryId(entryId: EntryId): GroupId[];
  roundById(id: RoundId): Round;
  roundOrNullById(id?: RoundId | null): Round | null;
  roundsByGroup(groupId: GroupId): Round[];
  roundIdsByGroup(groupId: GroupId): RoundId[];
  roundIdsByStage(stageId: StageId): RoundId[][];
  /** The discipline short names of the stage, the group's name and order, the round's name parts. */
  matchLabels(stageId?: StageId | null, groupId?: GroupId | null, roundId?: RoundId | null): MatchLabels;
  matchById(id: MatchId): Match;
  matchOrNullById(id?: MatchId | null): Match | null;
  matchesByIds(ids: MatchId[]): Match[];
  matchesByRound(roundId: RoundId): Match[];
  matchesByGroup(groupId: GroupId): Match[];
  matchesByStage(stageId: StageId): Match[];
  matchesByDiscipline(disciplineId: DisciplineId): Match[];
  matchesByEntry(entryId: EntryId): Match[];
  runningAndPlannedMatchesByEntry(entryId: EntryId): Match[];
  matchesByEntryAndStage(entryIds: EntryId[], stageId: StageId, options?: MatchesByEntryAndStageOptions): Match[];
  currentRoundNumberByGroup(groupId: GroupId): number;
  lastRoundNumberByGroup(groupId: GroupId): number;
  maxPlannedRoundsByGroup(groupId: GroupId): number;
  minPlannedRoundsByGroup(groupId: GroupId): number;
  lastMatchStartDateByGroup(groupId: GroupId): string;
  nextMatchByGroup(groupId: GroupId): Match | null;
  checkIfMatchCanBePlayed(match: Match): boolean;
  nextMatchesByGroup(groupId: GroupId, options?: NextMatchesOptions): Match[];
  allNextMatches(tournamentId: TournamentId, options?: NextMatchesOptions): Match[];
  allPreviousMatches(tournamentId: TournamentId): Match[];
  groupOrderByLastCourtAssignment(groupIds: GroupId[], offset?: number): GroupId[];
  nextMatchesByCourt(tournamentId: TournamentId, courtId: CourtId, options?: NextMatchesByCourtOptions): Match[];

  entryById(id: EntryId): Entry;
  entryOrNullById(id?: EntryId | null): Entry | null;
  /** The entry with its display name, a team with its members' (see `NamedEntryRecord`). */
  namedEntryById(id?: EntryId | null): NamedEntryRecord | null;
  entriesByIds(ids: EntryId[]): Entry[];
  allPlayersAndTeams(): Entry[];
  entryIdsByDiscipline(disciplineId: DisciplineId, options?: IncludeDeactivatedOptions): EntryId[];
  entriesByDiscipline(disciplineId: DisciplineId, options?: IncludeDeactivatedOptions): Entry[];
  entriesByDisciplines(disciplineIds: DisciplineId[], options?: IncludeDeactivatedOptions): Entry[];
  entryIdsByDisciplineAndStage(
    disciplineId: DisciplineId,
    stageId: StageId,
    options?: IncludeDeactivatedOptions,
  ): EntryId[];
  entriesOfFirstStage(disciplineId: DisciplineId, options?: IncludeDeactivatedOptions): EntryId[];
  entriesGroupedByDisciplines(tournamentId: TournamentId): DisciplineEntries[];
  entryIdsByGroup(groupId: GroupId, options?: IncludeDeactivatedOptions): EntryId[];
  entriesByGroup(groupId: GroupId, options?: IncludeDeactivatedOptions): Entry[];
  entryAssignmentsByGroup(groupId: GroupId, options?: IncludeDeactivatedOptions): EntryRelation[];
  entriesWithoutGroup(disciplineIds: DisciplineId[]): EntryId[];
  deactivatedEntryIdsByDiscipline(disciplineIds: DisciplineId[]): EntryId[];
  pausedEntryIdsByGroup(groupId: GroupId): EntryId[];
  entriesByTournament(tournamentId: TournamentId): Entry[];
  simpleEntriesByTournament(): SimpleEntry[];
  simpleEntryById(id?: EntryId | null): SimpleEntry | null;
  convertEntryToSimple(entry: Entry): SimpleEntry;
  convertPlayerToSimple(entry: Entry): SimpleEntry;
  /** The entry's name as one text: a team names its present members, joined with " / "; no entry gives "". */
  entryDisplayName(entry?: Entry | null): string;
  isEntryCheckedIn(tournamentId: TournamentId, entryId: EntryId, disciplineId?: DisciplineId): boolean;
  isPlayerCheckedIn(tournamentId: TournamentId, playerId: EntryId, disciplineId?: DisciplineId): boolean;
  isEntryAssignedToDiscipline(tournamentId: TournamentId, entryId: EntryId, disciplineId: DisciplineId): boolean;
  assignments(tournamentId: TournamentId): EntryRelation[];
  assignmentsByDiscipline(disciplineId: DisciplineId): EntryRelation[];
  assignmentsByPlayerId(tournamentId: TournamentId, playerId: EntryId): EntryRelation[];
  assignmentsByEntryIds(tournamentId: TournamentId, entryIds: EntryId[]): EntryRelation[];
  directAssignmentsByEntryId(tournamentId: TournamentId, entryId: EntryId): EntryRelation[];
  directAssignmentByEntryIdAndDiscipline(
    tournamentId: TournamentId,
    entryId: EntryId,
    disciplineId: DisciplineId,
  ): EntryRelation | null;
  allAssignmentsByEntryId(tournamentId: TournamentId, entryId: EntryId): EntryRelation[];
  disciplineAssignmentsByPlayerId(tournamentId: TournamentId, playerId: EntryId): EntryRelation[];
  assignmentByEntryAndStageId(entryId: EntryId, stageId: StageId): EntryRelation;
  playerIdsByDiscipline(disciplineId: DisciplineId, options?: IncludeDeactivatedOptions): EntryId[];
  playerIdsByDisciplines(disciplineIds: DisciplineId[], options?: IncludeDeactivatedOptions): EntryId[];
  playersByDiscipline(disciplineId: DisciplineId, options?: IncludeDeactivatedOptions): Entry[];
  playerIdsByTournament(tournamentId: TournamentId): EntryId[];
  playersByTournament(tournamentId: TournamentId): Entry[];
  teamsByPlayerId(playerId: EntryId): Entry[];
  preRegistrationById(id: string): PreRegistration | null;
  preRegistrations(tournamentId: TournamentId): PreRegistration[];
  preRegistrationsByDiscipline(disciplineId: DisciplineId): PreRegistration[];
  preRegistrationEntryIdsByDiscipline(disciplineId: DisciplineId): EntryId[];
  preRegistrationEntriesByDiscipline(disciplineId: DisciplineId): Entry[];
  preRegistrationEntriesByTournament(tournamentId: TournamentId): Entry[];
  preRegistrationsByPlayerId(tournamentId: TournamentId, playerId: EntryId): PreRegistration[];
  preRegistrationsByEntryId(tournamentId: TournamentId, entryId: EntryId): PreRegistration[];
  preRegistrationsByDisciplineAndEntryId(disciplineId: DisciplineId, entryId: EntryId): PreRegistration | null;
  preRegistrationByEntryIdAndDiscipline(entryId: EntryId, disciplineId: DisciplineId): PreRegistration | null;
  preRegisteredPlayersByDiscipline(disciplineId: DisciplineId): EntryId[];
  preRegisteredPlayerIdsByTournament(tournamentId: TournamentId): EntryId[];
  preRegisteredPlayerByTournament(tournamentId: TournamentId): Entry[];
  openPreRegistrationsByPlayerId(tournamentId: TournamentId, playerId: EntryId): PreRegistration[];
  entryIdsWithCompletedPreRegistrations(tournamentId: TournamentId): EntryId[];
  hasUnPaidDisciplines(tournamentId: TournamentId, playerId: EntryId): boolean;
  entryFeePaymentByPlayerAndDiscipline(playerId: EntryId, disciplineId: DisciplineId): EntryFeePayment | null;
  allGroupsEmpty(disciplineId: DisciplineId): boolean;

  numberOfEntriesInDiscipline(disciplineId: DisciplineId): number;
  numberOfEntriesInFirstStage(disciplineId: DisciplineId): number;
  numberOfTeams(tournamentId: TournamentId): number;
  numberOfTeamsByDiscipline(disciplineId: DisciplineId): number;
  numberOfPlayersByDiscipline(disciplineId: DisciplineId): number;
  numberOfCheckedInPlayers(tournamentId: TournamentId): number;
  simpleNumberOfPreRegisteredPlayers(tournamentId: TournamentId): number;
  numberOfPreRegistrationPlayersByDiscipline(disciplineId: DisciplineId): number;
  numberOfPreRegisteredTeamsByDiscipline(disciplineId: DisciplineId): number;
  numberOfPreRegistrationEntriesByDiscipline(disciplineId: DisciplineId): number;
  numberOfPreRegisteredPlayers(tournamentId: TournamentId): PreRegisteredCount;
  numberOfPreRegisteredTeams(tournamentId: TournamentId): PreRegisteredCount;
  maxNumberOfEntriesInGroup(disciplineId: DisciplineId): number;
  maxNumEliminationTrees(disciplineId: DisciplineId, wanted: number): number;

  standingsByGroup(groupId: GroupId, options?: StandingsOptions): StandingsEntry[];
  /**
   * The group's rows as a table shows them: by order (ranked with `sortColumns`), without the
   * hidden ones, each with `entryId`, `result`, `finalResult`, `lives` and the named fields.
   */
  shownStandingsRows(groupId: GroupId, fields?: string[], options?: ShownStandingsOptions): ShownStandingsRow[];
  standingsByStage(stageId: StageId): StandingsEntry[][];
  standingsEntryInStage(entryId: EntryId, stageId: StageId): StandingsEntry | null;
  standingsByStageGrouped(stageId: StageId, options?: StandingsGroupedOptions): Record<GroupId, StandingsEntry[]>;
  courtsByTournament(tournamentId?: TournamentId): Court[];
  courtById(courtId: CourtId): Court | null;
  courtsByIds(courtIds: CourtId[]): Court[];
  courtIdsByTournament(tournamentId: TournamentId, options?: IncludeDeactivatedOptions): CourtId[];
  courtAssignmentById(tournamentId: TournamentId, courtId: CourtId): CourtAssignment | null;
  courtAssignmentsByTournament(tournamentId: TournamentId): Record<CourtId, CourtAssignment>;
  courtAssignmentsByDisciplines(disciplineIds: DisciplineId[]): CourtAssignment[];
  getCourtAssignmentsByGroup(groupId: GroupId): CourtAssignment[];
  activeMatchesByTournament(tournamentId: TournamentId): ActiveMatch[];
  activeMatchByCourt(tournamentId: TournamentId, courtId: CourtId): ActiveMatch | null;
  activeMatchByMatchId(matchId: MatchId): ActiveMatch[];
  /** The courts of each match of the group that is on a court, by match id. */
  courtsByGroupMatches(groupId: GroupId): MatchCourts[];
  activeMatchesByEntry(entryId: EntryId): ActiveMatch[];
  activeMatchesByEntryAndStage(entryId: EntryId, stageId: StageId): ActiveMatch[];
  unannouncedActiveMatches(tournamentId: TournamentId): ActiveMatch[];
  reannouncementsByTournament(tournamentId: TournamentId): Reannouncement[];
  reannouncementsByMatch(matchId: MatchId): Reannouncement[];
}
