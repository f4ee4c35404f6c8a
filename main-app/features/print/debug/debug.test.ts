import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  AppLogger,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  type Match,
  type TournamentReader,
} from '@zel/engine';
import { TournamentDbService } from '../../../storage';
import { chain, freshIndexedDb, loadTestEngine, storageProviders, tx } from '../../../storage/testing';
import { AppDebugService, DebugSummaryProcessor } from './app-debug.service';
import { buildMatrix, playAllOpenMatches, randomMatchResult } from './debug-actions';
import {
  COLUMNS_KEY_PREFIX,
  cellView,
  columnsOf,
  nextSort,
  readStoredColumns,
  searchRecords,
  sortRecords,
  toggleColumn,
  visibleColumns,
} from './debug-table';

beforeAll(loadTestEngine);

/** A seeded source of numbers in [0, 1) (mulberry32). */
function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe('database tab rules', () => {
  const records = [
    { name: 'Anna', _id: 'e1', zeta: 2, alpha: 'x' },
    { _id: 'e2', name: 'Tom', alpha: 'y' },
  ];

  it('orders the columns _id, name, then the rest alphabetically', () => {
    expect(columnsOf(records)).toEqual(['_id', 'name', 'alpha', 'zeta']);
    expect(columnsOf([{ b: 1, id: 2, a: 3 }])).toEqual(['id', 'a', 'b']);
  });

  it.each([
    ['no stored list', null, ['_id', 'name', 'alpha', 'zeta']],
    ['a stored list, in column order, unknown columns dropped', '["zeta","gone","_id"]', ['_id', 'zeta']],
    ['not JSON', '[zeta', ['_id', 'name', 'alpha', 'zeta']],
    ['not a list', '{"zeta":true}', ['_id', 'name', 'alpha', 'zeta']],
    ['non-text items dropped', '["alpha",3,null]', ['alpha']],
    ['an empty list', '[]', []],
  ])('reads the visible columns from %s', (_case, stored, expected) => {
    localStorage.clear();
    if (stored !== null) localStorage.setItem(COLUMNS_KEY_PREFIX + 'entries', stored);
    expect(visibleColumns(columnsOf(records), readStoredColumns(localStorage, 'entries'))).toEqual(expected);
  });

  it('shows a hidden column again at its place', () => {
    const all = columnsOf(records);
    let visible = toggleColumn(all, all, 'name');
    expect(visible).toEqual(['_id', 'alpha', 'zeta']);
    visible = toggleColumn(all, toggleColumn(all, visible, '_id'), 'name');
    expect(visible).toEqual(['name', 'alpha', 'zeta']);
  });

  it('searches the visible columns only, trimmed and case-insensitive, as plain text', () => {
    const rows = [
      { _id: 'a', name: 'Anna Berg', meta: { club: 'TFC' } },
      { _id: 'b', name: 'Tom (Lee)', meta: { club: 'Kicker' } },
    ];
    expect(searchRecords(rows, ['_id', 'name', 'meta'], '  berg ').map((r) => r._id)).toEqual(['a']);
    expect(searchRecords(rows, ['_id', 'name', 'meta'], 'kick').map((r) => r._id)).toEqual(['b']);
    expect(searchRecords(rows, ['_id', 'name'], 'kick')).toEqual([]);
    expect(searchRecords(rows, ['name'], '(lee)').map((r) => r._id)).toEqual(['b']);
    expect(searchRecords(rows, ['name'], '.*')).toEqual([]);
  });

  it('sorts ascending, descending, then not at all', () => {
    let sort = nextSort(undefined, 'name');
    expect(sort).toEqual({ column: 'name', direction: 'asc' });
    sort = nextSort(sort, 'name');
    expect(sort).toEqual({ column: 'name', direction: 'desc' });
    expect(nextSort(sort, 'name')).toBeUndefined();
    expect(nextSort(sort, '_id')).toEqual({ column: '_id', direction: 'asc' });
  });

  it('sorts texts in natural order, numbers by value, false before true, missing values last', () => {
    const rows = [{ v: '10' }, {}, { v: '2' }, { v: 'b' }, { v: 'a1' }];
    expect(sortRecords(rows, { column: 'v', direction: 'asc' }).map((r) => r.v)).toEqual([
      '2',
      '10',
      'a1',
      'b',
      undefined,
    ]);
    const numbers = [{ v: 10 }, { v: 9 }, { v: -1 }];
    expect(sortRecords(numbers, { column: 'v', direction: 'asc' }).map((r) => r.v)).toEqual([-1, 9, 10]);
    expect(sortRecords(numbers, { column: 'v', direction: 'desc' }).map((r) => r.v)).toEqual([10, 9, -1]);
    const flags = [{ v: true }, { v: false }];
    expect(sortRecords(flags, { column: 'v', direction: 'asc' }).map((r) => r.v)).toEqual([false, true]);
    expect(sortRecords(rows, undefined)).toEqual(rows);
  });

  it.each([
    [null, 'null', true],
    [undefined, '—', true],
    ['text', 'text', false],
    [7, '7', false],
    [false, 'false', false],
    [{ a: 1 }, '{"a":1}', false],
    // JSON of 80 characters stays whole; 81 are cut to 79 and "…".
    [['x'.repeat(76)], JSON.stringify(['x'.repeat(76)]), false],
    [['x'.repeat(77)], JSON.stringify(['x'.repeat(77)]).slice(0, 79) + '…', false],
  ])('shows the cell of %j as %j', (value, text, dimmed) => {
    const cell = cellView(value);
    expect(cell.text).toBe(text);
    expect(cell.dimmed).toBe(dimmed);
  });

  it('keeps the whole value as the tooltip of a cut cell', () => {
    const value = { long: 'y'.repeat(100) };
    expect(cellView(value).full).toBe(JSON.stringify(value));
  });
});

describe('random results', () => {
  it.each([
    [7, false, 5],
    [7, true, 4],
    [5, false, 3],
  ])('to %d points (draws %s): the even set, or a win against at most %d', (points, draws, maxLoser) => {
    const random = seeded(42);
    const seen = new Set<string>();
    for (let i = 0; i < 2000; i++) {
      const result = randomMatchResult(points, draws, random);
      expect(result).toHaveLength(1);
      expect(result[0]).toHaveLength(1);
      const [a, b] = result[0][0];
      seen.add(`${a}:${b}`);
      if (a === points - 1 && b === points - 1) continue;
      const loser = a === points ? b : a;
      expect(Math.max(a, b)).toBe(points);
      expect(loser).toBeGreaterThanOrEqual(0);
      expect(loser).toBeLessThanOrEqual(maxLoser);
    }
    // Every possible outcome occurs: the even set and each score on both sides.
    expect(seen.size).toBe(1 + 2 * (maxLoser + 1));
  });

  it('gives the even set about 30 % of the time', () => {
    const random = seeded(7);
    let even = 0;
    for (let i = 0; i < 10000; i++) if (randomMatchResult(7, false, random)[0][0][0] === 6) even++;
    expect(even / 10000).toBeGreaterThan(0.27);
    expect(even / 10000).toBeLessThan(0.33);
  });

  it('saves one result per match on a court with the group options over the stage options', async () => {
    const matches: Record<string, Partial<Match>> = {
      m1: { _id: 'm1', stageId: 's1', groupId: 'g1' },
      m2: { _id: 'm2', stageId: 's1', groupId: 'g2' },
      m3: { _id: 'm3', stageId: 's1', groupId: 'g2' },
    };
    const stage = { options: { matchConfigurations: [{ numPoints: 7, draw: false }] } };
    const groups: Record<string, object> = {
      g1: {},
      g2: { options: { matchConfigurations: [{ numPoints: 5, draw: true }] } },
    };
    const reader = {
      tournamentId: () => 't',
      // m1 sits on two courts; it is played once.
      activeMatchesByTournament: () => [{ matchId: 'm1' }, { matchId: 'm1' }, { matchId: 'm2' }, { matchId: 'm3' }],
      matchById: (id: string) => matches[id],
      stageById: () => stage,
      groupOrNullById: (id: string) => groups[id],
    } as unknown as TournamentReader;
    const saves: [string, number[][][], boolean][] = [];
    const manager = {
      saveMatchResult: async (id: string, result: number[][][], admin: boolean) => {
        if (id === 'm2') throw new Error('locked');
        saves.push([id, result, admin]);
      },
    } as unknown as TournamentManager;
    const logger = AppLogger.get('DebugTest');
    const errors = vi.spyOn(logger, 'error').mockImplementation(() => undefined);
    const saved = await playAllOpenMatches(reader, manager, seeded(3), logger);
    expect(saved).toBe(2);
    expect(saves.map(([id, , admin]) => [id, admin])).toEqual([
      ['m1', true],
      ['m3', true],
    ]);
    expect(Math.max(...saves[0][1][0][0])).toBeLessThanOrEqual(7);
    expect(Math.max(...saves[1][1][0][0])).toBeLessThanOrEqual(5);
    expect(errors).toHaveBeenCalledWith('Could not save a random result for match', 'm2', expect.any(Error));
  });
});

describe('buildMatrix', () => {
  it('counts partners, opponents, matches and byes of a DYP round with a bye', () => {
    const names: Record<string, string> = { a: 'Anna', b: 'Ben', c: 'Cleo', d: 'Dan', e: 'Eve', f: 'Finn' };
    const matrix = buildMatrix(
      [
        {
          entries: [
            ['a', 'b'],
            ['c', 'd'],
          ],
          state: 'played',
        },
        { entries: [['e', 'f']], state: 'bye' },
        {
          entries: [
            ['a', 'c'],
            ['e', null],
          ],
          state: 'played',
        },
      ],
      (id) => names[id],
    );
    expect(matrix.players).toEqual([
      { id: 'a', name: 'Anna', totalMatches: 2, byes: 0 },
      { id: 'b', name: 'Ben', totalMatches: 1, byes: 0 },
      { id: 'c', name: 'Cleo', totalMatches: 2, byes: 0 },
      { id: 'd', name: 'Dan', totalMatches: 1, byes: 0 },
      { id: 'e', name: 'Eve', totalMatches: 2, byes: 1 },
      { id: 'f', name: 'Finn', totalMatches: 1, byes: 1 },
    ]);
    // Rows and columns in the order of the players above.
    expect(matrix.with).toEqual([
      [0, 1, 1, 0, 0, 0],
      [1, 0, 0, 0, 0, 0],
      [1, 0, 0, 1, 0, 0],
      [0, 0, 1, 0, 0, 0],
      [0, 0, 0, 0, 0, 1],
      [0, 0, 0, 0, 1, 0],
    ]);
    expect(matrix.against).toEqual([
      [0, 0, 1, 1, 1, 0],
      [0, 0, 1, 1, 0, 0],
      [1, 1, 0, 0, 1, 0],
      [1, 1, 0, 0, 0, 0],
      [1, 0, 1, 0, 0, 0],
      [0, 0, 0, 0, 0, 0],
    ]);
  });

  it('names an entry without a name by its id', () => {
    expect(buildMatrix([{ entries: ['x1', 'x2'], state: 'open' }], () => undefined).players.map((p) => p.name)).toEqual(
      ['x1', 'x2'],
    );
  });

  it('reads a drawn-partner stage the engine drew (teams of two for the round), the bye included', async () => {
    const repos = new TournamentRepos('zel:debugMatrix001', false);
    const persistence = new PersistenceService(repos, { manualMode: true });
    try {
      const boot = new TournamentManager('zel:debugMatrix001', persistence);
      const tournament = (await boot.createTournament('table_soccer', { name: 'DYP' })) as { _id: string };
      const m = new TournamentManager(tournament._id, persistence);
      await m.prepareForCheckIn(2);
      const discipline = (await m.addDisciplineWithStage(
        'DYP',
        'D',
        'Stage 1',
        'dyp',
        'monster_dyp',
        { ...buildDefaultStageOptions({}), numPlayersPerTeam: 2 },
        {},
      )) as { _id: string };
      const reader = persistence.reader;
      const stageId = reader.stagesByDiscipline(discipline._id)[0]._id;
      const players = Array.from({ length: 6 }, (_, i) => ({
        _id: `pl${i}`,
        type: 'player' as const,
        firstName: `First${i}`,
        lastName: `Last${i}`,
      }));
      await m.addEntriesToDiscipline(players, discipline._id);
      await m.startStages([stageId], { skipGroupCreation: true });
      const matches = reader.matchesByStage(stageId);
      const matrix = buildMatrix(matches, (id) => reader.simpleEntryById(id)?.name);
      expect(matrix.players.map((p) => p.id).sort()).toEqual(players.map((p) => p._id));
      const bye = matches.find((match) => match.state === 'bye');
      expect(bye).toBeDefined();
      const byePlayers = matrix.players.filter((p) => p.byes === 1).map((p) => p.id);
      expect(byePlayers.sort()).toEqual((bye!.entries[0] as string[]).slice().sort());
      expect(matrix.players.every((p) => p.totalMatches === 1 && p.name.startsWith('First'))).toBe(true);
      // Three teams of two: every player has exactly one partner; the bye team has no opponents.
      for (const [i, p] of matrix.players.entries()) {
        expect(matrix.with[i].reduce((s, n) => s + n, 0)).toBe(1);
        expect(matrix.against[i].reduce((s, n) => s + n, 0)).toBe(p.byes === 1 ? 0 : 2);
      }
    } finally {
      persistence.destroy();
      repos.destroy();
    }
  });
});

describe('AppDebugService', () => {
  const T = 'zel:debugFix00001';
  let db: TournamentDbService;
  let service: AppDebugService;
  let processed: string[];

  beforeEach(async () => {
    freshIndexedDb();
    storageProviders();
    processed = [];
    TestBed.configureTestingModule({
      providers: [
        provideRouter([]),
        {
          provide: DebugSummaryProcessor,
          useValue: { processTournamentUpdate: async (id: string) => void processed.push(id) },
        },
      ],
    });
    db = TestBed.inject(TournamentDbService);
    service = TestBed.inject(AppDebugService);
    await db.initializeDatabases();
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
  });
  afterEach(async () => {
    await db.close();
    vi.restoreAllMocks();
  });

  it('changes nothing on an intact chain', async () => {
    await db.saveTournament(T, chain(T, 5));
    const before = await db.getTransactions(T);
    const updates = vi.spyOn(db, 'updateTransaction');
    expect(await service.fixTournament(T)).toBe(0);
    expect(updates).not.toHaveBeenCalled();
    expect(await db.getTransactions(T)).toEqual(before);
  });

  it('relinks a wrong basedOn with one write, keeping the sync data', async () => {
    const log = chain(T, 5);
    log[3] = tx(T, 3, 'i3', 'wrong');
    await db.saveTournament(T, log);
    const before = await db.getTransactions(T);
    const updates = vi.spyOn(db, 'updateTransaction');
    expect(await service.fixTournament(T)).toBe(1);
    expect(updates).toHaveBeenCalledTimes(1);
    const after = await db.getTransactions(T);
    expect(after[3].basedOn).toBe('i2');
    expect(after[3].sync).toEqual(before[3].sync);
    expect(after[3]._rev).not.toBe(before[3]._rev);
    expect(after.filter((_, i) => i !== 3)).toEqual(before.filter((_, i) => i !== 3));
  });

  it('leaves a forked log alone and says so', async () => {
    const log = [...chain(T, 4), tx(T, 2, 'j2', 'i1'), tx(T, 3, 'j3', 'j2')];
    await db.saveTournament(T, log);
    const updates = vi.spyOn(db, 'updateTransaction');
    const warn = vi.spyOn(AppLogger.get('AppDebugService'), 'warn').mockImplementation(() => undefined);
    expect(await service.fixTournament(T)).toBe(0);
    expect(updates).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith(`The log of ${T} is forked at transaction 2; nothing changed`);
  });

  it('lists the deleted tournaments newest first and restores one; recalculates every summary', async () => {
    const ids = ['zel:debugOld00001', 'zel:debugNew00001', 'zel:debugMid00001'];
    const stamps = [1_000, 3_000, 2_000];
    for (const [k, id] of ids.entries()) {
      await db.saveTournament(
        id,
        chain(id, 2).map((t) => ({ ...t, timestamp: stamps[k] + t.number })),
      );
    }
    await db.saveTournament(T, chain(T, 2));
    for (const id of ids) await db.deleteAllTransactions(id);
    const removed = await service.getRemovedTournaments();
    expect(removed.map((r) => r.tournamentId)).toEqual(['zel:debugNew00001', 'zel:debugMid00001', 'zel:debugOld00001']);
    await service.restoreTournament('zel:debugMid00001');
    expect((await db.getTransactions('zel:debugMid00001')).map((r) => r.number)).toEqual([0, 1]);
    expect((await service.getRemovedTournaments()).map((r) => r.tournamentId)).toEqual([
      'zel:debugNew00001',
      'zel:debugOld00001',
    ]);
    await service.recalculateMeta();
    expect(processed.sort()).toEqual([...ids, T].sort());
  });
});
