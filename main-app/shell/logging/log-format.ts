// The text of one log call: printf-style placeholders in a first string
// argument, every other argument in its text form.
import { toLoggableValue } from './redact';

/** The text form of one logged value (secret fields written as "***"). */
export function logText(value: unknown): string {
  if (value === null) return 'null';
  if (value === undefined) return 'undefined';
  switch (typeof value) {
    case 'string':
      return value;
    case 'number':
    case 'boolean':
    case 'bigint':
      return String(value);
  }
  if (value instanceof Error) {
    const head = `${value.name}: ${value.message}`;
    return value.stack ? `${head}\n${value.stack}` : head;
  }
  try {
    const json = JSON.stringify(toLoggableValue(value), null, 2);
    if (json !== undefined) return json;
  } catch {
    // falls through to the plain conversion
  }
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

function jsonText(value: unknown): string {
  try {
    return JSON.stringify(toLoggableValue(value)) ?? String(value);
  } catch {
    return '[Circular]';
  }
}

/** The message of a log call with these arguments. */
export function formatLogMessage(args: readonly unknown[]): string {
  if (args.length === 0) return '';
  const [first, ...rest] = args;
  if (typeof first !== 'string') return args.map(logText).join(' ');
  let next = 0;
  const message = first.replace(/%([sdj%])/g, (match, kind: string) => {
    if (kind === '%') return '%';
    if (next >= rest.length) return match;
    const arg = rest[next++];
    if (kind === 's') return logText(arg);
    if (kind === 'd') return numericText(arg);
    return jsonText(arg);
  });
  const left = rest.slice(next).map(logText);
  return left.length > 0 ? `${message} ${left.join(' ')}` : message;
}

function numericText(value: unknown): string {
  try {
    return String(Number(value));
  } catch {
    return 'NaN';
  }
}
