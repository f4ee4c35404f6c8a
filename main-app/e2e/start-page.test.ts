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

  it('opens the tournament list; a new tournament gets an id made by the WebAssembly engine', async () => {
    const page = await session.context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(session.baseUrl + '/');
    await page.getByTestId('new-tournament').waitFor();
    expect(new URL(page.url()).pathname).toBe('/list');
    await page.getByTestId('new-tournament').click();
    await page.waitForURL(/\/settings\/info$/);
    const id = decodeURIComponent(new URL(page.url()).pathname.split('/')[1]);
    expect(id).toMatch(/^zel:[0-9A-Za-z]{13}$/);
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
