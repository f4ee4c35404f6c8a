// Elapsed-time benchmark in headless Chromium: the work of one five-second clock tick
// for 200 clock-format durations, from the clock's emission to the end of the rendering
// it causes (target: 4 ms). Prints a table; run by `make bench`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { startServer } from '../scripts/serve.mjs';
import { bundleTestPage } from '../scripts/test-page.mjs';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const DURATIONS = 200;
const TICKS = Number(process.env.BENCH_TICKS ?? 60);
const TARGET_MS = 4;

const dir = mkdtempSync(join(tmpdir(), 'zel-duration-bench-'));
let server;
let browser;
try {
  await bundleTestPage({
    entry: join(appDir, 'bench', 'duration-page.ts'),
    outfile: join(dir, 'bench.js'),
    // The displays' signal inputs need the JIT transform.
    jit: true,
    minify: true,
  });
  writeFileSync(
    join(dir, 'index.html'),
    `<!doctype html><html><head><meta charset="utf-8"></head><body><script>window.benchInput = ${JSON.stringify({ durations: DURATIONS, ticks: TICKS })};</script><script type="module" src="bench.js"></script></body></html>`,
  );
  server = await startServer(dir, 0);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    // Playwright gives the browser a fresh temporary profile of its own.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
  });
  const page = await (await browser.newContext({ locale: 'en-US', timezoneId: 'UTC' })).newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  page.on('console', (message) => message.type() === 'error' && console.error('console:', message.text()));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.benchResult !== undefined, undefined, { timeout: 120000 });
  const result = await page.evaluate(() => window.benchResult);
  if (result.error) throw new Error(result.error);
  // After TICKS ticks the newest display shows TICKS x 5 s, the oldest 199 x 7 s more.
  const expected = (seconds) =>
    [Math.floor(seconds / 60), seconds % 60].map((n) => String(n).padStart(2, '0')).join(':');
  if (result.first !== expected(TICKS * 5) || result.last !== expected(TICKS * 5 + (DURATIONS - 1) * 7 + 2))
    throw new Error(`the displays show ${result.first} and ${result.last}: ${result.html}`);
  console.log(
    `Elapsed-time benchmark (Chromium, ${TICKS} ticks, ${DURATIONS} displays showing ${result.first} to ${result.last}; ` +
      `load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores)`,
  );
  console.log('| case                                         | median ms |    max ms | target | met |');
  console.log('|----------------------------------------------|-----------|-----------|--------|-----|');
  console.log(
    `| ${`${DURATIONS} zel-duration: one clock tick rendered`.padEnd(44)} | ${result.medianMs.toFixed(2).padStart(9)} | ${result.maxMs.toFixed(2).padStart(9)} | ${String(TARGET_MS).padStart(6)} | ${result.medianMs <= TARGET_MS ? 'yes' : 'NO '} |`,
  );
} finally {
  await browser?.close();
  if (server) await new Promise((r) => server.close(r));
  rmSync(dir, { recursive: true, force: true });
}
