// Waiting for a state in the browser tests: a poll of the state itself, never a fixed pause.
// The limit is only there for a state that never comes (or a hung browser): it is generous, and
// the failure names what was awaited and the last value seen.
import { BROWSER_WAIT_MS } from './workers';

/** Waits until `check` gives a truthy value (polling), or fails after `ms` naming `what` with the last value. */
export async function until<T>(
  what: string,
  check: () => Promise<T | null | undefined | false>,
  ms = BROWSER_WAIT_MS,
): Promise<T> {
  const deadline = Date.now() + ms;
  let last: T | null | undefined | false;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > deadline)
      throw new Error(`Timed out after ${ms / 1000} s waiting for ${what}: ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
