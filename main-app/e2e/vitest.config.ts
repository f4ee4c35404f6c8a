import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // A browser under load can take seconds to show what an action changed: every read of the
    // page after an action is a poll, given this long before it fails.
    expect: { poll: { timeout: 10_000 } },
  },
});
