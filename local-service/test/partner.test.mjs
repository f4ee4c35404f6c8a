// The partner stand-in of remote displays: its two "/commander" requests, CORS, the socket
// namespace and the control routes.
import { io } from 'socket.io-client';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { startPartnerService } from '../src/partner.mjs';

let partner;
beforeAll(async () => {
  partner = await startPartnerService({ port: 0, control: true });
}, 60_000);
afterAll(() => partner?.close());

const get = (path, headers = {}) => fetch(partner.url + path, { headers });
const control = (action, body) =>
  fetch(`${partner.url}/__control/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });

describe('partner stand-in', () => {
  it('serves the tournament export with its display state, and the display configuration, to any origin', async () => {
    const response = await get('/commander/tournaments/zel%3Apartner-cup/export', { Origin: 'http://127.0.0.1:4300' });
    expect(response.status).toBe(200);
    expect(response.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:4300');
    const body = await response.json();
    expect(body).toMatchObject({ tournamentId: 'zel:partner-cup', displayState: { screenId: 'live' } });
    expect(body.matches.length).toBeGreaterThan(0);
    const config = await (await get('/commander/tournaments/zel%3Apartner-cup/displays/config')).json();
    expect(config.displayConfig.screens.map((s) => s._id)).toEqual(['default', 'live']);
  });

  it('answers 404 for an unknown tournament and fails the next request on demand, once', async () => {
    expect((await get('/commander/tournaments/zel%3Anone/export')).status).toBe(404);
    expect((await control('fail', { request: 'export', status: 500 })).status).toBe(200);
    expect((await get('/commander/tournaments/zel%3Apartner-cup/export')).status).toBe(500);
    expect((await get('/commander/tournaments/zel%3Apartner-cup/export')).status).toBe(200);
    expect((await control('fail', { request: 'nothing', status: 500 })).status).toBe(400);
    expect((await control('push', { event: 'rm -rf', data: {} })).status).toBe(400);
  });

  it('pushes events to the sockets of a tournament and drops them', async () => {
    const socket = io(`${partner.url}/presentation`, {
      transports: ['websocket'],
      query: { id: 'D1', tournamentId: 'zel:partner-cup' },
      reconnection: false,
    });
    try {
      await new Promise((resolve) => socket.once('connect', resolve));
      const pushed = new Promise((resolve) => socket.once('update:state', resolve));
      await control('push', { event: 'update:state', data: { screenId: 'default' }, tournamentId: 'zel:partner-cup' });
      expect(await pushed).toEqual({ screenId: 'default' });
      const dropped = new Promise((resolve) => socket.once('disconnect', resolve));
      await control('drop', {});
      expect(await dropped).toBe('transport close');
    } finally {
      socket.close();
    }
  });
});
