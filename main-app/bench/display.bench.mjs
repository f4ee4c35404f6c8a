// Live display benchmark in headless Chromium against the built app: a 256-entry swiss round on
// 16 courts, the tournament page as master and one display window on "Matches + Next Matches +
// Standings" (1920 x 1080). The display is opened as the desktop host opens it, as a page of its
// own (its own renderer and main thread), so the work figure holds the display's tasks only; with
// BENCH_DISPLAY=popup it is the master's popup as in the browser edition. Three figures, medians:
// - the display's work per incoming transaction: the display page's main-thread busy time (its
//   tasks, from a Chromium trace) from the transaction's arrival on the channel until the frame
//   painted after the court's row changed; idle time, such as the streams' 10 ms wait, is not work
//   (target: one frame, 16.7 ms). What the display does without any transaction (the standings'
//   auto-scroll frames, the clocks) is measured in the half second before each result and its
//   share of the same length taken off; the whole busy time and that steady rate are printed too
//   (where steady frames are costly the share taken off is too large: they merge with the
//   transaction's frames, so the whole busy time is then the fairer figure);
// - master save to painted display row: from the click on Save in the result dialog (its event
//   time) to the display's frame painted after the court's row holds another match (target 250 ms);
// - reload of the display to its first complete screen: from the reload's navigation start to the
//   first frame with all 16 courts, the next matches and the standings drawn (target 1.5 s).
// Run after `make build`: node main-app/bench/display.bench.mjs (BENCH_RUNS: results per figure;
// BENCH_TRACE=<file> writes the last traced result, with more categories, for the browser's DevTools).
// With BENCH_PROFILE=<file> one more result is recorded as a CPU profile of the display page
// (open it in the browser's DevTools) and its functions of most own time are printed.
import { writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';

import { seedSwissRound } from '../test-support/swiss-seed.mjs';
import { coveredMs, openSeededApp } from './bench-app.mjs';

const T = 'zel:displayBench01';
const ENTRIES = 256;
const COURTS = 16;
const SAMPLES = Number(process.env.BENCH_RUNS ?? 12);
const RELOADS = Math.max(3, Math.ceil(SAMPLES / 2));
const SCREEN = 'Matches + Next Matches + Standings';
const TARGETS = { work: 16.7, save: 250, reload: 1500 };
/** How long the display's steady work is measured before each traced result. */
const QUIET_MS = 500;
// BENCH_DISPLAY=popup opens the display as the browser edition does (window.open from the master's
// page): Chromium then runs both pages on one main thread, and the work figure holds the master's
// tasks of the same time too.
const SHARED_THREAD = process.env.BENCH_DISPLAY === 'popup';

/** The nearest-rank 95th percentile. */
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.max(0, Math.ceil(values.length * 0.95) - 1)];
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

/** In the display window, before the app: marks each transaction message's arrival. */
function markArrivals() {
  const channel = new BroadcastChannel('pro-display-channel');
  channel.onmessage = (event) => {
    if (event.data?.name === 'master_new_tournament_transactions') {
      window.__benchArrival = performance.timeOrigin + performance.now();
      performance.mark('bench-arrival');
    }
  };
}

/** The whole screen is drawn: every court with its match, the next matches and the standings. */
function screenComplete(courts) {
  const rows = document.querySelectorAll('display-app-current-match-row .teams-cell');
  return (
    rows.length === courts &&
    document.querySelectorAll('display-app-display-next-match-row .teams-cell').length > 0 &&
    document.querySelectorAll('display-app-standings-table tbody tr').length > 0
  );
}

/** Armed in the display: resolves with the epoch time of the frame painted after the court's row changed. */
function armDisplay(court) {
  const row = [...document.querySelectorAll('display-app-current-match-row')].find(
    (r) => r.querySelector('.court-marker')?.textContent.trim() === court,
  );
  if (!row) throw new Error('no display row for court ' + court);
  const teams = () => row.querySelector('.teams-cell')?.textContent.replace(/\s+/g, ' ').trim() ?? '';
  const before = teams();
  window.__benchArrival = 0;
  window.__benchPainted = new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      const now = teams();
      if (!now || now === before) return;
      observer.disconnect();
      requestAnimationFrame(() =>
        setTimeout(() => {
          performance.mark('bench-painted');
          resolve({ painted: performance.timeOrigin + performance.now(), arrival: window.__benchArrival });
        }),
      );
    });
    observer.observe(row, { subtree: true, childList: true, characterData: true });
  });
}

/** Set when a trace found the master's Save on the display's main thread. */
let sharedThread = false;

/** The display page's main-thread busy time in ms from `from` to `to` (trace microseconds). */
function busyBetween(events, pid, tid, from, to) {
  return coveredMs(
    events
      .filter(
        (e) =>
          e.ph === 'X' &&
          e.pid === pid &&
          e.tid === tid &&
          (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask'),
      )
      .map((e) => [Math.max(e.ts, from), Math.min(e.ts + e.dur, to)])
      .filter(([a, b]) => b > a),
  );
}

/**
 * The display's main-thread work of one traced result: `busy`, all of its busy time from the
 * transaction's arrival to the painted row; `steady`, what the display spends without any
 * transaction (auto-scroll frames, clocks) in ms per second, from the quiet time before the
 * arrival; `work`, the busy time less the steady share of the same length: the transaction's own.
 */
function transactionWork(events) {
  const quiet = events.find((e) => e.name === 'bench-quiet');
  const arrival = events.find((e) => e.name === 'bench-arrival');
  const painted = events.find((e) => e.name === 'bench-painted');
  if (!quiet || !arrival || !painted) throw new Error('marks missing from the trace');
  const { pid, tid } = arrival;
  const save = events.find((e) => e.name === 'bench-save');
  sharedThread ||= !!save && save.pid === pid && save.tid === tid;
  if (process.env.BENCH_DEBUG) {
    const names = new Map();
    for (const e of events)
      if (e.pid === pid && e.ph === 'X') names.set(`${e.tid} ${e.name}`, (names.get(`${e.tid} ${e.name}`) ?? 0) + 1);
    console.log(JSON.stringify({ arrival, painted }), [...names].sort((a, b) => b[1] - a[1]).slice(0, 15));
    const spent = new Map();
    for (const e of events)
      if (e.pid === pid && e.tid === tid && e.ph === 'X' && e.ts < painted.ts && e.ts + e.dur > arrival.ts) {
        const ms = (Math.min(e.ts + e.dur, painted.ts) - Math.max(e.ts, arrival.ts)) / 1000;
        const key =
          e.name +
          (e.args?.data?.type ? ' ' + e.args.data.type : '') +
          (e.args?.data?.functionName ? ' ' + e.args.data.functionName : '');
        spent.set(key, (spent.get(key) ?? 0) + ms);
      }
    console.log(
      [...spent]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 20)
        .map(([k, v]) => `${v.toFixed(1)} ${k}`)
        .join('\n'),
    );
  }
  const busy = busyBetween(events, pid, tid, arrival.ts, painted.ts);
  const steady = (busyBetween(events, pid, tid, quiet.ts, arrival.ts) * 1e6) / (arrival.ts - quiet.ts);
  const work = Math.max(0, busy - (steady * (painted.ts - arrival.ts)) / 1e6);
  return { busy, steady, work };
}

async function trace(context, page) {
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (data) => events.push(...data.value));
  await cdp.send('Tracing.start', {
    categories:
      'toplevel,devtools.timeline,blink.user_timing' +
      (process.env.BENCH_TRACE ? ',disabled-by-default-devtools.timeline' : ''),
    transferMode: 'ReportEvents',
  });
  return async () => {
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    await complete;
    await cdp.detach();
    return events;
  };
}

/** A CPU profile of the page through its CDP session; `stop` writes it and prints where the time went. */
async function cpuProfile(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  return async (file) => {
    const { profile: recorded } = await cdp.send('Profiler.stop');
    await cdp.detach();
    writeFileSync(file, JSON.stringify(recorded));
    const step = new Map(recorded.samples.map((id, i) => [i, recorded.timeDeltas[i + 1] ?? 0]));
    const own = new Map();
    const nodes = new Map(recorded.nodes.map((node) => [node.id, node]));
    recorded.samples.forEach((id, i) => {
      const { functionName, url, lineNumber } = nodes.get(id).callFrame;
      const key = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}`;
      own.set(key, (own.get(key) ?? 0) + step.get(i) / 1000);
    });
    console.log(`CPU profile of one result written to ${file}; display page, ms of own time:`);
    for (const [name, ms] of [...own].sort((a, b) => b[1] - a[1]).slice(0, 25))
      console.log(`  ${ms.toFixed(1).padStart(8)}  ${name}`);
  };
}

const log = await seedSwissRound({ tournamentId: T, name: 'Display Bench Cup', entries: ENTRIES, courts: COURTS });
// both windows are in view on a venue: neither is throttled as a background page
const {
  base,
  context,
  page: master,
  close,
} = await openSeededApp(log, {
  name: 'display',
  args: [
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ],
});
try {
  await master.goto(`${base}/${encodeURIComponent(T)}/displays`);
  let display;
  if (SHARED_THREAD) {
    [display] = await Promise.all([
      master.waitForEvent('popup', { timeout: 120_000 }),
      master.getByTestId('open-display').locator('button').click(),
    ]);
  } else {
    // As the desktop host opens it: a window of its own, not the opener's (no shared main thread).
    display = await context.newPage();
    await display.goto(`${base}/display`);
  }
  await display.addInitScript(markArrivals);
  await display.setViewportSize({ width: 1920, height: 1080 });
  await display.locator('display-app-screen-view').waitFor();
  await master.getByTestId('screen-select').click();
  await master.getByRole('option', { name: SCREEN, exact: true }).click();
  // the popup was opened before the init script: one reload puts the arrival marks in place
  await display.reload();
  await display.waitForFunction(screenComplete, COURTS, { timeout: 60_000, polling: 'raf' });
  await master.evaluate(
    (to) => {
      history.pushState(null, '', to);
      dispatchEvent(new PopStateEvent('popstate', { state: null }));
    },
    `/${encodeURIComponent(T)}/active`,
  );
  const rows = master.getByTestId('court-row');
  await rows.nth(COURTS - 1).waitFor({ timeout: 30_000 });

  /** Enters 3 : x on the first court with a match; gives the display's arrival and painted times and Save's time. */
  const enterOne = async (traced, profiled = false) => {
    const row = rows.filter({ has: master.getByTestId('enter-result') }).first();
    await row.waitFor({ timeout: 30_000 });
    const court = await row.getAttribute('data-court');
    await row.getByTestId('enter-result').locator('button').click();
    const dialog = master.locator('app-points-input-dialog');
    await dialog.waitFor();
    await dialog
      .locator('app-set-points-input .side.left .zel-points-value')
      .filter({ hasText: /^\s*3\s*$/ })
      .first()
      .click();
    await display.evaluate(armDisplay, court);
    await master.evaluate(() =>
      window.addEventListener(
        'click',
        (e) => {
          window.__benchSave = performance.timeOrigin + e.timeStamp;
          performance.mark('bench-save');
        },
        { capture: true, once: true },
      ),
    );
    const stop = traced ? await trace(context, display) : null;
    const stopProfile = profiled ? await cpuProfile(context, display) : null;
    if (traced) {
      // the display's steady work without a transaction, measured just before it
      await display.evaluate(() => performance.mark('bench-quiet'));
      await new Promise((resolve) => setTimeout(resolve, QUIET_MS));
    }
    await dialog.getByTestId('save').locator('button').click();
    const shown = await display.evaluate(() => window.__benchPainted);
    const save = await master.evaluate(() => window.__benchSave);
    const events = stop ? await stop() : null;
    if (stopProfile) await stopProfile(process.env.BENCH_PROFILE);
    await dialog.waitFor({ state: 'detached' });
    return { ...shown, save, events };
  };

  const saveToRow = [];
  for (let i = 0; i < SAMPLES; i++) {
    const { painted, save } = await enterOne(false);
    saveToRow.push(painted - save);
  }
  const work = [];
  const busy = [];
  const steady = [];
  for (let i = 0; i < SAMPLES; i++) {
    const { events, arrival } = await enterOne(true);
    if (!arrival) throw new Error('the display got no transaction message');
    const result = transactionWork(events);
    work.push(result.work);
    busy.push(result.busy);
    steady.push(result.steady);
    if (process.env.BENCH_TRACE && i === SAMPLES - 1)
      writeFileSync(process.env.BENCH_TRACE, JSON.stringify({ traceEvents: events }));
  }
  if (process.env.BENCH_PROFILE) await enterOne(false, true);
  const reload = [];
  for (let i = 0; i < RELOADS; i++) {
    await display.reload({ waitUntil: 'commit' });
    await display.waitForFunction(screenComplete, COURTS, { timeout: 60_000, polling: 'raf' });
    reload.push(await display.evaluate(() => performance.now()));
  }

  const line = (name, values, target) =>
    console.log(
      `| ${name} | ${median(values).toFixed(1)} | ${p95(values).toFixed(1)} | ${Math.min(...values).toFixed(1)} | ${Math.max(...values).toFixed(1)} | ${target} |`,
    );
  console.log(`load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores`);
  console.log(
    sharedThread
      ? "display and master ran on one main thread: the work figure includes the master's tasks"
      : 'display on a main thread of its own (the master in another renderer)',
  );
  console.log('| benchmark | median ms | p95 ms | min ms | max ms | target ms |');
  console.log('| --- | --- | --- | --- | --- | --- |');
  line(
    `display: work per incoming transaction, main-thread busy time less the steady share (${COURTS} courts, "${SCREEN}", ${SAMPLES} results)`,
    work,
    TARGETS.work,
  );
  line(`display: main-thread busy time from arrival to painted row, all of it (${SAMPLES} results)`, busy, '-');
  line(`display: steady main-thread work without transactions, ms per second (${SAMPLES} results)`, steady, '-');
  line(`display: master Save to painted display row (${SAMPLES} results)`, saveToRow, TARGETS.save);
  line(
    `display: reload to the first complete screen (${ENTRIES}-entry swiss, ${RELOADS} reloads)`,
    reload,
    TARGETS.reload,
  );
} finally {
  await close();
}
