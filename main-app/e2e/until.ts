// Waiting for a state in the browser tests: a poll of the state itself, never a fixed pause.
// The limit is only there for a state that never comes (or a hung browser): it is generous, and
// the failure names what was awaited and the last value seen.
import { BROWSER_WAIT_MS } from './workers';

/**
 * Waits until `check` gives a truthy value (polling), or, with `done`, until `done` accepts what
 * `check` gave; fails after the suite's limit naming `what` with the last value.
 */
export function until<T>(what: string, check: () => Promise<T | null | undefined | false>): Promise<T>;
export function until<T>(what: string, check: () => Promise<T>, done: (value: T) => boolean): Promise<T>;
export async function until<T>(
  what: string,
  check: () => Promise<T>,
  done: (value: T) => boolean = (value) => !!value,
): Promise<T> {
  const deadline = Date.now() + BROWSER_WAIT_MS;
  for (;;) {
    const last = await check();
    if (done(last)) return last;
    if (Date.now() > deadline)
      throw new Error(`Timed out after ${BROWSER_WAIT_MS / 1000} s waiting for ${what}: ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
