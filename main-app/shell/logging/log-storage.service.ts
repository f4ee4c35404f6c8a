// The persistent log store: the newest log entries in the indexed database
// `zel-logs`, written in one bulk insert per batch interval. Batches that
// cannot be written are parked in local storage and retried at the next start.
// Its own failures go to the console only, never through the logger.
import { Injectable, OnDestroy, inject } from '@angular/core';
import { openDB, unwrap, type DBSchema, type IDBPDatabase, type IDBPTransaction } from 'idb';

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
export const LOG_TABLE = 'logs';
export const FAILED_LOGS_KEY = 'zel-failed-logs';
const TIMESTAMP_INDEX = 'timestamp';

interface LogSchema extends DBSchema {
  logs: { key: string; value: LogEntry; indexes: { timestamp: number } };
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

/** "yyyy-MM-dd HH:mm:ss" in Berlin time. */
export function berlinTime(timestamp: number): string {
  const parts: Record<string, string> = {};
  for (const part of BERLIN.formatToParts(new Date(timestamp))) parts[part.type] = part.value;
  return `${parts['year']}-${parts['month']}-${parts['day']} ${parts['hour']}:${parts['minute']}:${parts['second']}`;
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

/** An entry logged but not yet made: its time and level now, its fields when written. */
interface LaterEntry {
  timestamp: number;
  level: string;
  loggerName: string | undefined;
  fields: DeferredLogFields;
}

function entryId(timestamp: number): string {
  return `${new Date(timestamp).toISOString()}-${randomSuffix()}`;
}

/** The entries of a pending list; one whose fields cannot be made is reported and left out. */
function madeEntries(pending: ReadonlyArray<LogEntry | LaterEntry>): LogEntry[] {
  const entries: LogEntry[] = [];
  for (const item of pending) {
    if (!('fields' in item)) {
      entries.push(item);
      continue;
    }
    try {
      const entry: LogEntry = {
        _id: entryId(item.timestamp),
        timestamp: item.timestamp,
        level: item.level,
        ...item.fields(),
      };
      if (item.loggerName !== undefined) entry.loggerName = item.loggerName;
      entries.push(entry);
    } catch (error) {
      console.error('DatabaseLogTransport error:', error);
    }
  }
  return entries;
}

@Injectable({ providedIn: 'root' })
export class LogStorageService implements OnDestroy, DeferredLogStore {
  private configuration: LogStorageConfig = { ...DEFAULT_LOG_STORAGE_CONFIG };
  private pending: Array<LogEntry | LaterEntry> = [];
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
    this.pending.push(entry);
  }

  /** As `addLog`, the time taken now; the fields are made when the entry is written or exported. */
  addLogLater(level: string, loggerName: string | undefined, fields: DeferredLogFields): void {
    this.pending.push({ timestamp: Date.now(), level, loggerName, fields });
  }

  /**
   * Writes the pending entries in one bulk insert and keeps the limit, both in one transaction;
   * a failed batch is parked in local storage.
   */
  async flush(): Promise<void> {
    if (this.pending.length === 0) return;
    const batch = madeEntries(this.pending);
    this.pending = [];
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
      return await (await this.database()).count(LOG_TABLE);
    } catch (error) {
      console.error('Failed to get log count:', error);
      return 0;
    }
  }

  async clearAllLogs(): Promise<void> {
    try {
      await (await this.database()).clear(LOG_TABLE);
    } catch (error) {
      console.error('Failed to clear logs:', error);
    }
  }

  /** Stored entries in key order, then the parked ones, then the pending ones. */
  async exportLogs(): Promise<LogEntry[]> {
    try {
      let stored: LogEntry[] = [];
      try {
        stored = await (await this.database()).getAll(LOG_TABLE);
      } catch (error) {
        console.error('Failed to export logs:', error);
      }
      // The pending entries are made once; a later flush writes these same entries.
      const pending = madeEntries(this.pending);
      this.pending = pending;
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
        return openDB<LogSchema>(LOG_DATABASE, 1, {
          upgrade(db) {
            const store = db.createObjectStore(LOG_TABLE, { keyPath: '_id' });
            store.createIndex(TIMESTAMP_INDEX, TIMESTAMP_INDEX);
          },
        });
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
   * Stores the entries in one transaction and, with `keepLimit`, keeps the limit in the same
   * transaction after them. Fails when the transaction fails (nothing of it is stored then).
   */
  private async insert(entries: LogEntry[], keepLimit = false): Promise<void> {
    const db = await this.database();
    const tx = db.transaction(LOG_TABLE, 'readwrite');
    // put: an entry retried after a write whose answer was lost replaces itself. The plain
    // requests carry no promise each; a failing one aborts the transaction, and `done` fails.
    const store = unwrap(tx.store);
    for (const entry of entries) store.put(entry);
    const deleted = keepLimit ? this.keepLimit(tx) : undefined;
    await tx.done;
    const count = await deleted;
    if (count) console.log(`Rolling log: Deleted ${count} oldest log entries`);
  }

  /**
   * Keeps the newest `maxLogEntries` entries (plus those sharing the cut-off time) within the
   * transaction; gives the number deleted, or undefined when the step failed (reported; a failed
   * request aborts the transaction, whose batch is then parked).
   */
  private async keepLimit(tx: IDBPTransaction<LogSchema, ['logs'], 'readwrite'>): Promise<number | undefined> {
    AppLogger.time('maintainLogLimit');
    try {
      const max = this.configuration.maxLogEntries;
      const count = await tx.store.count();
      if (count <= max) return 0;
      const index = tx.store.index(TIMESTAMP_INDEX);
      let cursor = await index.openKeyCursor(null, 'prev');
      if (cursor && max > 1) cursor = await cursor.advance(max - 1);
      if (!cursor) return 0;
      const cutOff = cursor.key;
      const deleted = await index.count(IDBKeyRange.upperBound(cutOff, true));
      // Keys begin with the creation time, so every older entry has a smaller key.
      if (deleted > 0) await tx.store.delete(IDBKeyRange.upperBound(new Date(cutOff).toISOString(), true));
      return deleted;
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
