// Compiled, never run: uses each interface of the facade the way a page does,
// and every "@ts-expect-error" line is a call the compiler must refuse. The
// facade test compiles it against the published declarations (dist/types).
import type { Observable } from 'rxjs';

import {
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  TournamentStatistics,
  createMode,
  dealIntoGroups,
  teamId,
  type Entry,
  type Match,
  type Stage,
  type StandingsEntry,
  type Tournament,
  type TournamentReader,
  type TournamentStreams,
  type TournamentWriter,
  type Transaction,
} from '@zel/engine';

export async function usesEveryInterface(): Promise<void> {
  const repos = new TournamentRepos('t1', true);
  const persistence = new PersistenceService(repos, { timestampGenerator: { now: () => Date.now() } });
  const reader: TournamentReader = persistence.reader;
  const writer: TournamentWriter = persistence.writer;
  const streams: TournamentStreams = persistence.streams;
  const manager = new TournamentManager('t1', persistence);
  const statistics = new TournamentStatistics(streams, reader, { timestampGenerator: { now: () => 0 } });

  // reader: synchronous, typed answers
  const stage: Stage = reader.stageById('s1');
  const matches: Match[] = reader.matchesByEntryAndStage(['e1'], stage._id, { normalizeEntries: 'left' });
  const rows: StandingsEntry[] = reader.standingsByGroup('g1', { includePaused: false });
  const checkedIn: boolean = reader.isEntryCheckedIn('t1', 'e1', 'd1');
  const count: number = reader.numberOfPreRegisteredPlayers('t1').waitingList;
  const entry: Entry | null = reader.entryOrNullById(matches[0]?.entryIds[0]);
  // @ts-expect-error the stage id is a text
  reader.stageById(7);
  // @ts-expect-error an unknown option
  reader.standingsByGroup('g1', { includeRemoved: true });
  // @ts-expect-error queries answer at once, not with a promise
  await reader.matchById('m1').then(() => undefined);

  // writer: promises
  const tournament: Tournament = await writer.updateTournament('t1', { name: 'Open', code: undefined });
  await writer.addEntries([{ _id: 'p1', type: 'player', firstName: 'A', lastName: 'B' }]);
  // @ts-expect-error an unknown entry type
  await writer.addEntries([{ _id: 'p2', type: 'robot' }]);
  // @ts-expect-error match ids are a list
  await writer.announceMatches('m1');
  // @ts-expect-error operations answer with a promise
  const notYet: Tournament = writer.updateTournament('t1', { name: 'Open' });

  // manager: the named operations under the lock
  await manager.createTournament('table_soccer', { name: 'Cup' });
  const discipline = await manager.addDiscipline('Singles', 'S', 'single');
  await manager.startStages([stage._id], { skipGroupCreation: true });
  await manager.saveMatchResult('m1', [[[7, 3]]], true);
  // @ts-expect-error an unknown entry type
  await manager.addDiscipline('Singles', 'S', 'singles');
  // @ts-expect-error encounters are lists of sets
  await manager.saveMatchResult('m1', [7, 3], true);

  // streams: observables of the same answers
  const running: Observable<Stage[]> = streams.activeStages('t1', { includePlanned: true });
  const transactions: Observable<Transaction> = streams.transactionStream;
  // @ts-expect-error a stream gives matches, not stages
  const wrong: Observable<Stage> = streams.matchById('m1');

  // modes and helpers
  const mode = createMode('swiss');
  const roundName = mode.generateRoundName(0, 3);
  const groups: string[][] = dealIntoGroups(['a', 'b', 'c'], 2);
  const side: string = teamId('e1');
  // @ts-expect-error an unknown mode id
  createMode('knockout');

  void [
    notYet,
    tournament,
    discipline,
    checkedIn,
    count,
    entry,
    rows,
    running,
    transactions,
    wrong,
    roundName,
    groups,
    side,
  ];
  statistics.destroy();
}
