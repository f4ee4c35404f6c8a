// Display editor benchmark in headless Chromium against the built app: the standalone editor at
// 1080p on "Matches + Next Matches + Standings" with its sample tournament; a widget is dragged
// across the grid and then resized, pointer step by pointer step, one step per frame. Printed:
// the median and 95th percentile of the intervals between painted frames while the pointer
// moves (target: median 16.7 ms, 60 frames per second), the long tasks (over 50 ms) seen, and
// the main thread's busy time per pointer step from a Chromium trace of one drag.
// Run after `make build`: node main-app/bench/editor.bench.mjs (BENCH_RUNS: gestures of each kind).
// With BENCH_TRACE=<file> the traced drag is written as a Chromium trace (DevTools' performance
// panel opens it). With BENCH_PROFILE=<file> one more drag is recorded as a CPU profile of the editor page (open it
// in the browser's DevTools) and its functions of most own time are printed.
import { writeFileSync } from 'node:fs';

import { coveredMs, openSeededApp } from './bench-app.mjs';

const SCREEN = 'Matches + Next Matches + Standings';
const RUNS = Number(process.env.BENCH_RUNS ?? 6);
const STEPS = 60;
const TARGET = 16.7;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

/** In the page: frame times and long tasks from now on. */
function startRecording() {
  window.__benchFrames = [];
  window.__benchLong = [];
  window.__benchObserver?.disconnect();
  window.__benchObserver = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__benchLong.push(entry.duration);
  });
  window.__benchObserver.observe({ type: 'longtask' });
  window.__benchRecording = true;
  const frame = (time) => {
    if (!window.__benchRecording) return;
    window.__benchFrames.push(time);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

function stopRecording() {
  window.__benchRecording = false;
  window.__benchObserver?.disconnect();
  const frames = window.__benchFrames;
  return { intervals: frames.slice(1).map((t, i) => t - frames[i]), long: window.__benchLong };
}

const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));

/** Presses at `from`, moves by `by` in STEPS steps, one per frame, and lets go. */
async function gesture(page, from, by) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await nextFrame(page);
  await page.evaluate(startRecording);
  for (let i = 1; i <= STEPS; i++) {
    const k = Math.sin((Math.PI * i) / STEPS);
    await page.mouse.move(from.x + by.x * k, from.y + by.y * k);
    await nextFrame(page);
  }
  const result = await page.evaluate(stopRecording);
  await page.mouse.up();
  await nextFrame(page);
  return result;
}

/** A Chromium trace of the page's main thread; `stop` gives its events. */
async function trace(context, page) {
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (data) => events.push(...data.value));
  await cdp.send('Tracing.start', {
    categories: 'toplevel,devtools.timeline,blink.user_timing',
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

/** The renderer main thread's busy time (its tasks) and the time of its named phases, ms. */
function mainThreadTime(events) {
  const isTask = (e) => e.ph === 'X' && (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask');
  // the renderer main thread with the most work: the editor page's (the first page has its own)
  const mains = events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const work = (m) => events.reduce((a, e) => a + (isTask(e) && e.pid === m.pid && e.tid === m.tid ? e.dur : 0), 0);
  const main = mains.map((m) => [m, work(m)]).sort((a, b) => b[1] - a[1])[0]?.[0];
  const ours = events.filter((e) => e.ph === 'X' && main && e.pid === main.pid && e.tid === main.tid);
  const busy = coveredMs(ours.filter(isTask).map((e) => [e.ts, e.ts + e.dur]));
  const phases = new Map();
  for (const e of ours)
    if (
      ['FunctionCall', 'EventDispatch', 'UpdateLayoutTree', 'Layout', 'Paint', 'PrePaint', 'Layerize'].includes(e.name)
    )
      phases.set(e.name, (phases.get(e.name) ?? 0) + e.dur / 1000);
  return { busy, phases };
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
    const nodes = new Map(recorded.nodes.map((node) => [node.id, node]));
    const own = new Map();
    recorded.samples.forEach((id, i) => {
      const { functionName, url, lineNumber } = nodes.get(id).callFrame;
      const key = `${functionName || '(anonymous)'} ${url.split('/').pop()}:${lineNumber + 1}`;
      own.set(key, (own.get(key) ?? 0) + (recorded.timeDeltas[i + 1] ?? 0) / 1000);
    });
    console.log(`CPU profile of one drag written to ${file}; editor page, ms of own time:`);
    for (const [name, ms] of [...own].sort((a, b) => b[1] - a[1]).slice(0, 25))
      console.log(`  ${ms.toFixed(1).padStart(8)}  ${name}`);
  };
}

// The standalone editor brings its own sample tournament: nothing is stored beforehand.
const { base, context, close } = await openSeededApp([], { name: 'editor' });
try {
  const page = await context.newPage();
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.goto(base + '/display/standalone-editor');
  await page.getByTestId('editor-screen-select').click();
  await page.getByRole('option', { name: SCREEN, exact: true }).click();
  await page.locator('display-app-standings-table tbody tr').first().waitFor({ timeout: 60_000 });
  await page.locator('display-app-current-match-row').first().waitFor({ timeout: 60_000 });
  const item = page.locator('.grid-stack-item').first();
  const handleCentre = async () => {
    const handle = await item.getByTestId('widget-drag-handle').boundingBox();
    return { x: handle.x + handle.width / 2, y: handle.y + handle.height / 2 };
  };
  const cornerCentre = async () => {
    const corner = await item.locator('.ui-resizable-se').boundingBox();
    return { x: corner.x + corner.width / 2, y: corner.y + corner.height / 2 };
  };
  const DRAG = { x: -400, y: 260 };
  const RESIZE = { x: 300, y: 200 };
  const drags = [];
  const resizes = [];
  const long = [];
  for (let run = 0; run < RUNS; run++) {
    const drag = await gesture(page, await handleCentre(), DRAG);
    drags.push(...drag.intervals);
    long.push(...drag.long);
    const resize = await gesture(page, await cornerCentre(), RESIZE);
    resizes.push(...resize.intervals);
    long.push(...resize.long);
  }
  const stop = await trace(context, page);
  await gesture(page, await handleCentre(), DRAG);
  const events = await stop();
  if (process.env.BENCH_TRACE) writeFileSync(process.env.BENCH_TRACE, JSON.stringify({ traceEvents: events }));
  const { busy, phases } = mainThreadTime(events);
  if (process.env.BENCH_PROFILE) {
    const stopProfile = await cpuProfile(context, page);
    await gesture(page, await handleCentre(), DRAG);
    await stopProfile(process.env.BENCH_PROFILE);
  }

  const row = (name, values) =>
    console.log(
      `| ${name} | ${percentile(values, 50).toFixed(1)} | ${percentile(values, 95).toFixed(1)} | ${values.length} | ${TARGET} |`,
    );
  console.log('| benchmark | median frame interval ms | 95th percentile ms | frames | target median ms |');
  console.log('| --- | --- | --- | --- | --- |');
  row(`editor: dragging a widget over "${SCREEN}" (1080p, sample tournament, ${RUNS} drags)`, drags);
  row(`editor: resizing a widget over "${SCREEN}" (1080p, sample tournament, ${RUNS} resizes)`, resizes);
  console.log(
    `editor: long tasks while dragging and resizing: ${long.length}` +
      (long.length
        ? ` (longest ${Math.max(...long).toFixed(1)} ms, total ${long.reduce((a, b) => a + b, 0).toFixed(1)} ms)`
        : ''),
  );
  console.log(
    `editor: main thread busy per pointer step while dragging: ${(busy / STEPS).toFixed(1)} ms (` +
      [...phases]
        .sort((a, b) => b[1] - a[1])
        .map(([name, ms]) => `${name} ${(ms / STEPS).toFixed(1)}`)
        .join(', ') +
      ')',
  );
} finally {
  await close();
}
