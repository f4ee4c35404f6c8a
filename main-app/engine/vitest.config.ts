import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['ts/test/**/*.test.ts'],
    environment: 'node',
    // The seeded parity runs draw whole tournaments; on a loaded or small machine they
    // take several seconds, so the default 5 s limit would fail them for no fault.
    testTimeout: 60_000,
  },
});
