// Recipient field benchmark in headless Chromium against the built app: the messages page of a
// tournament of 1,000 entries; per key typed into the recipient field, the time from the key's
// event time stamp to the frame painted after the suggestion list shows the filtered options
// (target: one frame, 16.7 ms). The frame is taken as done when a task posted from its
// animation-frame callback runs. A change of the list made while a frame runs its animation-frame
// callbacks (the app's change detection runs in one) is painted by that frame, a change made
// between frames by the next one; the key counts until the frame that paints the last change of
// the list, or the first frame (the typed character) when nothing else changes, and is taken as
// settled once a whole frame after it passed without a change.
// Run after `make build`: node main-app/bench/messages.bench.mjs
import { cpus, loadavg } from 'node:os';

import { seedSwissRound } from '../test-support/swiss-seed.mjs';
import { openSeededApp } from './bench-app.mjs';

const T = 'zel:messagesBench1';
const ENTRIES = 1000;
const FRAME_MS = 1000 / 60;
// Each word is typed, then erased, so every key filters the whole list again.
const WORDS = (process.env.BENCH_WORDS ?? 'player 7,player 12,player 999,all').split(',');

/** The nearest-rank 95th percentile. */
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.max(0, Math.ceil(values.length * 0.95) - 1)];
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const log = await seedSwissRound({ tournamentId: T, name: 'Message Cup', entries: ENTRIES, courts: 16 });
const { base, page, close } = await openSeededApp(log, { name: 'messages' });
try {
  await page.goto(`${base}/${encodeURIComponent(T)}/messages`);
  const field = page.locator('zel-autocomplete.recipient input');
  await field.waitFor({ timeout: 30_000 });
  await field.click();
  await page.locator('mat-option').first().waitFor();

  const samples = [];
  for (const word of WORDS) {
    for (const key of [...word.split(''), ...word.split('').map(() => 'Backspace')]) {
      await page.evaluate(() => {
        const panel = () => document.querySelector('.mat-mdc-autocomplete-panel');
        window.__benchShown = new Promise((resolve) => {
          window.addEventListener(
            'keydown',
            (event) => {
              const start = event.timeStamp;
              // Frame n (from 1) ends at frameEnds[n - 1]; this callback is requested before any of
              // the app's for the same frame, so it runs first within it.
              const frameEnds = [];
              let framesStarted = 0;
              let inFrame = false;
              let paintedBy = 1;
              let done = false;
              // The field filters on its input event; the list is drawn in the same task or the next.
              const observer = new MutationObserver(() => {
                paintedBy = Math.max(paintedBy, inFrame ? framesStarted : framesStarted + 1);
              });
              const target = panel();
              if (target) observer.observe(target, { subtree: true, childList: true, characterData: true });
              const onFrame = () => {
                if (done) return;
                framesStarted++;
                inFrame = true;
                requestAnimationFrame(onFrame);
                setTimeout(() => {
                  inFrame = false;
                  frameEnds.push(performance.now() - start);
                  if (frameEnds.length <= paintedBy) return;
                  done = true;
                  observer.disconnect();
                  resolve(frameEnds[paintedBy - 1]);
                });
              };
              requestAnimationFrame(onFrame);
            },
            { capture: true, once: true },
          );
        });
      });
      await page.keyboard.press(key);
      samples.push(await page.evaluate(() => window.__benchShown));
    }
  }
  const m = median(samples);
  console.log(
    `Messages benchmark (Chromium, ${ENTRIES} entries, ${samples.length} key presses; ` +
      `load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores)`,
  );
  console.log('| benchmark | median ms | p95 ms | min ms | max ms | target ms | met |');
  console.log('| --- | --- | --- | --- | --- | --- | --- |');
  console.log(
    `| recipient field: key press to the filtered suggestions painted | ${m.toFixed(1)} | ${p95(samples).toFixed(1)} | ${Math.min(...samples).toFixed(1)} | ${Math.max(...samples).toFixed(1)} | ${FRAME_MS.toFixed(1)} | ${m <= FRAME_MS ? 'yes' : 'NO'} |`,
  );
} finally {
  await close();
}
