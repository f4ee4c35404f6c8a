// Swiss draws through the facade, as the app makes them: seeded fields of 16
// to 1024 entries played for 5 to 11 rounds with random results (once with few
// and once with many drawn matches). For every round it times the pre-draw
// asked for while half of the previous round is still running, and the draw
// of the whole round once all results are in (the median of three draws of
// that state, which must draw the same round); it reports how many matching
// searches a step cap ended (the time of such a round is bounded by the cap,
// not by the field) and the peak memory of the process.
//
//
// Beside it, in the same run, the npm package tournament-pairings 2.0.1 (a
// dev dependency of the benchmarks only, bench/package.json) pairs the same
// state once per field of 256 and 1024 entries: the round given by --peer-round
// of the few-draws variant, its entries with their scores and the opponents
// they met. Target: a 1024-entry round within 50 ms and more than 100 times
// faster than the peer.
//
// Usage: node --expose-gc bench/swiss.bench.mjs [--max <entries>] [--style monrad|dutch]
//        [--peer-round <round, default 8>] [--no-peer]
import { performance } from 'node:perf_hooks';

import { Swiss as peerSwiss } from 'tournament-pairings';

import { DrawHistory, SwissMode, swissSearchCounters } from '../dist/index.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const maxEntries = Number(option('--max', '1024'));
const style = option('--style', 'monrad');
const peerRound = Number(option('--peer-round', '8'));
const withPeer = !args.includes('--no-peer');
const PEER_FIELDS = [256, 1024];
const TARGET_MS = 50;
const TARGET_ENTRIES = 1024;
const TARGET_RATIO = 100;

const FIELDS = [
  { entries: 16, rounds: 5 },
  { entries: 64, rounds: 7 },
  { entries: 256, rounds: 9 },
  { entries: 1024, rounds: 11 },
].filter((f) => f.entries <= maxEntries);
const VARIANTS = [
  { name: 'few draws', drawPercent: 5 },
  { name: 'many draws', drawPercent: 40 },
];

/** The repeatable xorshift32 generator of the engine's seeded tests. */
class Rng {
  constructor(seed) {
    this.state = (Math.imul(seed, 2654435761) + 7) >>> 0;
  }
  next() {
    let s = this.state;
    s = (s ^ (s << 13)) >>> 0;
    s = (s ^ (s >>> 17)) >>> 0;
    s = (s ^ (s << 5)) >>> 0;
    this.state = s;
    return s;
  }
  below(n) {
    return this.next() % n;
  }
}

const result = (match, rng, drawPercent) => {
  if (match.length < 2) return null;
  if (rng.below(100) < drawPercent) return -1;
  return rng.below(2);
};

function ranked(entries, rounds, winners) {
  const history = new DrawHistory(entries, rounds, winners);
  return [...entries].sort((a, b) => history.pointsOf(b) - history.pointsOf(a));
}

let peakRss = 0;
const sampleMemory = () => {
  peakRss = Math.max(peakRss, process.memoryUsage().rss);
};
const mb = (bytes) => (bytes / 2 ** 20).toFixed(1);
const ms = (t) => t.toFixed(t < 10 ? 2 : 0);

async function timed(run) {
  swissSearchCounters(true);
  const cpuStart = process.cpuUsage();
  const start = performance.now();
  const value = await run();
  const time = performance.now() - start;
  const used = process.cpuUsage(cpuStart);
  sampleMemory();
  return { value, time, cpu: (used.user + used.system) / 1000, counters: swissSearchCounters() };
}

/**
 * The draw of one state, made DRAW_RUNS times: the median wall and CPU times (one run on a busy
 * machine may wait for a core), the counters of one run, and the round, which every run must draw
 * alike. The process's CPU time also counts the runtime's helper threads, collection included.
 */
const DRAW_RUNS = 3;
async function timedDraw(run) {
  const runs = [];
  for (let k = 0; k < DRAW_RUNS; ++k) runs.push(await timed(run));
  const drawn = JSON.stringify(runs[0].value);
  if (runs.some((r) => JSON.stringify(r.value) !== drawn)) throw new Error('one state drew different rounds');
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(DRAW_RUNS / 2)];
  return { ...runs[0], time: median(runs.map((r) => r.time)), cpu: median(runs.map((r) => r.cpu)) };
}

const capNote = (counters) => (counters.capped > 0 ? `${counters.capped} of ${counters.searches}` : '-');

/** The peer's pairing of the same state: every entry with its score and the opponents it met. */
function peerDraw(entries, rounds, winners) {
  const history = new DrawHistory(entries, rounds, winners);
  const met = new Map(entries.map((id) => [id, []]));
  const hadBye = new Set();
  for (const round of rounds)
    for (const match of round) {
      if (match.length < 2) {
        hadBye.add(match[0]);
        continue;
      }
      met.get(match[0]).push(match[1]);
      met.get(match[1]).push(match[0]);
    }
  const players = entries.map((id) => ({
    id,
    score: history.pointsOf(id),
    avoid: met.get(id),
    receivedBye: hadBye.has(id),
  }));
  const start = performance.now();
  const pairs = peerSwiss(players, rounds.length + 1);
  return { time: performance.now() - start, matches: pairs.length };
}

const perRound = [];
const summary = [];
const peers = [];

for (const variant of VARIANTS) {
  for (const field of FIELDS) {
    globalThis.gc?.();
    peakRss = 0;
    sampleMemory();
    const rng = new Rng(field.entries + variant.drawPercent);
    const entries = Array.from({ length: field.entries }, (_, i) => `entry${i}`);
    const options = { pairingStyle: style, numRoundsPlanned: field.rounds, preDrawMatches: true };
    const mode = new SwissMode();
    const rounds = [];
    const winners = [];
    const drawTimes = [];
    const drawCpu = [];
    const preDrawTimes = [];
    let capped = 0;
    for (let r = 0; r < field.rounds; ++r) {
      let preDraw = { time: NaN, counters: { capped: 0, searches: 0 }, value: null };
      if (r > 0) {
        // Half of the previous round finished: the pre-draw of single matches.
        const last = rounds[r - 1];
        winners[r - 1] = last.map((m, i) => (i % 2 === 0 ? result(m, rng, variant.drawPercent) : null));
        const order = ranked(entries, rounds, winners);
        preDraw = await timed(() => mode.preDrawMatches(order, rounds, winners, 'single', options));
        preDrawTimes.push(preDraw.time);
        winners[r - 1] = last.map((m, i) => winners[r - 1][i] ?? result(m, rng, variant.drawPercent));
      }
      const order = ranked(entries, rounds, winners);
      const draw = await timedDraw(() => mode.newRound(order, rounds, winners, options));
      const round = draw.value[0] ?? [];
      drawTimes.push(draw.time);
      drawCpu.push(draw.cpu);
      if (withPeer && variant === VARIANTS[0] && r + 1 === peerRound && PEER_FIELDS.includes(field.entries)) {
        const theirs = peerDraw(order, rounds, winners);
        const ratio = theirs.time / draw.time;
        const target = field.entries === TARGET_ENTRIES;
        peers.push({
          field: field.entries,
          round: r + 1,
          'engine ms': ms(draw.time),
          'tournament-pairings ms': ms(theirs.time),
          'peer / engine': `x${ratio.toFixed(0)}`,
          'peer matches': theirs.matches,
          target: target
            ? `${TARGET_MS} ms and x${TARGET_RATIO}: ` +
              (draw.time <= TARGET_MS && ratio > TARGET_RATIO ? 'met' : 'NOT MET')
            : '',
        });
      }
      capped += draw.counters.capped + preDraw.counters.capped;
      perRound.push({
        field: field.entries,
        results: variant.name,
        round: r + 1,
        'draw ms': ms(draw.time),
        'draw CPU ms': ms(draw.cpu),
        'draw searches capped': capNote(draw.counters),
        'pre-draw ms': r > 0 ? ms(preDraw.time) : '',
        'pre-drawn': r > 0 ? (preDraw.value?.matches.length ?? 'none') : '',
        'pre-draw searches capped': r > 0 ? capNote(preDraw.counters) : '',
        'rss MB': mb(process.memoryUsage().rss),
      });
      if (round.length === 0) break;
      rounds.push(round);
      winners.push(round.map(() => null));
    }
    mode.destroy();
    const mean = (list) => list.reduce((a, b) => a + b, 0) / Math.max(1, list.length);
    const targeted = field.entries === TARGET_ENTRIES;
    summary.push({
      field: field.entries,
      results: variant.name,
      rounds: rounds.length,
      'draw ms mean': ms(mean(drawTimes)),
      'draw ms max': ms(Math.max(...drawTimes)),
      'draw CPU ms max': ms(Math.max(...drawCpu)),
      'pre-draw ms mean': preDrawTimes.length ? ms(mean(preDrawTimes)) : '',
      'pre-draw ms max': preDrawTimes.length ? ms(Math.max(...preDrawTimes)) : '',
      'capped searches': capped,
      'peak rss MB': mb(peakRss),
      target: targeted
        ? `draw <= ${TARGET_MS} ms: wall ${Math.max(...drawTimes) <= TARGET_MS ? 'met' : 'NOT MET (max)'}, ` +
          `CPU ${Math.max(...drawCpu) <= TARGET_MS ? 'met' : 'NOT MET (max)'}`
        : '',
    });
  }
}

console.log(
  `Swiss draws through the facade (${style}); times in ms per call, a draw's the median of ${DRAW_RUNS} runs.`,
);
console.table(perRound);
console.table(summary);
if (peers.length) {
  console.log(
    `The same state paired by tournament-pairings 2.0.1 (round ${peerRound}, ${VARIANTS[0].name}), in this run:`,
  );
  console.table(peers);
}
console.log(
  'A "searches capped" entry "k of n": a step cap ended k of the n matching searches of that call, so its time is ' +
    'bounded by the cap (200000 steps per window search, 20000 per forced bye, lookahead and probe, 800000 for the ' +
    'last resort) rather than by the size of the field. Peak rss is the resident memory of the process while the ' +
    'field ran; the module keeps the memory it has grown to, so later fields include the growth of earlier ones.',
);
