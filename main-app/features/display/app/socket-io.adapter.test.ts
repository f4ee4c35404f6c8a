import { spawn, type ChildProcess } from 'node:child_process';
import { resolve } from 'node:path';
import { io } from 'socket.io-client';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { AppLogger, type TournamentSnapshot, type Transaction } from '@zel/engine';
import type { DisplayMainConfig, DisplayState } from '../../../shell';
import { remoteDisplayTournamentPath, type SocketConnector } from '../../../storage';
import { REMOTE_SOCKET_OPTIONS, SocketIoAdapter } from './socket-io.adapter';

// The partner service's stand-in, on a free port with its control routes.
let partner: ChildProcess;
let url = '';

beforeAll(async () => {
  partner = spawn(process.execPath, [resolve('../local-service/src/partner-main.mjs'), '--port', '0', '--control'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  url = await new Promise<string>((done, fail) => {
    let text = '';
    partner.stdout!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      const found = /listening on (http:\/\/\S+)/.exec(text);
      if (found) done(found[1]);
    });
    partner.once('exit', (code) => fail(new Error('partner stand-in ended with ' + code)));
  });
}, 60_000);

afterAll(() => {
  partner?.kill();
});

const control = async (action: string, body: unknown = {}) => {
  const response = await fetch(`${url}/__control/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`control ${action}: ${response.status}`);
  return response.json();
};

const connector: SocketConnector = { connect: (address, options) => io(address, options) };

interface Seen {
  snapshots: TournamentSnapshot[];
  transactions: Transaction[][];
  states: DisplayState[];
  configs: DisplayMainConfig[];
}

let adapter: SocketIoAdapter | undefined;

function connect(tournamentId: string | null, fetcher?: typeof fetch) {
  adapter = new SocketIoAdapter(
    { url: `${url}/presentation`, backendUrl: `${url}/commander` },
    connector,
    fetcher ?? ((input, init) => fetch(input, init)),
  );
  const seen: Seen = { snapshots: [], transactions: [], states: [], configs: [] };
  adapter.onFullTournamentUpdate.subscribe((s) => seen.snapshots.push(s));
  adapter.onTransactionUpdate.subscribe((t) => seen.transactions.push(t));
  adapter.onStateUpdate.subscribe((s) => seen.states.push(s));
  adapter.onMainConfigUpdate.subscribe((c) => seen.configs.push(c));
  adapter.init();
  adapter.registerDisplay('DISPLAY1', null, tournamentId);
  return seen;
}

afterEach(() => {
  adapter?.unregisterDisplay();
  adapter = undefined;
  vi.restoreAllMocks();
});

describe('remote display source', () => {
  it('connects over websocket only and reconnects from 1 s up to 5 s without a limit', () => {
    expect(REMOTE_SOCKET_OPTIONS).toMatchObject({
      transports: ['websocket'],
      reconnectionDelay: 1000,
      reconnectionDelayMax: 5000,
      reconnectionAttempts: Infinity,
    });
  });

  it(
    'fetches configuration and tournament on connecting, and both again after a dropped socket',
    { timeout: 60_000 },
    async () => {
      const seen = connect('zel:partner-cup');
      await vi.waitFor(() => expect(seen.snapshots).toHaveLength(1), { timeout: 10_000 });
      expect(seen.configs).toHaveLength(1);
      expect(seen.snapshots[0].tournamentId).toBe('zel:partner-cup');
      // the export's display state is raised as a state, and is no part of the snapshot
      expect(seen.states.map((s) => s.screenId)).toEqual(['live']);
      expect(seen.snapshots[0]).not.toHaveProperty('displayState');
      const displays = (await (await fetch(`${url}/__control/displays`)).json()) as Array<{
        id: string;
        tournamentId: string;
      }>;
      expect(displays).toContainEqual({ id: 'DISPLAY1', tournamentId: 'zel:partner-cup' });
      await control('drop');
      await vi.waitFor(() => expect(seen.snapshots).toHaveLength(2), { timeout: 15_000 });
      expect(seen.configs).toHaveLength(2);
    },
  );

  it('raises pushed states and transactions and refetches on a tournament notice', { timeout: 60_000 }, async () => {
    const seen = connect('zel:partner-cup');
    await vi.waitFor(() => expect(seen.snapshots).toHaveLength(1), { timeout: 10_000 });
    const { later } = (await (await fetch(`${url}/__control/fixture`)).json()) as { later: Transaction[] };
    const state = { screenId: 'default', themeId: 'dark', displayWidgetControlValues: {} };
    await control('push', { event: 'update:state', data: state });
    await control('push', { event: 'update:transaction', data: { transactions: later } });
    await control('push', { event: 'update:state', data: { screenId: 3 } });
    await vi.waitFor(() => expect(seen.transactions).toHaveLength(1), { timeout: 10_000 });
    expect(seen.states.at(-1)).toEqual(state);
    expect(seen.transactions[0].map((t) => t.number)).toEqual(later.map((t) => t.number));
    await control('push', { event: 'update:tournament', data: { tournamentId: 'zel:partner-cup' } });
    await vi.waitFor(() => expect(seen.snapshots).toHaveLength(2), { timeout: 10_000 });
  });

  it('fails a refused export with its status and keeps what it has', { timeout: 60_000 }, async () => {
    const error = vi.spyOn(AppLogger.get('SocketIoAdapter'), 'error');
    await control('fail', { request: 'export', status: 500 });
    const seen = connect('zel:partner-cup');
    await vi.waitFor(() => expect(error).toHaveBeenCalled(), { timeout: 10_000 });
    expect(String(error.mock.calls[0][0])).toContain('Error requesting tournament update: 500');
    expect(seen.snapshots).toEqual([]);
    await control('fail', { request: 'config', status: 503 });
    await expect(adapter!.requestMainConfig()).rejects.toThrow('Error requesting main config: 503');
    await expect(adapter!.requestTournamentFullTournament('DISPLAY1', 'zel:unknown')).rejects.toThrow(
      'Error requesting tournament update: 404',
    );
  });

  it('encodes the tournament id as one path segment and refuses what it does not support', async () => {
    expect(remoteDisplayTournamentPath('zel:a/../b?c', '/export')).toBe('/tournaments/zel%3Aa%2F..%2Fb%3Fc/export');
    const requested: string[] = [];
    const recording: typeof fetch = async (input) => {
      requested.push(String(input));
      return new Response('{}', { status: 404 });
    };
    const remote = new SocketIoAdapter(
      { url: 'http://127.0.0.1:1/presentation', backendUrl: 'http://x/commander' },
      { connect: () => ({ on() {}, off() {}, emit() {}, disconnect() {}, connected: false }) },
      recording,
    );
    await expect(remote.requestTournamentFullTournament('D', 'a/b')).rejects.toThrow('404');
    expect(requested).toEqual(['http://x/commander/tournaments/a%2Fb/export']);
    expect(() => remote.registerEditor()).toThrow('Editors are not supported by this adapter');
    expect(() => remote.requestTransactionsSince()).toThrow('Method not implemented.');
  });
});
