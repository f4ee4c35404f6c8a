import { Injectable, signal } from '@angular/core';

/** The last uncaught error, kept in memory until the next one. */
export interface LastErrorRecord {
  name: string;
  message: string;
  stack?: string;
  time: string;
  url: string;
}

const STACK_LIMIT = 4000;

function errorName(error: unknown): string {
  if (error instanceof Error) return error.name;
  if (typeof ErrorEvent !== 'undefined' && error instanceof ErrorEvent) return 'ErrorEvent';
  if (error === null) return 'null';
  if (typeof error === 'object') return (error as object).constructor?.name ?? 'Object';
  return typeof error;
}

function errorStack(error: unknown): string | undefined {
  const stack =
    error instanceof Error
      ? error.stack
      : typeof ErrorEvent !== 'undefined' && error instanceof ErrorEvent && error.error instanceof Error
        ? error.error.stack
        : undefined;
  return typeof stack === 'string' && stack.length > 0 ? stack.slice(0, STACK_LIMIT) : undefined;
}

@Injectable({ providedIn: 'root' })
export class LastErrorService {
  private readonly last = signal<LastErrorRecord | undefined>(undefined);
  readonly lastError = this.last.asReadonly();

  record(error: unknown, message: string): LastErrorRecord {
    const record: LastErrorRecord = {
      name: errorName(error),
      message,
      time: new Date().toISOString(),
      url: globalThis.location?.href ?? '',
    };
    const stack = errorStack(error);
    if (stack !== undefined) record.stack = stack;
    this.last.set(record);
    return record;
  }
}
