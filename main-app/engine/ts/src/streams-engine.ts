// The streams of a tournament store that lives in the engine module: reader
// queries are engine commands ("reader.<query>" with the store's handle and the
// arguments by name), notifications and transactions arrive as engine events.
import { engineCall, onEngineEvent } from './bridge';
import type { Transaction } from './core';
import { REPO_NAMES, TournamentStreams, type ReaderLike, type RepoChange } from './streams';

type Query = Exclude<keyof ReaderLike, 'onRepoChange' | 'onTransaction'>;

// The engine's argument names of every query the streams ask, in the order of the positional arguments.
const QUERY_ARGUMENTS: Record<Query, readonly string[]> = {
  tournamentById: ['tournamentId'],
  tournamentState: ['tournamentId'],
  disciplinesByTournament: ['tournamentId'],
  plannedDisciplinesByTournament: ['tournamentId'],
  runningDisciplinesByTournament: ['tournamentId'],
  plannedStagesByTournament: ['tournamentId'],
  runningStagesByTournament: ['tournamentId', 'options'],
  disciplineOrNullById: ['id'],
  disciplinesByIds: ['ids'],
  disciplineNameByStage: ['stageId'],
  disciplineIdsByStage: ['stageId'],
  latestStageByDiscipline: ['disciplineId'],
  stageOrNullById: ['id'],
  stagesByDiscipline: ['disciplineId'],
  readyStages: ['tournamentId'],
  groupsByTournament: ['tournamentId'],
  groupsByDisciplines: ['disciplineIds'],
  groupsByStage: ['stageId'],
  groupOrNullById: ['id'],
  maxPlannedRoundsByGroup: ['groupId'],
  minPlannedRoundsByGroup: ['groupId'],
  roundIdsByStage: ['stageId'],
  roundIdsByGroup: ['groupId'],
  lastRoundNumberByGroup: ['groupId'],
  roundOrNullById: ['id'],
  matchesByRound: ['roundId'],
  matchOrNullById: ['id'],
  matchesByIds: ['ids'],
  matchesByEntryAndStage: ['entryIds', 'stageId', 'options'],
  currentRoundNumberByGroup: ['groupId'],
  allNextMatches: ['tournamentId', 'options'],
  allPreviousMatches: ['tournamentId'],
  entryOrNullById: ['id'],
  allPlayersAndTeams: [],
  entriesByTournament: ['tournamentId'],
  directAssignmentsByEntryId: ['tournamentId', 'entryId'],
  directAssignmentByEntryIdAndDiscipline: ['tournamentId', 'entryId', 'disciplineId'],
  assignmentsByEntryIds: ['tournamentId', 'entryIds'],
  assignmentsByDiscipline: ['disciplineId'],
  assignmentsByPlayerId: ['tournamentId', 'playerId'],
  disciplineAssignmentsByPlayerId: ['tournamentId', 'playerId'],
  isEntryCheckedIn: ['tournamentId', 'entryId'],
  playerIdsByTournament: ['tournamentId'],
  numberOfCheckedInPlayers: ['tournamentId'],
  simpleNumberOfPreRegisteredPlayers: ['tournamentId'],
  numberOfPreRegisteredPlayers: ['tournamentId'],
  entryIdsByDiscipline: ['disciplineId', 'options'],
  entryIdsByDisciplineAndStage: ['disciplineId', 'stageId', 'options'],
  entriesGroupedByDisciplines: ['tournamentId'],
  numberOfEntriesInDiscipline: ['disciplineId'],
  numberOfEntriesInFirstStage: ['disciplineId'],
  entriesWithoutGroup: ['disciplineIds'],
  entryIdsByGroup: ['groupId', 'options'],
  preRegistrationsByEntryId: ['tournamentId', 'entryId'],
  preRegistrationsByPlayerId: ['tournamentId', 'playerId'],
  preRegistrationByEntryIdAndDiscipline: ['entryId', 'disciplineId'],
  preRegisteredPlayerIdsByTournament: ['tournamentId'],
  preRegistrationEntriesByTournament: ['tournamentId'],
  preRegistrationsByDiscipline: ['disciplineId'],
  preRegistrationEntryIdsByDiscipline: ['disciplineId'],
  numberOfPreRegistrationEntriesByDiscipline: ['disciplineId'],
  hasUnPaidDisciplines: ['tournamentId', 'playerId'],
  entryFeePaymentByPlayerAndDiscipline: ['playerId', 'disciplineId'],
  standingsByGroup: ['groupId', 'options'],
  standingsEntryInStage: ['entryId', 'stageId'],
  courtById: ['courtId'],
  courtsByIds: ['courtIds'],
  courtsByTournament: ['tournamentId'],
  courtIdsByTournament: ['tournamentId', 'options'],
  activeMatchByMatchId: ['matchId'],
  activeMatchByCourt: ['tournamentId', 'courtId'],
  activeMatchesByEntry: ['entryId'],
  unannouncedActiveMatches: ['tournamentId'],
  reannouncementsByTournament: ['tournamentId'],
  reannouncementsByMatch: ['matchId'],
};

interface StoreEvent {
  type?: unknown;
  store?: unknown;
  repo?: unknown;
  kind?: unknown;
  payload?: unknown;
  transaction?: unknown;
}

const isStoreEvent = (event: unknown, type: string, store: number): event is StoreEvent =>
  typeof event === 'object' &&
  event !== null &&
  (event as StoreEvent).type === type &&
  (event as StoreEvent).store === store;

/** The reader queries and notifications of the engine store with handle `store`, as the streams use them. */
export function engineStreamsReader(store: number): ReaderLike {
  const reader: Record<string, unknown> = {
    onRepoChange(listener: (change: RepoChange) => void): () => void {
      return onEngineEvent((event) => {
        if (!isStoreEvent(event, 'repoChange', store)) return;
        if (!REPO_NAMES.includes(event.repo as RepoChange['repo'])) return;
        listener({ repo: event.repo, kind: event.kind, payload: event.payload ?? null } as RepoChange);
      });
    },
    onTransaction(listener: (transaction: Transaction) => void): () => void {
      return onEngineEvent((event) => {
        if (isStoreEvent(event, 'transaction', store)) listener(event.transaction as Transaction);
      });
    },
  };
  for (const [query, names] of Object.entries(QUERY_ARGUMENTS)) {
    reader[query] = (...values: unknown[]) => {
      const args: Record<string, unknown> = { store };
      names.forEach((name, i) => {
        if (values[i] !== undefined) args[name] = values[i];
      });
      return engineCall(`reader.${query}`, args);
    };
  }
  return reader as unknown as ReaderLike;
}

/** `TournamentStreams` of the engine store with handle `store`; `destroy` them before the store. */
export function engineTournamentStreams(store: number): TournamentStreams {
  return new TournamentStreams(engineStreamsReader(store));
}
