// Result entry benchmark in headless Chromium against the built app: a 256-entry swiss round on
// 16 courts; per result, the time from activating Save in the result dialog until the court's
// row shows its next match on screen (target 50 ms). Measured inside the page: from the click
// event's time stamp to the frame painted after the row first holds both entries of another
// match (the frame is taken as done when a user-blocking task posted from its animation-frame
// callback runs: that one runs before tasks already queued, such as the dialog's removal; a change
// made while a frame runs its animation-frame callbacks, where the app's change detection runs, is
// painted by that frame, a change made between frames by the next one).
// The time until the row's content alone holds the next match is printed beside it.
// Run after `make build`: node main-app/bench/active-matches.bench.mjs
// With BENCH_TRACE=<file> the fourth result is recorded as a Chromium performance trace (open it
// in the browser's DevTools performance panel; the marks "row content" and "row shown" are the
// two times measured) and the busiest events of the page's main thread are printed.
import { writeFileSync } from 'node:fs';

import { seedSwissRound } from '../test-support/swiss-seed.mjs';
import { openSeededApp } from './bench-app.mjs';

const T = 'zel:activeBench001';
const ENTRIES = 256;
const COURTS = 16;
const SAMPLES = Number(process.env.BENCH_RUNS ?? 24);
const TARGET_MS = 50;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

/** A performance trace of the page through its CDP session; `stop` writes it and prints a summary. */
async function startTrace(context, page, pageUrl) {
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (data) => events.push(...data.value));
  await cdp.send('Tracing.start', {
    categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8.execute,blink.user_timing',
    transferMode: 'ReportEvents',
  });
  return {
    async stop(file) {
      const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
      await cdp.send('Tracing.end');
      await complete;
      writeFileSync(file, JSON.stringify({ traceEvents: events }));
      // The page's renderer is the process of the page's main frame (other renderer processes,
      // such as a spare one, have a main thread of the same name).
      const started = events.find((e) => e.name === 'TracingStartedInBrowser');
      const frame = started?.args?.data?.frames?.find((f) => !f.parent && f.url?.startsWith(pageUrl));
      const main = events.find(
        (e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' && e.pid === frame?.processId,
      );
      if (!main) throw new Error('No main thread of the page in the trace');
      const totals = new Map();
      for (const e of events)
        if (main && e.ph === 'X' && e.pid === main.pid && e.tid === main.tid)
          totals.set(e.name, (totals.get(e.name) ?? 0) + e.dur / 1000);
      console.log(`trace of one result written to ${file}; main thread, ms per event kind (nested kinds overlap):`);
      for (const [name, ms] of [...totals].sort((a, b) => b[1] - a[1]).slice(0, 12))
        console.log(`  ${ms.toFixed(1).padStart(8)}  ${name}`);
    },
  };
}

const log = await seedSwissRound({ tournamentId: T, name: 'Bench Cup', entries: ENTRIES, courts: COURTS });
const { base, context, page, close } = await openSeededApp(log, { name: 'active' });
try {
  await page.goto(`${base}/${encodeURIComponent(T)}/active`);
  const rows = page.getByTestId('court-row');
  await rows.nth(COURTS - 1).waitFor({ timeout: 30_000 });

  const samples = [];
  const contentSamples = [];
  for (let i = 0; i < SAMPLES; i++) {
    const row = rows.filter({ has: page.getByTestId('enter-result') }).first();
    await row.waitFor({ timeout: 30_000 });
    const court = await row.getAttribute('data-court');
    await row.getByTestId('enter-result').locator('button').click();
    const dialog = page.locator('app-points-input-dialog');
    await dialog.waitFor();
    await dialog
      .locator('app-set-points-input .side.left .zel-points-value')
      .filter({ hasText: /^\s*3\s*$/ })
      .first()
      .click();
    const traced = !!process.env.BENCH_TRACE && i === 3;
    await page.evaluate((marked) => (window.__benchMarked = marked), traced);
    // Armed before the click: the row's entries now, and the wait for both entries of another match.
    await page.evaluate((courtNumber) => {
      const target = document.querySelector(`[data-testid="court-row"][data-court="${courtNumber}"]`);
      const sides = () =>
        ['left', 'right'].map((side) => target.querySelector(`.col.match .side.${side}`)?.textContent.trim() ?? '');
      const before = sides();
      let start = 0;
      // Set while a frame runs its animation-frame callbacks: this one is requested before any of
      // the app's for the same frame (first at the click), so it runs first within each frame.
      let inFrame = false;
      const afterFrame = (task) =>
        window.scheduler?.postTask ? window.scheduler.postTask(task, { priority: 'user-blocking' }) : setTimeout(task);
      let watching = true;
      const onFrame = () => {
        if (!watching) return;
        inFrame = true;
        requestAnimationFrame(onFrame);
        afterFrame(() => (inFrame = false));
      };
      // capturing on the window: before any handler of the app sees the click
      window.addEventListener(
        'click',
        (event) => {
          start = event.timeStamp;
          requestAnimationFrame(onFrame);
        },
        { capture: true, once: true },
      );
      window.__benchShown = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          const now = sides();
          if (!start || now.some((name) => !name) || now.some((name) => before.includes(name))) return;
          observer.disconnect();
          const content = performance.now() - start;
          if (window.__benchMarked) performance.mark('row content');
          const shown = () =>
            afterFrame(() => {
              watching = false;
              if (window.__benchMarked) performance.mark('row shown');
              resolve({ content, shown: performance.now() - start });
            });
          if (inFrame) shown();
          else requestAnimationFrame(shown);
        });
        observer.observe(target, { subtree: true, childList: true, characterData: true });
      });
    }, court);
    const trace = traced ? await startTrace(context, page, base) : null;
    await dialog.getByTestId('save').locator('button').click();
    const { content, shown } = await page.evaluate(() => window.__benchShown);
    samples.push(shown);
    contentSamples.push(content);
    if (trace) await trace.stop(process.env.BENCH_TRACE);
    await dialog.waitFor({ state: 'detached' });
  }
  const m = median(samples);
  console.log('| benchmark | median ms | min ms | max ms | target ms | median ms until the row content holds it |');
  console.log('| --- | --- | --- | --- | --- | --- |');
  console.log(
    `| active matches: Save to next match shown on the court (${ENTRIES} entries, ${COURTS} courts, ${SAMPLES} results) | ${m.toFixed(1)} | ${Math.min(...samples).toFixed(1)} | ${Math.max(...samples).toFixed(1)} | ${TARGET_MS} | ${median(contentSamples).toFixed(1)} |`,
  );
} finally {
  await close();
}
