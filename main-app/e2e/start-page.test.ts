import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';

describe('start page in Chromium', () => {
  let session: E2eSession;
  beforeAll(async () => {
    // Sign-in not forced: the list opens without a session.
    session = await openSession({ configRewrites: { '"forcedLogin": true': '"forcedLogin": false' } });
  });
  afterAll(async () => {
    await session?.close();
  });

  it('shows an id computed by the WebAssembly engine', async () => {
    const page = await session.context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(session.baseUrl + '/');
    const id = page.getByTestId('engine-id');
    await id.waitFor();
    expect(new URL(page.url()).pathname).toBe('/list');
    expect(await id.textContent()).toMatch(/^zel:[0-9A-Za-z]{13}$/);
    expect(errors).toEqual([]);
  });

  it('answers the page for an app route and serves the module as application/wasm', async () => {
    const page = await session.context.newPage();
    const response = await page.goto(session.baseUrl + '/some-tournament/active');
    expect(response?.headers()['content-type']).toContain('text/html');
    const wasm = await page.request.get(session.baseUrl + '/engine/zel-engine.wasm');
    expect(wasm.status()).toBe(200);
    expect(wasm.headers()['content-type']).toBe('application/wasm');
    const missing = await page.request.get(session.baseUrl + '/no-such-file.js');
    expect(missing.status()).toBe(404);
  });
});
