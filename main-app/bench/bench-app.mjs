// The Chromium benchmarks' common start: the built app served on a free port without forced
// sign-in (BENCH_DIST names another build, to compare two builds under the same load), one
// persistent headless Chromium on a fresh profile, and a first page that stores the seeded log.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';
import { storeLog } from '../test-support/swiss-seed.mjs';

const APP = join(import.meta.dirname, '..');

/** Serves the app, opens Chromium (its flags plus `args`) and stores `log` through a first page. */
export async function openSeededApp(log, { name, args = [] }) {
  const server = await startServer(process.env.BENCH_DIST ?? join(APP, 'dist', 'browser'), 0, {
    configRewrites: { '"forcedLogin": true': '"forcedLogin": false' },
  });
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = mkdtempSync(join(tmpdir(), `zel-bench-${name}-`));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: [...CHROMIUM_FLAGS, ...args],
    locale: 'en-US',
    timezoneId: 'UTC',
    viewport: { width: 1400, height: 1000 },
  });
  const page = await context.newPage();
  await page.goto(base + '/');
  await page.getByTestId('new-tournament').waitFor();
  await storeLog(page, log);
  const close = async () => {
    await context.close();
    await new Promise((resolve) => server.close(resolve));
    rmSync(profile, { recursive: true, force: true });
  };
  return { base, context, page, close };
}

/** The time in ms covered by the `[start, end]` intervals (trace microseconds), overlaps counted once. */
export function coveredMs(intervals) {
  const sorted = [...intervals].sort((x, y) => x[0] - y[0]);
  let covered = 0;
  let end = -Infinity;
  for (const [a, b] of sorted) {
    if (b <= end) continue;
    covered += b - Math.max(a, end);
    end = b;
  }
  return covered / 1000;
}
