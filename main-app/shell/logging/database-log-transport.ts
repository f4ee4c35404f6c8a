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

function findMeta(record: Record<string, unknown>): { key: string; meta: RecordMeta } | undefined {
  for (const [key, value] of Object.entries(record)) {
    if (!key.startsWith('_') || typeof value !== 'object' || value === null) continue;
    if (typeof (value as RecordMeta).logLevelName === 'string') return { key, meta: value as RecordMeta };
  }
  return undefined;
}

/** The fields of an entry, made when the store writes it (not on the logging call). */
export type DeferredLogFields = () => Pick<LogEntry, 'message' | 'meta' | 'argumentsArray'>;

export interface DeferredLogStore {
  addLogLater(level: string, loggerName: string | undefined, fields: DeferredLogFields): void;
}

export class DatabaseLogTransport {
  constructor(private readonly store: DeferredLogStore) {}

  /** The function to attach to the loggers. */
  readonly transport: LogTransport = (record) => this.write(record);

  /**
   * Appends the record to the store's pending list; its arguments are copied (secrets
   * redacted) and its message formatted only when the store writes the batch, so a logging
   * call costs little more than the append.
   */
  write(record: LogObject | Record<string, unknown>): void {
    try {
      const found = findMeta(record as Record<string, unknown>);
      if (!found) {
        console.warn('DatabaseLogTransport: No metadata found in log object');
        return;
      }
      const { key: metaKey, meta } = found;
      const loggerName = meta.name ?? (meta.parentNames?.length ? meta.parentNames.join('.') : undefined);
      const keys: string[] = [];
      const args: unknown[] = [];
      for (const key in record) {
        if (key === metaKey || !Object.prototype.hasOwnProperty.call(record, key)) continue;
        keys.push(key);
        args.push((record as Record<string, unknown>)[key]);
      }
      this.store.addLogLater((meta.logLevelName || 'info').toLowerCase(), loggerName, () =>
        entryFields(keys, args, meta),
      );
    } catch (error) {
      console.error('DatabaseLogTransport error:', error);
    }
  }
}

/** Message, meta (arguments by key plus `path`, `runtime`, `date`) and the copied arguments. */
function entryFields(keys: string[], args: unknown[], meta: RecordMeta): ReturnType<DeferredLogFields> {
  const argumentsArray = args.map((arg) => toLoggableValue(arg));
  const byKey: Record<string, unknown> = {};
  keys.forEach((key, i) => (byKey[key] = argumentsArray[i]));
  return {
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
