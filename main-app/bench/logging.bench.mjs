// Logging benchmark in headless Chromium: 10,000 log calls on the main thread while
// nothing is written (target: under 5 ms), one flush of 1,000 entries into the log
// store (target: under 50 ms), and collecting and zipping a problem report over 5,000
// stored log entries and a stored log of 10,000 transactions (target: under 1 s).
// Prints a table; run by `make bench` after `make build` (the transactions come from
// the engine's native log generator).
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';
import { bundleTestPage } from '../scripts/test-page.mjs';
import { coreLog } from '../test-support/bench/core-log.mjs';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const CALLS = 10000;
const FLUSH_ENTRIES = 1000;
const STORED_ENTRIES = 5000;
const TRANSACTIONS = Number(process.env.BENCH_TRANSACTIONS ?? 10000);
const RUNS = Number(process.env.BENCH_RUNS ?? 15);
const REPORT_RUNS = Number(process.env.BENCH_REPORT_RUNS ?? 5);

/** The 25 functions of most self time in a CDP CPU profile. */
function printProfile(profile) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  const deltas = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; i++) {
    const { callFrame } = byId.get(profile.samples[i]);
    const key = `${callFrame.functionName || '(anonymous)'} ${callFrame.url.split('/').pop()}:${callFrame.lineNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + (deltas[i + 1] ?? 0) / 1000);
  }
  console.log('CPU profile: self time by function');
  for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25))
    console.log(`  ${ms.toFixed(1).padStart(9)} ms  ${key}`);
}

const dir = mkdtempSync(join(tmpdir(), 'zel-logging-bench-'));
const profile = mkdtempSync(join(tmpdir(), 'zel-logging-bench-profile-'));
let server;
let context;
try {
  await bundleTestPage({
    entry: join(appDir, 'bench', 'logging-page.ts'),
    outfile: join(dir, 'bench.js'),
    // A profile names the functions: no minifying then.
    minify: !process.env.BENCH_PROFILE,
  });
  const input = {
    calls: CALLS,
    flushEntries: FLUSH_ENTRIES,
    storedEntries: STORED_ENTRIES,
    runs: RUNS,
    reportRuns: REPORT_RUNS,
  };
  writeFileSync(join(dir, 'transactions.json'), JSON.stringify(coreLog(TRANSACTIONS)));
  writeFileSync(
    join(dir, 'index.html'),
    `<!doctype html><html><head><meta charset="utf-8"></head><body><script>window.benchInput = ${JSON.stringify(input)};</script>` +
      `<script type="module">window.benchTransactions = await (await fetch('transactions.json')).json(); await import('./bench.js');</script></body></html>`,
  );
  server = await startServer(dir, 0);
  // A profile of its own: the log store and the tournament database start empty.
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    locale: 'en-US',
    timezoneId: 'UTC',
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  // BENCH_PROFILE=1 records a CPU profile of the whole run and prints the functions of most self time.
  const profiler = process.env.BENCH_PROFILE ? await context.newCDPSession(page) : undefined;
  if (profiler) {
    await profiler.send('Profiler.enable');
    await profiler.send('Profiler.setSamplingInterval', { interval: 100 });
    await profiler.send('Profiler.start');
  }
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.benchResult !== undefined, undefined, { timeout: 300000 });
  if (profiler) printProfile((await profiler.send('Profiler.stop')).profile);
  const result = await page.evaluate(() => window.benchResult);
  if (result.error) throw new Error(result.error);
  if (result.storedCount !== STORED_ENTRIES) throw new Error(`the log store holds ${result.storedCount} entries`);
  if (result.dumpTransactions !== TRANSACTIONS)
    throw new Error(`the dump holds ${result.dumpTransactions} transactions`);

  const row = (name, { medianMs, maxMs }, target) =>
    `| ${name.padEnd(58)} | ${medianMs.toFixed(2).padStart(9)} | ${maxMs.toFixed(2).padStart(9)} | ${(target === undefined ? '-' : String(target)).padStart(6)} | ${target === undefined ? ' - ' : medianMs <= target ? 'yes' : 'NO '} |`;
  console.log(
    `Logging benchmark (Chromium, ${RUNS} runs, report ${REPORT_RUNS} runs after one warm-up; report zip ` +
      `${(result.zipBytes / 1024 / 1024).toFixed(1)} MiB with ${result.logLines} log lines; ` +
      `load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores)`,
  );
  console.log('| case                                                       | median ms |    max ms | target | met |');
  console.log('|------------------------------------------------------------|-----------|-----------|--------|-----|');
  console.log(row(`${CALLS} log calls, logger and store transport (no flush)`, result.silent, 5));
  console.log(row(`${CALLS} log calls with the browser console (no flush)`, result.withConsole));
  console.log(row(`flush of ${FLUSH_ENTRIES} entries (bulk insert, limit kept)`, result.flush, 50));
  console.log(row(`report: collect (${STORED_ENTRIES} entries, ${TRANSACTIONS} transactions)`, result.collect));
  console.log(row('report: zip (DEFLATE)', result.zip));
  console.log(row('report: collect and zip', result.report, 1000));
} finally {
  await context?.close();
  if (server) await new Promise((r) => server.close(r));
  rmSync(dir, { recursive: true, force: true });
  rmSync(profile, { recursive: true, force: true });
}
