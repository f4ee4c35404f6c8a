// Shell benchmark in headless Chromium: switching between two loaded
// languages re-renders 1,000 translated labels (target: within one 16 ms
// frame), and 10,000 date formats with the cached formatters (target: 16 ms).
// Prints a table; run by `make bench` after `make build`.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';
import { bundleTestPage } from '../scripts/test-page.mjs';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const i18n = join(appDir, '..', 'i18n');
const NAMESPACES = [
  'shared',
  'tournament-setup',
  'tournament-list',
  'check-in',
  'tournament',
  'player-db',
  'account',
  'display',
  'sync',
  'error-report',
];
const merged = (lang) =>
  Object.assign({}, ...NAMESPACES.map((ns) => JSON.parse(readFileSync(join(i18n, ns, `${lang}.json`), 'utf8'))));

const LABELS = 1000;
const RUNS = 41;
const FORMATS = 10000;
const FRAME_MS = 16;

const dir = mkdtempSync(join(tmpdir(), 'zel-shell-bench-'));
let server;
let browser;
try {
  await bundleTestPage({ entry: join(appDir, 'bench', 'shell-page.ts'), outfile: join(dir, 'bench.js'), minify: true });
  const input = { en: merged('en'), de: merged('de'), labels: LABELS, runs: RUNS, formats: FORMATS };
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
  const context = await browser.newContext({ locale: 'de-DE', timezoneId: 'Europe/Berlin' });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.benchResult !== undefined, undefined, { timeout: 120000 });
  const result = await page.evaluate(() => window.benchResult);
  if (result.error) throw new Error(result.error);
  const row = (name, median, max, target) =>
    `| ${name.padEnd(44)} | ${median.toFixed(2).padStart(9)} | ${max.toFixed(2).padStart(9)} | ${String(target).padStart(6)} | ${median <= target ? 'yes' : 'NO '} |`;
  const firstLine = (text) => text.split('\n')[0];
  console.log(
    `Shell benchmark (Chromium, ${RUNS} runs, ${result.labels} labels rendered, ` +
      `"${firstLine(result.rendered.en)}" / "${firstLine(result.rendered.de)}"; ` +
      `load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores)`,
  );
  console.log('| case                                         | median ms |    max ms | target | met |');
  console.log('|----------------------------------------------|-----------|-----------|--------|-----|');
  console.log(row(`language switch, ${LABELS} translated labels`, result.switchMedianMs, result.switchMaxMs, FRAME_MS));
  console.log(row(`${FORMATS} date formats (cached formatters)`, result.formatMedianMs, result.formatMaxMs, FRAME_MS));
} finally {
  await browser?.close();
  if (server) await new Promise((r) => server.close(r));
  rmSync(dir, { recursive: true, force: true });
}
