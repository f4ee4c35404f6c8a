// Engine core figures in WebAssembly, through the facade: replaying a log of
// about 10,000 transactions (256 entries in one swiss group, rounds of 128
// matches, one result per transaction; the same generator as the native
// core_bench) into a fresh store, one change plus its flush on a store of that
// size, the snapshot both ways, and peak memory.
//
// The log comes from the native bench_core_log (built with the native benchmarks), so the
// engine module carries no benchmark code.
//
// The replays and their floor (JSON.stringify + JSON.parse of the same log) run interleaved: each
// round runs the floor, the replay and the forced replay once, one after the other, so that the
// three see the same machine; a replay's ratio to the floor is the median of its rounds' ratios
// (the floor alone swings by a third between runs on a busy machine).
//
// Run: node --expose-gc main-app/engine/bench/core.bench.mjs
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

import {
  PersistenceService,
  TournamentRepos,
  createFromDump,
  engineMemoryBytes,
  exportSnapshot,
} from '../dist/index.mjs';

const logTool = fileURLToPath(new URL('../../../build/engine-native/bench_core_log', import.meta.url));
const benchLog = (transactions) =>
  JSON.parse(execFileSync(process.env.ZEL_BENCH_CORE_LOG ?? logTool, [String(transactions)], { maxBuffer: 1 << 30 }));

const gc = globalThis.gc ?? (() => {});

// One run: its wall time and the process's CPU time (the CPU time is the steadier figure on a busy
// machine; the engine runs on this one thread). Setup and teardown are not timed.
function timeOnce({ run, setup, teardown }, i) {
  const state = setup?.(i);
  gc();
  const cpuStart = process.cpuUsage();
  const started = performance.now();
  const result = run(state, i);
  const elapsed = performance.now() - started;
  const used = process.cpuUsage(cpuStart);
  teardown?.(state, result);
  return { wall: elapsed, cpu: (used.user + used.system) / 1000 };
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const rowOf = ({ label }, { wall, cpu }) => ({
  label,
  iterations: wall.length,
  min: Math.min(...wall),
  median: median(wall),
  cpu: median(cpu),
});

// Runs the cases in rounds, each case once per round in the given order, after one warm-up round;
// gives each case's wall and CPU times by round.
function measureInterleaved(rounds, cases) {
  const runs = cases.map(() => ({ wall: [], cpu: [] }));
  for (let round = -1; round < rounds; ++round)
    cases.forEach((c, k) => {
      const { wall, cpu } = timeOnce(c, round);
      if (round < 0) return; // the first round warms up
      runs[k].wall.push(wall);
      runs[k].cpu.push(cpu);
    });
  return runs;
}

function measure(label, iterations, run, { setup, teardown } = {}) {
  const [runs] = measureInterleaved(iterations, [{ run, setup, teardown }]);
  rows.push(rowOf({ label }, runs));
}

const rows = [];
const fmt = (ms) => (ms < 1 ? `${(ms * 1000).toFixed(0)} us` : `${ms.toFixed(2)} ms`);

// ---- the log ---------------------------------------------------------------------
let started = performance.now();
const generated = benchLog(10000);
const generateMs = performance.now() - started;
const log = generated.transactions;
const logBytes = JSON.stringify(log).length;

// ---- replay into a fresh store -------------------------------------------------------
const freshStore = {
  setup: () => {
    const store = new TournamentRepos('t1', false);
    return { store, service: new PersistenceService(store, { manualMode: true }) };
  },
  teardown: ({ store, service }) => {
    service.destroy();
    store.destroy();
  },
};
const floorCase = {
  label: 'floor: JSON.stringify + JSON.parse of the same log',
  run: () => JSON.parse(JSON.stringify(log)),
};
const replayCase = {
  label: `replay ${log.length} transactions (loadTournament, standings once)`,
  run: ({ service }) => service.loadTournament(log),
  ...freshStore,
};
// Forced, as the app opens a stored log: every change applied on its own (a failing one is left out).
const forcedCase = {
  label: `replay ${log.length} transactions forced (as the app opens a stored log)`,
  run: ({ service }) => service.loadTournament(log, true),
  ...freshStore,
};
const [floorRuns, replayRuns, forcedRuns] = measureInterleaved(7, [floorCase, replayCase, forcedCase]);
rows.push(rowOf(replayCase, replayRuns), rowOf(forcedCase, forcedRuns), rowOf(floorCase, floorRuns));
const ratioOf = (runs, key) => median(runs[key].map((value, i) => value / floorRuns[key][i]));

// ---- one change plus flush on the loaded store ------------------------------------------
const store = new TournamentRepos('t1', false);
const service = new PersistenceService(store, { manualMode: true });
service.loadTournament(log);
const storeMatch = service.reader.matchById(generated.lastMatchId);
if (storeMatch.state !== 'played') throw new Error('the generated log did not end with a result');

measure('UPDATE_TOURNAMENT + flush (no standings)', 200, (_, i) => {
  service.writer.updateTournament('t1', { name: `Bench ${i}` });
  return service.createTransaction();
});

measure('UPDATE_MATCH isLiveResult + flush (group recomputed, rows unchanged)', 20, (_, i) => {
  service.writer.updateMatch(generated.lastMatchId, { isLiveResult: i % 2 === 0 });
  return service.createTransaction();
});

const results = [
  { state: 'played', encounters: [[[5, 7]]], points: [0, 1], winner: 1 },
  { state: 'played', encounters: [[[7, 5]]], points: [1, 0], winner: 0 },
];
measure('UPDATE_MATCH result + flush (group recomputed, rows rewritten)', 20, (_, i) => {
  service.writer.updateMatch(generated.lastMatchId, results[(i + 1) % 2]);
  return service.createTransaction();
});

// ---- standings of one 256-entry group after 9 full rounds -----------------------------------
// The same generator, cut after 9 rounds of 128 results: the entries transaction, then per round
// the matches and their 128 results.
{
  const nine = benchLog(1 + 9 * 129).transactions;
  const small = new TournamentRepos('t1', false);
  const p = new PersistenceService(small, { manualMode: true });
  p.loadTournament(nine);
  measure('standings of one 256-entry group after 9 rounds (recalculateStandings)', 20, () => p.recalculateStandings());
  p.destroy();
  small.destroy();
}

// ---- snapshot both ways ----------------------------------------------------------------
const position = service.changeHandler;
const snapshotOf = () =>
  exportSnapshot(
    store,
    'bench',
    'table_soccer',
    't1',
    position.lastTransactionNumber,
    position.lastTransactionTimestamp,
    position.lastInternalId ?? '',
  );
measure('snapshot export (exportSnapshot)', 10, () => snapshotOf());
const snapshot = snapshotOf();
const snapshotBytes = JSON.stringify(snapshot).length;
measure('createFromDump of that snapshot', 10, () => createFromDump(snapshot, false), {
  teardown: (_, copy) => copy.destroy(),
});

service.destroy();
store.destroy();

// ---- table -----------------------------------------------------------------------------
const memoryBytes = engineMemoryBytes();
const peakRss = process.resourceUsage().maxRSS * 1024;
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
console.log(
  `log: ${log.length} transactions, ${mib(logBytes)} of JSON (generated in ${fmt(generateMs)}); ` +
    `snapshot: ${mib(snapshotBytes)}`,
);
console.table(
  rows.map((r) => ({
    'WebAssembly (through the facade)': r.label,
    runs: r.iterations,
    'min (wall)': fmt(r.min),
    'median (wall)': fmt(r.median),
    'median (CPU)': fmt(r.cpu),
  })),
);
for (const [what, runs] of [
  ['replay', replayRuns],
  ['forced replay', forcedRuns],
])
  console.log(
    `${what} against the floor: ${ratioOf(runs, 'wall').toFixed(2)}x (target 1.5x; median of the rounds' ratios), ` +
      `CPU ${ratioOf(runs, 'cpu').toFixed(2)}x`,
  );
console.table([
  { memory: 'peak process RSS', size: mib(peakRss) },
  { memory: 'WebAssembly linear memory (at the end; it never shrinks)', size: mib(memoryBytes) },
]);
