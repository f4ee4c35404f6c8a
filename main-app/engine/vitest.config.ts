import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['ts/test/**/*.test.ts'],
    environment: 'node',
    // Seeded whole-tournament draws take seconds on a loaded or small machine; the
    // default 5 s guard failed them there.
    testTimeout: 60_000,
  },
});
