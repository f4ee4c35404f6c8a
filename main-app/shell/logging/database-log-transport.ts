// Hands every log record to the log store: its level, formatted message,
// arguments and the logger's metadata. Failures go to the console only.
import type { LogObject, LogTransport } from '@zel/engine';

import { formatLogMessage } from './log-format';
import type { LogEntry } from './log-storage.service';
import { toLoggableValue } from './redact';

interface RecordMeta {
  logLevelName: string;
  name?: string;
  parentNames?: string[];
  path?: unknown;
  runtime?: string;
  date?: Date;
}

const isMeta = (value: unknown): boolean =>
  typeof value === 'object' && value !== null && typeof (value as RecordMeta).logLevelName === 'string';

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
  addLogLater(record: object, fields: DeferredLogFields): void;
}

export class DatabaseLogTransport {
  constructor(private readonly store: DeferredLogStore) {}

  /** The function to attach to the loggers. */
  readonly transport: LogTransport = (record) => this.write(record);

  /**
   * Appends the record to the store's pending list; its arguments are read and copied (secrets
   * redacted) and its message formatted only when the store writes the batch, so a logging
   * call costs little more than the append. The logger makes a new record for every call and
   * never changes it afterwards.
   */
  write(record: LogObject | Record<string, unknown>): void {
    try {
      if (findMetaKey(record as Record<string, unknown>) === undefined) {
        console.warn('DatabaseLogTransport: No metadata found in log object');
        return;
      }
      this.store.addLogLater(record, entryFields);
    } catch (error) {
      console.error('DatabaseLogTransport error:', error);
    }
  }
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
      date: meta.date instanceof Date ? new Date(meta.date.getTime()) : meta.date,
    },
    argumentsArray,
  };
}
