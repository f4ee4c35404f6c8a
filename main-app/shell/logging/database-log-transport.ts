// Hands every log record to the log store: its level, formatted message,
// arguments and the logger's metadata. Failures go to the console only.
import type { LogObject, LogTransport } from '@zel/engine';

import { formatLogMessage } from './log-format';
import type { LogStorageService } from './log-storage.service';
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

export class DatabaseLogTransport {
  constructor(private readonly store: Pick<LogStorageService, 'addLog'>) {}

  /** The function to attach to the loggers. */
  readonly transport: LogTransport = (record) => this.write(record);

  write(record: LogObject | Record<string, unknown>): void {
    try {
      const found = findMeta(record as Record<string, unknown>);
      if (!found) {
        console.warn('DatabaseLogTransport: No metadata found in log object');
        return;
      }
      const { key: metaKey, meta } = found;
      const loggerName = meta.name ?? (meta.parentNames?.length ? meta.parentNames.join('.') : undefined);
      const args: unknown[] = [];
      const byKey: Record<string, unknown> = {};
      for (const [key, value] of Object.entries(record)) {
        if (key === metaKey) continue;
        args.push(value);
        byKey[key] = toLoggableValue(value);
      }
      const message = formatLogMessage(args);
      const storedMeta: Record<string, unknown> = {
        ...byKey,
        path: toLoggableValue(meta.path),
        runtime: meta.runtime,
        date: meta.date instanceof Date ? new Date(meta.date.getTime()) : meta.date,
      };
      this.store.addLog(
        (meta.logLevelName || 'info').toLowerCase(),
        message,
        storedMeta,
        loggerName,
        args.map((arg) => toLoggableValue(arg)),
      );
    } catch (error) {
      console.error('DatabaseLogTransport error:', error);
    }
  }
}
