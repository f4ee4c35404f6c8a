// How the browser suite uses the machine: the cores this run may use (ZEL_TEST_CORES from
// scripts/test-all.sh, else those of the process, so `taskset` counts), and from them the
// number of test files run at once. Each running file keeps its Chromium renderer, its local
// service and the test's own process busy: half the cores each, at most four at once; one
// after another on two cores.
import { availableParallelism } from 'node:os';

export function testCores(): number {
  const given = Number(process.env['ZEL_TEST_CORES']);
  return Number.isInteger(given) && given > 0 ? given : availableParallelism();
}

export function browserWorkers(cores = testCores()): number {
  return Math.max(1, Math.min(4, Math.floor(cores / 2)));
}

/**
 * How long a browser step (a navigation, an action, a wait for an element, a poll) may take before
 * it fails naming what it waited for. Every wait ends as soon as its state is there: the limit
 * only ends a wait for a state that never comes, or a hung browser, and is far beyond what a
 * loaded two-core machine needs.
 */
export const BROWSER_WAIT_MS = 120_000;

/** The limit of a whole test or hook: only a safety net behind the limits of its steps. */
export const TEST_LIMIT_MS = 20 * 60_000;

/** Headless Chromium from the system (no browser download), without the calls home and updates. */
export { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
