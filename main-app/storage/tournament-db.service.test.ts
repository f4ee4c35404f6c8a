import { TestBed } from '@angular/core/testing';
import { openDB } from 'idb';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { TournamentMeta } from '@zel/engine';

import type { StoredTransaction } from './stored-transaction';
import { chain, freshIndexedDb, loadTestEngine, storageProviders, tx } from './testing/helpers';
import { TimeSyncService } from './time-sync.service';
import { TournamentDbService, databaseName, transactionKey } from './tournament-db.service';

const T = 'zel:dbTournament01';
const U = 'zel:dbTournament02';

let db: TournamentDbService;
let user$: ReturnType<typeof storageProviders>['user$'];

beforeAll(loadTestEngine);

beforeEach(async () => {
  freshIndexedDb();
  ({ user$ } = storageProviders());
  db = TestBed.inject(TournamentDbService);
  TestBed.inject(TimeSyncService).timeDelta = 5000;
  await db.initializeDatabases();
});

afterEach(async () => {
  await db.close();
});

const meta = (id: string, hash: string): TournamentMeta =>
  ({
    _id: id,
    sport: 'table_soccer',
    name: 'Cup',
    disciplines: [],
    numPlayers: 0,
    numTeams: 0,
    state: 'planned',
    stage: 0,
    seriesId: 'none',
    entryFee: false,
    hash,
  }) as TournamentMeta;

const numbersOf = (rows: StoredTransaction[]) => rows.map((r) => `${r.number}${r.sync.deleted ? "'" : ''}`);

describe('TournamentDbService revisions and names', () => {
  it.each([
    [undefined, 1],
    ['7-ab12', 8],
    ['12', 13],
    ['x7-ab12', 1],
    ['-ab12', 1],
  ])('derives the revision after %j with generation %d', (previous, generation) => {
    expect(TournamentDbService.createRevision(previous)).toMatch(new RegExp(`^${generation}-[0-9a-f]{64}$`));
  });

  it('draws a fresh digest every time', () => {
    expect(TournamentDbService.createRevision()).not.toBe(TournamentDbService.createRevision());
  });

  it.each([
    ['table_soccer', 'anonymous', 'zel-database-anonymous'],
    ['table_soccer', 'user-1', 'zel-database-user-1'],
    ['petanque', 'user-1', 'zel-database-petanque-user-1'],
  ])('names the database of %s and %s %s', (sport, user, name) => {
    expect(databaseName(sport, user)).toBe(name);
  });

  it('keeps each user apart and re-opens only when the user id changes', async () => {
    await db.saveTournament(T, chain(T, 1));
    const open = vi.spyOn(db, 'initializeDatabases');
    user$.next({ _id: 'user-1' });
    await vi.waitFor(() => expect(db.currentUserId).toBe('user-1'));
    expect(await db.getTransactions(T)).toEqual([]);
    await db.saveTournament(U, chain(U, 1));
    // A refreshed record of the same user keeps the database open under a running save.
    const saving = db.saveTournament(U, [tx(U, 1, 'i1', 'i0')]);
    user$.next({ _id: 'user-1' });
    await saving;
    expect(open).toHaveBeenCalledTimes(1);
    expect((await db.getTransactions(U)).map((r) => r.sync.userId)).toEqual(['user-1', 'user-1']);
    user$.next(null);
    await vi.waitFor(() => expect(db.currentUserId).toBe('anonymous'));
    expect((await db.getTransactions(T)).map((r) => r.number)).toEqual([0]);
    expect(await db.getTransactions(U)).toEqual([]);
    const names = (await indexedDB.databases()).map((d) => d.name).sort();
    expect(names).toEqual(['zel-database-anonymous', 'zel-database-user-1']);
  });
});

describe('TournamentDbService transactions', () => {
  it('stores each transaction as a generation-1 row with sync data and one notification per row', async () => {
    const seen: string[] = [];
    db.transactionsUpdated$.subscribe((id) => seen.push(id));
    expect(await db.saveTournament(T, [])).toEqual([]);
    expect(seen).toEqual([]);
    const rows = await db.saveTournament(T, chain(T, 3));
    expect(seen).toEqual([T, T, T]);
    expect(rows.map((r) => r._rev)).toEqual(rows.map(() => expect.stringMatching(/^1-[0-9a-f]{64}$/)));
    expect(rows[0].sync).toEqual({ timestamp: expect.any(Number), deleted: 0, userId: 'anonymous', machineId: '' });
    // the synchronised clock, 5 s ahead here
    expect(rows[0].sync.timestamp - Date.now()).toBeGreaterThan(4000);
    expect(await db.getTransactions(T)).toEqual(rows);
  });

  it('continues the generation of a row it writes over', async () => {
    const [first] = await db.saveTournament(T, chain(T, 1));
    await db.deleteAllTransactions(T);
    const [again] = await db.saveTournament(T, chain(T, 1));
    expect(first._rev.startsWith('1-')).toBe(true);
    expect(again._rev.startsWith('3-')).toBe(true);
    expect(again.sync.deleted).toBe(0);
  });

  it('reads by the compound index: non-deleted by number, equal numbers by _id, then deleted', async () => {
    await db.saveTournament(T, [...chain(T, 5), tx(T, 3, 'z3', 'i2'), tx(T, 3, 'a3', 'i2')]);
    await db.saveTournament(U, chain(U, 2));
    await db.markTransactionsAsDeleted((await db.getTransactions(T)).filter((r) => r.internalId === 'i1'));
    const all = await db.getTransactions(T, { includeDeleted: true });
    expect(numbersOf(all)).toEqual(['0', '2', '3', '3', '3', '4', "1'"]);
    expect(all.slice(2, 5).map((r) => r.internalId)).toEqual(['a3', 'i3', 'z3']);
    expect(numbersOf(await db.getTransactions(T))).toEqual(['0', '2', '3', '3', '3', '4']);
    expect(await db.getTransactionCount(T)).toBe(7);
    expect(numbersOf(await db.getTransactionsSince(T, 2))).toEqual(['3', '3', '3', '4']);
    expect(await db.getTournamentIdsFromTransactions()).toEqual([T, U]);
  });

  it('reads a tournament apart from one whose id begins with its id and ":"', async () => {
    const A = 'zel:cup';
    // Its rows' keys begin with "zel:cup:" too.
    const B = 'zel:cup:0000000002';
    await db.saveTournament(B, chain(B, 2));
    await db.saveTournament(A, chain(A, 4));
    await db.deleteTransactionAfter(A, 2);
    expect(numbersOf(await db.getTransactions(A, { includeDeleted: true }))).toEqual(['0', '1', '2', "3'"]);
    expect((await db.getTransactions(A)).map((r) => r.tournamentId)).toEqual([A, A, A]);
    expect((await db.getTransactions(B)).map((r) => [r.tournamentId, r.number])).toEqual([
      [B, 0],
      [B, 1],
    ]);
  });

  it('still reads a row stored under a key of another form, in its place by number', async () => {
    await db.saveTournament(T, chain(T, 3));
    const [first] = await db.getTransactions(T);
    const raw = await openDB(databaseName('table_soccer', 'anonymous'));
    await raw.put('tournamentTransactions', {
      ...first,
      ...tx(T, 1, 'x1', 'i0'),
      _id: 'another-form-x1',
      sync: { ...first.sync, deleted: 0 },
    });
    raw.close();
    const rows = await db.getTransactions(T);
    // Equal numbers by key, as the index orders them.
    expect(rows.map((r) => r._id)).toEqual([
      transactionKey(T, 0, 'i0'),
      'another-form-x1',
      transactionKey(T, 1, 'i1'),
      transactionKey(T, 2, 'i2'),
    ]);
  });

  it('gives the latest non-deleted row, the last by _id on a fork', async () => {
    expect(await db.getLatestTransaction(T)).toBeUndefined();
    await db.saveTournament(T, [...chain(T, 3), tx(T, 3, 'b3', 'i2'), tx(T, 3, 'a3', 'i2')]);
    expect((await db.getLatestTransaction(T))?.internalId).toBe('b3');
    await db.deleteTransactionAfter(T, 2);
    expect((await db.getLatestTransaction(T))?.number).toBe(2);
  });

  it('flags the rows after n deleted in one call and leaves the earlier revisions alone', async () => {
    await db.saveTournament(T, chain(T, 7));
    const before = await db.getTransactions(T);
    const seen: string[] = [];
    db.transactionsUpdated$.subscribe((id) => seen.push(id));
    await db.deleteTransactionAfter(T, 4);
    expect(seen).toEqual([T]);
    const after = await db.getTransactions(T, { includeDeleted: true });
    expect(numbersOf(after)).toEqual(['0', '1', '2', '3', '4', "5'", "6'"]);
    expect(after.slice(0, 5).map((r) => r._rev)).toEqual(before.slice(0, 5).map((r) => r._rev));
    expect(after[5]._rev.startsWith('2-')).toBe(true);
    expect(after[5].sync.timestamp).toBe(after[6].sync.timestamp);
  });

  it('lists deleted tournaments by their transaction 0 and restores both branches of a resolved conflict', async () => {
    await db.saveTournament(T, [...chain(T, 3), tx(T, 2, 'b2', 'i1')]);
    const rows = await db.getTransactions(T);
    await db.resolveConflicts(
      T,
      rows.filter((r) => r.internalId !== 'b2'),
      rows.filter((r) => r.internalId === 'b2'),
    );
    expect(numbersOf(await db.getTransactions(T, { includeDeleted: true }))).toEqual(['0', '1', '2', "2'"]);
    await db.deleteAllTransactions(T);
    expect((await db.getRemovedFirstTransactions()).map((r) => r._id)).toEqual([transactionKey(T, 0, 'i0')]);
    await db.restoreTournament(T);
    expect(numbersOf(await db.getTransactions(T, { includeDeleted: true }))).toEqual(['0', '1', '2', '2']);
    expect(await db.getRemovedFirstTransactions()).toEqual([]);
  });

  it('marks rows one by one, skipping rows already in the wanted state and adding unknown ones', async () => {
    await db.saveTournament(T, chain(T, 2));
    const [zero, one] = await db.getTransactions(T);
    const unknown = {
      ...tx(T, 2, 'i2', 'i1'),
      _rev: '9-x',
      sync: { timestamp: 1, deleted: 0, userId: 'x', machineId: 'y' },
    } as StoredTransaction;
    await db.markTransactionsAsDeleted([one, unknown]);
    await db.markTransactionsAsNotDeleted([zero]);
    const all = await db.getTransactions(T, { includeDeleted: true });
    expect(numbersOf(all)).toEqual(['0', "1'", "2'"]);
    expect(all[0]._rev).toBe(zero._rev);
    expect(all[1]._rev.startsWith('2-')).toBe(true);
    expect(all[1].sync.timestamp).toBe(one.sync.timestamp);
    expect(all[2]._rev.startsWith('1-')).toBe(true);
    expect(all[2].sync).toMatchObject({ deleted: 1, userId: 'anonymous', machineId: '' });
  });

  it('stores rows from sync as received in one write, with a boolean flag turned into its number', async () => {
    const seen: string[] = [];
    db.transactionsUpdated$.subscribe((id) => seen.push(id));
    const received = chain(T, 2).map((t, i) => ({
      ...t,
      _rev: `4-${'a'.repeat(64)}`,
      sync: { timestamp: 7, deleted: (i === 1) as unknown as 0, userId: 'other', machineId: 'm2' },
    })) as StoredTransaction[];
    await db.saveAllTransactionsFromSync([]);
    await db.saveAllTransactionsFromSync(received);
    expect(seen).toEqual([T]);
    const all = await db.getTransactions(T, { includeDeleted: true });
    expect(all.map((r) => [r._rev, r.sync.deleted, r.sync.userId])).toEqual([
      [received[0]._rev, 0, 'other'],
      [received[1]._rev, 1, 'other'],
    ]);
  });

  it('overwrites a row with the next revision and its stored sync data', async () => {
    const [row] = await db.saveTournament(T, chain(T, 1));
    await expect(db.updateTransaction('nope', row)).rejects.toThrow('Transaction not found');
    const updated = await db.updateTransaction(row._id, { ...row, name: 'RENAMED', _rev: '99-x' } as StoredTransaction);
    expect(updated._rev.startsWith('2-')).toBe(true);
    expect(updated.sync).toEqual(row.sync);
    expect((await db.getTransactions(T))[0].name).toBe('RENAMED');
  });
});

describe('TournamentDbService summary rows', () => {
  it('skips an unchanged row and keeps a chain error until the row changes', async () => {
    const seen: string[] = [];
    db.metaUpdated$.subscribe((id) => seen.push(id));
    const error = {
      tournamentId: T,
      errorDetail: 'GAP-IN-TRANSACTION-NUMBERS' as const,
      lastValidTransactionId: 'x',
      lastValidTransactionNumber: 1,
    };
    await db.saveTournamentMeta(meta(T, 'h1'), 3, 'i3', error);
    await db.saveTournamentMeta(meta(T, 'h1'), 3, 'i3');
    expect(seen).toEqual([T]);
    expect((await db.getTournamentMeta(T))?.syncError).toEqual(error);
    await db.saveTournamentMeta(meta(T, 'h2'), 3, 'i3');
    expect(await db.getTournamentMeta(T)).toMatchObject({
      ownerId: 'anonymous',
      lastTransactionNumber: 3,
      lastTransactionId: 'i3',
      syncError: null,
      hash: 'h2',
    });
    await db.saveTournamentSyncError(T, error);
    expect((await db.getTournamentMeta(T))?.syncError).toEqual(error);
    await expect(db.saveTournamentSyncError(U, error)).rejects.toThrow('Tournament meta not found');
    await db.deleteTournamentMeta(T);
    expect(seen).toEqual([T, T, T, T]);
    expect(await db.listTournamentMeta()).toEqual([]);
  });
});

describe('TournamentDbService dump import', () => {
  const dump = (transactions: unknown[]) => ({ name: 'Cup', transactions }) as never;

  it.each([
    ['an empty dump', [], 'No tournament id found in the dump'],
    [
      'a row of another tournament',
      [...chain(T, 1), tx(U, 1, 'i1', 'i0')],
      `Invalid transaction in the dump: ${transactionKey(U, 1, 'i1')}`,
    ],
    [
      'an _id that does not match',
      [...chain(T, 1), { ...tx(T, 1, 'i1', 'i0'), _id: `${T}:1:i1` }],
      `Invalid transaction in the dump: ${T}:1:i1`,
    ],
    [
      'an _id of another internal id',
      [{ ...tx(T, 0, 'i0', null), internalId: 'other' }],
      `Invalid transaction in the dump: ${transactionKey(T, 0, 'i0')}`,
    ],
  ])('refuses %s and stores nothing', async (_case, transactions, message) => {
    await expect(db.importTournamentFromDump(dump(transactions))).rejects.toThrow(message);
    expect(await db.getTransactionCount(T)).toBe(0);
    expect(await db.getTransactionCount(U)).toBe(0);
  });

  it('refuses an existing tournament without overwrite; with it the old rows end deleted or replaced', async () => {
    await db.saveTournament(T, chain(T, 3, 'old'));
    await db.saveTournamentMeta(meta(T, 'h'), 2, 'old2');
    await expect(db.importTournamentFromDump(dump(chain(T, 2)))).rejects.toThrow('Tournament already exists');
    await db.deleteTournamentMeta(T);
    await expect(db.importTournamentFromDump(dump(chain(T, 2)))).rejects.toThrow('Tournament already exists');
    const imported = chain(T, 2, 'old').map((t) => ({ ...t, _rev: '1-dump', sync: { deleted: 1 } }));
    await db.saveTournamentMeta(meta(T, 'h'), 2, 'old2');
    await db.importTournamentFromDump(dump(imported), true);
    expect(await db.getTournamentMeta(T)).toBeUndefined();
    const all = await db.getTransactions(T, { includeDeleted: true });
    expect(numbersOf(all)).toEqual(['0', '1', "2'"]);
    // Rows written over continue their generation, so an old deletion cannot win a later sync.
    expect(all.map((r) => r._rev.split('-')[0])).toEqual(['3', '3', '2']);
  });
});
