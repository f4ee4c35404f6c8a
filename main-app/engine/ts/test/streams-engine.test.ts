import { of, switchMap } from 'rxjs';
import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  AppLogger,
  engineCall,
  engineTournamentStreams,
  type LogObject,
  type MatchLabels,
  type NamedEntryRecord,
  type StreamRecord,
  TournamentReader,
  type TournamentStreams,
} from '../../dist/index.mjs';

const T = 'zel:streamsCup01';

interface Fixture {
  store: number;
  streams: TournamentStreams;
  write<R = unknown>(operation: string, args?: object): R;
}

const open: Fixture[] = [];

/** A store with its persistence (flushing only on request) and a tournament, and its streams. */
function tournamentStore(): Fixture {
  const store = engineCall<number>('repos.create', { tournamentId: T });
  engineCall('persistence.create', { store, options: { manualMode: true } });
  const write = <R>(operation: string, args: object = {}) => engineCall<R>(`writer.${operation}`, { store, ...args });
  write('addTournament', { tournament: { _id: T, sport: 'table_soccer', name: 'Cup', state: 'check-in' } });
  const fixture = { store, streams: engineTournamentStreams(store), write };
  open.push(fixture);
  return fixture;
}

function collect<T>(stream: { subscribe: (observer: object) => { unsubscribe(): void } }) {
  const values: T[] = [];
  const state = { completed: false, error: undefined as unknown };
  stream.subscribe({
    next: (value: T) => values.push(value),
    complete: () => (state.completed = true),
    error: (error: unknown) => (state.error = error),
  });
  return { values, state };
}

const ids = (records: StreamRecord[]) => records.map((r) => r._id);

afterEach(() => {
  vi.useRealTimers();
  for (const { store, streams } of open.splice(0)) {
    streams.destroy();
    engineCall('repos.destroy', { store });
  }
});

/** Two matches of one round, the first of them on court c1. */
function twoMatchesOnACourt({ write }: Fixture): [StreamRecord, StreamRecord] {
  const d = write<StreamRecord>('addDiscipline', {
    tournamentId: T,
    fields: { name: 'S', shortName: 'S', entryType: 'single' },
  });
  const s = write<StreamRecord>('addStage', { tournamentId: T, disciplineIds: [d._id], fields: { name: 'Q' } });
  const g = write<StreamRecord>('addGroup', {
    tournamentId: T,
    disciplineIds: [d._id],
    stageId: s._id,
    fields: { name: 'G' },
  });
  const r = write<StreamRecord>('addRound', {
    tournamentId: T,
    stageId: s._id,
    groupId: g._id,
    groupOrder: 0,
    fields: { index: 0 },
  });
  const [m1, m2] = write<StreamRecord[]>('addMatches', {
    tournamentId: T,
    stageId: s._id,
    groupId: g._id,
    roundId: r._id,
    roundOrder: 0,
    matches: [{ entries: ['p0', 'p1'] }, { entries: ['p2', 'p3'] }],
  });
  write('addCourts', { courts: [{ _id: 'c1', number: 1, name: '1' }] });
  write('addActiveMatch', { courtId: 'c1', matchId: m1._id, announced: false });

  return [m1, m2];
}

describe('TournamentStreams over the engine store', () => {
  it('give the current answer at once and follow the repositories of the store', () => {
    const { streams, write } = tournamentStore();
    const disciplines = collect<StreamRecord[]>(streams.disciplines(T));
    expect(disciplines.values).toEqual([[]]);

    const singles = write<StreamRecord>('addDiscipline', {
      tournamentId: T,
      fields: { name: 'Singles', shortName: 'S', entryType: 'single' },
    });
    expect(disciplines.values.map(ids)).toEqual([[], [singles._id]]);
    expect(collect(streams.tournamentState(T)).values).toEqual(['check-in']);

    const stage = write<StreamRecord>('addStage', {
      tournamentId: T,
      disciplineIds: [singles._id],
      fields: { name: 'Qualification', tournamentMode: 'swiss' },
    });
    const byId = collect<StreamRecord>(streams.stageById(stage._id!));
    const names = collect(streams.disciplineNameByStage(stage._id!));
    expect(names.values).toEqual([{ shortName: 'S', name: 'Singles' }]);
    write('updateStage', { stageId: stage._id, patch: { name: 'Renamed' } });
    write('removeStage', { stageId: stage._id });
    // removed: nothing more, no empty value
    expect(byId.values.map((s) => s['name'])).toEqual(['Qualification', 'Renamed']);
    expect(byId.state.error).toBeUndefined();
  });

  it('answer once per engine command, however many records the command changed', () => {
    const fixture = tournamentStore();
    const [m1] = twoMatchesOnACourt(fixture);
    const round = collect<StreamRecord[]>(fixture.streams.matchesByRound(m1['roundId'] as string));
    const raw = collect(fixture.streams.anyMatchTrigger);
    fixture.write('addMatches', {
      tournamentId: T,
      stageId: m1['stageId'],
      groupId: m1['groupId'],
      roundId: m1['roundId'],
      roundOrder: 0,
      matches: [{ entries: ['p4', 'p5'] }, { entries: ['p6', 'p7'] }, { entries: ['p8', 'p9'] }],
    });
    expect(raw.values).toHaveLength(3);
    expect(round.values.map((matches) => matches.length)).toEqual([2, 5]);
  });

  it('gives an entry again only when that entry changes', () => {
    const { streams, write } = tournamentStore();
    write('addEntries', {
      entries: [
        { _id: 'p1', type: 'player', firstName: 'Ada', lastName: 'A' },
        { _id: 'p2', type: 'player', firstName: 'Bo', lastName: 'B' },
      ],
    });
    const entry = collect<StreamRecord>(streams.entry('p1'));
    const all = collect<StreamRecord[]>(streams.allEntriesForTournament());
    write('pauseEntry', { entryId: 'p2' });
    expect(entry.values).toEqual([{ _id: 'p1', type: 'player', firstName: 'Ada', lastName: 'A' }]);
    write('pauseEntry', { entryId: 'p1' });
    expect(entry.values.at(-1)).toMatchObject({ _id: 'p1', paused: true });
    expect(entry.values).toHaveLength(2);
    expect(all.values).toHaveLength(3);
    expect(all.values.at(-1)!.map((e) => [e._id, e['paused']])).toEqual([
      ['p1', true],
      ['p2', true],
    ]);
  });

  it('names a team with its members in one answer, given again when the team or one of its members changes', () => {
    const { streams, write } = tournamentStore();
    write('addEntries', {
      entries: [
        { _id: 'p1', type: 'player', firstName: 'Ada', lastName: 'A' },
        { _id: 'p2', type: 'player', firstName: 'Bo', lastName: '' },
        { _id: 'p3', type: 'player', firstName: 'Cy', lastName: 'C' },
        { _id: 't', type: 'team', players: ['p1', 'p2'] },
      ],
    });
    const team = collect<NamedEntryRecord | null>(streams.namedEntry('t'));
    const shown = (named: NamedEntryRecord | null) => [
      named?.name,
      named?.entry['color'] ?? null,
      named?.members?.map((member) => (member ? [member.name, !!member.entry['paused']] : null)),
    ];
    write('pauseEntry', { entryId: 'p3' });
    write('pauseEntry', { entryId: 'p2' });
    write('markParticipant', { entryId: 't', color: 'red', isPublic: true });
    expect(team.values.map(shown)).toEqual([
      [
        'Ada A / Bo',
        null,
        [
          ['Ada A', false],
          ['Bo', false],
        ],
      ],
      [
        'Ada A / Bo',
        null,
        [
          ['Ada A', false],
          ['Bo', true],
        ],
      ],
      [
        'Ada A / Bo',
        'red',
        [
          ['Ada A', false],
          ['Bo', true],
        ],
      ],
    ]);
    expect(collect(streams.namedEntry('p3')).values).toEqual([
      { entry: { _id: 'p3', type: 'player', firstName: 'Cy', lastName: 'C', paused: true }, name: 'Cy C' },
    ]);
    expect(collect(streams.namedEntry('gone')).values).toEqual([null]);
    expect(() => streams.namedEntry('')).toThrow(new Error('Entry id is '));
  });

  it("labels a match's place, asked again on a change of its stage, group, round or a discipline only", () => {
    const fixture = tournamentStore();
    const [m1] = twoMatchesOnACourt(fixture);
    const { streams, write } = fixture;
    const labels = collect<MatchLabels>(
      streams.matchLabels(m1['stageId'] as string, m1['groupId'] as string, m1['roundId'] as string),
    );
    write('addMatches', {
      tournamentId: T,
      stageId: m1['stageId'],
      groupId: m1['groupId'],
      roundId: m1['roundId'],
      roundOrder: 0,
      matches: [{ entries: ['p4', 'p5'] }],
    });
    write('addActiveMatch', { courtId: 'c1', matchId: m1._id, announced: true });
    write('updateGroup', { groupId: m1['groupId'], patch: { name: 'Final group' } });
    write('updateRound', { roundId: m1['roundId'], patch: { name: 'FINAL' } });
    const other = write<StreamRecord>('addDiscipline', {
      tournamentId: T,
      fields: { name: 'D', shortName: 'D', entryType: 'dyp' },
    });
    const stage = engineCall<StreamRecord>('reader.stageById', { store: fixture.store, id: m1['stageId'] });
    write('updateStage', {
      stageId: stage._id,
      patch: { disciplineIds: [...(stage['disciplineIds'] as string[]), other._id] },
    });
    expect(labels.values).toEqual([
      { shortName: 'S', group: { name: 'G', order: 0 }, round: { index: 0 } },
      { shortName: 'S', group: { name: 'Final group', order: 0 }, round: { index: 0 } },
      { shortName: 'S', group: { name: 'Final group', order: 0 }, round: { index: 0, name: 'FINAL' } },
      { shortName: 'S', group: { name: 'Final group', order: 0 }, round: { index: 0, name: 'FINAL' } },
      { shortName: 'S, D', group: { name: 'Final group', order: 0 }, round: { index: 0, name: 'FINAL' } },
    ]);
  });

  it('counts 10 pre-registered players of a discipline limited to 8 as "8 + 2"', () => {
    const { streams, write } = tournamentStore();
    const discipline = write<StreamRecord>('addDiscipline', {
      tournamentId: T,
      fields: { name: 'Singles', shortName: 'S', entryType: 'single', preRegistrationLimit: 8 },
    });
    const count = collect<string>(streams.preRegisteredPlayerCount(T));
    const entries = Array.from({ length: 10 }, (_, i) => ({
      _id: `p${i}`,
      type: 'player',
      firstName: 'P',
      lastName: `${i}`,
    }));
    write('addEntriesToDisciplinePreRegistration', { entries, tournamentId: T, disciplineId: discipline._id });
    expect(count.values[0]).toBe('0 + 0');
    expect(count.values.at(-1)).toBe('8 + 2');
  });

  it('keeps the last answers while the store sends no notifications, and answers new subscribers at once', () => {
    const { store, streams, write } = tournamentStore();
    const disciplines = collect<StreamRecord[]>(streams.disciplines(T));
    engineCall('repos.setStreamsEnabled', { store, enabled: false });
    const added = write<StreamRecord>('addDiscipline', {
      tournamentId: T,
      fields: { name: 'Doubles', shortName: 'D', entryType: 'dyp' },
    });
    expect(disciplines.values).toEqual([[]]);
    expect(collect<StreamRecord[]>(streams.disciplines(T)).values.map(ids)).toEqual([[added._id]]);
  });

  it('hears only its own store', () => {
    const first = tournamentStore();
    const second = tournamentStore();
    const disciplines = collect<StreamRecord[]>(first.streams.disciplines(T));
    second.write('addDiscipline', { tournamentId: T, fields: { name: 'Other', shortName: 'O', entryType: 'single' } });
    expect(disciplines.values).toEqual([[]]);
  });

  it('waits for 10 ms of quiet before giving a court its new active match', () => {
    vi.useFakeTimers();
    const fixture = tournamentStore();
    const { streams, write } = fixture;
    const [m1, m2] = twoMatchesOnACourt(fixture);
    const onCourt = collect<StreamRecord | null>(streams.activeMatchByCourt(T, 'c1'));
    expect(onCourt.values.map((a) => a?.['matchId'])).toEqual([m1._id]);

    write('removeActiveMatch', { tournamentId: T, courtId: 'c1' });
    write('addActiveMatch', { courtId: 'c1', matchId: m2._id, announced: false });
    vi.advanceTimersByTime(9);
    expect(onCourt.values).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(onCourt.values.map((a) => a?.['matchId'])).toEqual([m1._id, m2._id]);
  });

  it('ends the quiet periods with the group when told: a replayed court change does not ask about its old match', () => {
    const source = tournamentStore();
    const [m1, m2] = twoMatchesOnACourt(source);
    const transaction = () => engineCall<StreamRecord>('changeHandler.createTransaction', { store: source.store });
    const setup = transaction();
    source.write('updateMatch', { matchId: m1._id, patch: { state: 'played' } });
    source.write('removeActiveMatch', { tournamentId: T, courtId: 'c1' });
    source.write('addActiveMatch', { courtId: 'c1', matchId: m2._id, announced: true });
    const played = transaction();

    for (const [told, asked] of [
      [true, [m2._id]],
      [false, [m1._id, m2._id]],
    ] as const) {
      const store = engineCall<number>('repos.create', { tournamentId: T });
      engineCall('persistence.create', { store, options: { manualMode: true } });
      const reader = new TournamentReader({ handle: store });
      const streams = engineTournamentStreams(store, reader);
      open.push({ store, streams, write: () => undefined as never });
      engineCall('changeHandler.replayTransactions', { store, transactions: [setup] });
      if (told) streams.endQuietPeriodsWithGroups();
      const onCourt = collect<StreamRecord | null>(
        streams
          .activeMatchByCourt(T, 'c1')
          .pipe(switchMap((active) => (active ? streams.matchById(active.matchId) : of(null)))),
      );
      const matchReads = vi.spyOn(reader, 'matchOrNullById');
      engineCall('changeHandler.replayTransactions', { store, transactions: [played] });
      streams.answerQuiet();
      expect(matchReads.mock.calls.map(([id]) => id)).toEqual(asked);
      expect(onCourt.values.map((match) => match?._id).at(-1)).toBe(m2._id);
    }
  });

  it('follows an entry that moves to another group out of the group it left', () => {
    const { streams, write } = tournamentStore();
    const d = write<StreamRecord>('addDiscipline', {
      tournamentId: T,
      fields: { name: 'S', shortName: 'S', entryType: 'single' },
    });
    const s = write<StreamRecord>('addStage', { tournamentId: T, disciplineIds: [d._id], fields: { name: 'Q' } });
    const group = (name: string) =>
      write<StreamRecord>('addGroup', { tournamentId: T, disciplineIds: [d._id], stageId: s._id, fields: { name } });
    const [g1, g2] = [group('A'), group('B')];
    write('addEntries', {
      entries: ['p1', 'p2', 'p3'].map((id) => ({ _id: id, type: 'player', firstName: id, lastName: '' })),
    });
    write('assignEntries', {
      entryIds: ['p1', 'p2'],
      tournamentId: T,
      disciplineId: d._id,
      stageId: s._id,
      groupId: g1._id,
    });
    write('assignEntries', { entryIds: ['p3'], tournamentId: T, disciplineId: d._id, stageId: s._id });

    const inFirst = collect<string[]>(streams.entriesByGroupId(g1._id!));
    const withoutGroup = collect<string[]>(streams.entriesWithoutGroup(d._id!));
    expect(inFirst.values).toEqual([['p1', 'p2']]);
    expect(withoutGroup.values).toEqual([['p3']]);

    write('updateEntryAssignments', { entryIds: ['p1'], stageId: s._id, groupId: g2._id });
    write('updateEntryAssignments', { entryIds: ['p3'], stageId: s._id, groupId: g2._id });
    expect(inFirst.values.at(-1)).toEqual(['p2']);
    expect(withoutGroup.values.at(-1)).toEqual([]);
  });

  it('drops a court from courtsByMatch when the court gets another match', () => {
    const fixture = tournamentStore();
    const [m1, m2] = twoMatchesOnACourt(fixture);
    const courts = collect<StreamRecord[]>(fixture.streams.courtsByMatch(m1._id!));
    expect(courts.values.map(ids)).toEqual([['c1']]);
    fixture.write('addActiveMatch', { courtId: 'c1', matchId: m2._id, announced: false });
    expect(courts.values.map(ids)).toEqual([['c1'], []]);
  });

  it('gives the courts of the matches of a group in one answer, and drops a court given to another group', () => {
    const fixture = tournamentStore();
    const [m1, m2] = twoMatchesOnACourt(fixture);
    const { write } = fixture;
    write('addCourts', { courts: [{ _id: 'c2', number: 2 }] });
    write('addActiveMatch', { courtId: 'c2', matchId: m2._id, announced: true });
    const groupOf = m1['groupId'] as string;
    const shown = (answer: Array<{ matchId: string; courts: StreamRecord[] }>) =>
      answer.map(({ matchId, courts }) => [matchId, ids(courts)]);
    const courts = collect<Array<{ matchId: string; courts: StreamRecord[] }>>(
      fixture.streams.courtsByGroupMatches(groupOf),
    );
    // by match id as the engine orders texts: by their characters' codes, not by locale
    expect(courts.values.map(shown)).toEqual([
      [
        [m1._id, ['c1']],
        [m2._id, ['c2']],
      ].sort((a, b) => (String(a[0]) < String(b[0]) ? -1 : 1)),
    ]);

    // c1 goes to a match of another group: this group's answer drops it
    const other = write<StreamRecord>('addGroup', {
      tournamentId: T,
      disciplineIds: m1['disciplineIds'] ?? [],
      stageId: m1['stageId'],
      fields: { name: 'H' },
    });
    const round = write<StreamRecord>('addRound', {
      tournamentId: T,
      stageId: m1['stageId'],
      groupId: other._id,
      groupOrder: 1,
      fields: { index: 0 },
    });
    const [m3] = write<StreamRecord[]>('addMatches', {
      tournamentId: T,
      stageId: m1['stageId'],
      groupId: other._id,
      roundId: round._id,
      roundOrder: 0,
      matches: [{ entries: ['p4', 'p5'] }],
    });
    write('addActiveMatch', { courtId: 'c1', matchId: m3._id, announced: false });
    expect(courts.values.map(shown).at(-1)).toEqual([[m2._id, ['c2']]]);
    expect(() => fixture.streams.courtsByGroupMatches('')).toThrow(new Error('Group id is '));
  });

  it('publishes the transactions of the change handler on transactionStream', () => {
    const { store, streams, write } = tournamentStore();
    const transactions = collect<StreamRecord>(streams.transactionStream);
    write('addDiscipline', { tournamentId: T, fields: { name: 'S', shortName: 'S', entryType: 'single' } });
    const created = engineCall<StreamRecord>('changeHandler.createTransaction', { store });
    expect(transactions.values).toEqual([created]);
    expect(created).toMatchObject({ tournamentId: T, number: 0, basedOn: null, name: 'ADD_TOURNAMENT' });
  });

  it('fail at once for an empty id, before asking the engine', () => {
    const { streams } = tournamentStore();
    expect(() => streams.stageById('')).toThrow(new Error('Stage id is '));
    expect(() => streams.entriesByGroupId('')).toThrow(new Error('groupId is '));
  });

  it('stop with destroy', () => {
    const { streams, write } = tournamentStore();
    const disciplines = collect<StreamRecord[]>(streams.disciplines(T));
    streams.destroy();
    write('addDiscipline', { tournamentId: T, fields: { name: 'S', shortName: 'S', entryType: 'single' } });
    expect(disciplines.values).toEqual([[]]);
    expect(disciplines.state.completed).toBe(true);
  });
});

describe('engine log lines', () => {
  it('reach the transports of AppLogger under the engine logger name', () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const records: LogObject[] = [];
    AppLogger.attachTransport((record) => records.push(record));
    const { store } = tournamentStore();
    engineCall('changeHandler.replayTransaction', {
      store,
      transaction: { tournamentId: T, number: 5, changes: [], internalId: 'x'.repeat(21) },
      force: true,
    });
    expect(records.map((r) => [r._meta.name, r._meta.logLevelName, r['0']])).toContainEqual([
      '[ChangeHandler]       ',
      'ERROR',
      'Transaction 5 is not the next transaction. Last transaction number was -1',
    ]);
    vi.restoreAllMocks();
  });
});
