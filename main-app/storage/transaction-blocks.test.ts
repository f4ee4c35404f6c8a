// The log in blocks: the move from one record per transaction, every write path across block
// boundaries, a write that fails half-way, and pages of two versions on the same database.
import { TestBed } from '@angular/core/testing';
import { deleteDB, openDB, type IDBPDatabase } from 'idb';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Transaction } from '@zel/engine';

import type { StoredTransaction } from './stored-transaction';
import { chain, freshIndexedDb, loadTestEngine, storageProviders, tx } from './testing/helpers';
import { BLOCK_SIZE, type StoredBlock } from './transaction-blocks';
import {
  BLOCK_STORE,
  META_STORE,
  TOURNAMENT_INDEX,
  TRANSACTION_STORE,
  TournamentDbService,
  databaseName,
  transactionKey,
} from './tournament-db.service';

const T = 'zel:blockTournament1';
const U = 'zel:blockTournament2';
const NAME = databaseName('table_soccer', 'anonymous');

let db: TournamentDbService;
let made = false;

beforeAll(loadTestEngine);

beforeEach(() => {
  made = false;
  freshIndexedDb();
  storageProviders();
});

afterEach(async () => {
  if (made) await db.close();
});

/** The service, made (and so opening its database) at the first call. */
function service(): TournamentDbService {
  if (!made) db = TestBed.inject(TournamentDbService);
  made = true;
  return db;
}

const stored = (t: Transaction, deleted: 0 | 1 = 0, rev = '1-' + 'a'.repeat(64)): StoredTransaction => ({
  ...t,
  _rev: rev,
  sync: { timestamp: 1_700_000_000_000, deleted, userId: 'anonymous', machineId: 'm1' },
});

const numbersOf = (rows: StoredTransaction[]) => rows.map((r) => `${r.number}${r.sync.deleted ? "'" : ''}`);
const range = (from: number, to: number) => Array.from({ length: to - from }, (_, k) => String(from + k));

/** A database as the version with one record per transaction writes it. */
async function writeRowLayout(rows: unknown[]): Promise<void> {
  const raw = await openDB(NAME, 1, {
    upgrade(database) {
      database.createObjectStore(META_STORE, { keyPath: '_id' });
      const transactions = database.createObjectStore(TRANSACTION_STORE, { keyPath: '_id' });
      transactions.createIndex(TOURNAMENT_INDEX, ['tournamentId', 'sync.deleted', 'number']);
    },
  });
  const write = raw.transaction([TRANSACTION_STORE, META_STORE], 'readwrite');
  for (const row of rows) void write.objectStore(TRANSACTION_STORE).put(row);
  void write.objectStore(META_STORE).put({ _id: T, name: 'Cup', hash: 'h1' });
  await write.done;
  raw.close();
}

/** The tournament's block records, checked to cover its rows in order without overlap. */
async function blocksOf(tournamentId: string): Promise<StoredBlock[]> {
  const raw = await openDB(NAME);
  const blocks = (await raw.getAll(
    BLOCK_STORE,
    IDBKeyRange.bound([tournamentId], [tournamentId, []]),
  )) as StoredBlock[];
  raw.close();
  let last: StoredTransaction | undefined;
  for (const block of blocks) {
    const rows = JSON.parse(block.rows) as StoredTransaction[];
    expect([block.number, block.first, block.size]).toEqual([rows[0].number, rows[0]._id, rows.length]);
    expect(rows.length).toBeLessThanOrEqual(2 * BLOCK_SIZE);
    for (const row of rows) {
      if (last) expect(last.number < row.number || (last.number === row.number && last._id < row._id)).toBe(true);
      last = row;
    }
  }
  return blocks;
}

describe('moving a log of one record per transaction into blocks', () => {
  it('reads the same log after the upgrade and empties the row store', async () => {
    const long = chain(T, 1234).map((t) => stored(t));
    long[7] = stored(chain(T, 8)[7], 1);
    const fork = stored(tx(T, 5, 'f5', 'i4'), 1);
    const other = chain(U, 3).map((t, k) => stored(t, k === 0 ? 1 : 0));
    // A flag stored as a boolean, as rows from the service once came.
    const flagged = { ...other[2], sync: { ...other[2].sync, deleted: true } };
    await writeRowLayout([...long, fork, other[0], other[1], flagged]);

    await service().initializeDatabases();
    const all = await db.getTransactions(T, { includeDeleted: true });
    expect(all.length).toBe(1235);
    expect(all.slice(0, 8).map((r) => r.number)).toEqual([0, 1, 2, 3, 4, 5, 6, 8]);
    expect(numbersOf(all.slice(-2))).toEqual(["5'", "7'"]);
    expect(all[1232]).toEqual(long[1233]);
    expect(await db.getTransactionCount(T)).toBe(1235);
    expect((await db.getLatestTransaction(T))?._id).toBe(transactionKey(T, 1233, 'i1233'));
    expect(numbersOf(await db.getTransactions(U, { includeDeleted: true }))).toEqual(['1', "0'", "2'"]);
    expect((await db.getRemovedFirstTransactions()).map((r) => r._id)).toEqual([transactionKey(U, 0, 'i0')]);
    expect(await db.getTournamentIdsFromTransactions()).toEqual([T, U]);
    expect((await db.listTournamentMeta()).map((m) => m._id)).toEqual([T]);

    expect((await blocksOf(T)).map((b) => b.size)).toEqual([500, 735]);
    const raw = await openDB(NAME);
    expect(raw.version).toBe(2);
    expect(await raw.count(TRANSACTION_STORE)).toBe(0);
    raw.close();
  });

  it('waits for a page of the version before to let go of the database, then moves its rows', async () => {
    await writeRowLayout(chain(T, 3).map((t) => stored(t)));
    // That version only logs when another page wants to upgrade; it keeps the database open.
    let wanted!: () => void;
    const upgradeWanted = new Promise<void>((resolve) => (wanted = resolve));
    const old = await openDB(NAME, 1, { blocking: () => wanted() });
    let opened = false;
    const opening = service()
      .initializeDatabases()
      .then(() => (opened = true));
    await upgradeWanted;
    expect(opened).toBe(false);
    // The old page still reads and writes its layout meanwhile.
    await old.put(TRANSACTION_STORE, stored(tx(T, 3, 'i3', 'i2')));
    old.close();
    await opening;
    expect(numbersOf(await db.getTransactions(T))).toEqual(['0', '1', '2', '3']);
    // The version before cannot open the upgraded database at all.
    await expect(openDB(NAME, 1)).rejects.toThrow(/version/i);
  });

  it('lets go of the database when a newer page upgrades it', async () => {
    await service().initializeDatabases();
    await db.saveTournament(T, chain(T, 2));
    const newer = await openDB(NAME, 3);
    expect(newer.version).toBe(3);
    newer.close();
    // This page's next operation opens again and fails: the database is newer than it knows.
    await expect(db.getTransactions(T)).rejects.toThrow(/version/i);
    // A failed opening is not kept: once the newer database is gone, the next operation opens it anew.
    await deleteDB(NAME);
    expect(await db.getTransactions(T)).toEqual([]);
  });
});

describe('writing the log in blocks', () => {
  beforeEach(() => service().initializeDatabases());

  it('appends one save after another to the last block and splits it when it doubled', async () => {
    const log = chain(T, 2 * BLOCK_SIZE + 3);
    for (let from = 0; from < log.length; from += 97) await db.saveTournament(T, log.slice(from, from + 97));
    expect((await blocksOf(T)).map((b) => b.size)).toEqual([BLOCK_SIZE, BLOCK_SIZE + 3]);
    expect((await db.getTransactions(T)).map((r) => r.internalId)).toEqual(log.map((t) => t.internalId));
    expect(await db.getTransactionCount(T)).toBe(log.length);
    expect((await db.getTransactionsSince(T, 998)).map((r) => r.number)).toEqual([999, 1000, 1001, 1002]);
  });

  it('cuts the log back across blocks and continues it on another branch', async () => {
    await db.saveAllTransactionsFromSync(chain(T, 1250).map((t) => stored(t)));
    const before = await db.getTransactions(T);
    await db.deleteTransactionAfter(T, 450);
    await db.saveTournament(T, chain(T, 460, 'b').slice(451));
    const all = await db.getTransactions(T, { includeDeleted: true });
    expect(all.length).toBe(1259);
    expect(numbersOf(all.slice(449, 462))).toEqual([...range(449, 460), "451'", "452'"]);
    expect(all.slice(0, 451).map((r) => r._rev)).toEqual(before.slice(0, 451).map((r) => r._rev));
    expect(all.slice(451, 460).map((r) => r.internalId)).toEqual(range(451, 460).map((n) => 'b' + n));
    expect((await db.getLatestTransaction(T))?.internalId).toBe('b459');
    expect(numbersOf(await db.getTransactionsSince(T, 457))).toEqual(['458', '459']);
    await blocksOf(T);
  });

  it('finds the latest row in an earlier block when the last blocks are all deleted', async () => {
    await db.saveAllTransactionsFromSync(chain(T, 1600).map((t) => stored(t)));
    await db.deleteTransactionAfter(T, 20);
    expect((await db.getLatestTransaction(T))?.number).toBe(20);
    await db.deleteAllTransactions(T);
    expect(await db.getLatestTransaction(T)).toBeUndefined();
    expect((await db.getRemovedFirstTransactions()).map((r) => r.number)).toEqual([0]);
    await db.restoreTournament(T);
    expect((await db.getTransactions(T)).length).toBe(1600);
  });

  it('puts received rows over stored ones by _id in every block, and finds rows by _id', async () => {
    await db.saveAllTransactionsFromSync([...chain(T, 1300), ...chain(U, 2)].map((t) => stored(t)));
    const again = [3, 700, 1299].map((n) => stored(chain(T, n + 1)[n], 0, '2-' + 'b'.repeat(64)));
    await db.saveAllTransactionsFromSync([...again, stored(tx(T, 1300, 'i1300', 'i1299'))]);
    expect(await db.getTransactionCount(T)).toBe(1301);
    expect(await db.getTransactionCount(U)).toBe(2);
    const ids = [transactionKey(T, 700, 'i700'), 'nope', transactionKey(T, 3, 'i3'), transactionKey(U, 1, 'i1')];
    expect((await db.getTransactionsByIds(ids)).map((r) => [r._id, r._rev[0]])).toEqual([
      [ids[0], '2'],
      [ids[2], '2'],
      [ids[3], '1'],
    ]);
    const rows = await db.getTransactions(T);
    expect(rows.map((r) => r.number)).toEqual(rows.map((_, k) => k));
    await blocksOf(T);
  });

  it('updates, marks and restores rows in middle blocks', async () => {
    await db.saveAllTransactionsFromSync(chain(T, 1200).map((t) => stored(t)));
    const row = (await db.getTransactionsByIds([transactionKey(T, 600, 'i600')]))[0];
    await db.updateTransaction(row._id, { ...row, name: 'RENAMED' });
    await db.markTransactionsAsDeleted([row]);
    const fork = stored(tx(T, 600, 'f600', 'i599'));
    await db.markTransactionsAsNotDeleted([fork]);
    const around = (await db.getTransactions(T, { includeDeleted: true })).filter((r) => r.number === 600);
    expect(around.map((r) => [r.internalId, r.name, r.sync.deleted, r._rev[0]])).toEqual([
      ['f600', 'TEST', 0, '1'],
      ['i600', 'RENAMED', 1, '3'],
    ]);
    await blocksOf(T);
  });

  it('imports a dump over an existing tournament in one write per step', async () => {
    await db.saveTournament(T, chain(T, 3));
    const dump = chain(T, 1100, 'd').map((t) => stored(t, 0, '5-x'));
    await db.importTournamentFromDump({ name: 'Cup', transactions: dump }, true);
    const all = await db.getTransactions(T, { includeDeleted: true });
    expect(all.length).toBe(1103);
    expect(all.slice(0, 1100).every((r) => r.internalId.startsWith('d') && r._rev.startsWith('1-'))).toBe(true);
    expect(numbersOf(all.slice(1100))).toEqual(["0'", "1'", "2'"]);
  });

  it('reads rows a tool stored one per record and moves them into blocks with the next write', async () => {
    await db.saveTournament(T, chain(T, 2));
    const raw: IDBPDatabase = await openDB(NAME);
    await raw.put(TRANSACTION_STORE, stored(tx(T, 2, 'i2', 'i1')));
    await raw.put(TRANSACTION_STORE, stored(tx(T, 1, 'i1', 'i0'), 0, '7-' + 'c'.repeat(64)));
    expect(numbersOf(await db.getTransactions(T))).toEqual(['0', '1', '2']);
    expect(await db.getTransactionCount(T)).toBe(3);
    expect((await db.getLatestTransaction(T))?.number).toBe(2);
    await db.saveTournament(T, [tx(T, 3, 'i3', 'i2')]);
    expect(await raw.count(TRANSACTION_STORE)).toBe(0);
    raw.close();
    const rows = await db.getTransactions(T);
    expect(rows.map((r) => [r.number, r._rev[0]])).toEqual([
      [0, '1'],
      [1, '7'],
      [2, '1'],
      [3, '1'],
    ]);
    expect((await blocksOf(T)).map((b) => b.size)).toEqual([4]);
  });
});

describe('a write that fails', () => {
  beforeEach(() => service().initializeDatabases());

  it('leaves the log as it was when a block cannot be written half-way', async () => {
    await db.saveAllTransactionsFromSync(chain(T, 1100).map((t) => stored(t)));
    const before = await db.getTransactions(T, { includeDeleted: true });
    const seen: string[] = [];
    db.transactionsUpdated$.subscribe((id) => seen.push(id));
    const put = IDBObjectStore.prototype.put;
    let calls = 0;
    const spy = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args) {
      if (++calls === 2) throw new DOMException('The disk is full', 'QuotaExceededError');
      return put.apply(this, args);
    });
    try {
      await expect(db.deleteTransactionAfter(T, 10)).rejects.toThrow('The disk is full');
    } finally {
      spy.mockRestore();
    }
    expect(calls).toBe(2);
    expect(seen).toEqual([]);
    expect(await db.getTransactions(T, { includeDeleted: true })).toEqual(before);
    await blocksOf(T);
  });

  it('writes nothing of a save whose rows cannot be stored', async () => {
    await db.saveTournament(T, chain(T, 2));
    const bad = { ...tx(T, 2, 'i2', 'i1'), changes: [{ value: 1n }] } as unknown as Transaction;
    await expect(db.saveTournament(T, [tx(T, 3, 'i3', 'i2'), bad])).rejects.toThrow(/BigInt/);
    expect(numbersOf(await db.getTransactions(T))).toEqual(['0', '1']);
  });
});
