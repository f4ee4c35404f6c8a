// Printing benchmark in Node: the final ranking of 256 entries (two entries a place from place 3)
// built and rendered by the PDF generator the application loads. The first, cold run loads the
// generator and its fonts; the target is for the runs after it: under 2,000 ms each.
// Prints a table; run by `make bench` after `make build`.
import { build } from 'esbuild';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const ENTRIES = 256;
const RUNS = 10;
const TARGET_MS = 2000;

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
} finally {
  rmSync(dir, { recursive: true, force: true });
}
