import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';

// The cores this run may use: ZEL_TEST_CORES from scripts/test-all.sh, else those of the process.
const cores = Number(process.env['ZEL_TEST_CORES']) || availableParallelism();

export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['ts/test/**/*.test.ts'],
    environment: 'node',
    // The files drive the engine and keep a core busy each: one file per core.
    maxWorkers: cores,
    // Seeded whole-tournament draws take seconds on a loaded or small machine; the
    // default 5 s guard failed them there.
    testTimeout: 60_000,
  },
});
