// A tournament day through the facade's TournamentManager in WebAssembly: 256
// players in one swiss group (8 rounds) on 16 courts, then the best 64 in an
// elimination bracket (1 against 64, 2 against 63, ...). Each result is timed
// as the app enters it: saveMatchResult (with the automatic court assignment)
// plus the flush that closes its transaction and recomputes the standings.
// Then the whole stored log is replayed into a fresh store. The same day as
// the native manager_bench.
//
// Run: node --expose-gc main-app/engine/bench/manager.bench.mjs
import {
  AppLogger,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
} from '../dist/index.mjs';

const PLAYERS = 256;
const COURTS = 16;
const SWISS_ROUNDS = 8;
const QUALIFIED = 64;
const T = 'zel:benchTournament';
const gc = globalThis.gc ?? (() => {});

AppLogger.setLogLevel('warn');

let state = 2024;
const below = (n) => {
  state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
  return (state >>> 8) % n;
};

const repos = new TournamentRepos(T);
const persistence = new PersistenceService(repos, { manualMode: true });
const m = new TournamentManager(T, persistence);
const reader = persistence.reader;
const log = [];
const flush = () => log.push(...persistence.createTransaction());
const times = { swiss: [], elimination: [], newRound: [], firstRound: [], lastRound: [] };

async function timed(list, run) {
  const started = performance.now();
  await run();
  flush();
  list.push(performance.now() - started);
}

/** One result on a court, timed into `list`; false when no match is on a court. */
async function saveOneResult(list) {
  const active = reader.activeMatchesByTournament(T);
  if (active.length === 0) return false;
  const am = active[below(active.length)];
  const loser = below(7);
  const sets = below(2) === 0 ? [[7, loser]] : [[loser, 7]];
  await timed(list, () => m.saveMatchResult(am.matchId, [sets], true));
  return true;
}

const dayStarted = performance.now();
await m.createTournament('table_soccer', { name: 'Tournament day' }, { matchAnnouncement: 'automatic' });
await m.prepareForCheckIn(COURTS);
const discipline = await m.addDisciplineWithStage(
  'Singles',
  'S',
  'Swiss',
  'single',
  'swiss',
  buildDefaultStageOptions(),
  {},
);
const players = Array.from({ length: PLAYERS }, (_, i) => ({
  _id: `p${i + 1}`,
  type: 'player',
  firstName: 'P',
  lastName: `${i + 1}`,
}));
await m.addEntriesToDiscipline(players, discipline._id);
const swissStage = reader.stagesByDiscipline(discipline._id)[0]._id;
await m.startStages([swissStage]);
flush();

for (let round = 1; ; round += 1) {
  gc();
  const before = times.swiss.length;
  while (await saveOneResult(times.swiss));
  if (round === 1) times.firstRound.push(...times.swiss.slice(before));
  if (round === SWISS_ROUNDS) times.lastRound.push(...times.swiss.slice(before));
  if (round >= SWISS_ROUNDS) break;
  await timed(times.newRound, () => m.newRound(swissStage));
}

const swissGroup = reader.groupsByStage(swissStage)[0]._id;
const ranked = [...reader.standingsByGroup(swissGroup)].sort((a, b) => a.rank - b.rank).map((row) => row.entryId);
const seed = Array.from({ length: QUALIFIED / 2 }, (_, i) => [ranked[i], ranked[QUALIFIED - 1 - i]]);
const koStage = await m.createStageFromSeeds(discipline._id, 'KO', {}, [
  { name: 'Elimination', tournamentMode: 'elimination', options: buildDefaultStageOptions(), seed, newEntries: [] },
]);
await m.startStages([koStage._id]);
flush();
gc();
while (await saveOneResult(times.elimination));
const dayMs = performance.now() - dayStarted;

// ---- the stored log replayed into a fresh store ----------------------------------------
const replays = [];
for (let i = -1; i < 5; i += 1) {
  const store = new TournamentRepos(T);
  const service = new PersistenceService(store, { manualMode: true });
  const copy = structuredClone(log);
  gc();
  const started = performance.now();
  service.loadTournament(copy);
  const elapsed = performance.now() - started;
  if (i >= 0) replays.push(elapsed); // the first run warms up
  service.destroy();
  store.destroy();
}

function stats(label, list, extra = '') {
  const sorted = [...list].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const mean = sorted.reduce((a, b) => a + b, 0) / sorted.length;
  return {
    measure: label,
    count: sorted.length,
    'mean ms': mean.toFixed(2),
    'median ms': at(0.5).toFixed(2),
    'p95 ms': at(0.95).toFixed(2),
    'max ms': sorted[sorted.length - 1].toFixed(2),
    note: extra,
  };
}

console.table([
  stats(`saveMatchResult, swiss group of ${PLAYERS}, ${COURTS} courts`, times.swiss, 'target: under 16 ms'),
  stats('  of which in swiss round 1', times.firstRound),
  stats(`  of which in swiss round ${SWISS_ROUNDS}`, times.lastRound),
  stats(`saveMatchResult, elimination of ${QUALIFIED}`, times.elimination),
  stats(`newRound, swiss group of ${PLAYERS}`, times.newRound),
  stats(`replay of the stored log (${log.length} transactions)`, replays, 'loadTournament'),
]);
console.log(
  `whole day through the facade: ${(dayMs / 1000).toFixed(1)} s; stored log ${(JSON.stringify(log).length / 1e6).toFixed(1)} MB`,
);
persistence.destroy();
repos.destroy();
