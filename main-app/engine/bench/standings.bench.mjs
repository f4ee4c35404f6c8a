// Standings of a 256-entry swiss group after 8 rounds, in WebAssembly through
// the facade, beside the npm package tournament-organizer 4.1.1 computing the
// standings of the same field (the same pairings and results, loaded into it)
// in the same run. The rounds are drawn by the engine's swiss mode from the
// standings of the rounds before, with seeded results (a tenth of them drawn).
//
// Cases: the recalculation of the group after one result changed (the rows
// that change are hashed and written), the recalculation with nothing changed,
// and the peer's getStandings (points and every tie-break it knows, sorted).
// Before timing, the points of every entry are compared between the two.
//
// The peer is a dev dependency of the benchmarks only (bench/package.json):
// `make bench` installs it. Run alone: node --expose-gc main-app/engine/bench/standings.bench.mjs
import Manager from 'tournament-organizer';

import { PersistenceService, StandingsCalculator, SwissMode, TournamentRepos } from '../dist/index.mjs';

const ENTRIES = 256;
const ROUNDS = 8;
const RUNS = 21;
const TARGET_RATIO = 10;
const T = 'zel:benchStandings1';
const D = 'zel:benchStandDisc1';
const S = 'zel:benchStandStage';
const G = 'zel:benchStandGroup';

const gc = globalThis.gc ?? (() => {});

let state = 41;
const below = (n) => {
  state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
  return (state >>> 8) % n;
};

// ---- the field in the engine --------------------------------------------------------
const repos = new TournamentRepos(T, false);
const p = new PersistenceService(repos, { manualMode: true, timestampGenerator: { now: () => 1760000000000 } });
const apply = (change, payload) => p.changeHandler.applyChange({ ...payload, change });
const ids = Array.from({ length: ENTRIES }, (_, i) => `e${i}`);
p.writer.addTournament({ _id: T, sport: 'table_soccer', name: 'Standings', state: 'running', options: {} });
p.writer.addEntries(ids.map((id, i) => ({ _id: id, type: 'player', firstName: 'Player', lastName: `${i}` })));
apply('ADD_DISCIPLINE', {
  discipline: { _id: D, tournamentId: T, order: 0, name: 'Singles', shortName: 'S', entryType: 'single' },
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
    options: {
      pointsForWin: 2,
      pointsForDraw: 1,
      matchConfigurations: [{ name: 'm', draw: true, numPoints: 7, numSets: 1 }],
    },
    standingsConfig: { columns, direction: 'rtl', hidePaused: false, hideRemoved: true },
  },
});
apply('ADD_GROUP', {
  group: { _id: G, tournamentId: T, disciplineIds: [D], stageId: S, order: 0, state: 'running', options: {} },
});
p.writer.assignEntries(ids, T, D, S, G, false);
p.createTransaction();

const outcome = () => {
  const r = below(10);
  if (r === 0) return { goals: [5, 5], winner: -1 };
  const loser = below(7);
  return r % 2 ? { goals: [7, loser], winner: 0 } : { goals: [loser, 7], winner: 1 };
};
const resultPatch = ({ goals, winner }) => ({
  state: 'played',
  encounters: [[goals]],
  points: winner < 0 ? [1, 1] : winner === 0 ? [1, 0] : [0, 1],
  winner,
});

const mode = new SwissMode();
const rounds = [];
const winners = [];
const played = []; // per round: [{ id, a, b, goals, winner }]
const rankOrder = () => [...p.reader.standingsByGroup(G)].sort((x, y) => x.order - y.order).map((row) => row.entryId);
for (let r = 0; r < ROUNDS; r++) {
  const order = r === 0 ? ids : rankOrder();
  const round = (await mode.newRound(order, rounds, winners, { pairingStyle: 'monrad' }))[0];
  if (!round || round.length !== ENTRIES / 2) throw new Error(`round ${r + 1} was not drawn whole`);
  const roundId = `zel:benchStandRound${r}`;
  apply('ADD_ROUND', {
    round: { _id: roundId, tournamentId: T, stageId: S, groupId: G, groupOrder: 0, order: r, index: r },
  });
  const results = round.map(() => outcome());
  const matches = round.map(([a, b], m) => ({
    _id: `${roundId}-m${m}`,
    entries: [a, b],
    entryIds: [a, b],
    ...resultPatch(results[m]),
  }));
  p.writer.addMatches(T, S, G, roundId, r, matches);
  p.createTransaction();
  rounds.push(round);
  winners.push(results.map((x) => x.winner));
  played.push(matches.map((m, i) => ({ id: m._id, a: m.entries[0], b: m.entries[1], ...results[i] })));
}
mode.destroy();

// ---- the same field in the peer ---------------------------------------------------------
function peerTournament() {
  const players = ids.map((id) => ({ id, name: id, active: true, value: 0, matches: [], meta: {} }));
  const byId = new Map(players.map((x) => [x.id, x]));
  const matches = [];
  played.forEach((round, r) =>
    round.forEach((m, i) => {
      const aWin = m.winner === 0 ? 1 : 0;
      const bWin = m.winner === 1 ? 1 : 0;
      const draw = m.winner < 0 ? 1 : 0;
      matches.push({
        id: m.id,
        round: r + 1,
        match: i + 1,
        active: false,
        bye: false,
        loss: false,
        player1: { id: m.a, win: aWin, loss: bWin, draw },
        player2: { id: m.b, win: bWin, loss: aWin, draw },
        path: { win: null, loss: null },
        meta: {},
      });
      const entry = (opponent, win, loss) => ({
        id: m.id,
        opponent,
        pairUpDown: false,
        seating: null,
        bye: false,
        win,
        loss,
        draw,
      });
      byId.get(m.a).matches.push(entry(m.b, aWin, bWin));
      byId.get(m.b).matches.push(entry(m.a, bWin, aWin));
    }),
  );
  return new Manager().loadTournament({
    id: 'peer',
    name: 'Standings',
    status: 'stage-one',
    round: ROUNDS,
    players,
    matches,
    seating: false,
    sorting: 'none',
    scoring: {
      bestOf: 1,
      win: 2,
      draw: 1,
      loss: 0,
      bye: 2,
      tiebreaks: ['solkoff', 'median buchholz', 'sonneborn berger', 'game win differential'],
    },
    stageOne: { format: 'swiss', consolation: false, rounds: ROUNDS, initialRound: 1, maxPlayers: 0 },
    stageTwo: { format: null, consolation: false, advance: { value: 0, method: 'all' } },
    meta: {},
  });
}
const peer = peerTournament();

// Both sides count the same points for every entry.
const ours = new Map(p.reader.standingsByGroup(G).map((row) => [row.entryId, row.points]));
const theirs = peer.getStandings();
if (theirs.length !== ENTRIES) throw new Error(`the peer ranked ${theirs.length} entries`);
for (const s of theirs) {
  const id = s.player.getId();
  if (ours.get(id) !== s.matchPoints) throw new Error(`points of ${id}: engine ${ours.get(id)}, peer ${s.matchPoints}`);
}

// ---- timing ---------------------------------------------------------------------------
// Wall time and the process's CPU time of each run; the target is judged on the CPU times, the
// steadier figure on a busy machine (both run on this thread; the CPU time also counts the
// runtime's helper threads, collection included).
function measure(run, { setup } = {}) {
  const wall = [];
  const cpu = [];
  for (let i = -1; i < RUNS; i++) {
    setup?.(i);
    gc();
    const cpuStart = process.cpuUsage();
    const started = performance.now();
    run(i);
    const elapsed = performance.now() - started;
    const used = process.cpuUsage(cpuStart);
    if (i < 0) continue; // the first run warms up
    wall.push(elapsed);
    cpu.push((used.user + used.system) / 1000);
  }
  const median = (list) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)];
  return { median: median(cpu), wall: median(wall), min: Math.min(...wall) };
}

// One result of the last round turned over and back: each recalculation finds the rows of its
// two entries, their opponents and the ranks around them changed.
const last = played[ROUNDS - 1][0];
const flips = [
  resultPatch({ goals: [last.goals[1], last.goals[0]], winner: last.winner < 0 ? -1 : 1 - last.winner }),
  resultPatch(last),
];
if (last.winner < 0) flips[0] = resultPatch({ goals: [7, 3], winner: 0 });
// Rows the change rewrites (their hash differs from the one stored before).
const hashes = () => new Map(p.reader.standingsByGroup(G).map((row) => [row.entryId, row.hash]));
const before = hashes();
p.writer.updateMatch(last.id, flips[0]);
StandingsCalculator.recalculateGroup(p, G);
const after = hashes();
const changedRows = [...after].filter(([id, hash]) => before.get(id) !== hash).length;
// Each run turns the result over from the rows of the run before.
const changed = measure(() => StandingsCalculator.recalculateGroup(p, G), {
  setup: (i) => p.writer.updateMatch(last.id, flips[i & 1]),
});
p.createTransaction();
const unchanged = measure(() => StandingsCalculator.recalculateGroup(p, G));
const peerTime = measure(() => peer.getStandings());

const ms = (t) => `${t.toFixed(2)} ms`;
const ratio = (ours) => peerTime.median / ours.median;
const wallRatio = (ours) => peerTime.wall / ours.wall;
const verdict = (ours) => (ratio(ours) >= TARGET_RATIO ? 'met' : 'NOT MET');
console.log(
  `Standings of a ${ENTRIES}-entry swiss group after ${ROUNDS} rounds (${played.flat().length} matches); ` +
    `engine in WebAssembly through the facade, peer tournament-organizer 4.1.1 on the same field; ` +
    `medians of ${RUNS} runs`,
);
console.table([
  {
    case: `engine: recalculateGroup after one result changed (${changedRows} rows rewritten)`,
    'median CPU': ms(changed.median),
    'median wall': ms(changed.wall),
    'min wall': ms(changed.min),
    'peer / engine': `x${ratio(changed).toFixed(1)}`,
    'peer / engine (wall)': `x${wallRatio(changed).toFixed(1)}`,
    target: `x${TARGET_RATIO} the peer: ${verdict(changed)}`,
  },
  {
    case: 'engine: recalculateGroup with nothing changed',
    'median CPU': ms(unchanged.median),
    'median wall': ms(unchanged.wall),
    'min wall': ms(unchanged.min),
    'peer / engine': `x${ratio(unchanged).toFixed(1)}`,
    'peer / engine (wall)': `x${wallRatio(unchanged).toFixed(1)}`,
    target: `x${TARGET_RATIO} the peer: ${verdict(unchanged)}`,
  },
  {
    case: 'peer: tournament-organizer getStandings',
    'median CPU': ms(peerTime.median),
    'median wall': ms(peerTime.wall),
    'min wall': ms(peerTime.min),
    'peer / engine': '',
    'peer / engine (wall)': '',
    target: '',
  },
]);

p.destroy();
repos.destroy();
