// Full synchronisation of a 10,000-transaction tournament with the local stand-in of the online
// service, both ways, in headless Chromium: a machine uploading its log to an empty service, and
// a fresh machine downloading it. Each run uses a new account (so the service and the local
// database start empty); the pages run without the socket, so only the timed run synchronises.
//
// Run (after the test-support page and the engine are built):
//   node main-app/test-support/bench/full-sync.bench.mjs
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../../scripts/chromium-flags.mjs';
import { startServer } from '../../scripts/serve.mjs';
import { startLocalService } from '../../../local-service/src/index.mjs';
import { coreLog } from './core-log.mjs';

const TRANSACTIONS = Number(process.env.BENCH_TRANSACTIONS ?? 10000);
const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const LOG = coreLog(TRANSACTIONS);
const ID = 'zel:benchFullSync1';
const root = join(import.meta.dirname, '..', '..', '..', 'build', 'test-support', 'browser');
const quiet = { info() {}, warn() {}, error: console.error, debug() {}, log() {} };

const service = await startLocalService({ port: 0, control: true, log: quiet });
const server = await startServer(root, 0);
const profiles = [];

async function control(action, body) {
  const res = await fetch(`${service.url}/__control/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`control ${action}: ${res.status} ${await res.text()}`);
  return res.json();
}

async function account(n) {
  const email = `bench${n}@example.org`;
  const { sub } = await control('users', { email, password: 'bench-pass-1' });
  const res = await fetch(`${service.url}/identity/`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/x-amz-json-1.1',
      'X-Amz-Target': 'AWSCognitoIdentityProviderService.InitiateAuth',
    },
    body: JSON.stringify({
      AuthFlow: 'USER_PASSWORD_AUTH',
      ClientId: 'bench',
      AuthParameters: { USERNAME: email, PASSWORD: 'bench-pass-1' },
    }),
  });
  return { sub, token: (await res.json()).AuthenticationResult.AccessToken };
}

async function machine() {
  const profile = mkdtempSync(join(tmpdir(), 'zel-bench-sync-'));
  profiles.push(profile);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  const backend = encodeURIComponent(service.url);
  await page.goto(`http://127.0.0.1:${server.address().port}/harness?backend=${backend}&socket=off`);
  await page.waitForFunction(() => window.__zelHarness !== undefined);
  return { context, page };
}

const call = (page, name, ...args) => page.evaluate(([fn, list]) => window.__zelHarness[fn](...list), [name, args]);

async function until(what, check, ms = 60_000) {
  const deadline = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error('Timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const uploader = await machine();
const downloader = await machine();
try {
  const upload = [];
  const download = [];
  for (let run = 0; run < RUNS + 1; ++run) {
    const user = await account(run);
    await call(uploader.page, 'signIn', user.sub, user.token);
    await call(uploader.page, 'seedBenchLog', ID, LOG);
    // The summary row lists the tournament in the first request.
    await until('the summary row', async () => (await call(uploader.page, 'tournamentIds')).includes(ID));
    const up = await call(uploader.page, 'timedSync');
    if (up.error) throw new Error('upload failed: ' + JSON.stringify(up.error));
    const stored = (await control('rows', { userId: user.sub, sport: 'table_soccer', tournamentId: ID })).length;
    if (stored !== TRANSACTIONS) throw new Error(`the service stored ${stored} rows`);

    await call(downloader.page, 'signIn', user.sub, user.token);
    const down = await call(downloader.page, 'timedSync');
    if (down.error) throw new Error('download failed: ' + JSON.stringify(down.error));
    const count = await call(downloader.page, 'transactionCount', ID);
    if (count !== TRANSACTIONS) throw new Error(`the fresh machine stored ${count} rows`);
    // Let the summary of the downloaded log be written before the next run.
    await until('the downloaded summary', async () => (await call(downloader.page, 'tournamentIds')).includes(ID));
    if (run > 0) {
      upload.push(up.ms);
      download.push(down.ms);
    }
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const fmt = (ms) => `${ms.toFixed(0)} ms`.padStart(10);
  console.log(`Full synchronisation of a ${TRANSACTIONS}-transaction tournament, ${RUNS} runs after one warm-up`);
  console.log(
    `${'direction (target < 2000 ms)'.padEnd(40)}${'median'.padStart(10)}${'min'.padStart(10)}${'max'.padStart(10)}`,
  );
  for (const [label, values] of [
    ['upload to an empty service', upload],
    ['download to a fresh machine', download],
  ])
    console.log(`${label.padEnd(40)}${fmt(median(values))}${fmt(Math.min(...values))}${fmt(Math.max(...values))}`);
} finally {
  await uploader.context.close();
  await downloader.context.close();
  server.close();
  await service.close();
  for (const profile of profiles) rmSync(profile, { recursive: true, force: true });
}
