// The public export of a running swiss tournament of 256 entries over the
// WebAssembly facade: 8 rounds of 128 matches (the last one still being played
// on 32 courts), ranked standings and reannouncements; the same tournament as
// bench/export_bench.cpp. Cases: the export of a store (snapshot copy and
// export in the engine, the answer parsed in JavaScript), the export of a
// snapshot handed in, the file text, and the played-match rows of the displays.
// Run by make bench, or alone: node --expose-gc main-app/engine/bench/export.bench.mjs
import {
  PersistenceService,
  PublicTournamentExport,
  StandingsCalculator,
  TournamentRepos,
  playedMatchRows,
} from '../dist/index.mjs';

const ENTRIES = 256;
const ROUNDS = 8;
const COURTS = 32;
const T = 'zel:benchExport001';
const D = 'zel:benchExpDisc01';
const S = 'zel:benchExpStage1';
const G = 'zel:benchExpGroup1';

const two = (n) => String(n).padStart(2, '0');

function buildTournament() {
  const repos = new TournamentRepos(T, false);
  const p = new PersistenceService(repos, { manualMode: true, timestampGenerator: { now: () => 1760000000000 } });
  const apply = (change, payload) => p.changeHandler.applyChange({ ...payload, change });
  p.writer.addTournament({
    _id: T,
    code: 'BENCH',
    sport: 'table_soccer',
    name: 'Export Open',
    state: 'running',
    options: {},
    createdAt: '2025-10-01T10:00:00.000Z',
  });
  const ids = Array.from({ length: ENTRIES }, (_, i) => `p${i}`);
  p.writer.addEntries(
    ids.map((id, i) => ({
      _id: id,
      type: 'player',
      firstName: 'Player',
      lastName: `Number ${i}`,
      categories: [],
      reference: [],
    })),
  );
  apply('ADD_DISCIPLINE', {
    discipline: { _id: D, tournamentId: T, order: 0, name: 'Open Singles', shortName: 'OS', entryType: 'single' },
  });
  const columns = ['points', 'bh1', 'bh2', 'sb', 'goalsDiff'].map((id) => ({ _id: id, visible: true, sort: true }));
  apply('ADD_STAGE', {
    stage: {
      _id: S,
      tournamentId: T,
      disciplineIds: [D],
      order: 0,
      state: 'running',
      name: 'Swiss',
      tournamentMode: 'swiss',
      options: { pointsForWin: 2, pointsForDraw: 1 },
      standingsConfig: { columns, direction: 'rtl', hidePaused: false, hideRemoved: true },
    },
  });
  apply('ADD_GROUP', {
    group: { _id: G, tournamentId: T, disciplineIds: [D], stageId: S, order: 0, state: 'running', options: {} },
  });
  p.writer.assignEntries(ids, T, D, S, G, false);
  const courts = Array.from({ length: COURTS }, (_, i) => ({ _id: `court${i + 1}`, number: i + 1, name: `${i + 1}` }));
  p.writer.addCourts(courts);
  p.writer.saveCourtAssignments(
    courts.map((c) => ({
      _id: `${c._id}_${T}`,
      tournamentId: T,
      courtId: c._id,
      active: true,
      disciplineIds: [D],
      groupIds: [G],
    })),
  );

  let state = 7;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state >>> 8;
  };
  const active = [];
  for (let r = 0; r < ROUNDS; r++) {
    const roundId = `zel:benchRound${two(r)}`;
    apply('ADD_ROUND', {
      round: { _id: roundId, tournamentId: T, stageId: S, groupId: G, groupOrder: 0, order: r, index: r },
    });
    const matches = [];
    for (let m = 0; m < ENTRIES / 2; m++) {
      const a = ids[(m * 2 + r * 37) % ENTRIES];
      const b = ids[(m * 2 + 1 + r * 37) % ENTRIES];
      const match = { _id: `${roundId}-m${m}`, entries: [a, b], entryIds: [a, b] };
      const running = r === ROUNDS - 1 && m < COURTS;
      if (!running) {
        const goalsA = next() % 8;
        const goalsB = goalsA === 7 ? next() % 7 : 7;
        Object.assign(match, {
          state: 'played',
          encounters: [[[goalsA, goalsB]]],
          points: [goalsA > goalsB ? 2 : 0, goalsA > goalsB ? 0 : 2],
          winner: goalsA > goalsB ? 0 : 1,
          draw: false,
          startTime: `2025-10-09T${two(9 + r)}:00:00.000Z`,
          endTime: `2025-10-09T${two(9 + r)}:${two(10 + (m % 40))}:00.000Z`,
        });
      } else {
        Object.assign(match, { state: 'running', encounters: [], startTime: `2025-10-09T${two(9 + r)}:05:00.000Z` });
        active.push({
          courtId: `court${m + 1}`,
          matchId: match._id,
          tournamentId: T,
          stageId: S,
          groupId: G,
          entryIds: [a, b],
          announced: true,
        });
      }
      matches.push(match);
    }
    p.writer.addMatches(T, S, G, roundId, r, matches);
  }
  apply('ADD_ACTIVE_MATCHES', { activeMatches: active });
  for (const a of active.slice(0, 8)) p.writer.reannounce(a.entryIds[0], a.matchId);
  StandingsCalculator.recalculateTournament(p, T);
  return p;
}

function measure(name, run, iterations) {
  run(); // warm-up
  const times = [];
  let detail = '';
  for (let i = 0; i < iterations; i++) {
    globalThis.gc?.();
    const start = process.hrtime.bigint();
    detail = run();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((x, y) => x - y);
  const mean = times.reduce((s, t) => s + t, 0) / times.length;
  return {
    case: name,
    iterations,
    'median ms': times[Math.floor(times.length / 2)].toFixed(2),
    'mean ms': mean.toFixed(2),
    'min ms': times[0].toFixed(2),
    detail,
  };
}

const p = buildTournament();
const exporter = new PublicTournamentExport(p.store);
const snapshot = p.store.dump('', '');
const exported = exporter.createExport(T);
const group = exported.disciplines[0].stages[0].groups[0];
if (group.standings.length !== ENTRIES) throw new Error(`expected ${ENTRIES} standings rows`);

const rows = [
  measure('createExport (store)', () => `${exporter.createExport(T).entries.length} entries`, 20),
  measure(
    'createExport (snapshot given)',
    () => {
      PublicTournamentExport.fromSnapshot(snapshot, T);
      return 'snapshot of ' + snapshot.matches.length + ' matches';
    },
    20,
  ),
  measure('file text (JSON, 2 blanks)', () => `${(JSON.stringify(exported, null, 2).length / 1e6).toFixed(2)} MB`, 20),
  measure('playedMatchRows', () => `${Object.keys(playedMatchRows(exported)).length} rows`, 20),
];
console.log(`Public export, ${ENTRIES} entries, ${ROUNDS} rounds of ${ENTRIES / 2} matches (WebAssembly facade)`);
console.table(rows);

p.destroy();
p.store.destroy();
