import { DestroyRef, Injectable, inject } from '@angular/core';
import { openDB, type DBSchema, type IDBPDatabase } from 'idb';
import { Subject, type Observable } from 'rxjs';

import {
  AppLogger,
  sha256Hex,
  type TournamentId,
  type TournamentMeta,
  type Transaction,
  type TransactionChainError,
} from '@zel/engine';

import { AppStateService } from './app-state.service';
import { StorageAppConfig, StorageAuth } from './ports';
import type { StoredTournamentMeta, StoredTransaction, TournamentDump } from './stored-transaction';
import { TimeSyncService } from './time-sync.service';

export const ANONYMOUS_USER_ID = 'anonymous';
export const META_STORE = 'tournamentMeta';
export const TRANSACTION_STORE = 'tournamentTransactions';
/** The compound index (tournamentId, sync.deleted, number) every per-tournament query uses. */
export const TOURNAMENT_INDEX = 'tournamentId_deleted_number';

interface ZelDatabase extends DBSchema {
  tournamentMeta: { key: string; value: StoredTournamentMeta };
  tournamentTransactions: {
    key: string;
    value: StoredTransaction;
    indexes: { tournamentId_deleted_number: [string, number, number] };
  };
}

/** The database of one sport and user. */
export function databaseName(sport: string, userId: string): string {
  return sport === 'table_soccer' ? `zel-database-${userId}` : `zel-database-${sport}-${userId}`;
}

/** The `_id` of a transaction: tournament id, number in 10 digits and internal id, joined by ":". */
export function transactionKey(tournamentId: string, number: number, internalId: string): string {
  return `${tournamentId}:${String(number).padStart(10, '0')}:${internalId}`;
}

function randomUuid(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

/** The deleted flag as the index needs it: the number 0 or 1. */
const deletedFlag = (value: unknown): 0 | 1 => (value === 1 || value === true ? 1 : 0);

// Key ranges of the compound index.
const nonDeleted = (id: string) => IDBKeyRange.bound([id, 0, -Infinity], [id, 0, Infinity]);
const deletedOnly = (id: string) => IDBKeyRange.bound([id, 1, -Infinity], [id, 1, Infinity]);
const allOf = (id: string) => IDBKeyRange.bound([id], [id, []]);
const nonDeletedAfter = (id: string, n: number) => IDBKeyRange.bound([id, 0, n], [id, 0, Infinity], true, false);
/** The keys of the transaction store that begin with the tournament id and ":" (see `transactionKey`). */
const keysOf = (id: string) => IDBKeyRange.bound(`${id}:`, `${id};`, false, true);

/**
 * The local tournament database: every tournament's transaction log and one summary row per
 * tournament, in one database per sport and signed-in user. Rows are never removed from the
 * transaction store; they are flagged deleted with a new revision, so that deletion travels
 * through synchronisation and can be undone.
 */
@Injectable({ providedIn: 'root' })
export class TournamentDbService {
  private readonly logger = AppLogger.get('TournamentDbService');
  private readonly dbLogger = AppLogger.get('DBService');
  private readonly config = inject(StorageAppConfig);
  private readonly clock = inject(TimeSyncService);
  private readonly appState = inject(AppStateService);

  private readonly transactionsChanged = new Subject<TournamentId>();
  private readonly metaChanged = new Subject<TournamentId>();
  /** A tournament id whose stored transactions changed (no replay). */
  readonly transactionsUpdated$: Observable<TournamentId> = this.transactionsChanged.asObservable();
  /** A tournament id whose summary row changed or was deleted (no replay). */
  readonly metaUpdated$: Observable<TournamentId> = this.metaChanged.asObservable();

  private userId = ANONYMOUS_USER_ID;
  private opened: Promise<IDBPDatabase<ZelDatabase>> | undefined;

  constructor() {
    void this.initializeDatabases();
    const subscription = inject(StorageAuth).user$.subscribe((user) => {
      // A refreshed record of the same user keeps the open database (a save may be running on it).
      const id = user?._id || ANONYMOUS_USER_ID;
      if (id !== this.userId) void this.initializeDatabases(id);
    });
    inject(DestroyRef).onDestroy(() => {
      subscription.unsubscribe();
      void this.close();
    });
  }

  /** The user id under which the database is open. */
  get currentUserId(): string {
    return this.userId;
  }

  /** A new revision: the previous one's generation plus 1 (else 1), "-", and 64 random hex digits. */
  static createRevision(previous?: string): string {
    let generation = 1;
    if (previous !== undefined && previous !== null) {
      const head = String(previous).split('-', 1)[0];
      generation = /^\d+$/.test(head) ? Number.parseInt(head, 10) + 1 : 1;
    }
    return `${generation}-${sha256Hex(randomUuid())}`;
  }

  /** Closes the open database and opens the one of the current sport and the given user. */
  async initializeDatabases(userId?: string): Promise<void> {
    const previousUser = this.userId;
    this.userId = userId || ANONYMOUS_USER_ID;
    const previous = this.opened;
    const name = databaseName(this.config.getSport(), this.userId);
    this.opened = (async () => {
      if (previous) {
        (await previous.catch(() => undefined))?.close();
        this.dbLogger.info('Database closed for user ' + previousUser);
      }
      const db = await openDB<ZelDatabase>(name, 1, {
        upgrade(database) {
          database.createObjectStore(META_STORE, { keyPath: '_id' });
          const transactions = database.createObjectStore(TRANSACTION_STORE, { keyPath: '_id' });
          transactions.createIndex(TOURNAMENT_INDEX, ['tournamentId', 'sync.deleted', 'number']);
        },
        blocking: () => this.dbLogger.warn('Another page wants to upgrade ' + name),
      });
      this.dbLogger.info('Database opened: ' + name);
      return db;
    })();
    await this.opened;
  }

  /** Stores each transaction as a new row (see `createRevision`), emitting once per row. */
  saveTournament(tournamentId: TournamentId, transactions: Transaction[]): Promise<StoredTransaction[]> {
    return this.timed('saveTournament', async () => {
      const stored: StoredTransaction[] = [];
      if (transactions.length === 0) return stored;
      const db = await this.database();
      for (const transaction of transactions) {
        try {
          const tx = db.transaction(TRANSACTION_STORE, 'readwrite');
          // Writing over an existing row continues its generation.
          const existing = await tx.store.get(transaction._id);
          const row: StoredTransaction = {
            ...transaction,
            _rev: TournamentDbService.createRevision(existing?._rev),
            sync: this.newSync(0),
          };
          await tx.store.put(row);
          await tx.done;
          stored.push(row);
        } catch (error) {
          this.logger.error(`Error saving transaction ${transaction._id} - ${transaction.name}`, error);
          throw error;
        }
        this.transactionsChanged.next(tournamentId);
      }
      return stored;
    });
  }

  /** Writes the summary row unless hash and last transaction are unchanged and no chain error is given. */
  saveTournamentMeta(
    meta: TournamentMeta,
    lastTransactionNumber: number,
    lastTransactionId: string,
    syncError?: TransactionChainError | null,
  ): Promise<void> {
    return this.timed('saveTournamentMeta', async () => {
      const existing = await this.getTournamentMeta(meta._id);
      if (
        existing &&
        !syncError &&
        existing.hash === meta.hash &&
        existing.lastTransactionNumber === lastTransactionNumber &&
        existing.lastTransactionId === lastTransactionId
      ) {
        this.logger.debug(`Tournament meta ${meta._id} is the same, skipping save`);
        return;
      }
      const row: StoredTournamentMeta = {
        ...meta,
        ownerId: this.userId,
        lastTransactionNumber,
        lastTransactionId,
        syncError: syncError ?? null,
      };
      try {
        await (await this.database()).put(META_STORE, row);
      } catch (error) {
        this.logger.error(`Error saving tournament meta ${meta._id}`, error);
        throw error;
      }
      this.metaChanged.next(meta._id);
    });
  }

  saveTournamentSyncError(tournamentId: TournamentId, syncError: TransactionChainError | null): Promise<void> {
    return this.timed('saveTournamentSyncError', async () => {
      const db = await this.database();
      const tx = db.transaction(META_STORE, 'readwrite');
      const row = await tx.store.get(tournamentId);
      if (!row) {
        tx.abort();
        await tx.done.catch(() => undefined);
        throw new Error('Tournament meta not found');
      }
      row.syncError = syncError;
      await tx.store.put(row);
      await tx.done;
      this.metaChanged.next(tournamentId);
    });
  }

  /** Overwrites a stored row's content, with the next revision and the stored sync data. */
  updateTransaction(id: string, transaction: Transaction): Promise<StoredTransaction> {
    return this.timed('updateTransaction', async () => {
      const db = await this.database();
      const tx = db.transaction(TRANSACTION_STORE, 'readwrite');
      const stored = await tx.store.get(id);
      if (!stored) {
        tx.abort();
        await tx.done.catch(() => undefined);
        throw new Error('Transaction not found');
      }
      const { _rev: _ignoredRev, sync: _ignoredSync, ...content } = transaction as Partial<StoredTransaction>;
      const row = {
        ...content,
        _rev: TournamentDbService.createRevision(stored._rev),
        sync: stored.sync,
      } as StoredTransaction;
      try {
        await tx.store.put(row);
        await tx.done;
      } catch (error) {
        this.logger.error(`Error updating transaction ${id}`, error);
        throw error;
      }
      this.transactionsChanged.next(stored.tournamentId);
      return row;
    });
  }

  listTournamentMeta(): Promise<StoredTournamentMeta[]> {
    return this.timed('listTournamentMeta', async () => (await this.database()).getAll(META_STORE));
  }

  /** The summary row, or nothing (also when the read fails). */
  getTournamentMeta(tournamentId: TournamentId): Promise<StoredTournamentMeta | undefined> {
    return this.timed('getTournamentMeta', async () => {
      try {
        return await (await this.database()).get(META_STORE, tournamentId);
      } catch {
        return undefined;
      }
    });
  }

  deleteTournamentMeta(tournamentId: TournamentId): Promise<void> {
    return this.timed('deleteTournamentMeta', async () => {
      try {
        await (await this.database()).delete(META_STORE, tournamentId);
      } catch (error) {
        this.logger.error(`Error deleting tournament meta ${tournamentId}`, error);
        throw error;
      }
      this.metaChanged.next(tournamentId);
    });
  }

  /** Non-deleted rows by number; with `includeDeleted`, then the deleted rows by number. */
  getTransactions(
    tournamentId: TournamentId,
    options: { includeDeleted?: boolean } = {},
  ): Promise<StoredTransaction[]> {
    return this.timed('getTransactions', async () => {
      const rows = await this.tournamentRows(tournamentId);
      const kept = rows.filter((row) => deletedFlag(row.sync?.deleted) === 0);
      if (!options.includeDeleted) return kept;
      return kept.concat(rows.filter((row) => deletedFlag(row.sync?.deleted) === 1));
    });
  }

  /** The non-deleted row with the highest number (on a fork the last in `_id` order). */
  getLatestTransaction(tournamentId: TournamentId): Promise<StoredTransaction | undefined> {
    return this.timed('getLatestTransaction', async () => {
      const db = await this.database();
      const cursor = await db
        .transaction(TRANSACTION_STORE)
        .store.index(TOURNAMENT_INDEX)
        .openCursor(nonDeleted(tournamentId), 'prev');
      return cursor?.value;
    });
  }

  /** All rows of the tournament, deleted ones included. */
  getTransactionCount(tournamentId: TournamentId): Promise<number> {
    return this.timed('getTransactionCount', async () =>
      (await this.database()).countFromIndex(TRANSACTION_STORE, TOURNAMENT_INDEX, allOf(tournamentId)),
    );
  }

  /** Flags every non-deleted row numbered above n deleted. */
  deleteTransactionAfter(tournamentId: TournamentId, n: number): Promise<void> {
    return this.timed('deleteTransactionAfter', async () => {
      try {
        await this.flagDeletedInBulk(nonDeletedAfter(tournamentId, n));
      } catch (error) {
        this.logger.error(`Error deleting transactions after ${n} for tournament ${tournamentId}`, error);
        throw error;
      }
      this.transactionsChanged.next(tournamentId);
    });
  }

  /** Flags every non-deleted row of the tournament deleted. */
  deleteAllTransactions(tournamentId: TournamentId): Promise<void> {
    return this.timed('deleteAllTransactions', async () => {
      await this.flagDeletedInBulk(nonDeleted(tournamentId));
      this.transactionsChanged.next(tournamentId);
    });
  }

  /** Non-deleted rows numbered above n, ascending. */
  getTransactionsSince(tournamentId: TournamentId, n: number): Promise<StoredTransaction[]> {
    return this.timed('getTransactionsSince', async () =>
      (await this.database()).getAllFromIndex(TRANSACTION_STORE, TOURNAMENT_INDEX, nonDeletedAfter(tournamentId, n)),
    );
  }

  /** The stored rows with these `_id`s (deleted ones too); ids without a row are left out. */
  getTransactionsByIds(ids: readonly string[]): Promise<StoredTransaction[]> {
    return this.timed('getTransactionsByIds', async () => {
      const store = (await this.database()).transaction(TRANSACTION_STORE).store;
      const rows = await Promise.all(ids.map((id) => store.get(id)));
      return rows.filter((row): row is StoredTransaction => row !== undefined);
    });
  }

  /** Stores rows received from the online service as they are, in one bulk write. */
  saveAllTransactionsFromSync(rows: StoredTransaction[]): Promise<void> {
    return this.timed('saveAllTransactionsFromSync', async () => {
      if (rows.length === 0) return;
      try {
        const tx = (await this.database()).transaction(TRANSACTION_STORE, 'readwrite');
        for (const row of rows) {
          // A boolean flag would drop the row out of the index (booleans are no keys).
          const put =
            typeof row.sync?.deleted === 'boolean'
              ? { ...row, sync: { ...row.sync, deleted: deletedFlag(row.sync.deleted) } }
              : row;
          void tx.store.put(put);
        }
        await tx.done;
      } catch (error) {
        this.logger.error('Error saving transactions from sync', error);
        throw error;
      }
      this.transactionsChanged.next(rows[0].tournamentId);
    });
  }

  /** The distinct tournament ids of the transaction store, ascending. */
  getTournamentIdsFromTransactions(): Promise<TournamentId[]> {
    return this.timed('getTournamentIdsFromTransactions', async () => {
      const ids: TournamentId[] = [];
      const index = (await this.database()).transaction(TRANSACTION_STORE).store.index(TOURNAMENT_INDEX);
      let cursor = await index.openKeyCursor();
      while (cursor) {
        const id = (cursor.key as [string, number, number])[0];
        ids.push(id);
        // An array sorts after every number: the next key is the next tournament's first.
        cursor = await cursor.continue([id, []] as unknown as [string, number, number]);
      }
      return ids;
    });
  }

  /** Every tournament's deleted rows numbered 0: the deleted tournaments. */
  getRemovedFirstTransactions(): Promise<StoredTransaction[]> {
    return this.timed('getRemovedFirstTransactions', async () => {
      try {
        const ids = await this.getTournamentIdsFromTransactions();
        const index = (await this.database()).transaction(TRANSACTION_STORE).store.index(TOURNAMENT_INDEX);
        const lists = await Promise.all(ids.map((id) => index.getAll(IDBKeyRange.only([id, 1, 0]))));
        return lists.flat();
      } catch (error) {
        this.logger.error('Error getting removed first transactions', error);
        throw error;
      }
    });
  }

  /** Marks every row of the tournament, deleted or not, as not deleted. */
  restoreTournament(tournamentId: TournamentId): Promise<void> {
    return this.timed('restoreTournament', async () => {
      const rows = await (
        await this.database()
      ).getAllFromIndex(TRANSACTION_STORE, TOURNAMENT_INDEX, deletedOnly(tournamentId));
      await this.markTransactionsAsNotDeleted(rows);
      this.transactionsChanged.next(tournamentId);
    });
  }

  /** Flags the rows to discard deleted, then the rows to keep not deleted. */
  resolveConflicts(tournamentId: TournamentId, keep: StoredTransaction[], discard: StoredTransaction[]): Promise<void> {
    return this.timed('resolveConflicts', async () => {
      await this.markTransactionsAsDeleted(discard);
      await this.markTransactionsAsNotDeleted(keep);
      this.transactionsChanged.next(tournamentId);
    });
  }

  markTransactionsAsDeleted(rows: StoredTransaction[]): Promise<void> {
    return this.timed('markTransactionsAsDeleted', () => this.markOneByOne(rows, 1));
  }

  markTransactionsAsNotDeleted(rows: StoredTransaction[]): Promise<void> {
    return this.timed('markTransactionsAsNotDeleted', () => this.markOneByOne(rows, 0));
  }

  /**
   * Stores a dump's transactions as a tournament. The dump is checked first: every row must
   * belong to the first row's tournament and carry the `_id` its number and internal id give.
   */
  importTournamentFromDump(dump: TournamentDump, overwrite = false): Promise<StoredTransaction[]> {
    return this.timed('importTournamentFromDump', async () => {
      const transactions = Array.isArray(dump?.transactions) ? dump.transactions : [];
      const tournamentId = transactions[0]?.tournamentId;
      if (!tournamentId) throw new Error('No tournament id found in the dump');
      for (const row of transactions) {
        const valid =
          row?.tournamentId === tournamentId &&
          Number.isSafeInteger(row.number) &&
          row.number >= 0 &&
          typeof row.internalId === 'string' &&
          row._id === transactionKey(tournamentId, row.number, row.internalId);
        if (!valid) throw new Error('Invalid transaction in the dump: ' + String(row?._id));
      }
      if (await this.getTournamentMeta(tournamentId)) {
        if (!overwrite) throw new Error('Tournament already exists');
        await this.deleteTournamentMeta(tournamentId);
      }
      if (await this.getLatestTransaction(tournamentId)) {
        if (!overwrite) throw new Error('Tournament already exists');
        await this.deleteAllTransactions(tournamentId);
      }
      return this.saveTournament(tournamentId, transactions);
    });
  }

  /** Closes the open database (application end, tests). */
  async close(): Promise<void> {
    const opened = this.opened;
    this.opened = undefined;
    (await opened?.catch(() => undefined))?.close();
  }

  private database(): Promise<IDBPDatabase<ZelDatabase>> {
    if (!this.opened) return this.initializeDatabases(this.userId).then(() => this.database());
    return this.opened;
  }

  private newSync(deleted: 0 | 1) {
    return {
      timestamp: this.clock.now(),
      deleted,
      userId: this.userId,
      machineId: this.appState.machineId() ?? '',
    };
  }

  /**
   * Every row of the tournament by number (on a fork by internal id), read in one pass over the
   * store's own keys: a row's key begins with its tournament id (`transactionKey`), so no index
   * lookup is needed. The index counts the tournament's rows in the same transaction; a row whose
   * key does not have that form, or that the index leaves out, makes the counts differ (no write
   * stores such rows), and the rows are then read through the index as before.
   */
  private async tournamentRows(tournamentId: TournamentId): Promise<StoredTransaction[]> {
    const store = (await this.database()).transaction(TRANSACTION_STORE).store;
    const [rows, count] = await Promise.all([
      store.getAll(keysOf(tournamentId)),
      store.index(TOURNAMENT_INDEX).count(allOf(tournamentId)),
    ]);
    // Another tournament's id may begin with this one's and ":".
    const own = rows.filter((row) => row.tournamentId === tournamentId);
    if (own.length === count) return own;
    this.logger.warn(`Tournament ${tournamentId} has rows under other keys, reading them through the index`);
    const all = await store.index(TOURNAMENT_INDEX).getAll(allOf(tournamentId));
    return all.sort((a, b) => a.number - b.number || (a._id < b._id ? -1 : a._id > b._id ? 1 : 0));
  }

  private async flagDeletedInBulk(range: IDBKeyRange): Promise<void> {
    const tx = (await this.database()).transaction(TRANSACTION_STORE, 'readwrite');
    const rows = await tx.store.index(TOURNAMENT_INDEX).getAll(range);
    const timestamp = this.clock.now();
    for (const row of rows) {
      row._rev = TournamentDbService.createRevision(row._rev);
      row.sync = { ...row.sync, deleted: 1, timestamp };
      void tx.store.put(row);
    }
    await tx.done;
  }

  private async markOneByOne(rows: StoredTransaction[], deleted: 0 | 1): Promise<void> {
    const db = await this.database();
    for (const given of rows) {
      const tx = db.transaction(TRANSACTION_STORE, 'readwrite');
      const stored = await tx.store.get(given._id);
      let row: StoredTransaction | undefined;
      if (!stored) {
        row = { ...given, _rev: TournamentDbService.createRevision(), sync: this.newSync(deleted) };
      } else if (deletedFlag(stored.sync?.deleted) !== deleted) {
        row = { ...stored, _rev: TournamentDbService.createRevision(stored._rev), sync: { ...stored.sync, deleted } };
      }
      try {
        if (row) await tx.store.put(row);
        await tx.done;
      } catch (error) {
        if (!stored && deleted === 1) {
          this.logger.error(`Error marking transaction ${given._id} as deleted`, error);
          continue;
        }
        throw error;
      }
    }
  }

  private async timed<T>(operation: string, run: () => Promise<T>): Promise<T> {
    const label = 'TournamentDbService-' + operation;
    AppLogger.time(label);
    try {
      return await run();
    } finally {
      AppLogger.timeEnd(label);
    }
  }
}
