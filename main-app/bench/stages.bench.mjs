// Stage views in headless Chromium: a 128-entry knock-out group's tree from selecting the group
// to the frame that shows its boxes (target 100 ms), and a 256-row standings table from a
// standings change to the redrawn frame (target: within one frame, timed from the first frame
// after the change). The page (bench/stages-page.ts) is bundled here with Angular's JIT transform
// and builds its tournament with the engine.
// Prints a table of medians; run by `make bench` after `make build`.
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';
import { bundleGlobalStyles, bundleTestPage, copyEngineWasm } from '../scripts/test-page.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 11);
const APP = join(import.meta.dirname, '..');
const entry = join(APP, 'bench', 'stages-page.ts');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const dir = mkdtempSync(join(tmpdir(), 'zel-stages-bench-'));
const profile = mkdtempSync(join(tmpdir(), 'zel-stages-bench-profile-'));
let server;
let context;
try {
  await bundleTestPage({ entry, outfile: join(dir, 'page.js'), jit: true });
  await bundleGlobalStyles(dir);
  copyEngineWasm(dir);
  copyFileSync(join(APP, '..', 'i18n', 'shared', 'en.json'), join(dir, 'shared-en.json'));
  copyFileSync(join(APP, '..', 'i18n', 'tournament-setup', 'en.json'), join(dir, 'tournament-setup-en.json'));
  writeFileSync(
    join(dir, 'index.html'),
    '<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="/styles.css"></head><body><zel-stages-page></zel-stages-page><script type="module" src="/page.js"></script></body></html>',
  );
  server = await startServer(dir, 0);
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
  const page = await context.newPage();
  await page.setViewportSize({ width: 1600, height: 1000 });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.benchReady || window.__stagesBenchError, undefined, { timeout: 120_000 });
  const failed = await page.evaluate(() => window.__stagesBenchError);
  if (failed) throw new Error(failed);
  const tree = [];
  const standings = [];
  for (let i = 0; i < RUNS; i++) {
    tree.push(await page.evaluate(() => window.benchTree()));
    standings.push(await page.evaluate(() => window.benchStandings()));
  }
  // BENCH_CPU_PROFILE=prefix writes a CPU profile of a few more runs of each case, for DevTools.
  if (process.env.BENCH_CPU_PROFILE) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    for (const [name, run] of [
      ['tree', () => window.benchTree()],
      ['standings', () => window.benchStandings()],
    ]) {
      await cdp.send('Profiler.start');
      for (let i = 0; i < 5; i++) await page.evaluate(run);
      const { profile: cpu } = await cdp.send('Profiler.stop');
      writeFileSync(`${process.env.BENCH_CPU_PROFILE}-${name}.cpuprofile`, JSON.stringify(cpu));
    }
  }
  // BENCH_TRACE=prefix writes a performance trace of a few more runs of each case, for DevTools.
  if (process.env.BENCH_TRACE) {
    const cdp = await context.newCDPSession(page);
    for (const [name, run] of [
      ['tree', () => window.benchTree()],
      ['standings', () => window.benchStandings()],
    ]) {
      const events = [];
      cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
      const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
      await cdp.send('Tracing.start', {
        categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8.execute,blink.user_timing',
        transferMode: 'ReportEvents',
      });
      // in the order of the timed runs: each case after the other
      for (let i = 0; i < 9; i++) {
        await page.evaluate(name === 'tree' ? () => window.benchStandings() : () => window.benchTree());
        await page.evaluate(run);
      }
      await cdp.send('Tracing.end');
      await done;
      cdp.removeAllListeners('Tracing.dataCollected');
      writeFileSync(`${process.env.BENCH_TRACE}-${name}.json`, JSON.stringify({ traceEvents: events }));
    }
  }
  console.log(
    `Stage views in Chromium, medians of ${RUNS} runs (${cpus().length} cores, load ${loadavg()[0].toFixed(2)})`,
  );
  console.table([
    { case: '128-entry tree after selecting its group', medianMs: +median(tree).toFixed(1), targetMs: 100 },
    {
      case: '256-row standings after a standings change',
      medianMs: +median(standings.map((s) => s.fromChange)).toFixed(1),
      targetMs: '',
    },
    {
      case: '  the same, from the first frame after the change',
      medianMs: +median(standings.map((s) => s.fromFrame)).toFixed(1),
      targetMs: 16.7,
    },
  ]);
  // A change comes at any point of a frame and waits for the next one to be drawn: up to a frame
  // of waiting that no drawing can save. "Within one frame" is timed from that next frame: the
  // frame that follows the change shows it, drawn in less than a frame's time.
  console.log('(standings from the change: the wait for the next frame, at random, included)');
} finally {
  await context?.close();
  server?.close();
  rmSync(dir, { recursive: true, force: true });
  rmSync(profile, { recursive: true, force: true });
}
