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

/**
 * A logged value as it is at the call, for a store that makes its loggable copy later: the
 * loggable copy of the result then equals the one the value gave at the call, whatever the
 * caller changes afterwards. Plain objects and arrays are copied at every level (their own
 * enumerable fields, in order; a field whose reading fails is left out) and dates copied; other
 * objects are made their loggable copy at once. Values that cannot change, and errors (written
 * by their name, message and stack), are kept as they are; nested errors are copied too.
 * Secret fields are written as "***" only when the loggable copy is made.
 */
export function valueAtCall(value: unknown): unknown {
  if (typeof value !== 'object' || value === null || value instanceof Error) return value;
  try {
    return quickCopy(value, 0);
  } catch {
    // a value the quick copy leaves to the exact one, or a field that cannot be read
  }
  try {
    return snapshot(value, 0);
  } finally {
    openObjects.length = 0;
  }
}

/** Thrown by `quickCopy` for a value it leaves to `snapshot`. */
const NOT_QUICK = new Error('not a plain value');

/**
 * The copy of the usual logged value, plain objects, arrays and dates, made by the engine's own
 * shallow copies level by level, without keeping track of the enclosing objects. It throws for a
 * value nested as deep as the limit (a cycle, most likely), an object of another kind and a
 * field whose reading fails: those are left to the exact copy.
 */
function quickCopy(value: object, depth: number): unknown {
  if (depth >= MAX_DEPTH) throw NOT_QUICK;
  if (Array.isArray(value)) {
    const out: unknown[] = value.slice();
    for (let i = 0; i < out.length; i++) {
      const item = out[i];
      if (typeof item === 'object' && item !== null) out[i] = quickCopy(item, depth + 1);
    }
    return out;
  }
  if (value instanceof Date) return new Date(value.getTime());
  const proto: unknown = Object.getPrototypeOf(value);
  if ((proto !== Object.prototype && proto !== null) || typeof (value as { toJSON?: unknown }).toJSON === 'function')
    throw NOT_QUICK;
  const out: Record<string, unknown> = { ...value };
  for (const key in out) {
    const field = out[key];
    if (typeof field === 'object' && field !== null && Object.prototype.hasOwnProperty.call(out, key))
      out[key] = quickCopy(field, depth + 1);
  }
  return out;
}

/** The objects being copied by `valueAtCall`, outermost first (a reference back to one is a cycle). */
const openObjects: object[] = [];

function snapshot(value: unknown, depth: number): unknown {
  if (typeof value !== 'object' || value === null) return value;
  if (openObjects.includes(value)) return CIRCULAR;
  if (depth >= MAX_DEPTH) return '[Object]';
  if (value instanceof Date) return new Date(value.getTime());
  const isArray = Array.isArray(value);
  const proto: unknown = isArray ? undefined : Object.getPrototypeOf(value);
  if (
    !isArray &&
    ((proto !== Object.prototype && proto !== null) || typeof (value as { toJSON?: unknown }).toJSON === 'function')
  ) {
    // Not plain: copied as the loggable copy would copy it here, with the same enclosing objects.
    return copy(value, [...openObjects], depth);
  }
  openObjects.push(value);
  try {
    if (isArray) {
      const items = value as unknown[];
      const out: unknown[] = new Array(items.length);
      for (let i = 0; i < items.length; i++) out[i] = snapshot(items[i], depth + 1);
      return out;
    }
    const out: Record<string, unknown> = {};
    forEachReadableField(value, (key, field) => (out[key] = snapshot(field, depth + 1)));
    return out;
  } finally {
    openObjects.pop();
  }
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
  forEachReadableField(
    value,
    (key, field) => (out[key] = isSecretField(key) ? REDACTED : copy(field, inner, depth + 1)),
  );
  return out;
}

/** Each own enumerable field of the object, in order; a field whose reading fails is left out. */
function forEachReadableField(value: object, each: (key: string, field: unknown) => void): void {
  for (const key of Object.keys(value)) {
    let field: unknown;
    try {
      field = (value as Record<string, unknown>)[key];
    } catch {
      continue;
    }
    each(key, field);
  }
}
