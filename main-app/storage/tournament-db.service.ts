import { DestroyRef, Injectable, inject } from '@angular/core';
import { openDB, type DBSchema, type IDBPDatabase, type IDBPTransaction, type StoreNames } from 'idb';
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
import {
  BLOCK_KEY_PATH,
  blockFor,
  blockRows,
  blocksFrom,
  blocksOf,
  compareRows,
  deletedFlag,
  packBlocks,
  rowsOfBlocks,
  type BlockKey,
  type StoredBlock,
} from './transaction-blocks';

export const ANONYMOUS_USER_ID = 'anonymous';
export const META_STORE = 'tournamentMeta';
/** The store of one record per transaction: the layout before blocks, read and emptied into them. */
export const TRANSACTION_STORE = 'tournamentTransactions';
/** The compound index (tournamentId, sync.deleted, number) of the row store. */
export const TOURNAMENT_INDEX = 'tournamentId_deleted_number';
/** The transaction log in blocks of rows (see `transaction-blocks.ts`). */
export const BLOCK_STORE = 'tournamentBlocks';
/** Version 2 keeps the log in blocks. */
export const DATABASE_VERSION = 2;

interface ZelDatabase extends DBSchema {
  tournamentMeta: { key: string; value: StoredTournamentMeta };
  tournamentTransactions: {
    key: string;
    value: StoredTransaction;
    indexes: { tournamentId_deleted_number: [string, number, number] };
  };
  tournamentBlocks: { key: BlockKey; value: StoredBlock };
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

// Key ranges of the compound index of the row store.
const allOf = (id: string) => IDBKeyRange.bound([id], [id, []]);

/** The tournament id and number a well-formed `_id` (see `transactionKey`) carries. */
function keyParts(id: string): { tournamentId: string; number: number } | undefined {
  const match = /^(.*):(\d{10}):[^:]*$/.exec(id) ?? /^(.*):(\d{10}):/.exec(id);
  return match ? { tournamentId: match[1], number: Number(match[2]) } : undefined;
}

/** Rows in log order with `over` put over `rows` by `_id`. */
function overlay(rows: StoredTransaction[], over: readonly StoredTransaction[]): StoredTransaction[] {
  if (over.length === 0) return rows;
  const byId = new Map(rows.map((row) => [row._id, row]));
  for (const row of over) byId.set(row._id, row);
  return [...byId.values()].sort(compareRows);
}

type LogStores = [typeof BLOCK_STORE, typeof TRANSACTION_STORE];
type LogTransaction<Mode extends IDBTransactionMode> = IDBPTransaction<ZelDatabase, LogStores, Mode>;

/**
 * Rows still stored one per record in the row store, the layout before blocks (a tool or an
 * older copy of a database may have put them there). They are read as part of the log, over
 * the blocks, and moved into blocks by the next write of their tournament.
 */
function looseRows(tx: LogTransaction<IDBTransactionMode>, tournamentId: string): Promise<StoredTransaction[]> {
  return tx.objectStore(TRANSACTION_STORE).index(TOURNAMENT_INDEX).getAll(allOf(tournamentId));
}

/**
 * One write to one tournament's log inside one database transaction: the blocks the write
 * touches are read, rows are put over them by `_id`, and `commit` rewrites those blocks (split
 * when they grew too long) and moves loose rows of the tournament into them. Nothing is written
 * before `commit`, and a failure there aborts the whole transaction, so the previous log stays.
 */
class LogEdit {
  private directory: BlockKey[] = [];
  private readonly loaded = new Map<number, StoredTransaction[]>();
  private readonly pending = new Map<number, Map<string, StoredTransaction>>();
  private loose: StoredTransaction[] = [];

  private constructor(
    private readonly tx: LogTransaction<'readwrite'>,
    readonly tournamentId: string,
  ) {}

  static async open(tx: LogTransaction<'readwrite'>, tournamentId: string): Promise<LogEdit> {
    const edit = new LogEdit(tx, tournamentId);
    const [directory, loose] = await Promise.all([
      tx.objectStore(BLOCK_STORE).getAllKeys(blocksOf(tournamentId)),
      looseRows(tx, tournamentId),
    ]);
    edit.directory = directory as BlockKey[];
    edit.loose = loose;
    if (loose.length > 0) {
      await edit.loadAll();
      for (const row of loose) edit.put(row);
    }
    return edit;
  }

  /** Reads the blocks rows with these numbers and `_id`s belong to. */
  loadFor(rows: ReadonlyArray<{ number: number; _id: string }>): Promise<void> {
    return this.load(rows.map((row) => blockFor(this.directory, row.number, row._id)));
  }

  /** Reads the blocks that may hold rows numbered `number` or higher. */
  loadFrom(number: number): Promise<void> {
    const from = Math.max(0, blockFor(this.directory, number, ''));
    return this.load(this.directory.map((_, position) => position).slice(from));
  }

  loadAll(): Promise<void> {
    return this.load(this.directory.map((_, position) => position));
  }

  /** The stored row (over it, one put in this edit), if its block was read. */
  get(number: number, id: string): StoredTransaction | undefined {
    const position = blockFor(this.directory, number, id);
    const put = this.pending.get(position)?.get(id);
    if (put) return put;
    return this.loaded.get(position)?.find((row) => row._id === id);
  }

  /** The rows of the blocks read, in log order, with the rows put in this edit. */
  rows(): StoredTransaction[] {
    const rows: StoredTransaction[] = [];
    for (const position of [...this.loaded.keys()].sort((a, b) => a - b)) rows.push(...this.merged(position));
    return rows.concat(this.pending.has(-1) ? this.merged(-1) : []);
  }

  /** Puts a row over the stored row with its `_id` (or adds it); its block must have been read. */
  put(row: StoredTransaction): void {
    const position = blockFor(this.directory, row.number, row._id);
    if (position >= 0 && !this.loaded.has(position)) throw new Error(`Block of transaction ${row._id} not read`);
    let rows = this.pending.get(position);
    if (!rows) this.pending.set(position, (rows = new Map()));
    rows.set(row._id, row);
  }

  /** Writes the changed blocks and removes the loose rows moved into them. */
  commit(): void {
    const blocks = this.tx.objectStore(BLOCK_STORE);
    // Every new record is made before the first request, so a failing stringify writes nothing.
    const replaced: BlockKey[] = [];
    const written: StoredBlock[] = [];
    for (const position of this.pending.keys()) {
      if (position >= 0) replaced.push(this.directory[position]);
      written.push(...packBlocks(this.tournamentId, this.merged(position)));
    }
    // A failing request aborts the transaction, which the caller awaits; the requests' own
    // failures need no handling beside it.
    const ignore = () => undefined;
    try {
      for (const key of replaced) blocks.delete(key).catch(ignore);
      for (const block of written) blocks.put(block).catch(ignore);
      const rowStore = this.tx.objectStore(TRANSACTION_STORE);
      for (const row of this.loose) rowStore.delete(row._id).catch(ignore);
    } catch (error) {
      this.tx.abort();
      throw error;
    }
  }

  private merged(position: number): StoredTransaction[] {
    const stored = this.loaded.get(position) ?? [];
    const put = this.pending.get(position);
    if (!put) return stored;
    const rest = new Map(put);
    const rows = stored.map((row) => {
      const over = rest.get(row._id);
      if (!over) return row;
      rest.delete(row._id);
      return over;
    });
    if (rest.size === 0) return rows;
    return rows.concat([...rest.values()]).sort(compareRows);
  }

  private async load(positions: number[]): Promise<void> {
    const missing = [...new Set(positions)].filter((position) => position >= 0 && !this.loaded.has(position));
    const store = this.tx.objectStore(BLOCK_STORE);
    const blocks = await Promise.all(missing.map((position) => store.get(this.directory[position])));
    blocks.forEach((block, k) => this.loaded.set(missing[k], block ? blockRows(block) : []));
  }
}

/** Moves every row of the row store into blocks, tournament by tournament, and empties the row store. */
async function moveRowsIntoBlocks(tx: IDBPTransaction<ZelDatabase, StoreNames<ZelDatabase>[], 'versionchange'>) {
  const rowStore = tx.objectStore(TRANSACTION_STORE);
  const rows = await rowStore.getAll();
  if (rows.length === 0) return;
  const byTournament = new Map<string, StoredTransaction[]>();
  // A row without tournament id or number belongs to no log; it stays where it is.
  const kept: StoredTransaction[] = [];
  for (const row of rows) {
    if (typeof row.tournamentId !== 'string' || !Number.isFinite(row.number)) {
      kept.push(row);
      continue;
    }
    const moved = { ...row, sync: { ...row.sync, deleted: deletedFlag(row.sync?.deleted) } };
    const list = byTournament.get(row.tournamentId);
    if (list) list.push(moved);
    else byTournament.set(row.tournamentId, [moved]);
  }
  const blocks = tx.objectStore(BLOCK_STORE);
  const writes: Promise<unknown>[] = [rowStore.clear()];
  for (const row of kept) writes.push(rowStore.put(row));
  for (const [tournamentId, list] of byTournament)
    for (const block of packBlocks(tournamentId, list.sort(compareRows))) writes.push(blocks.put(block));
  await Promise.all(writes);
}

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
    // A failure is logged where the opening is made; the next operation opens again.
    this.initializeDatabases().catch(() => undefined);
    const subscription = inject(StorageAuth).user$.subscribe((user) => {
      // A refreshed record of the same user keeps the open database (a save may be running on it).
      const id = user?._id || ANONYMOUS_USER_ID;
      if (id !== this.userId) this.initializeDatabases(id).catch(() => undefined);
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
    const opening: Promise<IDBPDatabase<ZelDatabase>> = (async () => {
      if (previous) {
        (await previous.catch(() => undefined))?.close();
        this.dbLogger.info('Database closed for user ' + previousUser);
      }
      const logger = this.dbLogger;
      const db = await openDB<ZelDatabase>(name, DATABASE_VERSION, {
        async upgrade(database, oldVersion, _newVersion, tx) {
          if (oldVersion < 1) {
            database.createObjectStore(META_STORE, { keyPath: '_id' });
            const transactions = database.createObjectStore(TRANSACTION_STORE, { keyPath: '_id' });
            transactions.createIndex(TOURNAMENT_INDEX, ['tournamentId', 'sync.deleted', 'number']);
          }
          if (oldVersion < 2) {
            database.createObjectStore(BLOCK_STORE, { keyPath: BLOCK_KEY_PATH });
            // Moves the rows into blocks inside the upgrade: if it fails, the database stays at
            // the version before, with every row where it was.
            try {
              await moveRowsIntoBlocks(tx);
            } catch (error) {
              logger.error('Moving the transactions into blocks failed', error);
              try {
                tx.abort();
              } catch {
                // the failed request has aborted the upgrade already
              }
            }
          }
        },
        blocked: () => this.dbLogger.warn('Waiting for other pages to close ' + name),
        // Another page upgrades the database: this one lets go of it and opens it again at its
        // next operation (which fails if the database is now newer than this page knows).
        blocking: () => {
          this.dbLogger.warn('Another page wants to upgrade ' + name);
          db.close();
          if (this.opened === opening) this.opened = undefined;
        },
      });
      this.dbLogger.info('Database opened: ' + name);
      return db;
    })();
    this.opened = opening;
    // A failed opening is not kept: the next operation tries again.
    opening.catch((error: unknown) => {
      this.dbLogger.error('Opening the database failed: ' + name, error);
      if (this.opened === opening) this.opened = undefined;
    });
    await opening;
  }

  /**
   * Stores each transaction as a new row (see `createRevision`), all in one write, then emits
   * once per row. Writing over an existing row continues its generation.
   */
  saveTournament(tournamentId: TournamentId, transactions: Transaction[]): Promise<StoredTransaction[]> {
    return this.timed('saveTournament', async () => {
      const stored: StoredTransaction[] = [];
      if (transactions.length === 0) return stored;
      try {
        await this.editLog(tournamentId, async (log) => {
          await log.loadFor(transactions);
          for (const transaction of transactions) {
            const existing = log.get(transaction.number, transaction._id);
            const row: StoredTransaction = {
              ...transaction,
              _rev: TournamentDbService.createRevision(existing?._rev),
              sync: this.newSync(0),
            };
            log.put(row);
            stored.push(row);
          }
        });
      } catch (error) {
        const first = transactions[0];
        this.logger.error(`Error saving transaction ${first._id} - ${first.name}`, error);
        throw error;
      }
      for (let k = 0; k < stored.length; ++k) this.transactionsChanged.next(tournamentId);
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
      const where = keyParts(id) ?? { tournamentId: transaction.tournamentId, number: transaction.number };
      let found = false;
      let row: StoredTransaction;
      try {
        row = await this.editLog(where.tournamentId, async (log) => {
          await log.loadFor([{ number: where.number, _id: id }]);
          const stored = log.get(where.number, id);
          if (!stored) throw new Error('Transaction not found');
          const { _rev: _ignoredRev, sync: _ignoredSync, ...content } = transaction as Partial<StoredTransaction>;
          const updated = {
            ...content,
            _rev: TournamentDbService.createRevision(stored._rev),
            sync: stored.sync,
          } as StoredTransaction;
          log.put(updated);
          found = true;
          return updated;
        });
      } catch (error) {
        if (!found) throw error;
        this.logger.error(`Error updating transaction ${id}`, error);
        throw error;
      }
      this.transactionsChanged.next(row.tournamentId);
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
      const rows = await this.readLog(tournamentId, (tx) => tx.objectStore(BLOCK_STORE).getAll(blocksOf(tournamentId)));
      const kept = rows.filter((row) => deletedFlag(row.sync?.deleted) === 0);
      if (!options.includeDeleted) return kept;
      return kept.concat(rows.filter((row) => deletedFlag(row.sync?.deleted) === 1));
    });
  }

  /** The non-deleted row with the highest number (on a fork the last in `_id` order). */
  getLatestTransaction(tournamentId: TournamentId): Promise<StoredTransaction | undefined> {
    return this.timed('getLatestTransaction', async () => {
      const tx = (await this.database()).transaction([BLOCK_STORE, TRANSACTION_STORE]);
      const loose = await looseRows(tx, tournamentId);
      const latest = (rows: StoredTransaction[]) => {
        for (let k = rows.length - 1; k >= 0; --k) if (deletedFlag(rows[k].sync?.deleted) === 0) return rows[k];
        return undefined;
      };
      if (loose.length > 0)
        return latest(overlay(rowsOfBlocks(await tx.objectStore(BLOCK_STORE).getAll(blocksOf(tournamentId))), loose));
      // From the last block back to the first with a row not deleted.
      let cursor = await tx.objectStore(BLOCK_STORE).openCursor(blocksOf(tournamentId), 'prev');
      while (cursor) {
        const row = latest(blockRows(cursor.value));
        if (row) return row;
        cursor = await cursor.continue();
      }
      return undefined;
    });
  }

  /** All rows of the tournament, deleted ones included. */
  getTransactionCount(tournamentId: TournamentId): Promise<number> {
    return this.timed('getTransactionCount', async () => {
      const tx = (await this.database()).transaction([BLOCK_STORE, TRANSACTION_STORE]);
      const [keys, loose] = await Promise.all([
        tx.objectStore(BLOCK_STORE).getAllKeys(blocksOf(tournamentId)),
        looseRows(tx, tournamentId),
      ]);
      if (loose.length > 0)
        return overlay(rowsOfBlocks(await tx.objectStore(BLOCK_STORE).getAll(blocksOf(tournamentId))), loose).length;
      return keys.reduce((sum, key) => sum + (key as BlockKey)[3], 0);
    });
  }

  /** Flags every non-deleted row numbered above n deleted. */
  deleteTransactionAfter(tournamentId: TournamentId, n: number): Promise<void> {
    return this.timed('deleteTransactionAfter', async () => {
      try {
        await this.flagDeletedInBulk(tournamentId, n);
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
      await this.flagDeletedInBulk(tournamentId, -Infinity);
      this.transactionsChanged.next(tournamentId);
    });
  }

  /** Non-deleted rows numbered above n, ascending. */
  getTransactionsSince(tournamentId: TournamentId, n: number): Promise<StoredTransaction[]> {
    return this.timed('getTransactionsSince', async () => {
      const rows = await this.readLog(tournamentId, async (tx) => {
        const blocks = tx.objectStore(BLOCK_STORE);
        const directory = (await blocks.getAllKeys(blocksOf(tournamentId))) as BlockKey[];
        const from = blockFor(directory, n + 1, '');
        return from < 0 ? [] : blocks.getAll(blocksFrom(directory[from]));
      });
      return rows.filter((row) => row.number > n && deletedFlag(row.sync?.deleted) === 0);
    });
  }

  /** The stored rows with these `_id`s (deleted ones too); ids without a row are left out. */
  getTransactionsByIds(ids: readonly string[]): Promise<StoredTransaction[]> {
    return this.timed('getTransactionsByIds', async () => {
      const tx = (await this.database()).transaction([BLOCK_STORE, TRANSACTION_STORE]);
      const blocks = tx.objectStore(BLOCK_STORE);
      const rowStore = tx.objectStore(TRANSACTION_STORE);
      const tournaments = new Map<string, BlockKey[]>();
      for (const id of ids) {
        const where = keyParts(id);
        if (where && !tournaments.has(where.tournamentId))
          tournaments.set(where.tournamentId, (await blocks.getAllKeys(blocksOf(where.tournamentId))) as BlockKey[]);
      }
      const read = new Map<string, Promise<StoredTransaction[]>>();
      const rows = await Promise.all(
        ids.map(async (id) => {
          const loose = await rowStore.get(id);
          if (loose) return loose;
          const where = keyParts(id);
          const directory = where && tournaments.get(where.tournamentId);
          if (!where || !directory) return undefined;
          const position = blockFor(directory, where.number, id);
          if (position < 0) return undefined;
          const key = directory[position];
          const cacheKey = JSON.stringify(key);
          let blockRowsRead = read.get(cacheKey);
          if (!blockRowsRead) {
            blockRowsRead = blocks.get(key).then((block) => (block ? blockRows(block) : []));
            read.set(cacheKey, blockRowsRead);
          }
          return (await blockRowsRead).find((row) => row._id === id);
        }),
      );
      return rows.filter((row): row is StoredTransaction => row !== undefined);
    });
  }

  /** Stores rows received from the online service as they are, in one bulk write. */
  saveAllTransactionsFromSync(rows: StoredTransaction[]): Promise<void> {
    return this.timed('saveAllTransactionsFromSync', async () => {
      if (rows.length === 0) return;
      try {
        const byTournament = new Map<string, StoredTransaction[]>();
        for (const row of rows) {
          // The flag is a number in every stored row, also when it came as a boolean.
          const put =
            typeof row.sync?.deleted === 'boolean'
              ? { ...row, sync: { ...row.sync, deleted: deletedFlag(row.sync.deleted) } }
              : row;
          const list = byTournament.get(row.tournamentId);
          if (list) list.push(put);
          else byTournament.set(row.tournamentId, [put]);
        }
        await this.editLogs([...byTournament.keys()], async (logs) => {
          for (const [k, list] of [...byTournament.values()].entries()) {
            await logs[k].loadFor(list);
            for (const row of list) logs[k].put(row);
          }
        });
      } catch (error) {
        this.logger.error('Error saving transactions from sync', error);
        throw error;
      }
      this.transactionsChanged.next(rows[0].tournamentId);
    });
  }

  /** The distinct tournament ids of the transaction log, ascending. */
  getTournamentIdsFromTransactions(): Promise<TournamentId[]> {
    return this.timed('getTournamentIdsFromTransactions', async () => {
      const tx = (await this.database()).transaction([BLOCK_STORE, TRANSACTION_STORE]);
      const ids = new Set<TournamentId>();
      let blocks = await tx.objectStore(BLOCK_STORE).openKeyCursor();
      while (blocks) {
        const id = (blocks.key as BlockKey)[0];
        ids.add(id);
        // An array sorts after every number: the next key is the next tournament's first.
        blocks = await blocks.continue([id, []] as unknown as BlockKey);
      }
      let rows = await tx.objectStore(TRANSACTION_STORE).index(TOURNAMENT_INDEX).openKeyCursor();
      while (rows) {
        const id = (rows.key as [string, number, number])[0];
        ids.add(id);
        rows = await rows.continue([id, []] as unknown as [string, number, number]);
      }
      return [...ids].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    });
  }

  /** Every tournament's deleted rows numbered 0: the deleted tournaments. */
  getRemovedFirstTransactions(): Promise<StoredTransaction[]> {
    return this.timed('getRemovedFirstTransactions', async () => {
      try {
        const ids = await this.getTournamentIdsFromTransactions();
        const lists = await Promise.all(
          ids.map((id) =>
            // Rows numbered 0 lie in the blocks whose first row is numbered 0.
            this.readLog(id, (tx) => tx.objectStore(BLOCK_STORE).getAll(IDBKeyRange.bound([id, 0], [id, 0, []]))),
          ),
        );
        return lists.flat().filter((row) => row.number === 0 && deletedFlag(row.sync?.deleted) === 1);
      } catch (error) {
        this.logger.error('Error getting removed first transactions', error);
        throw error;
      }
    });
  }

  /** Marks every row of the tournament, deleted or not, as not deleted. */
  restoreTournament(tournamentId: TournamentId): Promise<void> {
    return this.timed('restoreTournament', async () => {
      await this.editLog(tournamentId, async (log) => {
        await log.loadAll();
        for (const row of log.rows())
          if (deletedFlag(row.sync?.deleted) === 1)
            log.put({ ...row, _rev: TournamentDbService.createRevision(row._rev), sync: { ...row.sync, deleted: 0 } });
      });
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
   * Rows of the tournament's log in log order, from the blocks `read` gives, with the loose rows
   * of the tournament (the layout before blocks) over them.
   */
  private async readLog(
    tournamentId: TournamentId,
    read: (tx: LogTransaction<'readonly'>) => Promise<StoredBlock[]>,
  ): Promise<StoredTransaction[]> {
    const tx = (await this.database()).transaction([BLOCK_STORE, TRANSACTION_STORE]);
    const [blocks, loose] = await Promise.all([read(tx), looseRows(tx, tournamentId)]);
    return overlay(rowsOfBlocks(blocks), loose);
  }

  /** One write to a tournament's log: `edit` reads and puts rows, then the changes are written at once. */
  private editLog<T>(tournamentId: TournamentId, edit: (log: LogEdit) => Promise<T>): Promise<T> {
    return this.editLogs([tournamentId], ([log]) => edit(log));
  }

  /** One write to several tournaments' logs in one database transaction. */
  private async editLogs<T>(tournamentIds: TournamentId[], edit: (logs: LogEdit[]) => Promise<T>): Promise<T> {
    const tx = (await this.database()).transaction([BLOCK_STORE, TRANSACTION_STORE], 'readwrite');
    let result: T;
    try {
      const logs = await Promise.all(tournamentIds.map((id) => LogEdit.open(tx, id)));
      result = await edit(logs);
      for (const log of logs) log.commit();
    } catch (error) {
      try {
        tx.abort();
      } catch {
        // Already aborted by the failing request.
      }
      await tx.done.catch(() => undefined);
      throw error;
    }
    await tx.done;
    return result;
  }

  /** Flags the non-deleted rows numbered above n deleted, with one time for all. */
  private async flagDeletedInBulk(tournamentId: TournamentId, n: number): Promise<void> {
    const timestamp = this.clock.now();
    await this.editLog(tournamentId, async (log) => {
      await (n === -Infinity ? log.loadAll() : log.loadFrom(n + 1));
      for (const row of log.rows())
        if (row.number > n && deletedFlag(row.sync?.deleted) === 0)
          log.put({
            ...row,
            _rev: TournamentDbService.createRevision(row._rev),
            sync: { ...row.sync, deleted: 1, timestamp },
          });
    });
  }

  private async markOneByOne(rows: StoredTransaction[], deleted: 0 | 1): Promise<void> {
    for (const given of rows) {
      let added = false;
      try {
        await this.editLog(given.tournamentId, async (log) => {
          await log.loadFor([given]);
          const stored = log.get(given.number, given._id);
          if (!stored) {
            added = true;
            log.put({ ...given, _rev: TournamentDbService.createRevision(), sync: this.newSync(deleted) });
          } else if (deletedFlag(stored.sync?.deleted) !== deleted) {
            log.put({
              ...stored,
              _rev: TournamentDbService.createRevision(stored._rev),
              sync: { ...stored.sync, deleted },
            });
          }
        });
      } catch (error) {
        if (added && deleted === 1) {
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
