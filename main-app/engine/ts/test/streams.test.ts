import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  REPO_NAMES,
  TournamentStreams,
  type ReaderLike,
  type RepoChange,
  type RepoName,
  type StreamRecord,
  type Transaction,
} from '../../dist/index.mjs';

type Answer = (...args: any[]) => unknown;

/**
 * A stand-in reader: every query answers from `answers` (an unknown query fails),
 * calls are recorded, and `notify` plays a repository notification. With `grouped` it also
 * tells when a group of notifications is complete (`deliver` plays a whole group).
 */
function fakeReader(answers: Record<string, Answer> = {}, { grouped = false } = {}) {
  const listeners = new Set<(change: RepoChange) => void>();
  const groupListeners = new Set<() => void>();
  const transactionListeners = new Set<(transaction: Transaction) => void>();
  const calls: [string, unknown[]][] = [];
  const reader = new Proxy(
    {},
    {
      get(_target, name: string) {
        if (name === 'onTransaction')
          return (listener: (transaction: Transaction) => void) => {
            transactionListeners.add(listener);
            return () => transactionListeners.delete(listener);
          };
        if (name === 'onRepoChange')
          return (listener: (change: RepoChange) => void) => {
            listeners.add(listener);
            return () => listeners.delete(listener);
          };
        if (name === 'onChangesDelivered')
          return grouped
            ? (listener: () => void) => {
                groupListeners.add(listener);
                return () => groupListeners.delete(listener);
              }
            : undefined;
        return (...args: unknown[]) => {
          calls.push([name, args]);
          const answer = answers[name];
          if (!answer) throw new Error(`The fake reader has no answer for ${name}`);
          return answer(...args);
        };
      },
    },
  ) as ReaderLike;
  const notify = (repo: RepoName, payload: unknown, kind: RepoChange['kind'] = 'update') => {
    for (const listener of [...listeners]) listener({ repo, kind, payload });
  };
  const publish = (transaction: Transaction) => {
    for (const listener of [...transactionListeners]) listener(transaction);
  };
  /** Plays `changes` as one group: each notification, then the end of the group. */
  const deliver = (changes: [RepoName, unknown][], during?: () => void) => {
    for (const [repo, payload] of changes) notify(repo, payload);
    during?.();
    for (const listener of [...groupListeners]) listener();
  };
  return { reader, answers, calls, notify, publish, deliver, listeners, transactionListeners };
}

/** Subscribes and collects what the stream gives. */
function collect<T>(stream: { subscribe: (observer: object) => { unsubscribe(): void } }) {
  const values: T[] = [];
  const state = { completed: false, error: undefined as unknown };
  const subscription = stream.subscribe({
    next: (value: T) => values.push(value),
    complete: () => (state.completed = true),
    error: (error: unknown) => (state.error = error),
  });
  return { values, state, unsubscribe: () => subscription.unsubscribe() };
}

afterEach(() => {
  vi.useRealTimers();
});

// stream, its arguments, the reader query it asks with its arguments, the repositories
// that re-evaluate it, and for filtered streams a notification that concerns it and one that does not.
type Row = [string, unknown[], string, unknown[], RepoName[], unknown?, unknown?];

const T = 'zel:tournament01';
const tx = (number: number): Transaction => ({
  tournamentId: T,
  timestamp: 1000 + number,
  changes: [],
  format: 2,
  number,
  basedOn: null,
  name: 'ADD_DISCIPLINE',
  internalId: `${number}`.padStart(21, 'i'),
  _id: `${T}:${number}`,
});
const rel = (fields: StreamRecord) => ({ tournamentId: T, entryId: 'e1', playerIds: ['e1'], ...fields });

const rows: Row[] = [
  ['tournament', [T], 'tournamentById', [T], ['tournaments']],
  ['tournamentState', [T], 'tournamentState', [T], ['tournaments']],
  ['disciplines', [T], 'disciplinesByTournament', [T], ['disciplines']],
  ['plannedDisciplines', [T], 'plannedDisciplinesByTournament', [T], ['disciplines']],
  ['runningDisciplines', [T], 'runningDisciplinesByTournament', [T], ['disciplines']],
  ['plannedStages', [T], 'plannedStagesByTournament', [T], ['stages']],
  [
    'activeStages',
    [T, { includePlanned: true }],
    'runningStagesByTournament',
    [T, { includePlanned: true }],
    ['stages', 'disciplines'],
  ],
  ['disciplineById', ['d1'], 'disciplineOrNullById', ['d1'], ['disciplines']],
  ['disciplinesByIds', [['d1', 'd2']], 'disciplinesByIds', [['d1', 'd2']], ['disciplines']],
  ['disciplineNameByStage', ['s1'], 'disciplineNameByStage', ['s1'], ['stages']],
  ['disciplineIdsByStage', ['s1'], 'disciplineIdsByStage', ['s1'], ['stages']],
  ['latestStageByDiscipline', ['d1'], 'latestStageByDiscipline', ['d1'], ['stages']],
  ['stageById', ['s1'], 'stageOrNullById', ['s1'], ['stages'], 's1', 's2'],
  ['stagesByDiscipline', ['d1'], 'stagesByDiscipline', ['d1'], ['stages']],
  ['readyStages', [T], 'readyStages', [T], ['stages']],
  ['groupsByTournament', [T], 'groupsByTournament', [T], ['groups']],
  ['groupsByDiscipline', ['d1'], 'groupsByDisciplines', [['d1']], ['groups']],
  ['groupsByStage', ['s1'], 'groupsByStage', ['s1'], ['groups']],
  ['groupById', ['g1'], 'groupOrNullById', ['g1'], ['groups'], 'g1', 'g2'],
  ['maxPlannedRoundsByGroup', ['g1'], 'maxPlannedRoundsByGroup', ['g1'], ['groups']],
  ['minPlannedRoundsByGroup', ['g1'], 'minPlannedRoundsByGroup', ['g1'], ['groups']],
  ['roundIdsByStage', ['s1'], 'roundIdsByStage', ['s1'], ['rounds']],
  ['roundIdsByGroup', ['g1'], 'roundIdsByGroup', ['g1'], ['rounds']],
  ['lastRoundNumByGroup', ['g1'], 'lastRoundNumberByGroup', ['g1'], ['rounds']],
  ['roundById', ['r1'], 'roundOrNullById', ['r1'], ['rounds'], 'r1', 'r2'],
  ['matchesByRound', ['r1'], 'matchesByRound', ['r1'], ['matches']],
  ['matchById', ['m1'], 'matchOrNullById', ['m1'], ['matches'], 'm1', 'm2'],
  ['matchesByIds', [['m1']], 'matchesByIds', [['m1']], ['matches']],
  [
    'matchesByEntryAndStage',
    [['e1'], 's1', { normalizeEntries: 'left' }],
    'matchesByEntryAndStage',
    [['e1'], 's1', { normalizeEntries: 'left' }],
    ['matches'],
  ],
  ['currentRoundNumByGroup', ['g1'], 'currentRoundNumberByGroup', ['g1'], ['matches']],
  ['nextMatchesByTournament', [T, { limit: 5 }], 'allNextMatches', [T, { limit: 5 }], ['matches', 'activeMatches']],
  ['previousMatchesByTournament', [T], 'allPreviousMatches', [T], ['matches', 'activeMatches']],
  ['entry', ['e1'], 'entryOrNullById', ['e1'], ['entries'], 'e1', 'e2'],
  ['player', ['p1'], 'entryOrNullById', ['p1'], ['entries'], 'p1', 'p2'],
  ['allEntriesForTournament', [], 'allPlayersAndTeams', [], ['entries']],
  [
    'directAssignmentsByEntryId',
    [T, 'e1'],
    'directAssignmentsByEntryId',
    [T, 'e1'],
    ['entryRelations'],
    rel({}),
    rel({ entryId: 'e2' }),
  ],
  [
    'directAssignmentByEntryIdAndDiscipline',
    [T, 'e1', 'd1'],
    'directAssignmentByEntryIdAndDiscipline',
    [T, 'e1', 'd1'],
    ['entryRelations'],
    rel({ disciplineId: 'd1' }),
    rel({ disciplineId: 'd2' }),
  ],
  [
    'assignmentsByEntryId',
    [T, ['t1', 'p9']],
    'assignmentsByEntryIds',
    [T, ['t1', 'p9']],
    ['entryRelations'],
    rel({ entryId: 'x', playerIds: ['p8', 'p9'] }),
    rel({ entryId: 'x', playerIds: ['p8'] }),
  ],
  [
    'assignmentsByDiscipline',
    ['d1'],
    'assignmentsByDiscipline',
    ['d1'],
    ['entryRelations'],
    rel({ disciplineId: 'd1' }),
    rel({ disciplineId: 'd2' }),
  ],
  [
    'assignmentsByPlayerId',
    [T, 'p1'],
    'assignmentsByPlayerId',
    [T, 'p1'],
    ['entryRelations'],
    rel({ playerIds: ['p0', 'p1'] }),
    rel({ tournamentId: 'other', playerIds: ['p1'] }),
  ],
  [
    'disciplineAssignmentsByPlayerId',
    [T, 'p1'],
    'disciplineAssignmentsByPlayerId',
    [T, 'p1'],
    ['entryRelations'],
    rel({ playerIds: ['p1'] }),
    rel({ playerIds: ['p2'] }),
  ],
  ['isEntryCheckedIn', [T, 'e1'], 'isEntryCheckedIn', [T, 'e1'], ['entryRelations'], rel({}), rel({ entryId: 'e2' })],
  ['allCheckedInPlayers', [T], 'playerIdsByTournament', [T], ['entryRelations']],
  ['checkedInPlayerCount', [T], 'numberOfCheckedInPlayers', [T], ['entryRelations']],
  [
    'simplePreregisteredPlayerCount',
    [T],
    'simpleNumberOfPreRegisteredPlayers',
    [T],
    ['preRegistrations', 'entryRelations'],
  ],
  [
    'entriesByDiscipline',
    ['d1', { includeDeactivated: true }],
    'entryIdsByDiscipline',
    ['d1', { includeDeactivated: true }],
    ['entryRelations'],
    rel({ disciplineId: 'd1' }),
    rel({ disciplineId: 'd2' }),
  ],
  [
    'entriesDisciplineAndStage',
    ['d1', 's1', undefined],
    'entryIdsByDisciplineAndStage',
    ['d1', 's1', undefined],
    ['entryRelations'],
    rel({ disciplineId: 'd1', stageId: 's1' }),
    rel({ disciplineId: 'd1', stageId: 's2' }),
  ],
  ['entriesGroupedByDisciplines', [T], 'entriesGroupedByDisciplines', [T], ['entryRelations']],
  ['entryCountByDiscipline', ['d1'], 'numberOfEntriesInDiscipline', ['d1'], ['entryRelations']],
  ['entryCountInFirstStage', ['d1'], 'numberOfEntriesInFirstStage', ['d1'], ['entryRelations']],
  [
    'preRegistrationsByEntryId',
    [T, 'e1'],
    'preRegistrationsByEntryId',
    [T, 'e1'],
    ['preRegistrations'],
    rel({ entryId: 't', playerIds: ['e1', 'x'] }),
    rel({ entryId: 't', playerIds: ['x'] }),
  ],
  [
    'preRegistrationsByPlayerId',
    [T, 'p1'],
    'preRegistrationsByPlayerId',
    [T, 'p1'],
    ['preRegistrations'],
    rel({ playerIds: ['p1'] }),
    rel({ playerIds: ['p2'] }),
  ],
  [
    'preRegistrationByEntryIdAndDiscipline',
    [T, 'e1', 'd1'],
    'preRegistrationByEntryIdAndDiscipline',
    ['e1', 'd1'],
    ['preRegistrations'],
    rel({}),
    rel({ tournamentId: 'other' }),
  ],
  ['allPreRegisteredPlayerIds', [T], 'preRegisteredPlayerIdsByTournament', [T], ['preRegistrations']],
  [
    'preRegistrationEntriesByTournament',
    [T],
    'preRegistrationEntriesByTournament',
    [T],
    ['preRegistrations', 'entries', 'entryRelations'],
  ],
  [
    'preRegistrationsByDiscipline',
    ['d1'],
    'preRegistrationsByDiscipline',
    ['d1'],
    ['preRegistrations'],
    rel({ disciplineId: 'd1' }),
    rel({ disciplineId: 'd2' }),
  ],
  [
    'preRegisteredEntriesByDiscipline',
    ['d1'],
    'preRegistrationEntryIdsByDiscipline',
    ['d1'],
    ['preRegistrations'],
    rel({ disciplineId: 'd1' }),
    rel({ disciplineId: 'd2' }),
  ],
  [
    'preRegisteredEntryCountByDiscipline',
    ['d1'],
    'numberOfPreRegistrationEntriesByDiscipline',
    ['d1'],
    ['preRegistrations'],
    rel({ disciplineId: 'd1' }),
    rel({ disciplineId: 'd2' }),
  ],
  [
    'entryFeePaymentByPlayerAndDiscipline',
    ['p1', 'd1'],
    'entryFeePaymentByPlayerAndDiscipline',
    ['p1', 'd1'],
    ['entryFeePayments'],
    { playerId: 'p1', disciplineId: 'd1' },
    { playerId: 'p1', disciplineId: 'd2' },
  ],
  [
    'standingsByGroup',
    ['g1'],
    'standingsByGroup',
    ['g1', { includeDeactivated: true, includePaused: true }],
    ['standings'],
    { groupId: 'g1' },
    { groupId: 'g2' },
  ],
  [
    'shownStandingsRows',
    ['g1', ['points'], { hideRemoved: true }],
    'shownStandingsRows',
    ['g1', ['points'], { hideRemoved: true }],
    ['standings'],
    { groupId: 'g1' },
    { groupId: 'g2' },
  ],
  ['standingsEntryInStage', ['e1', 's1'], 'standingsEntryInStage', ['e1', 's1'], ['standings']],
  ['courtById', ['c1'], 'courtById', ['c1'], ['courts'], 'c1', 'c2'],
  ['courtsByIds', [['c1', 'c2']], 'courtsByIds', [['c1', 'c2']], ['courts'], 'c2', 'c3'],
  ['courtsByTournament', [T], 'courtsByTournament', [T], ['courts']],
  [
    'courtIdsByTournament',
    [T, { includeDeactivated: true }],
    'courtIdsByTournament',
    [T, { includeDeactivated: true }],
    ['courts', 'activeMatches'],
  ],
  [
    'activeMatchesByEntry',
    ['e1'],
    'activeMatchesByEntry',
    ['e1'],
    ['activeMatches'],
    { courtId: 'c1', entryIds: ['t1', 'e1'] },
    { courtId: 'c2', entryIds: ['e2'] },
  ],
  ['unannouncedActiveMatches', [T], 'unannouncedActiveMatches', [T], ['activeMatches']],
  ['reannoucements', [T], 'reannouncementsByTournament', [T], ['reannouncements']],
  [
    'reannouncementsByMatch',
    ['m1'],
    'reannouncementsByMatch',
    ['m1'],
    ['reannouncements'],
    { matchId: 'm1' },
    { matchId: 'm2' },
  ],
];

describe('TournamentStreams over the reader', () => {
  it.each(rows)(
    '%s gives the current answer of the reader at once and again on its notifications',
    (stream, args, query, queryArgs, triggers, hit, miss) => {
      let n = 0;
      const fake = fakeReader({ [query]: () => ['answer', ++n] });
      const streams = new TournamentStreams(fake.reader);
      const seen = collect((streams as any)[stream](...args));

      expect(seen.values).toEqual([['answer', 1]]);
      expect(fake.calls).toEqual([[query, queryArgs]]);

      const concerning = hit ?? 'any';
      let expected = 1;
      for (const repo of REPO_NAMES) {
        fake.notify(repo, concerning);
        if (triggers.includes(repo)) expected++;
        expect(seen.values).toHaveLength(expected);
      }
      expect(seen.values.at(-1)).toEqual(['answer', expected]);

      if (miss !== undefined) {
        fake.notify(triggers[0], miss);
        expect(seen.values).toHaveLength(expected);
        // a repository cleared as a whole concerns every stream
        fake.notify(triggers[0], null, 'clear');
        expect(seen.values).toHaveLength(expected + 1);
      }
      expect(seen.state.error).toBeUndefined();
    },
  );

  it.each([
    ['stageById', [''], 'Stage id is '],
    ['stageById', [undefined], 'Stage id is undefined'],
    ['disciplineNameByStage', [''], 'Stage id is '],
    ['latestStageByDiscipline', [''], 'Discipline id is '],
    ['groupsByTournament', [''], 'Tournament id is '],
    ['groupsByDiscipline', [''], 'Discipline id is '],
    ['groupById', [null], 'Group id is null'],
    ['roundIdsByStage', [''], 'stage id is '],
    ['roundById', [''], 'Round id is '],
    ['matchIdsByRound', [''], 'Round id is '],
    ['matchById', [''], 'Match id is '],
    ['nextMatchesByTournament', [''], 'Tournament id is '],
    ['previousMatchesByTournament', [''], 'Tournament id is '],
    ['entry', [''], 'Entry id is '],
    ['player', [''], 'Player id is '],
    ['pausedEntries', [''], 'Tournament id is '],
    ['entriesByDiscipline', [''], 'Discipline id is '],
    ['entriesByGroupId', [''], 'groupId is '],
    ['assignmentsByPlayerId', [T, ''], 'Player id is '],
    ['standingsByGroup', [''], 'Group id is '],
    ['shownStandingsRows', ['', [], {}], 'Group id is '],
    ['courtById', [''], 'Court id is '],
    ['courtsByIds', [[]], 'Court ids are '],
    ['courtsByTournament', [''], 'Tournament id is '],
    ['courtIdsByTournament', [''], 'Tournament id is '],
    ['activeMatchByCourt', [T, ''], 'Court id is '],
    ['unannouncedActiveMatches', [''], 'Tournament id is '],
  ])('%s with the id %j fails at once with %j', (stream, args, message) => {
    const fake = fakeReader();
    const streams = new TournamentStreams(fake.reader);
    expect(() => (streams as any)[stream](...args)).toThrow(new Error(message));
    expect(fake.calls).toEqual([]);
  });

  it('gives the current answer at subscription also when no notification ever flows', () => {
    const fake = fakeReader({ tournamentState: () => 'running' });
    const streams = new TournamentStreams(fake.reader);
    expect(collect(streams.tournamentState(T)).values).toEqual(['running']);
    expect(collect(streams.tournamentState(T)).values).toEqual(['running']);
  });

  it.each([
    ['disciplineById', 'disciplineOrNullById', 'disciplines'],
    ['stageById', 'stageOrNullById', 'stages'],
    ['groupById', 'groupOrNullById', 'groups'],
    ['roundById', 'roundOrNullById', 'rounds'],
    ['matchById', 'matchOrNullById', 'matches'],
  ] as const)('%s holds back the answers while the record is absent', (stream, query, repo) => {
    let record: StreamRecord | undefined = { _id: 'x1', v: 1 };
    const fake = fakeReader({ [query]: () => record });
    const seen = collect((new TournamentStreams(fake.reader) as any)[stream]('x1'));
    record = undefined; // removed
    fake.notify(repo, 'x1', 'remove');
    record = { _id: 'x1', v: 2 };
    fake.notify(repo, 'x1', 'insert');
    expect(seen.values).toEqual([
      { _id: 'x1', v: 1 },
      { _id: 'x1', v: 2 },
    ]);
  });

  it('ends groupById quietly when its evaluation fails', () => {
    let fail = false;
    const fake = fakeReader({
      groupOrNullById: () => {
        if (fail) throw new Error('broken');
        return { _id: 'g1' };
      },
    });
    const seen = collect(new TournamentStreams(fake.reader).groupById('g1'));
    fail = true;
    fake.notify('groups', 'g1');
    expect(seen.values).toEqual([{ _id: 'g1' }]);
    expect(seen.state).toEqual({ completed: true, error: undefined });
  });

  it('passes errors of other evaluations on', () => {
    const fake = fakeReader({
      latestStageByDiscipline: (id: string) => {
        throw new Error(`No stage found for discipline ${id}`);
      },
    });
    const seen = collect(new TournamentStreams(fake.reader).latestStageByDiscipline('d1'));
    expect((seen.state.error as Error).message).toBe('No stage found for discipline d1');
  });
});

describe('groups of notifications delivered together', () => {
  const saved: [RepoName, unknown][] = [
    ['matches', 'm1'],
    ['activeMatches', { courtId: 'c1', matchId: 'm1' }],
    ['activeMatches', { courtId: 'c1', matchId: 'm2' }],
    ['matches', 'm2'],
  ];

  it('answer once, at the end of the group, with the answer of that moment', () => {
    let n = 0;
    const fake = fakeReader({ allNextMatches: () => ['answer', ++n], courtById: () => 'court' }, { grouped: true });
    const streams = new TournamentStreams(fake.reader);
    const next = collect(streams.nextMatchesByTournament(T));
    const court = collect(streams.courtById('c1'));
    const raw = collect(streams.anyMatchTrigger);

    let inTheGroup: unknown[] = [];
    fake.deliver(saved, () => (inTheGroup = [...next.values]));
    expect(inTheGroup).toEqual([['answer', 1]]);
    expect(next.values).toEqual([
      ['answer', 1],
      ['answer', 2],
    ]);
    // a stream the group does not concern is not asked; raw triggers still hear every notification
    expect(court.values).toEqual(['court']);
    expect(fake.calls.filter(([query]) => query === 'courtById')).toHaveLength(1);
    expect(raw.values).toEqual(['m1', 'm2']);

    fake.deliver([['matches', 'm3']]);
    expect(next.values.at(-1)).toEqual(['answer', 3]);
    expect(next.state.error).toBeUndefined();
  });

  it('give a stream subscribed during the group its answer at once, and its next at the end', () => {
    let n = 0;
    const fake = fakeReader({ matchOrNullById: () => ({ _id: 'm2', n: ++n }) }, { grouped: true });
    const streams = new TournamentStreams(fake.reader);
    let match: ReturnType<typeof collect> | undefined;
    let atSubscription: unknown[] = [];
    fake.deliver(saved.slice(0, 2), () => {
      match = collect(streams.matchById('m2'));
      atSubscription = [...match.values];
      fake.notify('matches', 'm2');
    });
    expect(atSubscription).toEqual([{ _id: 'm2', n: 1 }]);
    expect(match?.values).toEqual([
      { _id: 'm2', n: 1 },
      { _id: 'm2', n: 2 },
    ]);
  });

  it('end with the streams: an answer held at destroy is not given', () => {
    const fake = fakeReader({ allNextMatches: () => [] }, { grouped: true });
    const streams = new TournamentStreams(fake.reader);
    const next = collect(streams.nextMatchesByTournament(T));
    fake.deliver(saved, () => streams.destroy());
    expect(next.values).toEqual([[]]);
    expect(next.state.completed).toBe(true);
  });
});

describe('entries', () => {
  const entries = () => [
    { _id: 'p1', type: 'player' },
    { _id: 't1', type: 'team' },
    { _id: 'n1', type: 'team_name' },
  ];

  it('shares allEntriesForTournament without replay, and starts afresh after the last subscriber left', () => {
    let n = 0;
    const fake = fakeReader({ allPlayersAndTeams: () => [{ _id: 'p1', version: ++n }] });
    const streams = new TournamentStreams(fake.reader);
    const first = collect<StreamRecord[]>(streams.allEntriesForTournament());
    const second = collect<StreamRecord[]>(streams.allEntriesForTournament());
    expect(first.values).toEqual([[{ _id: 'p1', version: 1 }]]);
    expect(second.values).toEqual([]);

    fake.notify('entries', 'p1');
    expect(first.values.at(-1)).toEqual([{ _id: 'p1', version: 2 }]);
    expect(second.values).toEqual([[{ _id: 'p1', version: 2 }]]);
    expect(fake.calls).toHaveLength(2); // one evaluation per change for all subscribers

    first.unsubscribe();
    second.unsubscribe();
    const third = collect(streams.allEntriesForTournament());
    expect(third.values).toEqual([[{ _id: 'p1', version: 3 }]]);
  });

  it.each([
    ['allTeams', [{ _id: 't1', type: 'team' }]],
    ['allTeamNames', [{ _id: 'n1', type: 'team_name' }]],
  ] as const)('%s gives the entries of its type', (stream, expected) => {
    const fake = fakeReader({ allPlayersAndTeams: entries });
    const seen = collect(new TournamentStreams(fake.reader)[stream]());
    expect(seen.values).toEqual([expected]);
  });

  it('gives an entry once at subscription and again only when that entry changes', () => {
    let version = 1;
    const fake = fakeReader({ entryOrNullById: (id: string) => ({ _id: id, version }) });
    const streams = new TournamentStreams(fake.reader);
    const stream = streams.entry('e1');
    const first = collect(stream);
    const second = collect(stream);
    expect(first.values).toEqual([{ _id: 'e1', version: 1 }]);
    expect(second.values).toEqual([]); // shared: joins without the current answer

    fake.notify('entries', 'e2');
    fake.notify('entryRelations', { entryId: 'e1' });
    expect(first.values).toHaveLength(1);
    version = 2;
    fake.notify('entries', 'e1');
    expect(first.values).toEqual([
      { _id: 'e1', version: 1 },
      { _id: 'e1', version: 2 },
    ]);
    expect(second.values).toEqual([{ _id: 'e1', version: 2 }]);

    // each call gives its own stream
    expect(collect(streams.entry('e1')).values).toEqual([{ _id: 'e1', version: 2 }]);
  });

  it('gives the paused entries of the tournament', () => {
    const fake = fakeReader({
      entriesByTournament: () => [{ _id: 'a', paused: true }, { _id: 'b' }, { _id: 'c', paused: false }],
    });
    expect(collect(new TournamentStreams(fake.reader).pausedEntries(T)).values).toEqual([[{ _id: 'a', paused: true }]]);
    expect(fake.calls).toEqual([['entriesByTournament', [T]]]);
  });
});

describe('relations and pre-registrations', () => {
  it('gives the pre-registered player count as "<num> + <waitingList>"', () => {
    const fake = fakeReader({ numberOfPreRegisteredPlayers: () => ({ num: 8, waitingList: 2, total: 10 }) });
    const seen = collect(new TournamentStreams(fake.reader).preRegisteredPlayerCount(T));
    expect(seen.values).toEqual(['8 + 2']);
    fake.notify('entryRelations', rel({}));
    fake.notify('preRegistrations', rel({}));
    fake.notify('entries', 'e1');
    expect(seen.values).toHaveLength(3);
  });

  it('chooses the first stage of entriesOfFirstStage when subscribing', () => {
    let stages = [{ _id: 's1' }, { _id: 's2' }];
    const fake = fakeReader({
      stagesByDiscipline: () => stages,
      entryIdsByDisciplineAndStage: (d: string, s: string) => [`${d}/${s}`],
      entryIdsByDiscipline: (d: string) => [`${d}/all`],
    });
    const streams = new TournamentStreams(fake.reader);
    const stream = streams.entriesOfFirstStage('d1', { includeDeactivated: true });
    const seen = collect(stream);
    expect(seen.values).toEqual([['d1/s1']]);
    expect(fake.calls).toContainEqual(['entryIdsByDisciplineAndStage', ['d1', 's1', { includeDeactivated: true }]]);
    // relations of the second stage do not concern it
    fake.notify('entryRelations', rel({ disciplineId: 'd1', stageId: 's2' }));
    expect(seen.values).toHaveLength(1);

    stages = [];
    expect(collect(stream).values).toEqual([['d1/all']]);
  });

  it('gives the entries of a stage over its disciplines, each once', () => {
    const fake = fakeReader({
      disciplineIdsByStage: () => ['d1', 'd2'],
      entryIdsByDisciplineAndStage: (d: string) => (d === 'd1' ? ['a', 'b'] : ['b', 'c']),
    });
    const seen = collect(new TournamentStreams(fake.reader).entriesByStage('s1'));
    expect(seen.values).toEqual([['a', 'b', 'c']]);
    fake.notify('entryRelations', rel({ stageId: 's2' }));
    fake.notify('entryRelations', rel({ stageId: 's1' }));
    expect(seen.values).toHaveLength(2);
  });

  it('re-evaluates entriesWithoutGroup when one of its entries is put into a group', () => {
    let withoutGroup = ['e1', 'e2'];
    const fake = fakeReader({ entriesWithoutGroup: () => withoutGroup });
    const seen = collect(new TournamentStreams(fake.reader).entriesWithoutGroup('d1'));
    expect(fake.calls[0]).toEqual(['entriesWithoutGroup', [['d1']]]);

    // another discipline, and an entry in a group that was never without one here
    fake.notify('entryRelations', rel({ entryId: 'e1', disciplineId: 'd2' }));
    fake.notify('entryRelations', rel({ entryId: 'e9', disciplineId: 'd1', groupId: 'g1' }));
    expect(seen.values).toHaveLength(1);

    withoutGroup = ['e2'];
    fake.notify('entryRelations', rel({ entryId: 'e1', disciplineId: 'd1', groupId: 'g1' }));
    expect(seen.values).toEqual([['e1', 'e2'], ['e2']]);
    withoutGroup = ['e2', 'e3'];
    fake.notify('entryRelations', rel({ entryId: 'e3', disciplineId: 'd1' }));
    expect(seen.values.at(-1)).toEqual(['e2', 'e3']);
  });

  it('gives the entries of a group, deactivated included, also when one moves to another group', () => {
    let inGroup = ['e1', 'e2'];
    const fake = fakeReader({ entryIdsByGroup: () => inGroup });
    const seen = collect(new TournamentStreams(fake.reader).entriesByGroupId('g1'));
    expect(fake.calls[0]).toEqual(['entryIdsByGroup', ['g1', { includeDeactivated: true }]]);
    fake.notify('entryRelations', rel({ entryId: 'e5', groupId: 'g2' }));
    expect(seen.values).toHaveLength(1);
    inGroup = ['e2'];
    fake.notify('entryRelations', rel({ entryId: 'e1', groupId: 'g2' }));
    inGroup = ['e2', 'e6'];
    fake.notify('entryRelations', rel({ entryId: 'e6', groupId: 'g1' }));
    expect(seen.values).toEqual([['e1', 'e2'], ['e2'], ['e2', 'e6']]);
  });

  it("re-evaluates hasUnPaidDisciplines on the player's payments and relations", () => {
    let n = 0;
    const fake = fakeReader({ hasUnPaidDisciplines: () => ++n % 2 === 1 });
    const seen = collect(new TournamentStreams(fake.reader).hasUnPaidDisciplines(T, 'p1'));
    fake.notify('entryFeePayments', { playerId: 'p2' });
    fake.notify('entryRelations', rel({ playerIds: ['p2'] }));
    fake.notify('preRegistrations', rel({ playerIds: ['p1'] }));
    expect(seen.values).toEqual([true]);
    fake.notify('entryFeePayments', { playerId: 'p1', disciplineId: 'd1', paid: true });
    fake.notify('entryRelations', rel({ playerIds: ['p0', 'p1'] }));
    expect(seen.values).toEqual([true, false, true]);
    expect(fake.calls.at(-1)).toEqual(['hasUnPaidDisciplines', [T, 'p1']]);
  });

  it.each([
    [undefined, true],
    [{ paid: false }, true],
    [{ paid: true }, false],
  ])('isDisciplineUnpaid with the payment %j gives %s', (payment, unpaid) => {
    const fake = fakeReader({ entryFeePaymentByPlayerAndDiscipline: () => payment });
    expect(collect(new TournamentStreams(fake.reader).isDisciplineUnpaid('p1', 'd1')).values).toEqual([unpaid]);
  });
});

describe('matches and courts', () => {
  it.each([
    [{}, ['m1', 'm2', 'm3']],
    [{ includeSkipped: true }, ['m1', 'm2', 'm3']],
    [{ includeSkipped: false }, ['m1', 'm3']],
  ])('matchIdsByRound with %j gives %j', (options, expected) => {
    const fake = fakeReader({
      matchesByRound: () => [
        { _id: 'm1', state: 'played' },
        { _id: 'm2', state: 'skipped' },
        { _id: 'm3', state: 'open' },
      ],
    });
    expect(collect(new TournamentStreams(fake.reader).matchIdsByRound('r1', options)).values).toEqual([expected]);
    expect(fake.calls).toEqual([['matchesByRound', ['r1']]]);
  });

  it('gives the courts of a match, and drops a court that gets another match', () => {
    let actives = [{ courtId: 'c1', matchId: 'm1' }];
    const fake = fakeReader({
      activeMatchByMatchId: () => actives,
      courtsByIds: (ids: string[]) => ids.map((id) => ({ _id: id })),
    });
    const seen = collect(new TournamentStreams(fake.reader).courtsByMatch('m1'));
    fake.notify('activeMatches', { courtId: 'c2', matchId: 'm7' });
    expect(seen.values).toEqual([[{ _id: 'c1' }]]);
    actives = [];
    fake.notify('activeMatches', { courtId: 'c1', matchId: 'm7' });
    expect(seen.values).toEqual([[{ _id: 'c1' }], []]);
    expect(fake.calls.filter(([q]) => q === 'courtsByIds')).toEqual([['courtsByIds', [['c1']]]]);
  });

  it('waits for 10 ms of quiet on the court before giving its active match again', () => {
    vi.useFakeTimers();
    let active: StreamRecord | undefined = { courtId: 'c1', matchId: 'm1' };
    const fake = fakeReader({ activeMatchByCourt: () => active });
    const seen = collect(new TournamentStreams(fake.reader).activeMatchByCourt(T, 'c1'));
    expect(seen.values).toEqual([{ courtId: 'c1', matchId: 'm1' }]);
    expect(fake.calls).toEqual([['activeMatchByCourt', [T, 'c1']]]);

    // removed and placed again within one operation
    active = undefined;
    fake.notify('activeMatches', { courtId: 'c1', matchId: 'm1' }, 'remove');
    vi.advanceTimersByTime(9);
    active = { courtId: 'c1', matchId: 'm2' };
    fake.notify('activeMatches', active, 'insert');
    vi.advanceTimersByTime(9);
    fake.notify('activeMatches', { courtId: 'c2', matchId: 'm3' }, 'insert'); // another court
    vi.advanceTimersByTime(0);
    expect(seen.values).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(seen.values).toEqual([
      { courtId: 'c1', matchId: 'm1' },
      { courtId: 'c1', matchId: 'm2' },
    ]);
    vi.advanceTimersByTime(100);
    expect(seen.values).toHaveLength(2);
  });

  it('gives a court its answer through answerOverdue once the quiet period is over, and only once', () => {
    vi.useFakeTimers();
    let active: StreamRecord | null = { courtId: 'c1', matchId: 'm1' };
    const fake = fakeReader({ activeMatchByCourt: () => active });
    const streams = new TournamentStreams(fake.reader);
    const seen = collect(streams.activeMatchByCourt(T, 'c1'));
    const other = collect(streams.activeMatchByCourt(T, 'c2'));
    const start = Date.now();

    active = { courtId: 'c1', matchId: 'm2' };
    fake.notify('activeMatches', active, 'insert');
    // the clock moves on while no timer runs (a busy page)
    vi.setSystemTime(start + 9);
    streams.answerOverdue();
    expect(seen.values).toEqual([{ courtId: 'c1', matchId: 'm1' }]);
    vi.setSystemTime(start + 10);
    streams.answerOverdue();
    expect(seen.values).toEqual([
      { courtId: 'c1', matchId: 'm1' },
      { courtId: 'c1', matchId: 'm2' },
    ]);
    expect(other.values).toHaveLength(1); // a court without notification is not asked again

    // its timer no longer answers, and a new notification starts a new quiet period
    vi.advanceTimersByTime(100);
    expect(seen.values).toHaveLength(2);
    active = null;
    fake.notify('activeMatches', { courtId: 'c1', matchId: 'm2' }, 'remove');
    streams.answerOverdue();
    expect(seen.values).toHaveLength(2);
    vi.advanceTimersByTime(10);
    expect(seen.values.at(-1)).toBeNull();
    expect(fake.calls.filter(([query]) => query === 'activeMatchByCourt')).toHaveLength(4);
  });

  it('gives every court in a quiet period its answer at once through answerQuiet, and only once', () => {
    vi.useFakeTimers();
    const actives: Record<string, StreamRecord | null> = { c1: { courtId: 'c1', matchId: 'm1' }, c2: null, c3: null };
    const fake = fakeReader({ activeMatchByCourt: (_: string, courtId: string) => actives[courtId] });
    const streams = new TournamentStreams(fake.reader);
    const [one, two, three] = ['c1', 'c2', 'c3'].map((court) => collect(streams.activeMatchByCourt(T, court)));

    // removed and placed again, and another court given a match: no time passes
    actives['c1'] = null;
    fake.notify('activeMatches', { courtId: 'c1', matchId: 'm1' }, 'remove');
    actives['c1'] = { courtId: 'c1', matchId: 'm2' };
    fake.notify('activeMatches', actives['c1'], 'insert');
    actives['c2'] = { courtId: 'c2', matchId: 'm3' };
    fake.notify('activeMatches', actives['c2'], 'insert');
    streams.answerQuiet();
    expect(one.values).toEqual([
      { courtId: 'c1', matchId: 'm1' },
      { courtId: 'c1', matchId: 'm2' },
    ]);
    expect(two.values).toEqual([null, { courtId: 'c2', matchId: 'm3' }]);
    expect(three.values).toEqual([null]);

    // the timers answer nothing more; nothing waiting, nothing is asked
    vi.advanceTimersByTime(100);
    streams.answerQuiet();
    expect([one.values.length, two.values.length, three.values.length]).toEqual([2, 2, 1]);
    expect(fake.calls.filter(([query]) => query === 'activeMatchByCourt')).toHaveLength(5);
  });

  it('leaves a quiet period that a later notification restarted to its timer', () => {
    vi.useFakeTimers();
    let matchId = 'm1';
    const fake = fakeReader({ activeMatchByCourt: () => ({ courtId: 'c1', matchId }) });
    const streams = new TournamentStreams(fake.reader);
    const seen = collect<StreamRecord>(streams.activeMatchByCourt(T, 'c1'));
    fake.notify('activeMatches', { courtId: 'c1' }, 'remove');
    vi.advanceTimersByTime(8);
    matchId = 'm2';
    fake.notify('activeMatches', { courtId: 'c1', matchId }, 'insert');
    vi.advanceTimersByTime(9);
    streams.answerOverdue();
    expect(seen.values.map((a) => a['matchId'])).toEqual(['m1']);
    vi.advanceTimersByTime(1);
    expect(seen.values.map((a) => a['matchId'])).toEqual(['m1', 'm2']);
  });
});

describe('raw triggers, transactions and the end of the streams', () => {
  it.each([
    ['anyStageTrigger', 'stages'],
    ['anyGroupTrigger', 'groups'],
    ['anyMatchTrigger', 'matches'],
  ] as const)('%s gives the raw notifications of %s', (trigger, repo) => {
    const fake = fakeReader();
    const streams = new TournamentStreams(fake.reader);
    const seen = collect(streams[trigger]);
    expect(seen.values).toEqual([]);
    fake.notify('disciplines', 'd1');
    fake.notify(repo, 'x1');
    fake.notify(repo, null, 'clear');
    expect(seen.values).toEqual(['x1', null]);
  });

  it('gives each transaction on transactionStream to the subscribers of that moment, without replay', () => {
    const streams = new TournamentStreams(fakeReader().reader);
    const early = collect(streams.transactionStream);
    streams.transactionStream.next(tx(0));
    const late = collect(streams.transactionStream);
    streams.transactionStream.next(tx(1));
    expect(early.values).toEqual([tx(0), tx(1)]);
    expect(late.values).toEqual([tx(1)]);
  });

  it('passes on the transactions the store publishes', () => {
    const fake = fakeReader();
    const streams = new TournamentStreams(fake.reader);
    const seen = collect(streams.transactionStream);
    fake.publish(tx(3));
    expect(seen.values).toEqual([tx(3)]);
  });

  it('stops listening to the store on destroy and completes its streams', () => {
    const fake = fakeReader({ matchesByRound: () => [] });
    const streams = new TournamentStreams(fake.reader);
    const seen = collect(streams.matchesByRound('r1'));
    const transactions = collect(streams.transactionStream);
    expect(fake.listeners.size).toBe(1);
    expect(fake.transactionListeners.size).toBe(1);
    streams.destroy();
    expect(fake.listeners.size).toBe(0);
    expect(fake.transactionListeners.size).toBe(0);
    expect(seen.state.completed).toBe(true);
    expect(transactions.state.completed).toBe(true);
  });
});
