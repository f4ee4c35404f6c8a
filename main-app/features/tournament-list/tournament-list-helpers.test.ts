import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import type { StoredTournamentMeta, TournamentDump } from '../../storage';
import { TournamentDbService } from '../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../storage/testing';
import { dumpFileName, publicExportFileName, sanitizeFileName, sportXmlZipName } from './export-file-names';
import { buildTransactions, renames } from './testing/engine-fixtures';
import {
  NO_TRANSACTIONS_IN_DUMP,
  PUBLIC_EXPORT_NOT_IMPORTABLE,
  UNKNOWN_FILE_FORMAT,
  importFileKind,
  parseDump,
} from './tournament-dump-import';
import {
  INITIAL_SORT,
  disciplineSortName,
  nextSort,
  prepareRow,
  sortAndFilterRows,
  type TournamentSort,
} from './tournament-table-sort';

const legacyCup = () => readFileSync('engine/test/data/io/legacy_cup.json', 'utf8');

beforeAll(loadTestEngine);

describe('parseDump', () => {
  it.each([
    ['not JSON', 'no json here', SyntaxError],
    ['an empty text', '', SyntaxError],
    ['an empty transaction list', '{"name":"x","transactions":[]}', NO_TRANSACTIONS_IN_DUMP],
    ['a public export', '{"version":21,"_id":"t","name":"x","disciplines":[]}', PUBLIC_EXPORT_NOT_IMPORTABLE],
    ['a versioned file without disciplines', '{"version":21,"_id":"t"}', UNKNOWN_FILE_FORMAT],
    ['only qualifying', '{"qualifying":[]}', UNKNOWN_FILE_FORMAT],
    ['a list', '[1,2]', UNKNOWN_FILE_FORMAT],
    ['null', 'null', UNKNOWN_FILE_FORMAT],
    ['transactions that are no list', '{"transactions":{}}', UNKNOWN_FILE_FORMAT],
  ])('refuses %s', (_label, text, error) => {
    expect(() => parseDump(text)).toThrow(error as string);
  });

  it('takes a dump as it is', () => {
    const dump = { name: 'Cup', meta: { _id: 'zel:a' }, transactions: [{ _id: 'zel:a:0000000000:x' }] };
    expect(parseDump(JSON.stringify(dump))).toEqual(dump);
  });

  it('rebuilds a previous-generation export into one finished tournament transaction', () => {
    const dump = parseDump(legacyCup());
    expect(dump.name).toBe('Autumn Open 2019');
    expect(dump.transactions.map((t) => [t.tournamentId, t.name, t.number])).toEqual([
      ['legacy-cup-2019', 'IMPORT_TOURNAMENT', 0],
    ]);
  });

  it('throws the converter error for a broken legacy file', () => {
    expect(() => parseDump('{"qualifying":[{"broken":true}],"eliminations":"x"}')).toThrow(UNKNOWN_FILE_FORMAT);
    expect(() => parseDump('{"_id":7,"qualifying":[1],"eliminations":[2]}')).toThrow();
  });
});

describe('importFileKind', () => {
  it.each([
    ['cup.json', 'json'],
    ['cup.trovi', 'trovi'],
    ['cup.xml', 'xml'],
    ['cup.JSON', 'ignored'],
    ['cup.txt', 'ignored'],
  ])('%s is %s', (name, kind) => expect(importFileKind(name)).toBe(kind));
});

describe('storing a parsed file', () => {
  beforeEach(() => {
    freshIndexedDb();
    storageProviders();
  });
  afterEach(async () => TestBed.inject(TournamentDbService).close());

  it('replaces a tournament that already exists, and stores a legacy file under its own id', async () => {
    const db = TestBed.inject(TournamentDbService);
    const id = 'zel:importedTour1';
    await db.saveTournament(id, await buildTransactions(id, renames(3)));
    const shorter = await buildTransactions(id, renames(1, 'Other'));
    await db.importTournamentFromDump(parseDump(JSON.stringify({ name: 'Other', transactions: shorter })), true);
    expect((await db.getTransactions(id)).map((t) => t.internalId)).toEqual(shorter.map((t) => t.internalId));

    await db.importTournamentFromDump(parseDump(legacyCup()), true);
    expect((await db.getTransactions('legacy-cup-2019')).map((t) => t.name)).toEqual(['IMPORT_TOURNAMENT']);
  });

  it('stores nothing from a dump mixing tournaments', async () => {
    const db = TestBed.inject(TournamentDbService);
    const a = await buildTransactions('zel:mixedTourA');
    const b = await buildTransactions('zel:mixedTourB');
    const dump: TournamentDump = parseDump(JSON.stringify({ name: 'mixed', transactions: [...a, ...b] }));
    await expect(db.importTournamentFromDump(dump, true)).rejects.toThrow('Invalid transaction in the dump: ');
    expect(await db.getTournamentIdsFromTransactions()).toEqual([]);
  });
});

describe('export file names', () => {
  it.each([
    ['Cup 2024/25', 'Cup_2024_25'],
    ['Ünïcode Öpen', '_n_code__pen'],
    ['a..b  c', 'a__b__c'],
    ['<b>x</b>', '_b_x__b_'],
    ['😀x', '_x'],
    ['', ''],
  ])('%s becomes %s', (name, sanitized) => {
    expect(sanitizeFileName(name)).toBe(sanitized);
  });

  it('names the three exports', () => {
    expect(publicExportFileName('Cup 2024/25')).toBe('Cup_2024_25_export.json');
    expect(dumpFileName('Cup 2024/25')).toBe('Cup_2024_25_database-dump.json');
    // Local time: the tests run in UTC.
    expect(sportXmlZipName({ name: 'Cup 2024/25', startTime: '2025-03-05T10:00:00.000Z' })).toBe(
      '2025-3-5 Cup_2024_25_export.zip',
    );
    expect(sportXmlZipName({ name: 'Cup', createdAt: '2024-12-31T09:00:00.000Z' })).toBe('2024-12-31 Cup_export.zip');
  });
});

function row(fields: Partial<StoredTournamentMeta>): StoredTournamentMeta {
  return {
    _id: fields.name ?? 'x',
    disciplines: [],
    numPlayers: 0,
    numTeams: 0,
    state: 'planned',
    ...fields,
  } as StoredTournamentMeta;
}

const discipline = (name: string, ...modes: string[]) => ({ _id: 'd-' + name, name, modes });

describe('tournament table rows', () => {
  it('dates a row without start time by its creation', () => {
    expect(prepareRow(row({ createdAt: '2024-01-01T00:00:00Z' })).startTime).toBe('2024-01-01T00:00:00Z');
    expect(prepareRow(row({ startTime: '2025-01-01', createdAt: '2024-01-01' })).startTime).toBe('2025-01-01');
  });

  it.each([
    [[], ''],
    [[discipline('Doubles', 'swiss', 'elimination')], 'swiss'],
    [[discipline('Singles', 'round_robin'), discipline('Doubles', 'swiss')], 'Singles'],
    [[discipline('Solo')], ''],
  ])('sorts the mode column of %j by %s', (disciplines, key) => {
    expect(disciplineSortName(row({ disciplines }))).toBe(key);
  });

  const rows = [
    row({
      name: 'b',
      startTime: '2024-05-01T00:00:00Z',
      state: 'running',
      numPlayers: 10,
      disciplines: [discipline('D', 'swiss')],
    }),
    row({
      name: 'a',
      startTime: '2025-01-01T00:00:00Z',
      state: 'check-in',
      numPlayers: 9,
      disciplines: [discipline('f', 'x'), discipline('A', 'y')],
    }),
    row({
      name: 'c',
      startTime: '2023-01-01T00:00:00Z',
      state: 'finished',
      numPlayers: 100,
      disciplines: [discipline('D', 'elimination')],
    }),
  ];

  it.each<[TournamentSort, string[]]>([
    [INITIAL_SORT, ['a', 'b', 'c']],
    [{ column: 'date', direction: 'asc' }, ['c', 'b', 'a']],
    [{ column: 'name', direction: 'asc' }, ['a', 'b', 'c']],
    [{ column: 'state', direction: 'asc' }, ['a', 'c', 'b']],
    // Numbers as numbers: 9 < 10 < 100.
    [{ column: 'numParticipants', direction: 'asc' }, ['a', 'b', 'c']],
    [{ column: 'numParticipants', direction: 'desc' }, ['c', 'b', 'a']],
    // Mode ids of single disciplines, the first discipline's name of the multi-discipline one.
    [{ column: 'mode', direction: 'asc' }, ['c', 'a', 'b']],
  ])('sorts by %j', (sort, names) => {
    expect(sortAndFilterRows(rows, sort).map((r) => r.name)).toEqual(names);
  });

  it('filters by name and toggles a sorted column without ever unsorting', () => {
    expect(sortAndFilterRows(rows, INITIAL_SORT, 'B').map((r) => r.name)).toEqual(['b']);
    expect(nextSort(INITIAL_SORT, 'date')).toEqual({ column: 'date', direction: 'asc' });
    expect(nextSort({ column: 'date', direction: 'asc' }, 'date')).toEqual({ column: 'date', direction: 'desc' });
    expect(nextSort(INITIAL_SORT, 'name')).toEqual({ column: 'name', direction: 'asc' });
  });
});
