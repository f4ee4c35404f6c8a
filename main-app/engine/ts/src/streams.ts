// Observable versions of the reader's queries. Each stream gives the query's
// current answer when subscribed and gives it again whenever a repository it
// depends on reports a change. The answers always come from the reader: the
// streams only choose when to ask.
import type { Transaction } from './core';
import {
  EMPTY,
  Observable,
  Subject,
  catchError,
  debounceTime,
  defer,
  filter,
  map,
  merge,
  of,
  share,
  startWith,
  tap,
} from 'rxjs';

/** The repositories' change subjects (entry relations are the assignment subject of the entries repository). */
export type RepoName =
  | 'tournaments'
  | 'disciplines'
  | 'stages'
  | 'groups'
  | 'entries'
  | 'entryRelations'
  | 'preRegistrations'
  | 'rounds'
  | 'matches'
  | 'standings'
  | 'courts'
  | 'activeMatches'
  | 'reannouncements'
  | 'entryFeePayments';

export const REPO_NAMES: readonly RepoName[] = [
  'tournaments',
  'disciplines',
  'stages',
  'groups',
  'entries',
  'entryRelations',
  'preRegistrations',
  'rounds',
  'matches',
  'standings',
  'courts',
  'activeMatches',
  'reannouncements',
  'entryFeePayments',
];

/**
 * One notification of a repository. The payload is the record's id (tournaments, disciplines,
 * stages, groups, entries, rounds, matches), the court id (courts and court assignments), the
 * whole record (active matches, pre-registrations, reannouncements, entry-fee payments, entry
 * relations) or {groupId} (standings); null when the repository was cleared as a whole.
 */
export interface RepoChange {
  repo: RepoName;
  kind: 'insert' | 'update' | 'remove' | 'clear';
  payload: unknown;
}

/** A plain engine record. */
export interface StreamRecord {
  _id?: string;
  [field: string]: unknown;
}

export interface IncludeDeactivatedOptions {
  includeDeactivated?: boolean;
}

export interface RunningStagesOptions {
  includePlanned?: boolean;
  excludeFinishedDisciplines?: boolean;
  finishedDisciplinesLast?: boolean;
}

export interface NextMatchesOptions {
  limit?: number;
  includePlanned?: boolean;
}

export interface MatchesByEntryAndStageOptions {
  normalizeEntries?: 'left' | 'right';
}

export interface StandingsOptions {
  includeDeactivated?: boolean;
  includePaused?: boolean;
}

export interface PreRegisteredCount {
  num: number;
  waitingList: number;
  total: number;
}

/** The reader queries the streams ask, and the source of the store's change notifications. */
export interface ReaderLike {
  /** Calls `listener` for every notification of the store; gives the function that stops it. */
  onRepoChange(listener: (change: RepoChange) => void): () => void;
  /** Where the store's change handler publishes its transactions, when it lives elsewhere. */
  onTransaction?(listener: (transaction: Transaction) => void): () => void;

  tournamentById(tournamentId: string): StreamRecord;
  tournamentState(tournamentId: string): string;
  disciplinesByTournament(tournamentId: string): StreamRecord[];
  plannedDisciplinesByTournament(tournamentId: string): StreamRecord[];
  runningDisciplinesByTournament(tournamentId: string): StreamRecord[];
  plannedStagesByTournament(tournamentId: string): StreamRecord[];
  runningStagesByTournament(tournamentId: string, options?: RunningStagesOptions): StreamRecord[];
  disciplineOrNullById(disciplineId: string): StreamRecord | null | undefined;
  disciplinesByIds(disciplineIds: string[]): StreamRecord[];
  disciplineNameByStage(stageId: string): { shortName: string; name: string };
  disciplineIdsByStage(stageId: string): string[];
  latestStageByDiscipline(disciplineId: string): StreamRecord;
  stageOrNullById(stageId: string): StreamRecord | null | undefined;
  stagesByDiscipline(disciplineId: string): StreamRecord[];
  readyStages(tournamentId: string): StreamRecord[];

  groupsByTournament(tournamentId: string): StreamRecord[];
  groupsByDisciplines(disciplineIds: string[]): StreamRecord[];
  groupsByStage(stageId: string): StreamRecord[];
  groupOrNullById(groupId: string): StreamRecord | null | undefined;
  maxPlannedRoundsByGroup(groupId: string): number;
  minPlannedRoundsByGroup(groupId: string): number;
  roundIdsByStage(stageId: string): string[][];
  roundIdsByGroup(groupId: string): string[];
  lastRoundNumberByGroup(groupId: string): number;
  roundOrNullById(roundId: string): StreamRecord | null | undefined;
  matchesByRound(roundId: string): StreamRecord[];
  matchOrNullById(matchId: string): StreamRecord | null | undefined;
  matchesByIds(matchIds: string[]): StreamRecord[];
  matchesByEntryAndStage(entryIds: string[], stageId: string, options?: MatchesByEntryAndStageOptions): StreamRecord[];
  currentRoundNumberByGroup(groupId: string): number;
  allNextMatches(tournamentId: string, options?: NextMatchesOptions): StreamRecord[];
  allPreviousMatches(tournamentId: string): StreamRecord[];

  entryOrNullById(entryId: string): StreamRecord | null | undefined;
  allPlayersAndTeams(): StreamRecord[];
  entriesByTournament(tournamentId: string): StreamRecord[];
  directAssignmentsByEntryId(tournamentId: string, entryId: string): StreamRecord[];
  directAssignmentByEntryIdAndDiscipline(
    tournamentId: string,
    entryId: string,
    disciplineId: string,
  ): StreamRecord | null | undefined;
  assignmentsByEntryIds(tournamentId: string, entryIds: string[]): StreamRecord[];
  assignmentsByDiscipline(disciplineId: string): StreamRecord[];
  assignmentsByPlayerId(tournamentId: string, playerId: string): StreamRecord[];
  disciplineAssignmentsByPlayerId(tournamentId: string, playerId: string): StreamRecord[];
  isEntryCheckedIn(tournamentId: string, entryId: string): boolean;
  playerIdsByTournament(tournamentId: string): string[];
  numberOfCheckedInPlayers(tournamentId: string): number;
  simpleNumberOfPreRegisteredPlayers(tournamentId: string): number;
  numberOfPreRegisteredPlayers(tournamentId: string): PreRegisteredCount;
  entryIdsByDiscipline(disciplineId: string, options?: IncludeDeactivatedOptions): string[];
  entryIdsByDisciplineAndStage(disciplineId: string, stageId: string, options?: IncludeDeactivatedOptions): string[];
  entriesGroupedByDisciplines(tournamentId: string): { disciplineId: string; entryIds: string[] }[];
  numberOfEntriesInDiscipline(disciplineId: string): number;
  numberOfEntriesInFirstStage(disciplineId: string): number;
  entriesWithoutGroup(disciplineIds: string[]): string[];
  entryIdsByGroup(groupId: string, options?: IncludeDeactivatedOptions): string[];

  preRegistrationsByEntryId(tournamentId: string, entryId: string): StreamRecord[];
  preRegistrationsByPlayerId(tournamentId: string, playerId: string): StreamRecord[];
  preRegistrationByEntryIdAndDiscipline(entryId: string, disciplineId: string): StreamRecord | null | undefined;
  preRegisteredPlayerIdsByTournament(tournamentId: string): string[];
  preRegistrationEntriesByTournament(tournamentId: string): StreamRecord[];
  preRegistrationsByDiscipline(disciplineId: string): StreamRecord[];
  preRegistrationEntryIdsByDiscipline(disciplineId: string): string[];
  numberOfPreRegistrationEntriesByDiscipline(disciplineId: string): number;
  hasUnPaidDisciplines(tournamentId: string, playerId: string): boolean;
  entryFeePaymentByPlayerAndDiscipline(playerId: string, disciplineId: string): StreamRecord | null | undefined;

  standingsByGroup(groupId: string, options?: StandingsOptions): StreamRecord[];
  standingsEntryInStage(entryId: string, stageId: string): StreamRecord | null | undefined;
  courtById(courtId: string): StreamRecord | null | undefined;
  courtsByIds(courtIds: string[]): StreamRecord[];
  courtsByTournament(tournamentId: string): StreamRecord[];
  courtIdsByTournament(tournamentId: string, options?: IncludeDeactivatedOptions): string[];
  activeMatchByMatchId(matchId: string): StreamRecord[];
  activeMatchByCourt(tournamentId: string, courtId: string): StreamRecord | null | undefined;
  activeMatchesByEntry(entryId: string): StreamRecord[];
  unannouncedActiveMatches(tournamentId: string): StreamRecord[];
  reannouncementsByTournament(tournamentId: string): StreamRecord[];
  reannouncementsByMatch(matchId: string): StreamRecord[];
}

/** Quiet period of `activeMatchByCourt`: a court's removal and re-placement show only the final state. */
export const ACTIVE_MATCH_QUIET_MS = 10;

type Pass = (payload: unknown) => boolean;

const INITIAL = Symbol('initial');

const defined = <T>(value: T | null | undefined): value is T => value !== null && value !== undefined;

function requireId(prefix: string, value: unknown): void {
  if (!value) throw new Error(`${prefix} ${String(value)}`);
}

const field = (payload: unknown, name: string): unknown => (payload as StreamRecord | null)?.[name];
const holds = (payload: unknown, name: string, id: string): boolean => {
  const list = field(payload, name);
  return Array.isArray(list) && list.includes(id);
};

export class TournamentStreams {
  /** Every transaction the change handler creates, and replayed ones when asked to; no initial value, no replay. */
  readonly transactionStream = new Subject<Transaction>();

  private readonly subjects = Object.fromEntries(REPO_NAMES.map((repo) => [repo, new Subject<unknown>()])) as Record<
    RepoName,
    Subject<unknown>
  >;

  /** The raw notification subjects of stages, groups and matches. */
  readonly anyStageTrigger: Observable<unknown> = this.subjects.stages.asObservable();
  readonly anyGroupTrigger: Observable<unknown> = this.subjects.groups.asObservable();
  readonly anyMatchTrigger: Observable<unknown> = this.subjects.matches.asObservable();

  /**
   * Every entry of the store, shared among simultaneous subscribers without replay: a subscriber
   * joining others hears only later changes; after the last has left, the next starts afresh.
   */
  private readonly entries$: Observable<StreamRecord[]>;

  private readonly stopListening: () => void;

  constructor(private readonly reader: ReaderLike) {
    const stopChanges = reader.onRepoChange((change) => this.subjects[change.repo]?.next(change.payload));
    const stopTransactions = reader.onTransaction?.((transaction) => this.transactionStream.next(transaction));
    this.stopListening = () => {
      stopChanges();
      stopTransactions?.();
    };
    this.entries$ = this.query(['entries'], () => reader.allPlayersAndTeams()).pipe(share());
  }

  /** Stops listening to the store and completes every stream. */
  destroy(): void {
    this.stopListening();
    for (const subject of Object.values(this.subjects)) subject.complete();
    this.transactionStream.complete();
  }

  // --- tournament, disciplines and stages ---

  tournament(tournamentId: string): Observable<StreamRecord> {
    return this.query(['tournaments'], () => this.reader.tournamentById(tournamentId));
  }

  tournamentState(tournamentId: string): Observable<string> {
    return this.query(['tournaments'], () => this.reader.tournamentState(tournamentId));
  }

  disciplines(tournamentId: string): Observable<StreamRecord[]> {
    return this.query(['disciplines'], () => this.reader.disciplinesByTournament(tournamentId));
  }

  plannedDisciplines(tournamentId: string): Observable<StreamRecord[]> {
    return this.query(['disciplines'], () => this.reader.plannedDisciplinesByTournament(tournamentId));
  }

  runningDisciplines(tournamentId: string): Observable<StreamRecord[]> {
    return this.query(['disciplines'], () => this.reader.runningDisciplinesByTournament(tournamentId));
  }

  plannedStages(tournamentId: string): Observable<StreamRecord[]> {
    return this.query(['stages'], () => this.reader.plannedStagesByTournament(tournamentId));
  }

  activeStages(tournamentId: string, options?: RunningStagesOptions): Observable<StreamRecord[]> {
    return this.query(['stages', 'disciplines'], () => this.reader.runningStagesByTournament(tournamentId, options));
  }

  disciplineById(disciplineId: string): Observable<StreamRecord> {
    return this.query(['disciplines'], () => this.reader.disciplineOrNullById(disciplineId)).pipe(filter(defined));
  }

  disciplinesByIds(disciplineIds: string[]): Observable<StreamRecord[]> {
    return this.query(['disciplines'], () => this.reader.disciplinesByIds(disciplineIds));
  }

  disciplineNameByStage(stageId: string): Observable<{ shortName: string; name: string }> {
    requireId('Stage id is', stageId);
    return this.query(['stages'], () => this.reader.disciplineNameByStage(stageId));
  }

  disciplineIdsByStage(stageId: string): Observable<string[]> {
    requireId('Stage id is', stageId);
    return this.query(['stages'], () => this.reader.disciplineIdsByStage(stageId));
  }

  latestStageByDiscipline(disciplineId: string): Observable<StreamRecord> {
    requireId('Discipline id is', disciplineId);
    return this.query(['stages'], () => this.reader.latestStageByDiscipline(disciplineId));
  }

  stageById(stageId: string): Observable<StreamRecord> {
    requireId('Stage id is', stageId);
    return this.query(
      ['stages'],
      () => this.reader.stageOrNullById(stageId),
      (id) => id === stageId,
    ).pipe(filter(defined));
  }

  stagesByDiscipline(disciplineId: string): Observable<StreamRecord[]> {
    requireId('Discipline id is', disciplineId);
    return this.query(['stages'], () => this.reader.stagesByDiscipline(disciplineId));
  }

  readyStages(tournamentId: string): Observable<StreamRecord[]> {
    return this.query(['stages'], () => this.reader.readyStages(tournamentId));
  }

  // --- groups and rounds ---

  groupsByTournament(tournamentId: string): Observable<StreamRecord[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['groups'], () => this.reader.groupsByTournament(tournamentId));
  }

  groupsByDiscipline(disciplineId: string): Observable<StreamRecord[]> {
    requireId('Discipline id is', disciplineId);
    return this.query(['groups'], () => this.reader.groupsByDisciplines([disciplineId]));
  }

  groupsByStage(stageId: string): Observable<StreamRecord[]> {
    requireId('Stage id is', stageId);
    return this.query(['groups'], () => this.reader.groupsByStage(stageId));
  }

  /** The group; a failing evaluation ends the stream without an error. */
  groupById(groupId: string): Observable<StreamRecord> {
    requireId('Group id is', groupId);
    return this.query(
      ['groups'],
      () => this.reader.groupOrNullById(groupId),
      (id) => id === groupId,
    ).pipe(
      filter(defined),
      catchError(() => EMPTY),
    );
  }

  maxPlannedRoundsByGroup(groupId: string): Observable<number> {
    requireId('Group id is', groupId);
    return this.query(['groups'], () => this.reader.maxPlannedRoundsByGroup(groupId));
  }

  minPlannedRoundsByGroup(groupId: string): Observable<number> {
    requireId('Group id is', groupId);
    return this.query(['groups'], () => this.reader.minPlannedRoundsByGroup(groupId));
  }

  roundIdsByStage(stageId: string): Observable<string[][]> {
    requireId('stage id is', stageId);
    return this.query(['rounds'], () => this.reader.roundIdsByStage(stageId));
  }

  roundIdsByGroup(groupId: string): Observable<string[]> {
    requireId('Group id is', groupId);
    return this.query(['rounds'], () => this.reader.roundIdsByGroup(groupId));
  }

  lastRoundNumByGroup(groupId: string): Observable<number> {
    requireId('Group id is', groupId);
    return this.query(['rounds'], () => this.reader.lastRoundNumberByGroup(groupId));
  }

  roundById(roundId: string): Observable<StreamRecord> {
    requireId('Round id is', roundId);
    return this.query(
      ['rounds'],
      () => this.reader.roundOrNullById(roundId),
      (id) => id === roundId,
    ).pipe(filter(defined));
  }

  // --- matches ---

  /** Ids of the round's matches by order; "skipped" ones only with `includeSkipped` (the default). */
  matchIdsByRound(roundId: string, options: { includeSkipped?: boolean } = {}): Observable<string[]> {
    requireId('Round id is', roundId);
    const includeSkipped = options.includeSkipped ?? true;
    return this.query(['matches'], () =>
      this.reader
        .matchesByRound(roundId)
        .filter((match) => includeSkipped || match['state'] !== 'skipped')
        .map((match) => match._id as string),
    );
  }

  matchesByRound(roundId: string): Observable<StreamRecord[]> {
    requireId('Round id is', roundId);
    return this.query(['matches'], () => this.reader.matchesByRound(roundId));
  }

  matchById(matchId: string): Observable<StreamRecord> {
    requireId('Match id is', matchId);
    return this.query(
      ['matches'],
      () => this.reader.matchOrNullById(matchId),
      (id) => id === matchId,
    ).pipe(filter(defined));
  }

  matchesByIds(matchIds: string[]): Observable<StreamRecord[]> {
    return this.query(['matches'], () => this.reader.matchesByIds(matchIds));
  }

  matchesByEntryAndStage(
    entryIds: string[],
    stageId: string,
    options?: MatchesByEntryAndStageOptions,
  ): Observable<StreamRecord[]> {
    requireId('Stage id is', stageId);
    return this.query(['matches'], () => this.reader.matchesByEntryAndStage(entryIds, stageId, options));
  }

  currentRoundNumByGroup(groupId: string): Observable<number> {
    requireId('Group id is', groupId);
    return this.query(['matches'], () => this.reader.currentRoundNumberByGroup(groupId));
  }

  nextMatchesByTournament(tournamentId: string, options?: NextMatchesOptions): Observable<StreamRecord[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['matches', 'activeMatches'], () => this.reader.allNextMatches(tournamentId, options));
  }

  previousMatchesByTournament(tournamentId: string): Observable<StreamRecord[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['matches', 'activeMatches'], () => this.reader.allPreviousMatches(tournamentId));
  }

  // --- entries and relations ---

  /** The entry; each call gives its own stream, shared among its simultaneous subscribers like `entries$`. */
  entry(entryId: string): Observable<StreamRecord | null | undefined> {
    requireId('Entry id is', entryId);
    return this.entryStream(entryId);
  }

  player(playerId: string): Observable<StreamRecord | null | undefined> {
    requireId('Player id is', playerId);
    return this.entryStream(playerId);
  }

  allEntriesForTournament(): Observable<StreamRecord[]> {
    return this.entries$;
  }

  allTeams(): Observable<StreamRecord[]> {
    return this.entries$.pipe(map((entries) => entries.filter((entry) => entry['type'] === 'team')));
  }

  allTeamNames(): Observable<StreamRecord[]> {
    return this.entries$.pipe(map((entries) => entries.filter((entry) => entry['type'] === 'team_name')));
  }

  pausedEntries(tournamentId: string): Observable<StreamRecord[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['entries'], () =>
      this.reader.entriesByTournament(tournamentId).filter((entry) => Boolean(entry['paused'])),
    );
  }

  directAssignmentsByEntryId(tournamentId: string, entryId: string): Observable<StreamRecord[]> {
    requireId('Entry id is', entryId);
    return this.query(
      ['entryRelations'],
      () => this.reader.directAssignmentsByEntryId(tournamentId, entryId),
      (relation) => field(relation, 'entryId') === entryId,
    );
  }

  directAssignmentByEntryIdAndDiscipline(
    tournamentId: string,
    entryId: string,
    disciplineId: string,
  ): Observable<StreamRecord | null | undefined> {
    requireId('Entry id is', entryId);
    requireId('Discipline id is', disciplineId);
    return this.query(
      ['entryRelations'],
      () => this.reader.directAssignmentByEntryIdAndDiscipline(tournamentId, entryId, disciplineId),
      (relation) => field(relation, 'entryId') === entryId && field(relation, 'disciplineId') === disciplineId,
    );
  }

  assignmentsByEntryId(tournamentId: string, entryIds: string[]): Observable<StreamRecord[]> {
    return this.query(
      ['entryRelations'],
      () => this.reader.assignmentsByEntryIds(tournamentId, entryIds),
      (relation) =>
        entryIds.includes(field(relation, 'entryId') as string) ||
        entryIds.some((id) => holds(relation, 'playerIds', id)),
    );
  }

  assignmentsByDiscipline(disciplineId: string): Observable<StreamRecord[]> {
    requireId('Discipline id is', disciplineId);
    return this.query(
      ['entryRelations'],
      () => this.reader.assignmentsByDiscipline(disciplineId),
      (relation) => field(relation, 'disciplineId') === disciplineId,
    );
  }

  assignmentsByPlayerId(tournamentId: string, playerId: string): Observable<StreamRecord[]> {
    requireId('Player id is', playerId);
    return this.query(
      ['entryRelations'],
      () => this.reader.assignmentsByPlayerId(tournamentId, playerId),
      this.tournamentAndPlayer(tournamentId, playerId),
    );
  }

  disciplineAssignmentsByPlayerId(tournamentId: string, playerId: string): Observable<StreamRecord[]> {
    requireId('Player id is', playerId);
    return this.query(
      ['entryRelations'],
      () => this.reader.disciplineAssignmentsByPlayerId(tournamentId, playerId),
      this.tournamentAndPlayer(tournamentId, playerId),
    );
  }

  isEntryCheckedIn(tournamentId: string, entryId: string): Observable<boolean> {
    requireId('Entry id is', entryId);
    return this.query(
      ['entryRelations'],
      () => this.reader.isEntryCheckedIn(tournamentId, entryId),
      (relation) => field(relation, 'tournamentId') === tournamentId && field(relation, 'entryId') === entryId,
    );
  }

  allCheckedInPlayers(tournamentId: string): Observable<string[]> {
    return this.query(['entryRelations'], () => this.reader.playerIdsByTournament(tournamentId));
  }

  checkedInPlayerCount(tournamentId: string): Observable<number> {
    return this.query(['entryRelations'], () => this.reader.numberOfCheckedInPlayers(tournamentId));
  }

  simplePreregisteredPlayerCount(tournamentId: string): Observable<number> {
    return this.query(['preRegistrations', 'entryRelations'], () =>
      this.reader.simpleNumberOfPreRegisteredPlayers(tournamentId),
    );
  }

  /** "<num> + <waitingList>". */
  preRegisteredPlayerCount(tournamentId: string): Observable<string> {
    return this.query(['preRegistrations', 'entryRelations'], () => {
      const count = this.reader.numberOfPreRegisteredPlayers(tournamentId);
      return `${count.num} + ${count.waitingList}`;
    });
  }

  entriesByDiscipline(disciplineId: string, options?: IncludeDeactivatedOptions): Observable<string[]> {
    requireId('Discipline id is', disciplineId);
    return this.query(
      ['entryRelations'],
      () => this.reader.entryIdsByDiscipline(disciplineId, options),
      (relation) => field(relation, 'disciplineId') === disciplineId,
    );
  }

  /** Entry ids of the stage's relations, discipline by discipline of the stage. */
  entriesByStage(stageId: string, options?: IncludeDeactivatedOptions): Observable<string[]> {
    requireId('Stage id is', stageId);
    return this.query(
      ['entryRelations'],
      () => {
        const disciplineIds = this.reader.disciplineIdsByStage(stageId);
        const ids = disciplineIds.flatMap((d) => this.reader.entryIdsByDisciplineAndStage(d, stageId, options));
        return [...new Set(ids)];
      },
      (relation) => field(relation, 'stageId') === stageId,
    );
  }

  entriesDisciplineAndStage(
    disciplineId: string,
    stageId: string,
    options?: IncludeDeactivatedOptions,
  ): Observable<string[]> {
    requireId('Discipline id is', disciplineId);
    requireId('Stage id is', stageId);
    return this.query(
      ['entryRelations'],
      () => this.reader.entryIdsByDisciplineAndStage(disciplineId, stageId, options),
      (relation) => field(relation, 'disciplineId') === disciplineId && field(relation, 'stageId') === stageId,
    );
  }

  /** As `entriesDisciplineAndStage` for the discipline's first stage when subscribing, else `entriesByDiscipline`. */
  entriesOfFirstStage(disciplineId: string, options?: IncludeDeactivatedOptions): Observable<string[]> {
    requireId('Discipline id is', disciplineId);
    return defer(() => {
      const first = this.reader.stagesByDiscipline(disciplineId)[0];
      return first
        ? this.entriesDisciplineAndStage(disciplineId, first._id as string, options)
        : this.entriesByDiscipline(disciplineId, options);
    });
  }

  entriesGroupedByDisciplines(tournamentId: string): Observable<{ disciplineId: string; entryIds: string[] }[]> {
    return this.query(['entryRelations'], () => this.reader.entriesGroupedByDisciplines(tournamentId));
  }

  entryCountByDiscipline(disciplineId: string): Observable<number> {
    requireId('Discipline id is', disciplineId);
    return this.query(['entryRelations'], () => this.reader.numberOfEntriesInDiscipline(disciplineId));
  }

  entryCountInFirstStage(disciplineId: string): Observable<number> {
    requireId('Discipline id is', disciplineId);
    return this.query(['entryRelations'], () => this.reader.numberOfEntriesInFirstStage(disciplineId));
  }

  /** Entry ids of the discipline's relations without group. */
  entriesWithoutGroup(disciplineId: string): Observable<string[]> {
    requireId('Discipline id is', disciplineId);
    // A relation put into a group leaves the answer: its notification (carrying the
    // relation as it is now) passes while its entry is in the last answer.
    return this.queryKeepingLast(
      ['entryRelations'],
      () => this.reader.entriesWithoutGroup([disciplineId]),
      (relation, last) =>
        field(relation, 'disciplineId') === disciplineId &&
        (!field(relation, 'groupId') || last.includes(field(relation, 'entryId') as string)),
    );
  }

  /** Entry ids of the group, deactivated ones included. */
  entriesByGroupId(groupId: string): Observable<string[]> {
    requireId('groupId is', groupId);
    // An entry moved to another group leaves this one: see entriesWithoutGroup.
    return this.queryKeepingLast(
      ['entryRelations'],
      () => this.reader.entryIdsByGroup(groupId, { includeDeactivated: true }),
      (relation, last) => field(relation, 'groupId') === groupId || last.includes(field(relation, 'entryId') as string),
    );
  }

  // --- pre-registrations and entry fees ---

  preRegistrationsByEntryId(tournamentId: string, entryId: string): Observable<StreamRecord[]> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationsByEntryId(tournamentId, entryId),
      (pre) =>
        field(pre, 'tournamentId') === tournamentId &&
        (field(pre, 'entryId') === entryId || holds(pre, 'playerIds', entryId)),
    );
  }

  preRegistrationsByPlayerId(tournamentId: string, playerId: string): Observable<StreamRecord[]> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationsByPlayerId(tournamentId, playerId),
      this.tournamentAndPlayer(tournamentId, playerId),
    );
  }

  preRegistrationByEntryIdAndDiscipline(
    tournamentId: string,
    entryId: string,
    disciplineId: string,
  ): Observable<StreamRecord | null | undefined> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationByEntryIdAndDiscipline(entryId, disciplineId),
      (pre) => field(pre, 'tournamentId') === tournamentId && field(pre, 'entryId') === entryId,
    );
  }

  allPreRegisteredPlayerIds(tournamentId: string): Observable<string[]> {
    return this.query(['preRegistrations'], () => this.reader.preRegisteredPlayerIdsByTournament(tournamentId));
  }

  preRegistrationEntriesByTournament(tournamentId: string): Observable<StreamRecord[]> {
    return this.query(['preRegistrations', 'entries', 'entryRelations'], () =>
      this.reader.preRegistrationEntriesByTournament(tournamentId),
    );
  }

  preRegistrationsByDiscipline(disciplineId: string): Observable<StreamRecord[]> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationsByDiscipline(disciplineId),
      this.ofDiscipline(disciplineId),
    );
  }

  preRegisteredEntriesByDiscipline(disciplineId: string): Observable<string[]> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationEntryIdsByDiscipline(disciplineId),
      this.ofDiscipline(disciplineId),
    );
  }

  preRegisteredEntryCountByDiscipline(disciplineId: string): Observable<number> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.numberOfPreRegistrationEntriesByDiscipline(disciplineId),
      this.ofDiscipline(disciplineId),
    );
  }

  hasUnPaidDisciplines(tournamentId: string, playerId: string): Observable<boolean> {
    return merge(
      this.subjects.entryFeePayments.pipe(
        filter((payment) => payment == null || field(payment, 'playerId') === playerId),
      ),
      this.subjects.entryRelations.pipe(
        filter((relation) => relation == null || holds(relation, 'playerIds', playerId)),
      ),
    ).pipe(
      startWith(INITIAL),
      map(() => this.reader.hasUnPaidDisciplines(tournamentId, playerId)),
    );
  }

  entryFeePaymentByPlayerAndDiscipline(
    playerId: string,
    disciplineId: string,
  ): Observable<StreamRecord | null | undefined> {
    return this.query(
      ['entryFeePayments'],
      () => this.reader.entryFeePaymentByPlayerAndDiscipline(playerId, disciplineId),
      (payment) => field(payment, 'playerId') === playerId && field(payment, 'disciplineId') === disciplineId,
    );
  }

  /** True unless a payment with `paid` exists. */
  isDisciplineUnpaid(playerId: string, disciplineId: string): Observable<boolean> {
    return this.entryFeePaymentByPlayerAndDiscipline(playerId, disciplineId).pipe(map((payment) => !payment?.['paid']));
  }

  // --- standings, courts, active matches and reannouncements ---

  /** All rows of the group by order. */
  standingsByGroup(groupId: string): Observable<StreamRecord[]> {
    requireId('Group id is', groupId);
    return this.query(
      ['standings'],
      () => this.reader.standingsByGroup(groupId, { includeDeactivated: true, includePaused: true }),
      (payload) => field(payload, 'groupId') === groupId,
    );
  }

  standingsEntryInStage(entryId: string, stageId: string): Observable<StreamRecord | null | undefined> {
    requireId('Entry id is', entryId);
    requireId('Stage id is', stageId);
    return this.query(['standings'], () => this.reader.standingsEntryInStage(entryId, stageId));
  }

  courtById(courtId: string): Observable<StreamRecord | null | undefined> {
    requireId('Court id is', courtId);
    return this.query(
      ['courts'],
      () => this.reader.courtById(courtId),
      (id) => id === courtId,
    );
  }

  courtsByIds(courtIds: string[]): Observable<StreamRecord[]> {
    if (!courtIds || courtIds.length === 0) throw new Error(`Court ids are ${String(courtIds)}`);
    return this.query(
      ['courts'],
      () => this.reader.courtsByIds(courtIds),
      (id) => courtIds.includes(id as string),
    );
  }

  courtsByTournament(tournamentId: string): Observable<StreamRecord[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['courts'], () => this.reader.courtsByTournament(tournamentId));
  }

  courtIdsByTournament(tournamentId: string, options?: IncludeDeactivatedOptions): Observable<string[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['courts', 'activeMatches'], () => this.reader.courtIdsByTournament(tournamentId, options));
  }

  /** The courts on which the match is. */
  courtsByMatch(matchId: string): Observable<StreamRecord[]> {
    requireId('Match id is', matchId);
    // A court given another match drops this one: its notification passes while the court is in the last answer.
    return this.queryKeepingLast(
      ['activeMatches'],
      () => {
        const courtIds = this.reader.activeMatchByMatchId(matchId).map((active) => active['courtId'] as string);
        return courtIds.length > 0 ? this.reader.courtsByIds(courtIds) : [];
      },
      (active, last) =>
        field(active, 'matchId') === matchId || last.some((court) => court._id === field(active, 'courtId')),
    );
  }

  /** The court's active match, evaluated once 10 ms pass without a further notification of that court. */
  activeMatchByCourt(tournamentId: string, courtId: string): Observable<StreamRecord | null | undefined> {
    requireId('Court id is', courtId);
    const changes = this.subjects.activeMatches.pipe(
      filter((active) => active == null || field(active, 'courtId') === courtId),
      debounceTime(ACTIVE_MATCH_QUIET_MS),
    );
    return merge(of(INITIAL), changes).pipe(map(() => this.reader.activeMatchByCourt(tournamentId, courtId)));
  }

  activeMatchesByEntry(entryId: string): Observable<StreamRecord[]> {
    requireId('Entry id is', entryId);
    // A court given a match without the entry drops it: see courtsByMatch.
    return this.queryKeepingLast(
      ['activeMatches'],
      () => this.reader.activeMatchesByEntry(entryId),
      (active, last) =>
        holds(active, 'entryIds', entryId) || last.some((known) => known['courtId'] === field(active, 'courtId')),
    );
  }

  unannouncedActiveMatches(tournamentId: string): Observable<StreamRecord[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['activeMatches'], () => this.reader.unannouncedActiveMatches(tournamentId));
  }

  /** The active reannouncements of the tournament. */
  reannoucements(tournamentId: string): Observable<StreamRecord[]> {
    return this.query(['reannouncements'], () => this.reader.reannouncementsByTournament(tournamentId));
  }

  reannouncementsByMatch(matchId: string): Observable<StreamRecord[]> {
    return this.query(
      ['reannouncements'],
      () => this.reader.reannouncementsByMatch(matchId),
      (reannouncement) => field(reannouncement, 'matchId') === matchId,
    );
  }

  // --- plumbing ---

  /**
   * Notifications of `repos` that pass `pass` (all of them without one; a repository cleared as
   * a whole always passes), started with an initial value that passes too.
   */
  private trigger(repos: RepoName[], pass?: Pass): Observable<unknown> {
    const notifications = merge(...repos.map((repo) => this.subjects[repo]));
    return (pass ? notifications.pipe(filter((payload) => payload == null || pass(payload))) : notifications).pipe(
      startWith(INITIAL),
    );
  }

  /** Evaluates `evaluate` at subscription and on every notification that passes. */
  private query<T>(repos: RepoName[], evaluate: () => T, pass?: Pass): Observable<T> {
    return this.trigger(repos, pass).pipe(map(() => evaluate()));
  }

  /** As `query`, with the filter also seeing the subscription's last answer. */
  private queryKeepingLast<T>(repos: RepoName[], evaluate: () => T[], pass: (payload: unknown, last: T[]) => boolean) {
    return defer(() => {
      let last: T[] = [];
      return this.query(repos, evaluate, (payload) => pass(payload, last)).pipe(tap((answer) => (last = answer)));
    });
  }

  private entryStream(entryId: string): Observable<StreamRecord | null | undefined> {
    return this.query(
      ['entries'],
      () => this.reader.entryOrNullById(entryId),
      (id) => id === entryId,
    ).pipe(share());
  }

  private tournamentAndPlayer(tournamentId: string, playerId: string): Pass {
    return (record) => field(record, 'tournamentId') === tournamentId && holds(record, 'playerIds', playerId);
  }

  private ofDiscipline(disciplineId: string): Pass {
    return (record) => field(record, 'disciplineId') === disciplineId;
  }
}
