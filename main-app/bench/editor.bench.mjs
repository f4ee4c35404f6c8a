// Display editor benchmark in headless Chromium against the built app: the standalone editor at
// 1080p on "Matches + Next Matches + Standings" with its sample tournament; a widget is dragged
// across the grid and then resized, pointer step by pointer step, one step per frame. Printed:
// the median and 95th percentile of the intervals between painted frames while the pointer
// moves (target: median 16.7 ms, 60 frames per second) and the long tasks (over 50 ms) seen.
// Run after `make build`: node main-app/bench/editor.bench.mjs (BENCH_RUNS: gestures of each kind)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { startServer } from '../scripts/serve.mjs';

const APP = join(import.meta.dirname, '..');
const SCREEN = 'Matches + Next Matches + Standings';
const RUNS = Number(process.env.BENCH_RUNS ?? 6);
const STEPS = 60;
const TARGET = 16.7;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

/** In the page: frame times and long tasks from now on. */
function startRecording() {
  window.__benchFrames = [];
  window.__benchLong = [];
  window.__benchObserver?.disconnect();
  window.__benchObserver = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__benchLong.push(entry.duration);
  });
  window.__benchObserver.observe({ type: 'longtask' });
  window.__benchRecording = true;
  const frame = (time) => {
    if (!window.__benchRecording) return;
    window.__benchFrames.push(time);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

function stopRecording() {
  window.__benchRecording = false;
  window.__benchObserver?.disconnect();
  const frames = window.__benchFrames;
  return { intervals: frames.slice(1).map((t, i) => t - frames[i]), long: window.__benchLong };
}

const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));

/** Presses at `from`, moves by `by` in STEPS steps, one per frame, and lets go. */
async function gesture(page, from, by) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await nextFrame(page);
  await page.evaluate(startRecording);
  for (let i = 1; i <= STEPS; i++) {
    const k = Math.sin((Math.PI * i) / STEPS);
    await page.mouse.move(from.x + by.x * k, from.y + by.y * k);
    await nextFrame(page);
  }
  const result = await page.evaluate(stopRecording);
  await page.mouse.up();
  await nextFrame(page);
  return result;
}

const server = await startServer(process.env.BENCH_DIST ?? join(APP, 'dist', 'browser'), 0, {
  configRewrites: { '"forcedLogin": true': '"forcedLogin": false' },
});
const base = `http://127.0.0.1:${server.address().port}`;
const profile = mkdtempSync(join(tmpdir(), 'zel-bench-editor-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  headless: true,
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-sync',
  ],
  locale: 'en-US',
  timezoneId: 'UTC',
  viewport: { width: 1920, height: 1080 },
});
try {
  const page = await context.newPage();
  await page.goto(base + '/display/standalone-editor');
  await page.getByTestId('editor-screen-select').click();
  await page.getByRole('option', { name: SCREEN, exact: true }).click();
  await page.locator('display-app-standings-table tbody tr').first().waitFor({ timeout: 60_000 });
  await page.locator('display-app-current-match-row').first().waitFor({ timeout: 60_000 });
  const item = page.locator('.grid-stack-item').first();
  const drags = [];
  const resizes = [];
  const long = [];
  for (let run = 0; run < RUNS; run++) {
    const handle = await item.getByTestId('widget-drag-handle').boundingBox();
    const drag = await gesture(
      page,
      { x: handle.x + handle.width / 2, y: handle.y + handle.height / 2 },
      { x: -400, y: 260 },
    );
    drags.push(...drag.intervals);
    long.push(...drag.long);
    const corner = await item.locator('.ui-resizable-se').boundingBox();
    const resize = await gesture(
      page,
      { x: corner.x + corner.width / 2, y: corner.y + corner.height / 2 },
      { x: 300, y: 200 },
    );
    resizes.push(...resize.intervals);
    long.push(...resize.long);
  }
  const row = (name, values) =>
    console.log(
      `| ${name} | ${percentile(values, 50).toFixed(1)} | ${percentile(values, 95).toFixed(1)} | ${values.length} | ${TARGET} |`,
    );
  console.log('| benchmark | median frame interval ms | 95th percentile ms | frames | target median ms |');
  console.log('| --- | --- | --- | --- | --- |');
  row(`editor: dragging a widget over "${SCREEN}" (1080p, sample tournament, ${RUNS} drags)`, drags);
  row(`editor: resizing a widget over "${SCREEN}" (1080p, sample tournament, ${RUNS} resizes)`, resizes);
  console.log(
    `editor: long tasks while dragging and resizing: ${long.length}` +
      (long.length
        ? ` (longest ${Math.max(...long).toFixed(1)} ms, total ${long.reduce((a, b) => a + b, 0).toFixed(1)} ms)`
        : ''),
  );
} finally {
  await context.close();
  await new Promise((resolve) => server.close(resolve));
  rmSync(profile, { recursive: true, force: true });
}
