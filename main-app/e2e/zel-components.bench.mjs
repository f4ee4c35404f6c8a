// Speed of the UI kit on its demonstration page in headless Chromium (the built
// app in dist/browser): a toast and a dialog from the call to the first painted
// frame that holds them, a language switch re-rendering the page, and the
// work 200 elapsed-time displays do per clock tick. Prints one table.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';

const RUNS = 20;
// BENCH_DIST: another build of the app (to compare two builds under the same load)
const root = process.env.BENCH_DIST ?? join(import.meta.dirname, '..', 'dist', 'browser');
const server = await startServer(root, 0);
const baseUrl = `http://127.0.0.1:${server.address().port}`;
const profile = mkdtempSync(join(tmpdir(), 'zel-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  headless: true,
  args: CHROMIUM_FLAGS,
});

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

try {
  const page = await context.newPage();
  // Time spent in timer and frame callbacks, to measure the work of a clock tick.
  await page.addInitScript(() => {
    const busy = [];
    window.__zelBusy = busy;
    const wrap = (fn, kind) =>
      function (...args) {
        const start = performance.now();
        try {
          return fn.apply(this, args);
        } finally {
          busy.push([start, performance.now() - start, kind]);
        }
      };
    for (const name of ['setTimeout', 'setInterval']) {
      const original = window[name];
      window[name] = (fn, ...rest) => original(typeof fn === 'function' ? wrap(fn, name) : fn, ...rest);
    }
    const raf = window.requestAnimationFrame;
    window.requestAnimationFrame = (fn) => raf(wrap(fn, 'frame'));
  });
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(`${baseUrl}/zel-components`);
  await page.getByTestId('zel-components').waitFor();

  /** From a click to the first painted frame in which `selector` exists, in ms. */
  const openTime = (button, selector) =>
    page.evaluate(
      ({ button, selector }) =>
        new Promise((resolve) => {
          const start = performance.now();
          document.querySelector(`[data-testid=${button}] button`).click();
          const check = () => {
            if (document.querySelector(selector)) requestAnimationFrame(() => resolve(performance.now() - start));
            else requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        }),
      { button, selector },
    );

  const rows = [];
  const toastTimes = [];
  for (let i = 0; i < RUNS; i++) {
    toastTimes.push(await openTime('open-toast', '.mat-mdc-snack-bar-container.ok .mat-mdc-snack-bar-label'));
    await page.evaluate(() => document.querySelector('.mat-mdc-snack-bar-container')?.remove());
  }
  rows.push({ case: 'toast: call to first painted frame', runs: RUNS, 'median ms': median(toastTimes) });

  const dialogTimes = [];
  for (let i = 0; i < RUNS; i++) {
    dialogTimes.push(await openTime('open-confirmation', 'zel-confirmation-dialog zel-button.primary button'));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('zel-confirmation-dialog'));
  }
  rows.push({ case: 'confirmation dialog: call to first painted frame', runs: RUNS, 'median ms': median(dialogTimes) });

  // Language switch between two loaded languages: from the choice to the painted frame with German texts.
  const switchTimes = [];
  for (let i = 0; i < RUNS; i++) {
    for (const [label, text] of [
      ['Deutsch / German', 'Abbrechen'],
      ['English', 'Cancel'],
    ]) {
      await page.getByTestId('language-select').locator('mat-select').click();
      const option = page.getByRole('option', { name: label });
      await option.waitFor();
      const handle = await option.elementHandle();
      switchTimes.push(
        await page.evaluate(
          ({ option, text }) =>
            new Promise((resolve) => {
              const start = performance.now();
              option.click();
              const check = () => {
                const label = document.querySelector('[data-testid=button-primary-primary] .zel-button-label');
                if (label?.textContent?.includes(text)) requestAnimationFrame(() => resolve(performance.now() - start));
                else requestAnimationFrame(check);
              };
              requestAnimationFrame(check);
            }),
          { option: handle, text },
        ),
      );
    }
  }
  rows.push({
    case: 'language switch: choice to painted frame',
    runs: switchTimes.length,
    'median ms': median(switchTimes),
  });

  // 200 durations: with them shown the page holds only its header and the clocks; the time
  // spent in timer and frame callbacks over 20 s (four five-second ticks), per tick, less the
  // same time on the page without them (the application's own timers: the log store's batch
  // writer, the tab election and the like run whatever the page shows).
  const busyFor = (ms) =>
    page.evaluate(
      (ms) =>
        new Promise((resolve) => {
          window.__zelBusy.length = 0;
          setTimeout(() => resolve(window.__zelBusy.reduce((sum, [, took]) => sum + took, 0)), ms);
        }),
      ms,
    );
  const TICKS = 4;
  const without = [];
  for (let run = 0; run < 3; run++) without.push((await busyFor(TICKS * 5000)) / TICKS);
  await page.getByTestId('many-durations').locator('button').click();
  await page.getByTestId('duration-grid').waitFor();
  await page.waitForTimeout(200);
  const perTick = [];
  for (let run = 0; run < 3; run++) perTick.push((await busyFor(TICKS * 5000)) / TICKS);
  rows.push({
    case: 'page without the 200 durations: callback time per 5 s',
    runs: without.length,
    'median ms': median(without),
  });
  rows.push({
    case: 'page with 200 zel-duration: callback time per tick',
    runs: perTick.length,
    'median ms': median(perTick),
  });
  rows.push({
    case: '200 zel-duration: work per tick (target 4 ms)',
    runs: perTick.length,
    'median ms': Math.max(0, median(perTick) - median(without)),
  });

  for (const row of rows) row['median ms'] = Number(row['median ms'].toFixed(2));
  console.table(rows);
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
