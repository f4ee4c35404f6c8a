// Knock-out tree layouts in Node over the WebAssembly facade: a started 128-entry double
// elimination (its 255 matches in 23 rounds) laid out with the stage page's options, lines and
// labels included, and for comparison a 128-entry single elimination, straight and centred.
// Prints a table of medians; run by `make bench` after `make build`.
import { build } from 'esbuild';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const appDir = fileURLToPath(new URL('..', import.meta.url));
const engineEntry = pathToFileURL(join(appDir, 'engine', 'dist', 'index.mjs')).href;
const RUNS = 41;
const ENTRIES = 128;

const engine = await import(engineEntry);
engine.AppLogger.setLogLevel('warn');
const dir = mkdtempSync(join(tmpdir(), 'zel-trees-bench-'));
try {
  // The layouts as the app has them, their engine import pointed at the built facade.
  await build({
    stdin: {
      contents: "export * from './tree-layouts'; export * from './tree-options';",
      resolveDir: join(appDir, 'features', 'display', 'elimination-tree'),
      loader: 'ts',
    },
    outfile: join(dir, 'layouts.mjs'),
    bundle: true,
    format: 'esm',
    platform: 'node',
    target: 'node20',
    logLevel: 'warning',
    plugins: [
      {
        name: 'engine',
        setup(b) {
          b.onResolve({ filter: /^@zel\/engine$/ }, () => ({ path: engineEntry, external: true }));
        },
      },
    ],
  });
  const layouts = await import(pathToFileURL(join(dir, 'layouts.mjs')).href);

  const rounds = {
    double: await startedRounds('double_elimination'),
    single: await startedRounds('elimination'),
  };
  const options = (extra) =>
    new layouts.EliminationTreeOptions({
      boxWidth: 248,
      boxHeight: 94,
      columnGap: 81,
      rowGap: 8,
      pairGap: 16,
      labelGap: 10,
      labelHeight: 24,
      paddingTopBottom: 10,
      paddingLeftRight: 64,
      thirdPlaceMatch: true,
      ...extra,
    });
  const cases = [
    ['double elimination', () => layouts.layoutDoubleElimination(rounds.double, options({ doubleElimination: true }))],
    ['  of it: bracket split', () => layouts.engineBracketSplitter(rounds.double)],
    ['single elimination', () => layouts.layoutSingleElimination(rounds.single, options({}))],
    ['centred elimination', () => layouts.layoutCenteredElimination(rounds.single, options({ centered: true }))],
  ];
  const rows = cases.map(([label, run]) => {
    const result = run();
    const times = [];
    for (let i = 0; i < RUNS; i++) {
      const start = performance.now();
      run();
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    const size = Array.isArray(result) ? `${result[0].length} + ${result[1].length} columns` : sizeOf(result);
    return { label, median: times[Math.floor(RUNS / 2)], max: times[RUNS - 1], size };
  });

  console.log(
    `Knock-out tree layouts, ${ENTRIES} entries, ${RUNS} runs each (median, max) on ${cpus().length} cores, load ${loadavg()[0].toFixed(2)}`,
  );
  console.log('| layout | median ms | max ms | drawn |');
  console.log('|---|---:|---:|---|');
  for (const row of rows) {
    console.log(`| ${row.label} | ${row.median.toFixed(3)} | ${row.max.toFixed(3)} | ${row.size} |`);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

function sizeOf(layout) {
  return `${layout.boxes.length} boxes, ${layout.linePaths.length} lines, ${layout.labels.length} labels, ${layout.width} x ${layout.height} px`;
}

/** The rounds of a started group of ENTRIES players in `mode`. */
async function startedRounds(mode) {
  const tournamentId = `zel:bench-${mode}`;
  const store = new engine.TournamentRepos(tournamentId, false);
  const persistence = new engine.PersistenceService(store, { manualMode: true });
  const manager = new engine.TournamentManager(tournamentId, persistence);
  try {
    await manager.createTournament('table_soccer', { name: 'Bench' });
    const options = { ...engine.buildDefaultStageOptions(), eliminationThirdPlace: true };
    const discipline = await manager.addDisciplineWithStage('Open', 'O', 'Knock-out', 'single', mode, options, {});
    await manager.prepareForCheckIn(8);
    const players = Array.from({ length: ENTRIES }, (_, i) => ({
      _id: `p${i + 1}`,
      type: 'player',
      firstName: 'Player',
      lastName: String(i + 1),
    }));
    await manager.addEntriesToDiscipline(players, discipline._id);
    const stageId = persistence.reader.stagesByDiscipline(discipline._id)[0]._id;
    await manager.startStages([stageId]);
    const groupId = persistence.reader.groupsByStage(stageId)[0]._id;
    return persistence.reader.roundIdsByGroup(groupId).map((roundId) => persistence.reader.matchesByRound(roundId));
  } finally {
    persistence.destroy();
    store.destroy();
  }
}
