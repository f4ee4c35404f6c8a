// Hands every log record to the log store: its level, formatted message,
// arguments and the logger's metadata. Failures go to the console only.
import type { LogObject, LogTransport } from '@zel/engine';

import { formatLogMessage } from './log-format';
import type { LogEntry } from './log-storage.service';
import { toLoggableValue, valueAtCall } from './redact';

interface RecordMeta {
  logLevelName: string;
  name?: string;
  parentNames?: string[];
  path?: unknown;
  runtime?: string;
  date?: Date;
  time?: number;
}

const isMeta = (value: unknown): boolean =>
  typeof value === 'object' && value !== null && typeof (value as RecordMeta).logLevelName === 'string';

/** The metadata of the loggers' records: a level name and the time as a number. */
const isLoggerMeta = (value: unknown): value is RecordMeta & { time: number } =>
  isMeta(value) && typeof (value as RecordMeta).time === 'number';

/**
 * The key of the record's metadata: `_meta`, which the loggers' records carry, else the first key
 * beginning with "_" whose value names a level.
 */
function findMetaKey(record: Record<string, unknown>): string | undefined {
  if (Object.prototype.hasOwnProperty.call(record, '_meta') && isMeta(record['_meta'])) return '_meta';
  for (const key in record) {
    if (key.charCodeAt(0) !== 95 /* _ */ || !Object.prototype.hasOwnProperty.call(record, key)) continue;
    if (isMeta(record[key])) return key;
  }
  return undefined;
}

/** The fields of the entry of a record, made when the store writes it (not on the logging call). */
export type DeferredLogFields = (
  record: unknown,
) => Pick<LogEntry, 'level' | 'loggerName' | 'message' | 'meta' | 'argumentsArray'>;

export interface DeferredLogStore {
  /** `timestamp`: the time of the call when the record carries it, else the store takes the time. */
  addLogLater(record: object, fields: DeferredLogFields, timestamp?: number): void;
}

export class DatabaseLogTransport {
  constructor(private readonly store: DeferredLogStore) {}

  /** The function to attach to the loggers. */
  readonly transport: LogTransport = (record) => this.write(record);

  /**
   * Appends the record to the store's pending list. Its arguments are kept as they are at the
   * call (objects the caller may change afterwards are copied, see `valueAtCall`); their loggable
   * copies (secrets redacted) and the message are made only when the store writes the batch, so
   * a logging call costs little more than the append. The logger makes a new record for every
   * call and never changes it afterwards.
   */
  write(record: LogObject | Record<string, unknown>): void {
    try {
      // The loggers' own records first: their metadata is under `_meta` and carries the time.
      const meta = (record as Record<string, unknown>)['_meta'] as RecordMeta | undefined;
      if (isLoggerMeta(meta)) {
        this.store.addLogLater(loggerRecordAtCall(record as Record<string, unknown>), entryFields, meta.time);
        return;
      }
      const metaKey = findMetaKey(record as Record<string, unknown>);
      if (metaKey === undefined) {
        console.warn('DatabaseLogTransport: No metadata found in log object');
        return;
      }
      const time = (record[metaKey] as RecordMeta).time;
      this.store.addLogLater(
        atCall(record as Record<string, unknown>, metaKey),
        entryFields,
        typeof time === 'number' ? time : undefined,
      );
    } catch (error) {
      console.error('DatabaseLogTransport error:', error);
    }
  }
}

/** A value the caller may still change after the call. */
const changeable = (value: unknown): value is object =>
  typeof value === 'object' && value !== null && !(value instanceof Error);

/**
 * The record with its arguments as they are now: the record itself when none of them can change,
 * else a copy of it holding copies of those that can (the logger's record stays as it is, other
 * transports see it too). For records of other makers, whose arguments are read by key.
 */
function atCall(record: Record<string, unknown>, metaKey: string): Record<string, unknown> {
  let copied: Record<string, unknown> | undefined;
  for (const key in record) {
    if (key === metaKey || !Object.prototype.hasOwnProperty.call(record, key)) continue;
    const value = record[key];
    if (!changeable(value)) continue;
    copied ??= { ...record };
    copied[key] = valueAtCall(value);
  }
  return copied ?? record;
}

/**
 * `atCall` for a logger's record, which holds exactly the arguments under "0", "1", ... and
 * `_meta`: they are read by position, without listing its keys.
 */
function loggerRecordAtCall(record: Record<string, unknown>): Record<string, unknown> {
  let copied: Record<string, unknown> | undefined;
  const args = record as unknown as ArrayLike<unknown>;
  for (let i = 0; i in record; i++) {
    const value = args[i];
    if (!changeable(value)) continue;
    copied ??= { ...record };
    copied[i] = valueAtCall(value);
  }
  return copied ?? record;
}

const LEVEL_TEXTS = new Map<string, string>();

/** The lower-case level name ("info" for none), made once per name. */
function levelText(name: string): string {
  let text = LEVEL_TEXTS.get(name);
  if (text === undefined) {
    text = (name || 'info').toLowerCase();
    LEVEL_TEXTS.set(name, text);
  }
  return text;
}

/**
 * Level, logger name, message, meta (arguments by key plus `path`, `runtime`, `date`) and the
 * copied arguments of a record the transport took.
 */
function entryFields(value: unknown): ReturnType<DeferredLogFields> {
  const record = value as Record<string, unknown>;
  const metaKey = findMetaKey(record)!;
  const meta = record[metaKey] as RecordMeta;
  const loggerName = meta.name ?? (meta.parentNames?.length ? meta.parentNames.join('.') : undefined);
  const keys: string[] = [];
  const args: unknown[] = [];
  for (const key in record) {
    if (key === metaKey || !Object.prototype.hasOwnProperty.call(record, key)) continue;
    keys.push(key);
    args.push(record[key]);
  }
  const argumentsArray = args.map((arg) => toLoggableValue(arg));
  const byKey: Record<string, unknown> = {};
  keys.forEach((key, i) => (byKey[key] = argumentsArray[i]));
  return {
    level: levelText(meta.logLevelName),
    loggerName,
    message: formatLogMessage(args),
    meta: {
      ...byKey,
      path: toLoggableValue(meta.path),
      runtime: meta.runtime,
      // The logger's records carry the time as a number too: no date made twice.
      date:
        typeof meta.time === 'number'
          ? new Date(meta.time)
          : meta.date instanceof Date
            ? new Date(meta.date.getTime())
            : meta.date,
    },
    argumentsArray,
  };
}
