import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';

// The cores this run may use: ZEL_TEST_CORES from scripts/test-all.sh, else those of the process.
const cores = Number(process.env['ZEL_TEST_CORES']) || availableParallelism();

export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['test/**/*.test.mjs'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Every file starts its services and child processes on free ports and in folders of its own:
    // files run side by side, one per core.
    maxWorkers: cores,
  },
});
