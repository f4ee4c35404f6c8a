// Opening a stored tournament in headless Chromium: the 10,000-transaction log of the engine's
// core benchmark (written by the native bench_core_log, so the engine module carries no
// benchmark code) is stored in IndexedDB through the local tournament database, then opened with
// the loader (database read, chain check, replay) several times; median and minimum per part.
//
// Run (after the native benchmarks and the test-support page are built):
//   node main-app/test-support/bench/open-log.bench.mjs
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../../scripts/chromium-flags.mjs';
import { startServer } from '../../scripts/serve.mjs';
import { coreLog } from './core-log.mjs';

const TRANSACTIONS = Number(process.env.BENCH_TRANSACTIONS ?? 10000);
const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const root = join(import.meta.dirname, '..', '..', '..', 'build', 'test-support', 'browser');
const transactions = coreLog(TRANSACTIONS);

const server = await startServer(root, 0);
const profile = mkdtempSync(join(tmpdir(), 'zel-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  headless: true,
  args: CHROMIUM_FLAGS,
});
try {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/harness`);
  await page.waitForFunction(() => window.__zelHarness !== undefined);
  const { count, storeMs, results } = await page.evaluate(
    ([log, runs]) => window.__zelHarness.bench(log, runs),
    [transactions, RUNS],
  );
  if (results.some((r) => r.lastNumber !== count - 1)) throw new Error('a load did not replay the whole log');
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const fmt = (ms) => `${ms.toFixed(1)} ms`.padStart(10);
  console.log(
    `Open a stored log of ${count} transactions (stored once in ${storeMs.toFixed(0)} ms), ${RUNS} runs after one warm-up`,
  );
  console.log(`${'part'.padEnd(34)}${'median'.padStart(10)}${'min'.padStart(10)}`);
  for (const [label, key] of [
    ['IndexedDB read (getTransactions)', 'read'],
    ['chain check', 'check'],
    ['replay (loadTournament, force)', 'replay'],
    ['whole load (target < 500 ms)', 'total'],
  ]) {
    const values = results.map((r) => r[key]);
    console.log(`${label.padEnd(34)}${fmt(median(values))}${fmt(Math.min(...values))}`);
  }
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
