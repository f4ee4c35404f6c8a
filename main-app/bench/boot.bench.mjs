// Boot benchmark in headless Chromium: from the start of the page load to the usable tournament
// list (target 1.5 s), for a signed-in user on a fresh profile, against the built app and the
// local stand-in of the online service. Per run: a new profile, a first visit to /login that is
// timed to the usable sign-in form (target 2.5 s; nothing cached, no offline cache yet), a
// sign-in (not timed, it also installs the offline cache), then a new page load of /list that is
// timed. Reports the median of five runs of both totals and of the boot steps the app marks:
// pre-flight, update check, engine, main-tab election (500 ms by design), the sign-in check and
// first render, with the time to load the scripts and from the guards to the first render. First it
// prints the initial JavaScript: index.html's scripts and every module they import statically.
// Run after `make build`: node main-app/bench/boot.bench.mjs (BENCH_DIST=<folder> runs another
// build's browser folder, for a comparison back to back).
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';
import { startLocalService } from '../../local-service/src/index.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const TARGET_MS = 1500;
const FIRST_VISIT_TARGET_MS = 2500;
const dist = process.env.BENCH_DIST ?? join(import.meta.dirname, '..', 'dist', 'browser');
/** The address the built editions name for the local service (shell/config/deployment.ts). */
const LOCAL_SERVICE = readFileSync(join(import.meta.dirname, '..', 'shell', 'config', 'deployment.ts'), 'utf8').match(
  /LOCAL_SERVICE = '([^']+)'/,
)[1];
/** The tournament list once it can be used (the list page, or the start page of earlier builds). */
const LIST_READY = 'app-tournament-list, [data-testid="engine-id"]';
/** The sign-in form once it can be filled in. */
const SIGN_IN_READY = 'app-login-form form.login zel-text-field[formcontrolname="username"] input';
const quiet = { info() {}, warn() {}, error: console.error, debug() {}, log() {} };

/** The raw bytes and the number of index.html's scripts and of the modules they import statically. */
function initialJavaScript(dir) {
  const html = readFileSync(join(dir, 'index.html'), 'utf8');
  const pending = [
    ...html.matchAll(/<script\b[^>]*\bsrc="([^"]+\.m?js)"/g),
    ...html.matchAll(/<link\b[^>]*\brel="modulepreload"[^>]*\bhref="([^"]+)"/g),
  ].map((m) => m[1].replace(/^\.?\//, ''));
  const seen = new Set();
  let bytes = 0;
  while (pending.length > 0) {
    const file = pending.pop();
    if (seen.has(file)) continue;
    seen.add(file);
    const code = readFileSync(join(dir, file), 'utf8');
    bytes += Buffer.byteLength(code);
    // Static imports and re-exports of sibling modules; `import("./...")` loads later.
    for (const m of code.matchAll(/\b(?:import|export)\s*(?:[^"'();]*?\bfrom\s*)?["']\.\/([^"']+)["']/g))
      pending.push(m[1]);
  }
  return { bytes, files: seen.size };
}

const initial = initialJavaScript(dist);
console.log(
  `initial JavaScript: ${(initial.bytes / 1000).toFixed(1)} kB in ${initial.files} files (index.html and its static imports, raw; target under 1000 kB)`,
);

const service = await startLocalService({ port: 0, control: true, log: quiet });
const server = await startServer(dist, 0, { configRewrites: { [LOCAL_SERVICE]: service.url } });
const baseUrl = `http://127.0.0.1:${server.address().port}`;

async function control(action, body) {
  const res = await fetch(`${service.url}/__control/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`control ${action}: ${res.status} ${await res.text()}`);
  return res.json();
}

async function run(n) {
  const email = `boot${n}@example.org`;
  await control('users', { email, password: 'Boot-pass-1' });
  const profile = mkdtempSync(join(tmpdir(), 'zel-boot-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    locale: 'en-US',
    timezoneId: 'UTC',
  });
  try {
    const login = await context.newPage();
    await login.addInitScript((selector) => {
      const check = () => {
        if (window.__zelFormReady === undefined && document.querySelector(selector))
          window.__zelFormReady = performance.now();
      };
      new MutationObserver(check).observe(document, { subtree: true, childList: true });
    }, SIGN_IN_READY);
    await login.goto(`${baseUrl}/login`);
    await login.waitForSelector(SIGN_IN_READY, { timeout: 30000 });
    await login.waitForSelector('#startscreen', { state: 'detached' });
    const firstVisit = await login.evaluate(() => window.__zelFormReady ?? NaN);
    await login.locator('zel-text-field[formcontrolname="username"] input').fill(email);
    await login.locator('zel-text-field[formcontrolname="password"] input').fill('Boot-pass-1');
    await login.locator('zel-button.main-action button').click();
    await login.waitForURL('**/list');
    await login.waitForSelector(LIST_READY);
    await login.waitForFunction(() => !!navigator.serviceWorker?.controller, undefined, { timeout: 30000 });
    await login.close();

    const page = await context.newPage();
    // The moment the list appears, taken in the page.
    await page.addInitScript((selector) => {
      const check = () => {
        if (window.__zelListReady === undefined && document.querySelector(selector))
          window.__zelListReady = performance.now();
      };
      new MutationObserver(check).observe(document, { subtree: true, childList: true });
    }, LIST_READY);
    await page.goto(`${baseUrl}/list`);
    await page.waitForSelector(LIST_READY, { timeout: 30000 });
    await page.waitForSelector('#startscreen', { state: 'detached' });
    const result = await page.evaluate(() => {
      const marks = Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]));
      const step = (name) =>
        marks[`zel:${name}:end`] !== undefined ? marks[`zel:${name}:end`] - marks[`zel:${name}:start`] : NaN;
      return {
        ready: window.__zelListReady ?? NaN,
        preflight: step('preflight'),
        updateCheck: step('update-check'),
        engine: step('engine'),
        election: step('election'),
        signInCheck: step('sign-in-check'),
        firstRender: marks['zel:first-render'] ?? NaN,
        scripts: marks['zel:preflight:start'] ?? NaN,
        afterGuards:
          (marks['zel:first-render'] ?? NaN) - Math.max(marks['zel:election:end'], marks['zel:sign-in-check:end'] ?? 0),
        url: location.pathname,
        marks,
      };
    });
    if (result.url !== '/list') throw new Error(`run ${n} ended on ${result.url}`);
    result.firstVisit = firstVisit;
    if (process.env.BENCH_MARKS) console.log(`run ${n}: list at ${result.ready.toFixed(0)} ms`, result.marks);
    return result;
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

try {
  const runs = [];
  for (let n = 0; n < RUNS; n++) runs.push(await run(n));
  const row = (name, key, target) => {
    const values = runs.map((r) => r[key]);
    const m = median(values);
    const verdict = target === undefined ? '   ' : m <= target ? 'yes' : 'NO ';
    return `| ${name.padEnd(42)} | ${m.toFixed(0).padStart(9)} | ${Math.max(...values)
      .toFixed(0)
      .padStart(9)} | ${(target ?? '-').toString().padStart(6)} | ${verdict} |`;
  };
  console.log(
    `Boot of the built app, signed in, fresh profile, median of ${RUNS} (${cpus().length} cores, load ${loadavg()[0].toFixed(2)})`,
  );
  console.log(`| ${'step'.padEnd(42)} | median ms |    max ms | target | ok  |`);
  console.log(`|${'-'.repeat(44)}|-----------|-----------|--------|-----|`);
  console.log(row('scripts loaded (page start to pre-flight)', 'scripts'));
  console.log(row('pre-flight (configurations)', 'preflight'));
  console.log(row('update check', 'updateCheck'));
  console.log(row('engine (WebAssembly)', 'engine'));
  console.log(row('main-tab election', 'election'));
  console.log(row('sign-in check (identity service)', 'signInCheck'));
  console.log(row('guards passed to first render', 'afterGuards'));
  console.log(row('first render (from page start)', 'firstRender'));
  console.log(row('boot to usable list (from page start)', 'ready', TARGET_MS));
  console.log(row('first visit to usable sign-in form', 'firstVisit', FIRST_VISIT_TARGET_MS));
} finally {
  await new Promise((r) => server.close(r));
  await service.close();
}
