import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { AppLogger, loggerDisplayName, type LogObject } from '@zel/engine';

import { TournamentDbService } from '../../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../../storage/testing';
import { buildTransactions, renames } from '../testing/engine-fixtures';
import {
  NO_TRANSACTIONS_IN_DUMP,
  PUBLIC_EXPORT_NOT_IMPORTABLE,
  TROVI_NOT_IMPORTABLE,
  UNKNOWN_FILE_FORMAT,
} from '../tournament-dump-import';
import { TournamentFileImporter } from './tournament-file-importer';

const errors: unknown[][] = [];
AppLogger.attachTransport((record: LogObject) => {
  if (
    record._meta.name === loggerDisplayName('ImportTournamentDialogComponent') &&
    record._meta.logLevelName === 'ERROR'
  )
    errors.push([record['0'], record['1']]);
});

const file = (name: string, text: string) => ({ name, text: async () => text });
const ID = 'zel:importFileTou1';

let db: TournamentDbService;
let importer: TournamentFileImporter;

beforeAll(loadTestEngine);
beforeEach(() => {
  freshIndexedDb();
  storageProviders();
  db = TestBed.inject(TournamentDbService);
  importer = TestBed.inject(TournamentFileImporter);
  errors.length = 0;
});
afterEach(() => db.close());

describe('TournamentFileImporter', () => {
  it('stores a dump, replacing the stored tournament of the same id', async () => {
    await db.saveTournament(ID, await buildTransactions(ID, renames(2)));
    const replacement = await buildTransactions(ID, renames(1, 'New'));
    const dump = JSON.stringify({ name: 'New 1', transactions: replacement });
    await expect(importer.importFile(file('cup_database-dump.json', dump))).resolves.toEqual({ imported: true });
    expect((await db.getTransactions(ID)).map((t) => t.internalId)).toEqual(replacement.map((t) => t.internalId));
  });

  it('imports a previous-generation export', async () => {
    const legacy = readFileSync('engine/test/data/io/legacy_cup.json', 'utf8');
    await expect(importer.importFile(file('cup.json', legacy))).resolves.toEqual({ imported: true });
    expect(await db.getTournamentIdsFromTransactions()).toEqual(['legacy-cup-2019']);
  });

  it.each([
    ['not JSON', '{oops', 'SyntaxError', 'NOT_JSON'],
    ['empty', '', 'SyntaxError', 'NOT_JSON'],
    [
      'a public export',
      JSON.stringify({ version: 21, _id: 'x', disciplines: [], entries: [] }),
      PUBLIC_EXPORT_NOT_IMPORTABLE,
      'PUBLIC_EXPORT',
    ],
    ['an unknown file', JSON.stringify({ players: [] }), UNKNOWN_FILE_FORMAT, 'UNKNOWN_FORMAT'],
    ['a dump without transactions', JSON.stringify({ transactions: [] }), NO_TRANSACTIONS_IN_DUMP, 'NO_TRANSACTIONS'],
  ])('refuses %s, logs it, names why and stores nothing', async (_label, text, message, reason) => {
    await db.saveTournament(ID, await buildTransactions(ID));
    await expect(importer.importFile(file('x.json', text))).resolves.toEqual({
      imported: false,
      reason: 'TOURNAMENT_LIST-IMPORT_ERROR-' + reason,
    });
    expect(errors).toHaveLength(1);
    expect(errors[0][0]).toBe('Error importing tournament');
    const error = errors[0][1] as Error;
    expect(error.name === message || error.message === message).toBe(true);
    expect(await db.getTournamentIdsFromTransactions()).toEqual([ID]);
  });

  it('refuses a dump mixing tournaments without deleting the stored one', async () => {
    const stored = await buildTransactions(ID);
    await db.saveTournament(ID, stored);
    const mixed = [...(await buildTransactions(ID, renames(1))), ...(await buildTransactions('zel:otherTourn01'))];
    await expect(
      importer.importFile(file('x.json', JSON.stringify({ name: 'x', transactions: mixed }))),
    ).resolves.toEqual({ imported: false, reason: 'TOURNAMENT_LIST-IMPORT_ERROR-INVALID_DUMP' });
    expect(String((errors[0][1] as Error).message)).toMatch(/^Invalid transaction in the dump: /);
    expect((await db.getTransactions(ID)).map((t) => t.internalId)).toEqual(stored.map((t) => t.internalId));
  });

  it.each([
    ['a tournament name of 201 characters', { name: 'n'.repeat(201) }],
    ['a description of 5,001 characters', { description: 'd'.repeat(5001) }],
  ])('refuses a dump holding %s, naming the field, and keeps the stored tournament', async (_label, update) => {
    const stored = await buildTransactions(ID);
    await db.saveTournament(ID, stored);
    const long = await buildTransactions(ID, [(manager) => manager.updateTournament(update)]);
    await expect(
      importer.importFile(file('x.json', JSON.stringify({ name: 'x', transactions: long }))),
    ).resolves.toEqual({ imported: false, reason: 'TOURNAMENT_LIST-IMPORT_ERROR-TOO_LONG' });
    const field = Object.keys(update)[0];
    expect(String((errors[0][1] as Error).message)).toMatch(
      new RegExp(
        `^Text too long in the dump: transactions\\.\\d+\\.changes\\..*\\b${field} has \\d+ characters, at most`,
      ),
    );
    expect((await db.getTransactions(ID)).map((t) => t.internalId)).toEqual(stored.map((t) => t.internalId));
  });

  it('refuses a previous-generation export with an overlong name before converting it', async () => {
    const legacy = JSON.parse(readFileSync('engine/test/data/io/legacy_cup.json', 'utf8'));
    legacy.name = 'n'.repeat(201);
    await expect(importer.importFile(file('cup.json', JSON.stringify(legacy)))).resolves.toEqual({
      imported: false,
      reason: 'TOURNAMENT_LIST-IMPORT_ERROR-TOO_LONG',
    });
    expect(String((errors[0][1] as Error).message)).toBe(
      'Text too long in the dump: name has 201 characters, at most 200',
    );
    expect(await db.getTournamentIdsFromTransactions()).toEqual([]);
  });

  it('stores a dump whose name and description are exactly at their limits', async () => {
    const full = await buildTransactions(ID, [
      (manager) => manager.updateTournament({ name: 'n'.repeat(200), description: 'd'.repeat(5000) }),
    ]);
    const dump = JSON.stringify({ name: 'n'.repeat(200), transactions: full });
    await expect(importer.importFile(file('x.json', dump))).resolves.toEqual({ imported: true });
    expect(await db.getTournamentIdsFromTransactions()).toEqual([ID]);
  });

  it('does not import .trovi files, fails loudly on .xml and ignores other names', async () => {
    await expect(importer.importFile(file('cup.trovi', '{}'))).resolves.toEqual({
      imported: false,
      reason: 'TOURNAMENT_LIST-IMPORT_ERROR-TROVI',
    });
    expect(errors).toEqual([[TROVI_NOT_IMPORTABLE, undefined]]);
    await expect(importer.importFile(file('cup.xml', '<x/>'))).rejects.toThrow('Not implemented');
    await expect(importer.importFile(file('cup.txt', '{}'))).resolves.toEqual({
      imported: false,
      reason: 'TOURNAMENT_LIST-IMPORT_ERROR-FILE_TYPE',
    });
    expect(await db.getTournamentIdsFromTransactions()).toEqual([]);
  });
});
