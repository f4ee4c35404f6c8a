// Tournament list benchmark in headless Chromium: 1,000 tournament summaries stored in IndexedDB
// through the local database; the tournament table renders them, re-sorts and filters them
// (target: one 16.7 ms frame each; only the rows in and near view are rendered); the database read and the rows' quiet time after a change
// are reported apart. Prints a table; run by `make bench` after `make build`.
import { execFileSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const i18n = join(appDir, '..', 'i18n');
const merged = (lang) =>
  Object.assign(
    {},
    ...['shared', 'tournament-list', 'tournament-setup', 'tournament'].map((ns) =>
      JSON.parse(readFileSync(join(i18n, ns, `${lang}.json`), 'utf8')),
    ),
  );

const TOURNAMENTS = Number(process.env.BENCH_TOURNAMENTS ?? 1000);
const RUNS = 21;
const FRAME_MS = 16.7;
/** The list's quiet time after a change of the stored summaries before it reads them again. */
const QUIET_MS = 100;

/** The main thread's time per trace event kind, longest first (complete events only, nested ones counted too). */
function printTraceSummary(path) {
  const all = JSON.parse(readFileSync(path, 'utf8')).traceEvents;
  // Only the page's renderer, from the moment the table is created (the page's mark "zel-table").
  const mark = all.find((e) => e.name === 'zel-table');
  const traceEvents = mark ? all.filter((e) => e.pid === mark.pid && e.ts >= mark.ts) : all;
  const names = [
    'Layout',
    'UpdateLayoutTree',
    'Paint',
    'PrePaint',
    'Layerize',
    'FunctionCall',
    'EvaluateScript',
    'GCEvent',
    'MinorGC',
    'MajorGC',
    'ParseHTML',
    'HitTest',
  ];
  const totals = new Map();
  for (const e of traceEvents) {
    if (e.ph !== 'X' || !names.includes(e.name)) continue;
    const t = totals.get(e.name) ?? { ms: 0, count: 0 };
    t.ms += (e.dur ?? 0) / 1000;
    t.count++;
    totals.set(e.name, t);
  }
  console.log(`Trace ${path}: the table's main thread time by event kind (render, re-sort and filter runs)`);
  for (const [name, { ms, count }] of [...totals].sort((a, b) => b[1].ms - a[1].ms))
    console.log(
      `  ${name.padEnd(18)} ${ms.toFixed(1).padStart(9)} ms in ${count} events (${(ms / count).toFixed(2)} ms each)`,
    );
}

const dir = mkdtempSync(join(tmpdir(), 'zel-list-bench-'));
let server;
let browser;
try {
  // The page is built ahead of time like the app (signal inputs need the CLI's compiler).
  execFileSync('npx', ['ng', 'build', '--configuration', 'bench-tournament-list'], { cwd: appDir, stdio: 'ignore' });
  const out = join(appDir, '..', 'build', 'bench', 'tournament-list', 'browser');
  cpSync(out, dir, { recursive: true });
  copyFileSync(join(appDir, 'engine', 'dist', 'zel-engine.wasm'), join(dir, 'zel-engine.wasm'));
  const input = { en: merged('en'), tournaments: TOURNAMENTS, runs: RUNS };
  const index = readFileSync(join(dir, 'index.html'), 'utf8');
  writeFileSync(
    join(dir, 'index.html'),
    index.replace('<head>', `<head><script>window.benchInput = ${JSON.stringify(input)};</script>`),
  );
  server = await startServer(dir, 0);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
  const context = await browser.newContext({ locale: 'en-US', timezoneId: 'UTC' });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.setViewportSize({ width: 1280, height: 800 });
  // BENCH_TRACE=<file> records a Chromium trace of the run and prints where the main thread spent its time.
  const tracePath = process.env.BENCH_TRACE;
  if (tracePath)
    await browser.startTracing(page, {
      path: tracePath,
      categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink', 'blink.user_timing'],
    });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.benchResult !== undefined, undefined, { timeout: 300000 });
  if (tracePath) {
    await browser.stopTracing();
    printTraceSummary(tracePath);
  }
  const result = await page.evaluate(() => window.benchResult);
  if (result.error) throw new Error(result.error);
  if (result.rows !== TOURNAMENTS || result.shown === 0) throw new Error('the table showed no tournament');
  const row = (name, { median, max }, target) =>
    `| ${name.padEnd(46)} | ${median.toFixed(2).padStart(9)} | ${max.toFixed(2).padStart(9)} | ${(target === undefined ? '-' : String(target)).padStart(6)} | ${target === undefined ? ' - ' : median <= target ? 'yes' : 'NO '} |`;
  console.log(
    `Tournament list benchmark (Chromium, ${RUNS} runs, ${result.rows} stored summaries stored in ` +
      `${result.storeMs.toFixed(0)} ms; the virtual table renders the ${result.shown} rows in and near view, ` +
      `${result.filtered} after filtering; ` +
      `load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores)`,
  );
  console.log('| case                                           | median ms |    max ms | target | met |');
  console.log('|------------------------------------------------|-----------|-----------|--------|-----|');
  console.log(row(`table shows ${result.rows} rows (${result.shown} rendered)`, result.render, FRAME_MS));
  console.log(row('table re-sorts (header click)', result.sort, FRAME_MS));
  console.log(row('table filters by name', result.filter, FRAME_MS));
  console.log(row(`IndexedDB read of ${result.rows} summaries`, result.read));
  console.log(row('rows after a change (100 ms quiet time + read)', result.afterChange));
  // The same without the list's 100 ms quiet time: the database notice, the read and the rows.
  const beyondQuiet = ({ median, max }) => ({ median: median - QUIET_MS, max: max - QUIET_MS });
  console.log(row('rows after a change beyond the quiet time', beyondQuiet(result.afterChange)));
} finally {
  await browser?.close();
  if (server) await new Promise((r) => server.close(r));
  rmSync(dir, { recursive: true, force: true });
}
