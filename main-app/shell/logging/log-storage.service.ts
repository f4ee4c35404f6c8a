// The persistent log store: the newest log entries in the indexed database
// `zel-logs`, written once per batch interval. Entries are kept in blocks of up to
// a few hundred (one database record each), so a batch costs a few writes however
// many entries it holds. Batches that cannot be written are parked in local
// storage and retried at the next start. Its own failures go to the console only,
// never through the logger.
import { Injectable, OnDestroy, inject } from '@angular/core';
import {
  openDB,
  unwrap,
  type DBSchema,
  type IDBPDatabase,
  type IDBPObjectStore,
  type IDBPTransaction,
  type StoreNames,
} from 'idb';

import { AppLogger } from '@zel/engine';

import { LOCAL_STORAGE } from '../../storage';
import type { DeferredLogFields, DeferredLogStore } from './database-log-transport';

export type LogLevelText = 'silly' | 'trace' | 'debug' | 'info' | 'warn' | 'error' | 'fatal';

export interface LogEntry {
  /** Creation time (ISO-8601), "-" and up to 6 random characters of 0-9a-z. */
  _id: string;
  timestamp: number;
  level: string;
  message: string;
  meta: Record<string, unknown>;
  loggerName?: string;
  argumentsArray: unknown[];
}

export interface LogStorageConfig {
  maxLogEntries: number;
  batchIntervalMs: number;
  maxLocalStorageEntries: number;
}

export const DEFAULT_LOG_STORAGE_CONFIG: Readonly<LogStorageConfig> = {
  maxLogEntries: 5000,
  batchIntervalMs: 1000,
  maxLocalStorageEntries: 1000,
};

export const LOG_DATABASE = 'zel-logs';
export const LOG_DATABASE_VERSION = 2;
/** The blocks of entries (since version 2). */
export const LOG_BLOCKS = 'logBlocks';
/** Version 1 kept one record per entry in this table; opening migrates them into blocks. */
export const LOG_TABLE_V1 = 'logs';
export const FAILED_LOGS_KEY = 'zel-failed-logs';
/** Entries a block holds at most. */
export const LOG_BLOCK_ENTRIES = 250;

/**
 * A block's key: the time of its oldest and of its newest entry, its number of entries and a
 * random part. The key alone tells the count and the time span, so counting and keeping the
 * limit read only the keys and, at most, the few blocks around the cut-off.
 */
export type LogBlockKey = [oldest: number, newest: number, count: number, id: string];

export interface LogBlock {
  /** The entries in the order written. */
  entries: LogEntry[];
}

interface LogSchema extends DBSchema {
  logBlocks: { key: LogBlockKey; value: LogBlock };
}

type BlockStore = IDBPObjectStore<LogSchema, ['logBlocks'], 'logBlocks', 'readwrite' | 'versionchange'>;

/**
 * The store's plain requests, which carry no promise each: a failing one aborts the
 * transaction, and the transaction's `done` fails then.
 */
const requests = (store: BlockStore): IDBObjectStore => unwrap(store as unknown as IDBPObjectStore);

const blockCount = (key: IDBValidKey): number => (key as LogBlockKey)[2];

function blockKey(entries: readonly LogEntry[]): LogBlockKey {
  let oldest = Infinity;
  let newest = -Infinity;
  for (const entry of entries) {
    if (entry.timestamp < oldest) oldest = entry.timestamp;
    if (entry.timestamp > newest) newest = entry.timestamp;
  }
  return [oldest, newest, entries.length, randomSuffix() + randomSuffix()];
}

/** Writes `entries` as blocks, the first topping up the newest stored block while it has room. */
async function appendBlocks(store: BlockStore, keys: readonly LogBlockKey[], entries: LogEntry[]): Promise<void> {
  let from = 0;
  let last: LogBlockKey | undefined;
  for (const key of keys) if (!last || key[1] > last[1] || (key[1] === last[1] && key[0] > last[0])) last = key;
  if (last && last[2] < LOG_BLOCK_ENTRIES && last[1] <= entries[0].timestamp) {
    const block = await store.get(last);
    if (block) {
      from = Math.min(entries.length, LOG_BLOCK_ENTRIES - last[2]);
      const merged = block.entries.concat(entries.slice(0, from));
      requests(store).delete(last);
      requests(store).put({ entries: merged }, blockKey(merged));
    }
  }
  for (; from < entries.length; from += LOG_BLOCK_ENTRIES) {
    const chunk = entries.slice(from, from + LOG_BLOCK_ENTRIES);
    requests(store).put({ entries: chunk }, blockKey(chunk));
  }
}

/**
 * Keeps the newest `max` entries, plus every entry sharing the time of the `max`-th newest:
 * blocks wholly older than every entry kept are deleted unread; the few blocks around the
 * cut-off are read and written back with their older entries left out. Gives the number deleted.
 */
async function trimBlocks(store: BlockStore, keys: readonly LogBlockKey[], max: number): Promise<number> {
  const total = keys.reduce((sum, key) => sum + key[2], 0);
  if (total <= max) return 0;
  // Oldest first, by the newest entry each block holds.
  const sorted = [...keys].sort((a, b) => a[1] - b[1] || a[0] - b[0]);
  // The oldest entry time among the blocks from i on.
  const oldestFrom: number[] = new Array(sorted.length + 1);
  oldestFrom[sorted.length] = Infinity;
  for (let i = sorted.length - 1; i >= 0; i--) oldestFrom[i] = Math.min(sorted[i][0], oldestFrom[i + 1]);

  let excess = total - max;
  let deleted = 0;
  let i = 0;
  // A block goes unread when its entries are all older than every later one and enough remain.
  for (; i < sorted.length && sorted[i][2] <= excess && sorted[i][1] < oldestFrom[i + 1]; i++) {
    requests(store).delete(sorted[i]);
    excess -= sorted[i][2];
    deleted += sorted[i][2];
  }
  if (excess === 0 || i === sorted.length) return deleted;

  // Read from block i on until the blocks left unread are all newer than everything read and
  // what was read holds more than the excess: the cut-off then lies among the read entries.
  let j = i;
  let readCount = 0;
  let newestRead = -Infinity;
  do {
    readCount += sorted[j][2];
    newestRead = Math.max(newestRead, sorted[j][1]);
    j++;
  } while (j < sorted.length && (readCount <= excess || oldestFrom[j] <= newestRead));
  const read = sorted.slice(i, j);
  const blocks = await Promise.all(read.map((key) => store.get(key)));
  const times = blocks.flatMap((block) => block?.entries.map((entry) => entry.timestamp) ?? []);
  times.sort((a, b) => a - b);
  // Of the read entries `readCount - excess` are kept: the newest ones, and those sharing the cut-off.
  const cutOff = times[Math.max(0, times.length - (readCount - excess))];
  read.forEach((key, n) => {
    const entries = blocks[n]?.entries ?? [];
    if (key[0] >= cutOff) return;
    const kept = entries.filter((entry) => entry.timestamp >= cutOff);
    deleted += entries.length - kept.length;
    requests(store).delete(key);
    if (kept.length > 0) requests(store).put({ entries: kept }, blockKey(kept));
  });
  return deleted;
}

/** Aborts a transaction that may have ended already. */
function abortQuietly(tx: { abort(): void }): void {
  try {
    tx.abort();
  } catch {
    // finished already: nothing of it is left to undo
  }
}

/** The entries of the stored blocks in key order (by `_id`), each once. */
function storedEntries(blocks: readonly LogBlock[]): LogEntry[] {
  const entries = blocks.flatMap((block) => block.entries);
  entries.sort((a, b) => (a._id < b._id ? -1 : a._id > b._id ? 1 : 0));
  // An entry written twice (a retry after a write whose answer was lost) counts once.
  return entries.filter((entry, i) => i === 0 || entry._id !== entries[i - 1]._id);
}

/**
 * Makes or brings the database up to the current version. Version 1 kept one record per entry
 * in `logs`: its entries move into blocks, in key order, and the old table goes, all within the
 * upgrade (a failed upgrade leaves version 1 as it was).
 */
async function upgradeLogDatabase(
  db: IDBPDatabase<LogSchema>,
  oldVersion: number,
  tx: IDBPTransaction<LogSchema, StoreNames<LogSchema>[], 'versionchange'>,
): Promise<void> {
  const blocks = db.createObjectStore(LOG_BLOCKS);
  if (oldVersion < 1) return;
  const names = db.objectStoreNames as DOMStringList;
  if (!names.contains(LOG_TABLE_V1)) return;
  const untyped = tx as unknown as IDBPTransaction<unknown, string[], 'versionchange'>;
  const entries = (await untyped.objectStore(LOG_TABLE_V1).getAll()) as LogEntry[];
  for (let from = 0; from < entries.length; from += LOG_BLOCK_ENTRIES) {
    const chunk = entries.slice(from, from + LOG_BLOCK_ENTRIES);
    blocks.put({ entries: chunk }, blockKey(chunk));
  }
  (db as unknown as IDBPDatabase).deleteObjectStore(LOG_TABLE_V1);
}

function randomSuffix(): string {
  return Math.random().toString(36).slice(2, 8);
}

const BERLIN = new Intl.DateTimeFormat('en-GB', {
  timeZone: 'Europe/Berlin',
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hourCycle: 'h23',
});

/** The last second formatted: entries logged close together share it (an export runs through thousands). */
let lastBerlinSecond = { second: NaN, text: '' };

/** "yyyy-MM-dd HH:mm:ss" in Berlin time. */
export function berlinTime(timestamp: number): string {
  const second = Math.floor(timestamp / 1000);
  if (second === lastBerlinSecond.second) return lastBerlinSecond.text;
  const parts: Record<string, string> = {};
  for (const part of BERLIN.formatToParts(new Date(timestamp))) parts[part.type] = part.value;
  const text = `${parts['year']}-${parts['month']}-${parts['day']} ${parts['hour']}:${parts['minute']}:${parts['second']}`;
  lastBerlinSecond = { second, text };
  return text;
}

const DETAILED_LEVELS = new Set(['warn', 'error', 'fatal']);

/** One line (or, for warnings and errors, a few lines) of the text export. */
export function logEntryText(entry: LogEntry): string {
  const lines = [
    `${berlinTime(entry.timestamp)} - ${entry.level.toUpperCase()} ${entry.loggerName ?? ''} ${entry.message}`,
  ];
  if (DETAILED_LEVELS.has(entry.level)) {
    if (entry.argumentsArray) lines.push('Arguments:', ' ' + safeJson(entry.argumentsArray));
    if (entry.meta) lines.push('Meta:', ' ' + safeJson(entry.meta));
  }
  return lines.join('\n');
}

function safeJson(value: unknown): string {
  try {
    return JSON.stringify(value) ?? 'undefined';
  } catch {
    return '[Circular]';
  }
}

function entryId(timestamp: number): string {
  return `${new Date(timestamp).toISOString()}-${randomSuffix()}`;
}

/**
 * Pending entries, in the order logged, in parallel lists so that a logging call allocates
 * nothing of its own: either a made entry (no maker) or a logger's record with the shared
 * function that makes its fields when the entry is written or exported.
 */
class PendingList {
  items: unknown[] = [];
  makers: Array<DeferredLogFields | undefined> = [];
  times: number[] = [];

  get length(): number {
    return this.items.length;
  }

  push(item: unknown, maker: DeferredLogFields | undefined, timestamp: number): void {
    this.items.push(item);
    this.makers.push(maker);
    this.times.push(timestamp);
  }

  /** The entries; one whose fields cannot be made is reported and left out. */
  made(): LogEntry[] {
    const entries: LogEntry[] = [];
    for (let i = 0; i < this.items.length; i++) {
      const maker = this.makers[i];
      if (maker === undefined) {
        entries.push(this.items[i] as LogEntry);
        continue;
      }
      try {
        const timestamp = this.times[i];
        const fields = maker(this.items[i]);
        const entry: LogEntry = {
          _id: entryId(timestamp),
          timestamp,
          level: fields.level,
          message: fields.message,
          meta: fields.meta,
          argumentsArray: fields.argumentsArray,
        };
        if (fields.loggerName !== undefined) entry.loggerName = fields.loggerName;
        entries.push(entry);
      } catch (error) {
        console.error('DatabaseLogTransport error:', error);
      }
    }
    return entries;
  }

  /** A list of made entries. */
  static of(entries: LogEntry[]): PendingList {
    const list = new PendingList();
    for (const entry of entries) list.push(entry, undefined, entry.timestamp);
    return list;
  }
}

@Injectable({ providedIn: 'root' })
export class LogStorageService implements OnDestroy, DeferredLogStore {
  private configuration: LogStorageConfig = { ...DEFAULT_LOG_STORAGE_CONFIG };
  private pending = new PendingList();
  private timer: ReturnType<typeof setInterval> | undefined;
  private opened: Promise<IDBPDatabase<LogSchema>> | undefined;
  private destroyed = false;
  private readonly storage = inject(LOCAL_STORAGE);
  /** The retry of parked entries started at creation (tests wait for it). */
  readonly ready: Promise<void>;

  constructor() {
    this.startTimer();
    this.ready = this.retryParked();
  }

  get config(): Readonly<LogStorageConfig> {
    return this.configuration;
  }

  configure(changes: Partial<LogStorageConfig>): void {
    this.configuration = { ...this.configuration, ...changes };
    if (changes.batchIntervalMs !== undefined) this.startTimer();
  }

  addLog(
    level: string,
    message: string,
    meta: Record<string, unknown>,
    loggerName: string | undefined,
    argumentsArray: unknown[],
  ): void {
    const timestamp = Date.now();
    const entry: LogEntry = {
      _id: entryId(timestamp),
      timestamp,
      level,
      message,
      meta,
      argumentsArray,
    };
    if (loggerName !== undefined) entry.loggerName = loggerName;
    this.pending.push(entry, undefined, timestamp);
  }

  /**
   * As `addLog`, at the time given (the logger's time of the call) or else taken now; `fields`
   * makes the entry's fields from `record` when the entry is written or exported (one function
   * for every record, so a call allocates nothing).
   */
  addLogLater(record: object, fields: DeferredLogFields, timestamp: number = Date.now()): void {
    this.pending.push(record, fields, timestamp);
  }

  /**
   * Writes the pending entries into the blocks and keeps the limit, both in one transaction;
   * a failed batch is parked in local storage.
   */
  async flush(): Promise<void> {
    if (this.pending.length === 0) return;
    const batch = this.pending.made();
    this.pending = new PendingList();
    if (batch.length === 0) return;
    try {
      await this.insert(batch, true);
    } catch (error) {
      console.error('Failed to save logs to database:', error);
      this.park(batch);
    }
  }

  async getLogCount(): Promise<number> {
    try {
      const keys = await (await this.database()).getAllKeys(LOG_BLOCKS);
      return keys.reduce((sum, key) => sum + blockCount(key), 0);
    } catch (error) {
      console.error('Failed to get log count:', error);
      return 0;
    }
  }

  async clearAllLogs(): Promise<void> {
    try {
      await (await this.database()).clear(LOG_BLOCKS);
    } catch (error) {
      console.error('Failed to clear logs:', error);
    }
  }

  /** Stored entries in key order, then the parked ones, then the pending ones. */
  async exportLogs(): Promise<LogEntry[]> {
    try {
      let stored: LogEntry[] = [];
      try {
        stored = storedEntries(await (await this.database()).getAll(LOG_BLOCKS));
      } catch (error) {
        console.error('Failed to export logs:', error);
      }
      // The pending entries are made once; a later flush writes these same entries.
      const pending = this.pending.made();
      this.pending = PendingList.of(pending);
      return [...stored, ...this.readParked(), ...pending];
    } catch (error) {
      console.error('Failed to export logs:', error);
      return [];
    }
  }

  async exportLogsAsText(): Promise<string> {
    return (await this.exportLogs()).map(logEntryText).join('\n');
  }

  ngOnDestroy(): void {
    this.destroyed = true;
    this.stopTimer();
    this.flush()
      .catch((error) => console.error('Failed to flush logs on destroy:', error))
      .finally(() => this.closeDatabase());
  }

  private startTimer(): void {
    this.stopTimer();
    if (this.destroyed) return;
    this.timer = setInterval(() => {
      this.flush().catch((error) => console.error('Batch log processing failed:', error));
    }, this.configuration.batchIntervalMs);
  }

  private stopTimer(): void {
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
  }

  private database(): Promise<IDBPDatabase<LogSchema>> {
    if (!this.opened) {
      const opening = (async () => {
        if (typeof indexedDB === 'undefined') throw new Error('IndexedDB is not available');
        const db: IDBPDatabase<LogSchema> = await openDB<LogSchema>(LOG_DATABASE, LOG_DATABASE_VERSION, {
          upgrade: (db, oldVersion, _newVersion, tx) => {
            // A failed step aborts the upgrade: the database stays at its old version and data.
            upgradeLogDatabase(db, oldVersion, tx).catch(() => abortQuietly(tx));
          },
          blocked: () => console.warn('The log database waits for other pages to close it'),
          // Another page upgrades the database: this one lets go of it and opens it again at its
          // next write (which fails if the database is now newer than this page knows).
          blocking: () => {
            db.close();
            if (this.opened === opening) this.opened = undefined;
          },
        });
        return db;
      })();
      this.opened = opening;
      // A failed opening is tried again at the next call.
      opening.catch(() => {
        if (this.opened === opening) this.opened = undefined;
      });
    }
    return this.opened;
  }

  private closeDatabase(): void {
    const opened = this.opened;
    this.opened = undefined;
    opened?.then((db) => db.close()).catch(() => undefined);
  }

  /**
   * Stores the entries in one transaction (topping up the newest block when it has room, else
   * in new blocks) and, with `keepLimit`, keeps the limit in the same transaction after them.
   * Fails when the transaction fails: nothing of it is stored then, the blocks stay as they were.
   */
  private async insert(entries: LogEntry[], keepLimit = false): Promise<void> {
    const db = await this.database();
    const tx = db.transaction(LOG_BLOCKS, 'readwrite');
    const writing = (async () => {
      const keys = await tx.store.getAllKeys();
      await appendBlocks(tx.store, keys, entries);
      if (!keepLimit) return 0;
      return this.keepLimit(tx);
    })();
    // A failing request aborts the transaction, and `done` fails then.
    writing.catch(() => abortQuietly(tx));
    await tx.done;
    const count = await writing;
    if (count) console.log(`Rolling log: Deleted ${count} oldest log entries`);
  }

  /**
   * Keeps the newest `maxLogEntries` entries (plus those sharing the cut-off time) within the
   * transaction; gives the number deleted, or undefined when the step failed (reported; a failed
   * request aborts the transaction, whose batch is then parked).
   */
  private async keepLimit(tx: IDBPTransaction<LogSchema, ['logBlocks'], 'readwrite'>): Promise<number | undefined> {
    AppLogger.time('maintainLogLimit');
    try {
      return await trimBlocks(tx.store, await tx.store.getAllKeys(), this.configuration.maxLogEntries);
    } catch (error) {
      console.error('Failed to maintain log limit:', error);
      return undefined;
    } finally {
      AppLogger.timeEnd('maintainLogLimit');
    }
  }

  private readParked(): LogEntry[] {
    try {
      const raw = this.storage.getItem(FAILED_LOGS_KEY);
      if (!raw) return [];
      const list: unknown = JSON.parse(raw);
      return Array.isArray(list) ? (list as LogEntry[]) : [];
    } catch {
      return [];
    }
  }

  private park(batch: LogEntry[]): void {
    try {
      const list = [...this.readParked(), ...batch].slice(-this.configuration.maxLocalStorageEntries);
      this.storage.setItem(FAILED_LOGS_KEY, JSON.stringify(list));
      console.log(`Saved ${batch.length} logs to localStorage (total: ${list.length})`);
    } catch (error) {
      console.error('Failed to save logs to localStorage:', error);
    }
  }

  private async retryParked(): Promise<void> {
    const parked = this.readParked();
    if (parked.length === 0) return;
    console.log(`Loaded ${parked.length} logs from localStorage for retry`);
    try {
      await this.insert(parked, true);
      this.storage.removeItem(FAILED_LOGS_KEY);
      console.log(`Successfully retried ${parked.length} logs from localStorage to database`);
    } catch (error) {
      console.error('LocalStorage retry failed, will try again later:', error);
    }
  }
}
