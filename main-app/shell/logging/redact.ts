// Secrets never reach a log line, the log store or a problem report: values of
// fields with these names are written as "***" wherever they sit in a logged value.
const SECRET_FIELDS = new Set(
  [
    'password',
    'oldPassword',
    'newPassword',
    'passwordRepeat',
    'token',
    'accessToken',
    'idToken',
    'refreshToken',
    'authToken',
    'authorization',
  ].map((name) => name.toLowerCase()),
);

export const REDACTED = '***';
export const CIRCULAR = '[Circular]';
const MAX_DEPTH = 32;

export function isSecretField(name: string): boolean {
  return SECRET_FIELDS.has(name.toLowerCase());
}

/**
 * A plain, cloneable copy of a logged value: secret fields become "***", a
 * reference back to an enclosing object becomes "[Circular]", errors become
 * {name, message, stack, ...their own fields}, functions and symbols their text,
 * big integers their digits. Values with `toJSON` (dates excepted) are copied
 * as that method's result, as JSON would write them.
 */
export function toLoggableValue(value: unknown): unknown {
  return copy(value, [], 0);
}

function copy(value: unknown, ancestors: object[], depth: number): unknown {
  switch (typeof value) {
    case 'bigint':
      return value.toString();
    case 'function':
      return `[Function${value.name ? ' ' + value.name : ''}]`;
    case 'symbol':
      return value.toString();
    case 'object':
      break;
    default:
      return value;
  }
  if (value === null) return null;
  if (value instanceof Date) return new Date(value.getTime());
  if (ancestors.includes(value)) return CIRCULAR;
  if (depth >= MAX_DEPTH) return '[Object]';
  const inner = [...ancestors, value];
  if (Array.isArray(value)) return value.map((item) => copy(item, inner, depth + 1));
  const toJSON = (value as { toJSON?: unknown }).toJSON;
  if (typeof toJSON === 'function') {
    try {
      return copy(toJSON.call(value), inner, depth + 1);
    } catch {
      return String(value);
    }
  }
  const out: Record<string, unknown> = {};
  if (value instanceof Error) {
    out['name'] = value.name;
    out['message'] = value.message;
    if (value.stack) out['stack'] = value.stack;
  }
  for (const key of Object.keys(value)) {
    let field: unknown;
    try {
      field = (value as Record<string, unknown>)[key];
    } catch {
      continue;
    }
    out[key] = isSecretField(key) ? REDACTED : copy(field, inner, depth + 1);
  }
  return out;
}
