// Entry list import benchmark in headless Chromium: a 1,000-line CSV file (header Name;Verein)
// whose names all link by name to a federation database of 20,000 players. Stage 1: from
// choosing the file to the review table (decoding, parsing, column guess, the mapping step's
// Next, linking and checks, until the review table shows its first rows; the table is a virtual
// list, so the table of 1,000 rows is drawn once the rows in view are, and the time from
// scrolling it to its end until the last row is drawn is shown too). Stage 2: from Import to the
// 1,000 entries stored with the engine and listed with its reader. Each run opens a new page (a new
// tournament); the stages are timed in the page, from the user's action (the chosen file, the
// click on Next or Import) to the first frame that shows the result, leaving out the time the
// user takes between the steps. Target: 1 s each.
// Prints a table of medians; run by `make bench` after `make build`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { entryPlayers, makeEntryCsv } from '../e2e/fixtures/make-entry-csv.mjs';
import { buildComponentPage } from '../scripts/test-page.mjs';
import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const LINES = 1000;
const PLAYERS = 20000;
const TARGET_MS = 1000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

/** The 25 functions of most self time in a CDP CPU profile. */
function printProfile(profile) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  for (let i = 0; i < profile.samples.length; i++) {
    const { callFrame } = byId.get(profile.samples[i]);
    const key = `${callFrame.functionName || '(anonymous)'} ${callFrame.url.split('/').pop()}:${callFrame.lineNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000);
  }
  console.log('CPU profile of Import: self time by function');
  for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25))
    console.log(`  ${ms.toFixed(1).padStart(9)} ms  ${key}`);
}

const dir = mkdtempSync(join(tmpdir(), 'zel-entry-import-bench-'));
let server;
let browser;
try {
  await buildComponentPage({
    entry: join(appDir, 'e2e', 'pages', 'import-page.ts'),
    dir,
    tag: 'zel-import-page',
    namespaces: ['shared', 'check-in'],
    // A profile names the functions: no minifying then.
    minify: !process.env.BENCH_PROFILE,
  });
  const players = entryPlayers(PLAYERS).map((p, i) => ({
    _id: `F${i}`,
    firstName: p.firstName,
    lastName: p.lastName,
    nationalId: `D-${10000 + i}`,
  }));
  writeFileSync(join(dir, 'input.json'), JSON.stringify({ players }));
  const file = makeEntryCsv({ players: LINES, delimiter: ';', header: ['Name', 'Verein'] });

  server = await startServer(dir, 0);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
  const context = await browser.newContext({
    locale: 'en-GB',
    timezoneId: 'UTC',
    viewport: { width: 1280, height: 900 },
  });
  // Marks taken in the page: the file chosen, each click on Next/Import, and the first frame that
  // shows the mapping, the first review rows, all review rows and all listed entries.
  await context.addInitScript(
    ({ lines, lastName }) => {
      const marks = { next: [] };
      window.__benchMarks = marks;
      document.addEventListener(
        'change',
        (e) => {
          if (e.target instanceof Element && e.target.matches('[data-testid="import-file-input"]'))
            marks.chosen = performance.now();
        },
        true,
      );
      document.addEventListener(
        'click',
        (e) => {
          if (e.target instanceof Element && e.target.closest('[data-testid="import-next"]'))
            marks.next.push(performance.now());
        },
        true,
      );
      const count = (selector) => document.querySelectorAll(selector).length;
      const poll = (time) => {
        if (marks.chosen && !marks.mapping && count('app-csv-column-mapping')) marks.mapping = time;
        if (marks.next.length >= 1 && !marks.review && count('app-import-review-table .import-row'))
          marks.review = time;
        // The whole table: the rows in view drawn and the scroll range sized for all rows.
        const spacer = document.querySelector('app-import-review-table .cdk-virtual-scroll-spacer');
        if (marks.review && !marks.reviewAll && spacer && parseFloat(spacer.style.height) >= lines * 40)
          marks.reviewAll = time;
        if (marks.scrolled && !marks.lastRow) {
          const names = document.querySelectorAll('app-import-review-table .import-row .name');
          if (names.length && names[names.length - 1].textContent.trim() === lastName) marks.lastRow = time;
        }
        if (marks.next.length >= 2 && !marks.listed && count('[data-testid="listed-entries"] li') === lines)
          marks.listed = time;
        requestAnimationFrame(poll);
      };
      requestAnimationFrame(poll);
    },
    { lines: LINES, lastName: file.players[LINES - 1].name },
  );
  const marks = (page) => page.evaluate(() => window.__benchMarks);
  const review = [];
  const reviewAll = [];
  const scrolled = [];
  const stored = [];
  for (let run = 0; run < RUNS; run++) {
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.__importPageError || window.__importPageReady, undefined, {
      timeout: 60000,
    });
    const failed = await page.evaluate(() => window.__importPageError);
    if (failed) throw new Error(failed);
    await page.getByTestId('open-import').click();
    await page.getByTestId('import-tab-csv').click();
    const next = page.locator('[data-testid="import-next"] button');

    await page
      .getByTestId('import-file-input')
      .setInputFiles({ name: 'entries.csv', mimeType: 'text/csv', buffer: file.bytes });
    await page.waitForFunction(() => window.__benchMarks.mapping !== undefined, undefined, { timeout: 60000 });
    await next.click();
    await page.waitForFunction(() => window.__benchMarks.reviewAll !== undefined, undefined, { timeout: 60000 });
    const issues = await page.locator('app-import-review-table .issue-text').count();
    const linked = await page.locator('app-import-review-table .db-id').count();
    const drawn = await page.locator('app-import-review-table .import-row').count();
    if (issues !== 0 || linked !== drawn || drawn === 0 || drawn >= LINES)
      throw new Error(`review: ${drawn} rows drawn, ${issues} issues, ${linked} linked players`);
    await page.locator('app-import-review-table cdk-virtual-scroll-viewport').evaluate((view) => {
      window.__benchMarks.scrolled = performance.now();
      view.scrollTop = view.scrollHeight;
    });
    await page.waitForFunction(() => window.__benchMarks.lastRow !== undefined, undefined, { timeout: 60000 });
    // BENCH_PROFILE=1 records a CPU profile of the first run's Import and prints the functions of most self time.
    const profiler = process.env.BENCH_PROFILE && run === 0 ? await context.newCDPSession(page) : undefined;
    if (profiler) {
      await profiler.send('Profiler.enable');
      await profiler.send('Profiler.start');
    }
    await next.click();
    await page.waitForFunction(() => window.__benchMarks.listed !== undefined, undefined, { timeout: 60000 });
    if (profiler) printProfile((await profiler.send('Profiler.stop')).profile);
    const m = await marks(page);
    const toMapping = m.mapping - m.chosen;
    review.push(toMapping + (m.review - m.next[0]));
    reviewAll.push(toMapping + (m.reviewAll - m.next[0]));
    scrolled.push(m.lastRow - m.scrolled);
    stored.push(m.listed - m.next[1]);
    await page.close();
  }

  const row = (name, values, target = TARGET_MS) => {
    const m = median(values);
    const met = target === null ? ' - ' : m <= target ? 'yes' : 'NO ';
    return `| ${name.padEnd(52)} | ${m.toFixed(1).padStart(9)} | ${Math.max(...values)
      .toFixed(1)
      .padStart(9)} | ${String(target ?? '-').padStart(6)} | ${met} |`;
  };
  console.log(
    `Entry list import benchmark (Chromium, ${RUNS} runs, ${LINES}-line CSV, ${PLAYERS} database players; ` +
      `load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores)`,
  );
  console.log('| stage                                                | median ms |    max ms | target | met |');
  console.log('|------------------------------------------------------|-----------|-----------|--------|-----|');
  console.log(row('choosing the file to the review table', review));
  console.log(row(`choosing the file to the table of ${LINES} rows drawn`, reviewAll));
  console.log(row('scrolled to the end to its last row drawn', scrolled, null));
  console.log(row(`Import to ${LINES} listed entries`, stored));
} finally {
  await browser?.close();
  if (server) await new Promise((r) => server.close(r));
  rmSync(dir, { recursive: true, force: true });
}
