// Player search benchmark in headless Chromium: building the player source's
// index over 20,000 and 50,000 generated players, and one key press in the
// search box (new query, rows rebuilt, selection kept), target one 16 ms frame.
// Prints a table; run by `make bench` after `make build`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';
import { bundleTestPage } from '../scripts/test-page.mjs';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const SIZES = [20000, 50000];
const RUNS = 5;
const QUERIES = ['muller anna', 'björn berg', 'kar', 'van der berg', 'zzzz', 'sta ro'];
const FRAME_MS = 16;

const dir = mkdtempSync(join(tmpdir(), 'zel-player-search-bench-'));
let server;
let browser;
try {
  await bundleTestPage({
    entry: join(appDir, 'bench', 'player-search-page.ts'),
    outfile: join(dir, 'bench.js'),
    minify: true,
  });
  const input = { sizes: SIZES, runs: RUNS, queries: QUERIES };
  writeFileSync(
    join(dir, 'index.html'),
    `<!doctype html><html><head><meta charset="utf-8"></head><body><script>window.benchInput = ${JSON.stringify(input)};</script><script type="module" src="bench.js"></script></body></html>`,
  );
  server = await startServer(dir, 0);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    // Playwright gives the browser a fresh temporary profile of its own.
    args: CHROMIUM_FLAGS,
  });
  const page = await (await browser.newContext({ locale: 'en-GB', timezoneId: 'UTC' })).newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.benchResult !== undefined, undefined, { timeout: 300000 });
  const result = await page.evaluate(() => window.benchResult);
  if (result.error) throw new Error(result.error);
  const row = (name, median, max, target) =>
    `| ${name.padEnd(44)} | ${median.toFixed(2).padStart(9)} | ${max.toFixed(2).padStart(9)} | ${(target === undefined ? '-' : String(target)).padStart(6)} | ${target === undefined ? ' -  ' : median <= target ? 'yes ' : 'NO  '}|`;
  console.log(
    `Player search benchmark (Chromium, ${RUNS} runs, queries typed letter by letter: ${QUERIES.map((q) => `"${q}"`).join(', ')}; ` +
      `load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores)`,
  );
  console.log('| case                                         | median ms |    max ms | target | met |');
  console.log('|----------------------------------------------|-----------|-----------|--------|-----|');
  for (const r of result.results) {
    console.log(row(`index build, ${r.size} players`, r.buildMedianMs, r.buildMaxMs));
    console.log(row(`key press to rows, ${r.size} players (${r.keys} keys)`, r.keyMedianMs, r.keyMaxMs, FRAME_MS));
  }
} finally {
  await browser?.close();
  if (server) await new Promise((r) => server.close(r));
  rmSync(dir, { recursive: true, force: true });
}
