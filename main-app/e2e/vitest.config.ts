import { defineConfig } from 'vitest/config';

import { BROWSER_WAIT_MS, TEST_LIMIT_MS, browserWorkers } from './workers';

const workers = browserWorkers();

export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['**/*.test.ts'],
    environment: 'node',
    // Builds the pages of our own and keeps one Chromium per worker (see global-setup.ts).
    globalSetup: ['./global-setup.ts'],
    // Independent files run side by side where the cores allow it; every file starts its own
    // local service and servers on free ports and opens its own browser contexts.
    fileParallelism: workers > 1,
    maxWorkers: workers,
    // No test decides by the clock: every step waits for its state (see workers.ts), and these
    // limits only end a run that hangs.
    testTimeout: TEST_LIMIT_MS,
    hookTimeout: TEST_LIMIT_MS,
    // A browser under load can take many seconds to show what an action changed: every read of
    // the page after an action is a poll, ended as soon as the state is there.
    expect: { poll: { timeout: BROWSER_WAIT_MS } },
  },
});
