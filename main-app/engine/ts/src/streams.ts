// Observable versions of the reader's queries. Each stream gives the query's
// current answer when subscribed and gives it again whenever a repository it
// depends on reports a change. The answers always come from the reader: the
// streams only choose when to ask.
import type { Transaction } from './core';
import type { CourtId, DisciplineId, EntryId, GroupId, MatchId, RoundId, StageId, TournamentId } from './ids';
import type {
  IncludeDeactivatedOptions,
  MatchCourts,
  MatchLabels,
  MatchesByEntryAndStageOptions,
  NamedEntryRecord,
  NextMatchesOptions,
  DisciplineEntries,
  DisciplineNames,
  RunningStagesOptions,
  ShownStandingsOptions,
  TournamentReaderQueries,
} from './reader-queries';
import type {
  ActiveMatch,
  Court,
  Discipline,
  Entry,
  EntryFeePayment,
  EntryRelation,
  Group,
  Match,
  PreRegistration,
  Reannouncement,
  Round,
  Stage,
  Tournament,
  TournamentState,
} from './records';
import type { ShownStandingsRow, StandingsEntry } from './standings';
import { EMPTY, Observable, Subject, catchError, defer, filter, map, merge, of, share, startWith, tap } from 'rxjs';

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

/** The reader queries the streams ask. */
export type StreamQueries = Pick<
  TournamentReaderQueries,
  | 'tournamentById'
  | 'tournamentState'
  | 'disciplinesByTournament'
  | 'plannedDisciplinesByTournament'
  | 'runningDisciplinesByTournament'
  | 'plannedStagesByTournament'
  | 'runningStagesByTournament'
  | 'disciplineOrNullById'
  | 'disciplinesByIds'
  | 'disciplineNameByStage'
  | 'disciplineIdsByStage'
  | 'latestStageByDiscipline'
  | 'stageOrNullById'
  | 'stagesByDiscipline'
  | 'readyStages'
  | 'groupsByTournament'
  | 'groupsByDisciplines'
  | 'groupsByStage'
  | 'groupOrNullById'
  | 'maxPlannedRoundsByGroup'
  | 'minPlannedRoundsByGroup'
  | 'roundIdsByStage'
  | 'roundIdsByGroup'
  | 'lastRoundNumberByGroup'
  | 'roundOrNullById'
  | 'matchLabels'
  | 'matchesByRound'
  | 'matchOrNullById'
  | 'matchesByIds'
  | 'matchesByEntryAndStage'
  | 'currentRoundNumberByGroup'
  | 'allNextMatches'
  | 'allPreviousMatches'
  | 'entryOrNullById'
  | 'namedEntryById'
  | 'allPlayersAndTeams'
  | 'entriesByTournament'
  | 'directAssignmentsByEntryId'
  | 'directAssignmentByEntryIdAndDiscipline'
  | 'assignmentsByEntryIds'
  | 'assignmentsByDiscipline'
  | 'assignmentsByPlayerId'
  | 'disciplineAssignmentsByPlayerId'
  | 'isEntryCheckedIn'
  | 'playerIdsByTournament'
  | 'numberOfCheckedInPlayers'
  | 'simpleNumberOfPreRegisteredPlayers'
  | 'numberOfPreRegisteredPlayers'
  | 'entryIdsByDiscipline'
  | 'entryIdsByDisciplineAndStage'
  | 'entriesGroupedByDisciplines'
  | 'numberOfEntriesInDiscipline'
  | 'numberOfEntriesInFirstStage'
  | 'entriesWithoutGroup'
  | 'entryIdsByGroup'
  | 'preRegistrationsByEntryId'
  | 'preRegistrationsByPlayerId'
  | 'preRegistrationByEntryIdAndDiscipline'
  | 'preRegisteredPlayerIdsByTournament'
  | 'preRegistrationEntriesByTournament'
  | 'preRegistrationsByDiscipline'
  | 'preRegistrationEntryIdsByDiscipline'
  | 'numberOfPreRegistrationEntriesByDiscipline'
  | 'hasUnPaidDisciplines'
  | 'entryFeePaymentByPlayerAndDiscipline'
  | 'standingsByGroup'
  | 'shownStandingsRows'
  | 'standingsEntryInStage'
  | 'courtById'
  | 'courtsByIds'
  | 'courtsByTournament'
  | 'courtIdsByTournament'
  | 'activeMatchByMatchId'
  | 'courtsByGroupMatches'
  | 'activeMatchByCourt'
  | 'activeMatchesByEntry'
  | 'unannouncedActiveMatches'
  | 'reannouncementsByTournament'
  | 'reannouncementsByMatch'
>;

/** The reader queries the streams ask, and the source of the store's change notifications. */
export interface ReaderLike extends StreamQueries {
  /** Calls `listener` for every notification of the store; gives the function that stops it. */
  onRepoChange(listener: (change: RepoChange) => void): () => void;
  /**
   * Calls `listener` after the store has sent a group of notifications that belong together (all
   * those of one engine command). With it, a stream answers once per group instead of once per
   * notification; without it, every notification is answered at once.
   */
  onChangesDelivered?(listener: () => void): () => void;
  /** Where the store's change handler publishes its transactions, when it lives elsewhere. */
  onTransaction?(listener: (transaction: Transaction) => void): () => void;
}

/** Quiet period of `activeMatchByCourt`: a court's removal and re-placement show only the final state. */
export const ACTIVE_MATCH_QUIET_MS = 10;

type Pass = (payload: unknown) => boolean;

interface QuietPeriod {
  /** When the period is over (milliseconds of `Date.now`). */
  due: number;
  answer(): void;
}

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
   * `source` (for example raw triggers), of which the values a group of notifications sets off
   * come once, at the group's end (the last of them); other values pass at once.
   */
  oncePerChangeGroup<T>(source: Observable<T>): Observable<T> {
    return source.pipe(this.oncePerGroup());
  }

  /**
   * Every entry of the store, shared among simultaneous subscribers without replay: a subscriber
   * joining others hears only later changes; after the last has left, the next starts afresh.
   */
  private readonly entries$: Observable<Entry[]>;

  private readonly stopListening: () => void;

  /** Quiet periods running: when each is over, and its answer. */
  private readonly quiet = new Set<QuietPeriod>();

  /** While a group of notifications is being delivered: the answers that wait for its end. */
  private held: Array<() => void> | null = null;

  /** Set by `endQuietPeriodsWithGroups`. */
  private quietEndsWithGroup = false;

  constructor(private readonly reader: ReaderLike) {
    const grouped = !!reader.onChangesDelivered;
    const stopChanges = reader.onRepoChange((change) => {
      if (grouped) this.held ??= [];
      this.subjects[change.repo]?.next(change.payload);
    });
    const stopGroups = reader.onChangesDelivered?.(() => this.release());
    const stopTransactions = reader.onTransaction?.((transaction) => this.transactionStream.next(transaction));
    this.stopListening = () => {
      stopChanges();
      stopGroups?.();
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

  tournament(tournamentId: TournamentId): Observable<Tournament> {
    return this.query(['tournaments'], () => this.reader.tournamentById(tournamentId));
  }

  tournamentState(tournamentId: TournamentId): Observable<TournamentState> {
    return this.query(['tournaments'], () => this.reader.tournamentState(tournamentId));
  }

  disciplines(tournamentId: TournamentId): Observable<Discipline[]> {
    return this.query(['disciplines'], () => this.reader.disciplinesByTournament(tournamentId));
  }

  plannedDisciplines(tournamentId: TournamentId): Observable<Discipline[]> {
    return this.query(['disciplines'], () => this.reader.plannedDisciplinesByTournament(tournamentId));
  }

  runningDisciplines(tournamentId: TournamentId): Observable<Discipline[]> {
    return this.query(['disciplines'], () => this.reader.runningDisciplinesByTournament(tournamentId));
  }

  plannedStages(tournamentId: TournamentId): Observable<Stage[]> {
    return this.query(['stages'], () => this.reader.plannedStagesByTournament(tournamentId));
  }

  activeStages(tournamentId: TournamentId, options?: RunningStagesOptions): Observable<Stage[]> {
    return this.query(['stages', 'disciplines'], () => this.reader.runningStagesByTournament(tournamentId, options));
  }

  disciplineById(disciplineId: DisciplineId): Observable<Discipline> {
    return this.query(['disciplines'], () => this.reader.disciplineOrNullById(disciplineId)).pipe(filter(defined));
  }

  disciplinesByIds(disciplineIds: DisciplineId[]): Observable<Discipline[]> {
    return this.query(['disciplines'], () => this.reader.disciplinesByIds(disciplineIds));
  }

  disciplineNameByStage(stageId: StageId): Observable<DisciplineNames> {
    requireId('Stage id is', stageId);
    return this.query(['stages'], () => this.reader.disciplineNameByStage(stageId));
  }

  disciplineIdsByStage(stageId: StageId): Observable<DisciplineId[]> {
    requireId('Stage id is', stageId);
    return this.query(['stages'], () => this.reader.disciplineIdsByStage(stageId));
  }

  latestStageByDiscipline(disciplineId: DisciplineId): Observable<Stage> {
    requireId('Discipline id is', disciplineId);
    return this.query(['stages'], () => this.reader.latestStageByDiscipline(disciplineId));
  }

  stageById(stageId: StageId): Observable<Stage> {
    requireId('Stage id is', stageId);
    return this.query(
      ['stages'],
      () => this.reader.stageOrNullById(stageId),
      (id) => id === stageId,
    ).pipe(filter(defined));
  }

  stagesByDiscipline(disciplineId: DisciplineId): Observable<Stage[]> {
    requireId('Discipline id is', disciplineId);
    return this.query(['stages'], () => this.reader.stagesByDiscipline(disciplineId));
  }

  readyStages(tournamentId: TournamentId): Observable<Stage[]> {
    return this.query(['stages'], () => this.reader.readyStages(tournamentId));
  }

  // --- groups and rounds ---

  groupsByTournament(tournamentId: TournamentId): Observable<Group[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['groups'], () => this.reader.groupsByTournament(tournamentId));
  }

  groupsByDiscipline(disciplineId: DisciplineId): Observable<Group[]> {
    requireId('Discipline id is', disciplineId);
    return this.query(['groups'], () => this.reader.groupsByDisciplines([disciplineId]));
  }

  groupsByStage(stageId: StageId): Observable<Group[]> {
    requireId('Stage id is', stageId);
    return this.query(['groups'], () => this.reader.groupsByStage(stageId));
  }

  /** The group; a failing evaluation ends the stream without an error. */
  groupById(groupId: GroupId): Observable<Group> {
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

  maxPlannedRoundsByGroup(groupId: GroupId): Observable<number> {
    requireId('Group id is', groupId);
    return this.query(['groups'], () => this.reader.maxPlannedRoundsByGroup(groupId));
  }

  minPlannedRoundsByGroup(groupId: GroupId): Observable<number> {
    requireId('Group id is', groupId);
    return this.query(['groups'], () => this.reader.minPlannedRoundsByGroup(groupId));
  }

  roundIdsByStage(stageId: StageId): Observable<RoundId[][]> {
    requireId('stage id is', stageId);
    return this.query(['rounds'], () => this.reader.roundIdsByStage(stageId));
  }

  roundIdsByGroup(groupId: GroupId): Observable<RoundId[]> {
    requireId('Group id is', groupId);
    return this.query(['rounds'], () => this.reader.roundIdsByGroup(groupId));
  }

  lastRoundNumByGroup(groupId: GroupId): Observable<number> {
    requireId('Group id is', groupId);
    return this.query(['rounds'], () => this.reader.lastRoundNumberByGroup(groupId));
  }

  roundById(roundId: RoundId): Observable<Round> {
    requireId('Round id is', roundId);
    return this.query(
      ['rounds'],
      () => this.reader.roundOrNullById(roundId),
      (id) => id === roundId,
    ).pipe(filter(defined));
  }

  /**
   * What a match row names of where the match is played: asked again on a change of the stage,
   * group or round, or of any discipline (a stage's disciplines are not known here).
   */
  matchLabels(stageId: StageId | null, groupId: GroupId | null, roundId: RoundId | null): Observable<MatchLabels> {
    const own = [stageId, groupId, roundId].filter(Boolean);
    return merge(
      this.subjects.disciplines,
      merge(this.subjects.stages, this.subjects.groups, this.subjects.rounds).pipe(
        filter((id) => id == null || own.includes(id as string)),
      ),
    ).pipe(
      startWith(INITIAL),
      this.oncePerGroup(),
      map(() => this.reader.matchLabels(stageId, groupId, roundId)),
    );
  }

  // --- matches ---

  /** Ids of the round's matches by order; "skipped" ones only with `includeSkipped` (the default). */
  matchIdsByRound(roundId: RoundId, options: { includeSkipped?: boolean } = {}): Observable<MatchId[]> {
    requireId('Round id is', roundId);
    const includeSkipped = options.includeSkipped ?? true;
    return this.query(['matches'], () =>
      this.reader
        .matchesByRound(roundId)
        .filter((match) => includeSkipped || match['state'] !== 'skipped')
        .map((match) => match._id as string),
    );
  }

  matchesByRound(roundId: RoundId): Observable<Match[]> {
    requireId('Round id is', roundId);
    return this.query(['matches'], () => this.reader.matchesByRound(roundId));
  }

  matchById(matchId: MatchId): Observable<Match> {
    requireId('Match id is', matchId);
    return this.query(
      ['matches'],
      () => this.reader.matchOrNullById(matchId),
      (id) => id === matchId,
    ).pipe(filter(defined));
  }

  matchesByIds(matchIds: MatchId[]): Observable<Match[]> {
    return this.query(['matches'], () => this.reader.matchesByIds(matchIds));
  }

  matchesByEntryAndStage(
    entryIds: EntryId[],
    stageId: StageId,
    options?: MatchesByEntryAndStageOptions,
  ): Observable<Match[]> {
    requireId('Stage id is', stageId);
    return this.query(['matches'], () => this.reader.matchesByEntryAndStage(entryIds, stageId, options));
  }

  currentRoundNumByGroup(groupId: GroupId): Observable<number> {
    requireId('Group id is', groupId);
    return this.query(['matches'], () => this.reader.currentRoundNumberByGroup(groupId));
  }

  nextMatchesByTournament(tournamentId: TournamentId, options?: NextMatchesOptions): Observable<Match[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['matches', 'activeMatches'], () => this.reader.allNextMatches(tournamentId, options));
  }

  previousMatchesByTournament(tournamentId: TournamentId): Observable<Match[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['matches', 'activeMatches'], () => this.reader.allPreviousMatches(tournamentId));
  }

  // --- entries and relations ---

  /** The entry; each call gives its own stream, shared among its simultaneous subscribers like `entries$`. */
  entry(entryId: EntryId): Observable<Entry | null> {
    requireId('Entry id is', entryId);
    return this.entryStream(entryId);
  }

  /**
   * The entry with its display name, a team's with its members' (one query for all of them); each
   * call gives its own stream, shared among its simultaneous subscribers like `entry`.
   */
  namedEntry(entryId: EntryId): Observable<NamedEntryRecord | null> {
    requireId('Entry id is', entryId);
    // A member's change renames its team: its notification passes while the last answer's team
    // names the member (a missing one too, which may come).
    return defer(() => {
      let members: readonly unknown[] = [];
      return this.query(
        ['entries'],
        () => this.reader.namedEntryById(entryId),
        (id) => id === entryId || members.includes(id),
      ).pipe(
        tap((named) => {
          members = named?.members ? (named.entry.players ?? []) : [];
        }),
      );
    }).pipe(share());
  }

  player(playerId: EntryId): Observable<Entry | null> {
    requireId('Player id is', playerId);
    return this.entryStream(playerId);
  }

  allEntriesForTournament(): Observable<Entry[]> {
    return this.entries$;
  }

  allTeams(): Observable<Entry[]> {
    return this.entries$.pipe(map((entries) => entries.filter((entry) => entry['type'] === 'team')));
  }

  allTeamNames(): Observable<Entry[]> {
    return this.entries$.pipe(map((entries) => entries.filter((entry) => entry['type'] === 'team_name')));
  }

  pausedEntries(tournamentId: TournamentId): Observable<Entry[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['entries'], () =>
      this.reader.entriesByTournament(tournamentId).filter((entry) => Boolean(entry['paused'])),
    );
  }

  directAssignmentsByEntryId(tournamentId: TournamentId, entryId: EntryId): Observable<EntryRelation[]> {
    requireId('Entry id is', entryId);
    return this.query(
      ['entryRelations'],
      () => this.reader.directAssignmentsByEntryId(tournamentId, entryId),
      (relation) => field(relation, 'entryId') === entryId,
    );
  }

  directAssignmentByEntryIdAndDiscipline(
    tournamentId: TournamentId,
    entryId: EntryId,
    disciplineId: DisciplineId,
  ): Observable<EntryRelation | null> {
    requireId('Entry id is', entryId);
    requireId('Discipline id is', disciplineId);
    return this.query(
      ['entryRelations'],
      () => this.reader.directAssignmentByEntryIdAndDiscipline(tournamentId, entryId, disciplineId),
      (relation) => field(relation, 'entryId') === entryId && field(relation, 'disciplineId') === disciplineId,
    );
  }

  assignmentsByEntryId(tournamentId: TournamentId, entryIds: EntryId[]): Observable<EntryRelation[]> {
    return this.query(
      ['entryRelations'],
      () => this.reader.assignmentsByEntryIds(tournamentId, entryIds),
      (relation) =>
        entryIds.includes(field(relation, 'entryId') as string) ||
        entryIds.some((id) => holds(relation, 'playerIds', id)),
    );
  }

  assignmentsByDiscipline(disciplineId: DisciplineId): Observable<EntryRelation[]> {
    requireId('Discipline id is', disciplineId);
    return this.query(
      ['entryRelations'],
      () => this.reader.assignmentsByDiscipline(disciplineId),
      (relation) => field(relation, 'disciplineId') === disciplineId,
    );
  }

  assignmentsByPlayerId(tournamentId: TournamentId, playerId: EntryId): Observable<EntryRelation[]> {
    requireId('Player id is', playerId);
    return this.query(
      ['entryRelations'],
      () => this.reader.assignmentsByPlayerId(tournamentId, playerId),
      this.tournamentAndPlayer(tournamentId, playerId),
    );
  }

  disciplineAssignmentsByPlayerId(tournamentId: TournamentId, playerId: EntryId): Observable<EntryRelation[]> {
    requireId('Player id is', playerId);
    return this.query(
      ['entryRelations'],
      () => this.reader.disciplineAssignmentsByPlayerId(tournamentId, playerId),
      this.tournamentAndPlayer(tournamentId, playerId),
    );
  }

  isEntryCheckedIn(tournamentId: TournamentId, entryId: EntryId): Observable<boolean> {
    requireId('Entry id is', entryId);
    return this.query(
      ['entryRelations'],
      () => this.reader.isEntryCheckedIn(tournamentId, entryId),
      (relation) => field(relation, 'tournamentId') === tournamentId && field(relation, 'entryId') === entryId,
    );
  }

  allCheckedInPlayers(tournamentId: TournamentId): Observable<EntryId[]> {
    return this.query(['entryRelations'], () => this.reader.playerIdsByTournament(tournamentId));
  }

  checkedInPlayerCount(tournamentId: TournamentId): Observable<number> {
    return this.query(['entryRelations'], () => this.reader.numberOfCheckedInPlayers(tournamentId));
  }

  simplePreregisteredPlayerCount(tournamentId: TournamentId): Observable<number> {
    return this.query(['preRegistrations', 'entryRelations'], () =>
      this.reader.simpleNumberOfPreRegisteredPlayers(tournamentId),
    );
  }

  /** "<num> + <waitingList>". */
  preRegisteredPlayerCount(tournamentId: TournamentId): Observable<string> {
    return this.query(['preRegistrations', 'entryRelations'], () => {
      const count = this.reader.numberOfPreRegisteredPlayers(tournamentId);
      return `${count.num} + ${count.waitingList}`;
    });
  }

  entriesByDiscipline(disciplineId: DisciplineId, options?: IncludeDeactivatedOptions): Observable<EntryId[]> {
    requireId('Discipline id is', disciplineId);
    return this.query(
      ['entryRelations'],
      () => this.reader.entryIdsByDiscipline(disciplineId, options),
      (relation) => field(relation, 'disciplineId') === disciplineId,
    );
  }

  /** Entry ids of the stage's relations, discipline by discipline of the stage. */
  entriesByStage(stageId: StageId, options?: IncludeDeactivatedOptions): Observable<EntryId[]> {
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
    disciplineId: DisciplineId,
    stageId: StageId,
    options?: IncludeDeactivatedOptions,
  ): Observable<EntryId[]> {
    requireId('Discipline id is', disciplineId);
    requireId('Stage id is', stageId);
    return this.query(
      ['entryRelations'],
      () => this.reader.entryIdsByDisciplineAndStage(disciplineId, stageId, options),
      (relation) => field(relation, 'disciplineId') === disciplineId && field(relation, 'stageId') === stageId,
    );
  }

  /** As `entriesDisciplineAndStage` for the discipline's first stage when subscribing, else `entriesByDiscipline`. */
  entriesOfFirstStage(disciplineId: DisciplineId, options?: IncludeDeactivatedOptions): Observable<EntryId[]> {
    requireId('Discipline id is', disciplineId);
    return defer(() => {
      const first = this.reader.stagesByDiscipline(disciplineId)[0];
      return first
        ? this.entriesDisciplineAndStage(disciplineId, first._id as string, options)
        : this.entriesByDiscipline(disciplineId, options);
    });
  }

  entriesGroupedByDisciplines(tournamentId: TournamentId): Observable<DisciplineEntries[]> {
    return this.query(['entryRelations'], () => this.reader.entriesGroupedByDisciplines(tournamentId));
  }

  entryCountByDiscipline(disciplineId: DisciplineId): Observable<number> {
    requireId('Discipline id is', disciplineId);
    return this.query(['entryRelations'], () => this.reader.numberOfEntriesInDiscipline(disciplineId));
  }

  entryCountInFirstStage(disciplineId: DisciplineId): Observable<number> {
    requireId('Discipline id is', disciplineId);
    return this.query(['entryRelations'], () => this.reader.numberOfEntriesInFirstStage(disciplineId));
  }

  /** Entry ids of the discipline's relations without group. */
  entriesWithoutGroup(disciplineId: DisciplineId): Observable<EntryId[]> {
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
  entriesByGroupId(groupId: GroupId): Observable<EntryId[]> {
    requireId('groupId is', groupId);
    // An entry moved to another group leaves this one: see entriesWithoutGroup.
    return this.queryKeepingLast(
      ['entryRelations'],
      () => this.reader.entryIdsByGroup(groupId, { includeDeactivated: true }),
      (relation, last) => field(relation, 'groupId') === groupId || last.includes(field(relation, 'entryId') as string),
    );
  }

  // --- pre-registrations and entry fees ---

  preRegistrationsByEntryId(tournamentId: TournamentId, entryId: EntryId): Observable<PreRegistration[]> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationsByEntryId(tournamentId, entryId),
      (pre) =>
        field(pre, 'tournamentId') === tournamentId &&
        (field(pre, 'entryId') === entryId || holds(pre, 'playerIds', entryId)),
    );
  }

  preRegistrationsByPlayerId(tournamentId: TournamentId, playerId: EntryId): Observable<PreRegistration[]> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationsByPlayerId(tournamentId, playerId),
      this.tournamentAndPlayer(tournamentId, playerId),
    );
  }

  preRegistrationByEntryIdAndDiscipline(
    tournamentId: TournamentId,
    entryId: EntryId,
    disciplineId: DisciplineId,
  ): Observable<PreRegistration | null> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationByEntryIdAndDiscipline(entryId, disciplineId),
      (pre) => field(pre, 'tournamentId') === tournamentId && field(pre, 'entryId') === entryId,
    );
  }

  allPreRegisteredPlayerIds(tournamentId: TournamentId): Observable<EntryId[]> {
    return this.query(['preRegistrations'], () => this.reader.preRegisteredPlayerIdsByTournament(tournamentId));
  }

  preRegistrationEntriesByTournament(tournamentId: TournamentId): Observable<Entry[]> {
    return this.query(['preRegistrations', 'entries', 'entryRelations'], () =>
      this.reader.preRegistrationEntriesByTournament(tournamentId),
    );
  }

  preRegistrationsByDiscipline(disciplineId: DisciplineId): Observable<PreRegistration[]> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationsByDiscipline(disciplineId),
      this.ofDiscipline(disciplineId),
    );
  }

  preRegisteredEntriesByDiscipline(disciplineId: DisciplineId): Observable<EntryId[]> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.preRegistrationEntryIdsByDiscipline(disciplineId),
      this.ofDiscipline(disciplineId),
    );
  }

  preRegisteredEntryCountByDiscipline(disciplineId: DisciplineId): Observable<number> {
    return this.query(
      ['preRegistrations'],
      () => this.reader.numberOfPreRegistrationEntriesByDiscipline(disciplineId),
      this.ofDiscipline(disciplineId),
    );
  }

  hasUnPaidDisciplines(tournamentId: TournamentId, playerId: EntryId): Observable<boolean> {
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
    playerId: EntryId,
    disciplineId: DisciplineId,
  ): Observable<EntryFeePayment | null> {
    return this.query(
      ['entryFeePayments'],
      () => this.reader.entryFeePaymentByPlayerAndDiscipline(playerId, disciplineId),
      (payment) => field(payment, 'playerId') === playerId && field(payment, 'disciplineId') === disciplineId,
    );
  }

  /** True unless a payment with `paid` exists. */
  isDisciplineUnpaid(playerId: EntryId, disciplineId: DisciplineId): Observable<boolean> {
    return this.entryFeePaymentByPlayerAndDiscipline(playerId, disciplineId).pipe(map((payment) => !payment?.['paid']));
  }

  // --- standings, courts, active matches and reannouncements ---

  /** All rows of the group by order. */
  standingsByGroup(groupId: GroupId): Observable<StandingsEntry[]> {
    requireId('Group id is', groupId);
    return this.query(
      ['standings'],
      () => this.reader.standingsByGroup(groupId, { includeDeactivated: true, includePaused: true }),
      (payload) => field(payload, 'groupId') === groupId,
    );
  }

  /** The rows of the group a table shows (see the reader's `shownStandingsRows`). */
  shownStandingsRows(
    groupId: GroupId,
    fields: string[],
    options: ShownStandingsOptions,
  ): Observable<ShownStandingsRow[]> {
    requireId('Group id is', groupId);
    return this.query(
      ['standings'],
      () => this.reader.shownStandingsRows(groupId, fields, options),
      (payload) => field(payload, 'groupId') === groupId,
    );
  }

  standingsEntryInStage(entryId: EntryId, stageId: StageId): Observable<StandingsEntry | null> {
    requireId('Entry id is', entryId);
    requireId('Stage id is', stageId);
    return this.query(['standings'], () => this.reader.standingsEntryInStage(entryId, stageId));
  }

  courtById(courtId: CourtId): Observable<Court | null> {
    requireId('Court id is', courtId);
    return this.query(
      ['courts'],
      () => this.reader.courtById(courtId),
      (id) => id === courtId,
    );
  }

  courtsByIds(courtIds: CourtId[]): Observable<Court[]> {
    if (!courtIds || courtIds.length === 0) throw new Error(`Court ids are ${String(courtIds)}`);
    return this.query(
      ['courts'],
      () => this.reader.courtsByIds(courtIds),
      (id) => courtIds.includes(id as string),
    );
  }

  courtsByTournament(tournamentId: TournamentId): Observable<Court[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['courts'], () => this.reader.courtsByTournament(tournamentId));
  }

  courtIdsByTournament(tournamentId: TournamentId, options?: IncludeDeactivatedOptions): Observable<CourtId[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['courts', 'activeMatches'], () => this.reader.courtIdsByTournament(tournamentId, options));
  }

  /** The courts on which the match is. */
  courtsByMatch(matchId: MatchId): Observable<Court[]> {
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

  /** The courts of each match of the group that is on a court: one query for a whole tree. */
  courtsByGroupMatches(groupId: GroupId): Observable<MatchCourts[]> {
    requireId('Group id is', groupId);
    // As courtsByMatch: a court given a match of another group drops this group's match.
    return this.queryKeepingLast(
      ['activeMatches'],
      () => this.reader.courtsByGroupMatches(groupId),
      (active, last) =>
        field(active, 'groupId') === groupId ||
        last.some((match) => match.courts.some((court) => court._id === field(active, 'courtId'))),
    );
  }

  /**
   * The court's active match, evaluated once 10 ms pass without a further notification of that
   * court: by the quiet period's timer, or earlier through `answerOverdue` once the 10 ms are over.
   */
  activeMatchByCourt(tournamentId: TournamentId, courtId: CourtId): Observable<ActiveMatch | null> {
    requireId('Court id is', courtId);
    const changes = this.subjects.activeMatches.pipe(
      filter((active) => active == null || field(active, 'courtId') === courtId),
      this.quietFor(ACTIVE_MATCH_QUIET_MS),
    );
    return merge(of(INITIAL), changes).pipe(map(() => this.reader.activeMatchByCourt(tournamentId, courtId)));
  }

  /**
   * Answers at once every stream whose quiet period is over but whose timer has not run yet (a
   * busy page runs timers late: a caller about to draw asks here first, so that the frame shows
   * the answer instead of the one after it). A quiet period still running is left to its timer.
   */
  answerOverdue(): void {
    if (this.quiet.size === 0) return;
    const now = Date.now();
    for (const period of [...this.quiet]) if (period.due <= now) period.answer();
  }

  /**
   * Answers at once every stream in a quiet period, over or not. For a store that takes whole
   * transactions from elsewhere (a display's mirror): once they are in, the store holds their
   * final state, and nothing of them can follow that the quiet period would wait for.
   */
  answerQuiet(): void {
    for (const period of [...this.quiet]) period.answer();
  }

  /**
   * From now on the end of every group of notifications first ends every quiet period (as
   * `answerQuiet`), then gives the answers held for the group. For a store that takes whole
   * transactions from elsewhere: a court's new match is then known before the answers about its
   * old one, whose streams its followers have left by then and which are not asked any more.
   */
  endQuietPeriodsWithGroups(): void {
    this.quietEndsWithGroup = true;
  }

  activeMatchesByEntry(entryId: EntryId): Observable<ActiveMatch[]> {
    requireId('Entry id is', entryId);
    // A court given a match without the entry drops it: see courtsByMatch.
    return this.queryKeepingLast(
      ['activeMatches'],
      () => this.reader.activeMatchesByEntry(entryId),
      (active, last) =>
        holds(active, 'entryIds', entryId) || last.some((known) => known['courtId'] === field(active, 'courtId')),
    );
  }

  unannouncedActiveMatches(tournamentId: TournamentId): Observable<ActiveMatch[]> {
    requireId('Tournament id is', tournamentId);
    return this.query(['activeMatches'], () => this.reader.unannouncedActiveMatches(tournamentId));
  }

  /** The active reannouncements of the tournament. */
  reannoucements(tournamentId: TournamentId): Observable<Reannouncement[]> {
    return this.query(['reannouncements'], () => this.reader.reannouncementsByTournament(tournamentId));
  }

  reannouncementsByMatch(matchId: MatchId): Observable<Reannouncement[]> {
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

  /**
   * Evaluates `evaluate` at subscription and on every notification that passes; of a group of
   * notifications delivered together, once at its end however many passed.
   */
  private query<T>(repos: RepoName[], evaluate: () => T, pass?: Pass): Observable<T> {
    return this.trigger(repos, pass).pipe(
      this.oncePerGroup(),
      map(() => evaluate()),
    );
  }

  /**
   * Passes values at once, but those arriving during a group of notifications only once, at its
   * end; the initial value always passes at once (a stream subscribed meanwhile answers at once).
   */
  private oncePerGroup<T>(): (source: Observable<T>) => Observable<T> {
    return (source) =>
      new Observable<T>((subscriber) => {
        let waiting = false;
        let latest: T;
        return source.subscribe({
          next: (value) => {
            latest = value;
            if (!this.held || value === INITIAL) return subscriber.next(value);
            if (waiting) return;
            waiting = true;
            this.held.push(() => {
              waiting = false;
              subscriber.next(latest);
            });
          },
          error: (error) => subscriber.error(error),
          complete: () => subscriber.complete(),
        });
      });
  }

  /**
   * The last value once `ms` pass without a further one (as `debounceTime`), given earlier by
   * `answerOverdue` when the time is over but the timer has not run yet.
   */
  private quietFor<T>(ms: number): (source: Observable<T>) => Observable<T> {
    return (source) =>
      new Observable<T>((subscriber) => {
        let latest: T;
        let timer: ReturnType<typeof setTimeout> | undefined;
        const period: QuietPeriod = {
          due: 0,
          answer: () => {
            this.quiet.delete(period);
            clearTimeout(timer);
            timer = undefined;
            subscriber.next(latest);
          },
        };
        const wait = (delay: number) => {
          timer = setTimeout(() => {
            const left = period.due - Date.now();
            if (left > 0) wait(left);
            else period.answer();
          }, delay);
        };
        const subscription = source.subscribe({
          next: (value) => {
            latest = value;
            period.due = Date.now() + ms;
            this.quiet.add(period);
            if (timer === undefined) wait(ms);
          },
          error: (error) => subscriber.error(error),
          complete: () => {
            if (this.quiet.has(period)) period.answer();
            subscriber.complete();
          },
        });
        return () => {
          subscription.unsubscribe();
          clearTimeout(timer);
          this.quiet.delete(period);
        };
      });
  }

  /** Ends the group being delivered: every stream it concerned answers now, in the order it was told. */
  private release(): void {
    const held = this.held;
    this.held = null;
    if (this.quietEndsWithGroup) this.answerQuiet();
    for (const answer of held ?? []) answer();
  }

  /** As `query`, with the filter also seeing the subscription's last answer. */
  private queryKeepingLast<T>(repos: RepoName[], evaluate: () => T[], pass: (payload: unknown, last: T[]) => boolean) {
    return defer(() => {
      let last: T[] = [];
      return this.query(repos, evaluate, (payload) => pass(payload, last)).pipe(tap((answer) => (last = answer)));
    });
  }

  private entryStream(entryId: EntryId): Observable<Entry | null> {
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
