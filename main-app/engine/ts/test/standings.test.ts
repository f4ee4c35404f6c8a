import { afterEach, describe, expect, it } from 'vitest';

import {
  PublicTournamentExport,
  RecordHasher,
  StandingsCalculator,
  type PersistenceService,
  type StandingsColumnConfig,
  type StandingsEntry,
} from '../../dist/index.mjs';
import { CUP, CUP_GROUP, buildCup, destroyCup } from './cup-fixture';

const open: PersistenceService[] = [];
afterEach(() => open.splice(0).forEach(destroyCup));

function cup(): PersistenceService {
  const p = buildCup();
  open.push(p);
  return p;
}

const rowsOf = (p: PersistenceService, groupId = CUP_GROUP) => p.reader.standingsByGroup(groupId) as StandingsEntry[];

describe('public export through the WebAssembly module', () => {
  // The engine's native tests pin these hashes of the same tournament (test/io/public_export_test.cpp).
  // The discipline's own hash is left out: the export works on a snapshot copy, which keeps only
  // standings rows of the tournament, and the hand-made row of that fixture names no tournament.
  it('gives the hashes the native build gives', () => {
    const e = new PublicTournamentExport(cup().store).createExport(CUP);
    const round = e.disciplines[0].stages[0].groups[0].rounds[0];
    expect(round.matches[0].hash).toBe('83f2b9ae47202973d27cc423b516da4421429585');
    expect(round.hash).toBe('db5150343ab65342f59524c730091c7d93235045');
    expect(e.entries[0].hash).toBe('eb0a6d3a1d5dccf6c3cea525efe85571b19cb00d');
    expect(e.courts[0].hash).toBe('6418e5b79e14bd7afa19fbfb6bafee78b49465ab');
  });

  // Pinned by test/io/export_parity_test.cpp in both engine builds.
  it('gives the pinned export of the cup once the calculator has ranked it', () => {
    const p = cup();
    StandingsCalculator.recalculateTournament(p, CUP);
    const e = new PublicTournamentExport(p.store).createExport(CUP);
    const group = e.disciplines[0].stages[0].groups[0];
    expect(group.standings.map((row) => row['entryId'])).toEqual(['p1', 'p2', 'p3', 'p4']);
    expect(group.standings[0].hash).toBe('95041f76fa9707363e0ed654fb1d7a76db7257d1');
    expect(group.hash).toBe('d81770f7253590a5866b0cc0b8c750b1a5d014d7');
    expect(e.disciplines[0].hash).toBe('3cc876eb98c7ce7151f13dfb753550ec15f7fc03');
    expect(RecordHasher.hashString(JSON.stringify(e))).toBe('045a2ce6e1ea6fd847071daa3ac9aad36c6752cf');
  });
});

describe('StandingsCalculator columns', () => {
  const quick = { matchConfigurations: [{ numSets: 1, quickEntry: true }] };
  const sets = { matchConfigurations: [{ numSets: 2, quickEntry: false }], hasMatchConfiguration: true };

  it.each([
    [
      'swiss',
      quick,
      ['goals', 'setsWon', 'encounterWon', 'lives', 'correctedPointsPerMatch'],
      ['points', 'bh1', 'name'],
    ],
    ['swiss', sets, ['lives', 'correctedPointsPerMatch'], ['goals', 'setsDiff', 'encounterLost', 'name']],
    ['last_one_standing', quick, ['goals', 'correctedPointsPerMatch'], ['lives']],
    ['monster_dyp', quick, ['lives'], ['correctedPointsPerMatch']],
  ])('%s with %j offers what the mode and options allow', (mode, options, absent, present) => {
    const ids = StandingsCalculator.listAllColumns(mode, options, []).map((c) => c._id);
    for (const id of absent) expect(ids).not.toContain(id);
    for (const id of present) expect(ids).toContain(id);
    expect(ids[0]).toBe('rank');
    expect(ids[ids.length - 1]).toBe('name');
  });

  it('merges configured columns, keeps configured order for the selection and marks the first as main', () => {
    const configured: StandingsColumnConfig[] = [
      { _id: 'points', visible: true, sort: true },
      { _id: 'goals', visible: true, sort: true },
      { _id: 'matches', visible: false, sort: false },
      { _id: 'bh1', visible: true, sort: true },
    ];
    const quick = { matchConfigurations: [{ numSets: 1, quickEntry: true }] };
    const all = StandingsCalculator.listAllColumns('swiss', quick, configured);
    expect(all.find((c) => c._id === 'rank')).toEqual({
      _id: 'rank',
      renderer: 'place',
      reversed: true,
      visible: false,
      sort: false,
    });
    expect(all.find((c) => c._id === 'bh1')).toMatchObject({ visible: true, sort: true });

    const selected = StandingsCalculator.getSelectedColumns('swiss', quick, configured);
    // goals is configured but not available under quick entry
    expect(selected.map((c) => [c._id, c.main ?? false])).toEqual([
      ['points', true],
      ['matches', false],
      ['bh1', false],
    ]);
    expect(selected[0]).toMatchObject({ renderer: 'int', reversed: false, visible: true, sort: true });

    const available = StandingsCalculator.getAvailableColumns('swiss', quick);
    expect(available.map((c) => c._id)).not.toContain('name');
    expect(available.every((c) => c.visible && !c.sort)).toBe(true);
  });
});

describe('StandingsCalculator ranking', () => {
  const columns: StandingsColumnConfig[] = [
    { _id: 'points', visible: true, sort: true },
    { _id: 'rank', visible: true, sort: true },
  ];
  const row = (entryId: string, fields: Partial<StandingsEntry>) =>
    ({ entryId, startIndex: 0, matches: 1, points: 0, opponents: {}, ...fields }) as StandingsEntry;

  it('compares by the sort columns, reversed ones ascending, then head-to-head, start index and id', () => {
    const a = row('a', { points: 3, rank: 2 });
    const b = row('b', { points: 1, rank: 1 });
    expect(StandingsCalculator.compareStandingsRows(columns, a, b)).toBeLessThan(0);
    expect(StandingsCalculator.compareStandingsRows(columns, b, a)).toBeGreaterThan(0);
    // equal points: the lower rank (a reversed column) first
    expect(
      StandingsCalculator.compareStandingsRows(columns, row('a', { rank: 2 }), row('b', { rank: 1 })),
    ).toBeGreaterThan(0);
    // all equal: b beat a, so b first
    const beaten = row('a', {});
    const winner = row('b', { opponents: { a: 1 } });
    expect(StandingsCalculator.compareStandingsRows(columns, beaten, winner)).toBeGreaterThan(0);
    expect(StandingsCalculator.compareStandingsRows(columns, row('b', {}), row('a', {}))).toBeGreaterThan(0);
    expect(
      StandingsCalculator.compareStandingsRows(columns, row('a', { startIndex: 1 }), row('b', {})),
    ).toBeGreaterThan(0);
  });

  it('sorts the caller rows in place with the zero-match, deactivated and paused flags', () => {
    const none = row('none', { matches: 0, points: 9 });
    const off = row('off', { points: 8, deactivated: true });
    const paused = row('paused', { points: 7, paused: true });
    const plain = row('plain', { points: 1 });
    const rows = [plain, paused, off, none];
    expect(StandingsCalculator.sortStandingsRows(rows, columns)).toBe(rows);
    expect(rows).toEqual([none, off, paused, plain]);
    expect(rows[0]).toBe(none);
    StandingsCalculator.sortStandingsRows(rows, columns, true, true, true);
    expect(rows.map((r) => r.entryId)).toEqual(['plain', 'paused', 'off', 'none']);

    // the group sort: zero-match rule off, hideRemoved and hidePaused from the configuration
    const config = { columns, direction: 'rtl' as const, hidePaused: false, hideRemoved: true };
    StandingsCalculator.sortStandings(rows, config, columns);
    expect(rows.map((r) => r.entryId)).toEqual(['none', 'paused', 'plain', 'off']);
  });
});

describe('StandingsCalculator on a store', () => {
  it('recalculates one group into ranked, hashed rows written as transient changes', () => {
    const p = cup();
    expect(rowsOf(p).map((r) => r.entryId)).toEqual(['p1']);
    StandingsCalculator.recalculateGroup(p, CUP_GROUP);
    const rows = rowsOf(p);
    expect(rows.map((r) => [r.entryId, r.rank, r.order, r.points, r.matches])).toEqual([
      ['p1', 1, 0, 3, 1],
      ['p2', 2, 1, 0, 0],
      ['p3', 3, 2, 0, 1],
      ['p4', 4, 3, 0, 0],
    ]);
    expect(rows[0]).toMatchObject({
      _id: `${CUP_GROUP}_p1`,
      goals: 7,
      goalsIn: 3,
      matchesWon: 1,
      opponents: { p3: 1 },
    });
    expect(rows.every((r) => r.hash.length === 40)).toBe(true);
    const changes = p.changeHandler.getNewTransactions().flatMap((t) => t.changes);
    expect(changes.filter((c) => c.change === 'UPDATE_STANDINGS').every((c) => c.transient === true)).toBe(true);
  });

  it('recalculates the whole tournament, and only after a transaction that can change standings', () => {
    const p = cup();
    StandingsCalculator.recalculateFromTransaction(p, { changes: [{ change: 'ADD_COURTS' }] } as never);
    expect(rowsOf(p)).toHaveLength(1);
    StandingsCalculator.recalculateFromTransaction(p, {
      tournamentId: CUP,
      changes: [{ change: 'UPDATE_MATCH' }],
    } as never);
    expect(rowsOf(p)).toHaveLength(4);
    p.writer.updateMatch('m2', { state: 'played', encounters: [[[2, 7]]], points: [0, 2], winner: 1 });
    StandingsCalculator.recalculateTournament(p, CUP);
    expect(rowsOf(p).map((r) => r.entryId)).toEqual(['p1', 'p4', 'p2', 'p3']);
  });

  it('fails for an unknown group with the engine text and changes nothing', () => {
    const p = cup();
    expect(() => StandingsCalculator.recalculateGroup(p, 'zel:noSuchGroup00')).toThrowError(
      expect.objectContaining({ name: 'Error', message: 'Group not found' }),
    );
    expect(rowsOf(p)).toHaveLength(1);
  });
});
