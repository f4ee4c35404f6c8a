import type { Logger } from '@zel/engine';

/**
 * Reads a map stored in the window's session storage as a JSON list of
 * [id, record] pairs. A value that cannot be read is ignored with a warning,
 * so a damaged entry never stops a display window.
 */
export function readStoredPairs<T>(key: string, log: Logger): Map<string, T> {
  const map = new Map<string, T>();
  let text: string | null;
  try {
    text = sessionStorage.getItem(key);
  } catch (error) {
    log.warn(`Could not read ${key} from session storage:`, error);
    return map;
  }
  if (text === null) return map;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    log.warn(`Ignoring unreadable ${key} in session storage:`, error);
    return map;
  }
  if (!Array.isArray(parsed)) {
    log.warn(`Ignoring ${key} in session storage: not a list of [id, value] pairs`);
    return map;
  }
  for (const pair of parsed) {
    if (Array.isArray(pair) && pair.length === 2 && typeof pair[0] === 'string' && isRecord(pair[1])) {
      map.set(pair[0], pair[1] as T);
    } else {
      log.warn(`Ignoring an unreadable entry of ${key} in session storage`);
    }
  }
  return map;
}

export function writeStoredPairs<T>(key: string, map: ReadonlyMap<string, T>, log: Logger): void {
  try {
    sessionStorage.setItem(key, JSON.stringify([...map.entries()]));
  } catch (error) {
    log.warn(`Could not store ${key} in session storage:`, error);
  }
}

function isRecord(value: unknown): boolean {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
