// Printing benchmark: the final ranking of 256 entries (two entries a place from place 3) built and
// rendered by the PDF generator the application loads. In Node: the first, cold run loads the
// generator and its fonts; the target is for the runs after it: under 2,000 ms each. In headless
// Chromium, each run a fresh page without cached files: the first print after the start, once
// without the preload and once with the generator's load started when the print dialog is drawn
// and Generate pressed PRINT_CHOICE_MS later (the organiser choosing the document); target for
// the latter: 2,000 ms from Generate to the PDF's bytes.
// Prints a table; run by `make bench` after `make build`.
import { build } from 'esbuild';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const ENTRIES = 256;
const RUNS = 10;
const TARGET_MS = 2000;
const BROWSER_RUNS = Number(process.env.BENCH_RUNS ?? 5);
const PRINT_CHOICE_MS = 1000;

/** The 25 functions of most self time in a CDP CPU profile. */
function printProfile(profile) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  for (let i = 0; i < profile.samples.length; i++) {
    const { callFrame } = byId.get(profile.samples[i]);
    const key = `${callFrame.functionName || '(anonymous)'} ${callFrame.url.split('/').pop()}:${callFrame.lineNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000);
  }
  console.log('CPU profile of a first print: self time by function');
  for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25))
    console.log(`  ${ms.toFixed(1).padStart(9)} ms  ${key}`);
}

const medianOf = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The first print in fresh Chromium pages: without and with the preload. */
async function browserFirstPrints(dir) {
  const site = join(dir, 'site');
  await build({
    entryPoints: [join(appDir, 'bench', 'print-browser-page.ts')],
    outdir: site,
    bundle: true,
    splitting: true,
    format: 'esm',
    platform: 'browser',
    target: 'es2022',
    minify: !process.env.BENCH_PROFILE,
    logLevel: 'warning',
  });
  writeFileSync(
    join(site, 'index.html'),
    '<!doctype html><html><head><meta charset="utf-8"></head><body><script type="module" src="print-browser-page.js"></script></body></html>',
  );
  const server = await startServer(site, 0);
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
  const cold = [];
  const preloaded = [];
  try {
    for (let run = 0; run < BROWSER_RUNS; run++) {
      for (const preload of [false, true]) {
        // A context of its own: nothing of the generator is cached.
        const context = await browser.newContext({ locale: 'en-US', timezoneId: 'UTC' });
        const page = await context.newPage();
        await page.goto(`http://127.0.0.1:${server.address().port}/`);
        await page.waitForFunction(() => window.printBench !== undefined);
        // BENCH_PROFILE=1 records a CPU profile of the first preloaded run and prints the functions of most self time.
        const profiler =
          process.env.BENCH_PROFILE && preload && run === 0 ? await context.newCDPSession(page) : undefined;
        if (profiler) {
          await profiler.send('Profiler.enable');
          await profiler.send('Profiler.start');
        }
        const { ms } = await page.evaluate(
          async ({ preload, choice, entries }) => {
            if (preload) {
              window.printBench.preload();
              await new Promise((resolve) => setTimeout(resolve, choice));
            }
            return window.printBench.generate(entries);
          },
          { preload, choice: PRINT_CHOICE_MS, entries: ENTRIES },
        );
        (preload ? preloaded : cold).push(ms);
        if (profiler) printProfile((await profiler.send('Profiler.stop')).profile);
        await context.close();
      }
    }
  } finally {
    await browser.close();
    await new Promise((resolve) => server.close(resolve));
  }
  return { cold, preloaded };
}

const dir = mkdtempSync(join(tmpdir(), 'zel-print-bench-'));
try {
  await build({
    entryPoints: [join(appDir, 'bench', 'print-entry.ts')],
    outfile: join(dir, 'print.mjs'),
    bundle: true,
    format: 'esm',
    platform: 'node',
    target: 'node20',
    logLevel: 'warning',
  });
  const { buildFinalRankingDoc, renderPdf } = await import(pathToFileURL(join(dir, 'print.mjs')).href);

  // Places as an elimination gives them: 1, 2, 3, 3, 5 ×4, 9 ×8, ...
  const rows = Array.from({ length: ENTRIES }, (_, i) => {
    const result = i < 2 ? i + 1 : 2 ** Math.floor(Math.log2(i)) + 1;
    return { result, order: i, name: `Player ${i + 1} Longname / Partner ${i + 1} Surname` };
  });
  const doc = () =>
    buildFinalRankingDoc({
      tournament: { name: 'Benchmark Open 2026' },
      stagePrintName: 'O - Elimination',
      trees: [{ name: 'Group 1', rows }],
      chrome: { footerDateText: '16 December 2026' },
    });

  const timed = async () => {
    const started = performance.now();
    const bytes = await renderPdf(doc());
    return { ms: performance.now() - started, bytes: bytes.length };
  };
  const cold = await timed();
  const warm = [];
  for (let i = 0; i < RUNS; i++) warm.push((await timed()).ms);
  warm.sort((a, b) => a - b);
  const median = warm[Math.floor(warm.length / 2)];

  console.log(`print benchmark (${cpus().length} cores, load ${loadavg()[0].toFixed(2)})`);
  console.table([
    {
      case: `final ranking, ${ENTRIES} entries, cold (loads the generator)`,
      ms: cold.ms.toFixed(0),
      target: '-',
      bytes: cold.bytes,
    },
    {
      case: `final ranking, ${ENTRIES} entries, median of ${RUNS}`,
      ms: median.toFixed(0),
      target: `< ${TARGET_MS}`,
      bytes: cold.bytes,
    },
    {
      case: `final ranking, ${ENTRIES} entries, slowest of ${RUNS}`,
      ms: warm[warm.length - 1].toFixed(0),
      target: '-',
      bytes: cold.bytes,
    },
  ]);
  console.log(median < TARGET_MS ? 'print: within target' : 'print: OVER TARGET');

  const browser = await browserFirstPrints(dir);
  console.log(
    `print benchmark in Chromium (${BROWSER_RUNS} fresh pages each; ${cpus().length} cores, load ${loadavg()[0].toFixed(2)})`,
  );
  console.table([
    {
      case: `first print after start, ${ENTRIES} entries, no preload (median)`,
      ms: medianOf(browser.cold).toFixed(0),
      target: '-',
    },
    {
      case: `first print after start, generator preloaded ${PRINT_CHOICE_MS} ms before Generate (median)`,
      ms: medianOf(browser.preloaded).toFixed(0),
      target: `< ${TARGET_MS}`,
    },
  ]);
  console.log(
    medianOf(browser.preloaded) < TARGET_MS ? 'print in Chromium: within target' : 'print in Chromium: OVER TARGET',
  );
} finally {
  rmSync(dir, { recursive: true, force: true });
}
