// The flags of every headless Chromium the browser tests, benchmarks and screenshot scripts
// start: the system's Chromium (no browser download), without the calls home and updates.
export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
