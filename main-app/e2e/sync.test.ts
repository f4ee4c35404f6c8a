// Synchronisation between two machines of one user: two browser contexts (two machines, each
// with its own storage) run the storage harness against the local stand-in of the online service.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { freshContext } from './browser';
import { call, harnessPage, startHarnessServer } from './chromium';
import { withLocalService } from './local-service';
import { until } from './until';

interface Row {
  _id: string;
  number: number;
  internalId: string;
  basedOn: string | null;
  deleted: 0 | 1;
  machineId: string;
  timestamp: number;
}
interface SyncView {
  isSyncing: boolean;
  lastFullSync: number | null;
  lastFastSync: number | null;
  online: boolean;
  timeDelta: number;
}
interface State {
  id: string;
  name?: string;
  courts: number;
  lastNumber: number;
}

/**
 * Calls a driver operation and waits until its 100 ms change batch has closed (the last transaction
 * number moved on), so the next operation forms its own transaction. A new tournament's first
 * transaction is closed when it is created.
 */
async function op<T>(page: Page, name: string, ...args: unknown[]): Promise<T> {
  const result = await call<T>(page, name, ...args);
  if (name !== 'newTournament') {
    const before = (result as State).lastNumber;
    await until(
      `the change batch of ${name} to close`,
      async () => (await call<State>(page, 'state')).lastNumber !== before,
    );
  }
  return result;
}

const live = (rows: Row[]) =>
  rows
    .filter((r) => !r.deleted)
    .map((r) => r.internalId)
    .sort();

describe('synchronisation between two machines of one user', () => {
  const service = withLocalService();
  let server: Awaited<ReturnType<typeof startHarnessServer>>;
  const machines: BrowserContext[] = [];
  const errors: string[] = [];
  let user: { sub: string; token: string };
  let userCount = 0;

  /** A new account of the stand-in and an access token for it. */
  async function newUser(groups: string[] = []): Promise<{ sub: string; token: string }> {
    const address = `user${++userCount}@example.org`;
    const created = await service.control<{ sub: string }>('users', {
      email: address,
      password: 'secret-pass-1',
      groups,
    });
    const res = await fetch(`${service.url}/identity/`, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/x-amz-json-1.1',
        'X-Amz-Target': 'AWSCognitoIdentityProviderService.InitiateAuth',
      },
      body: JSON.stringify({
        AuthFlow: 'USER_PASSWORD_AUTH',
        ClientId: 'e2e-sync',
        AuthParameters: { USERNAME: address, PASSWORD: 'secret-pass-1' },
      }),
    });
    const body = (await res.json()) as { AuthenticationResult: { AccessToken: string } };
    return { sub: created.sub, token: body.AuthenticationResult.AccessToken };
  }

  /** A machine: a browser context of its own (its own storage) with the harness signed in (or not) against the stand-in. */
  async function machine(signedIn: { sub: string; token: string } | null = user): Promise<Page> {
    const context = await freshContext();
    machines.push(context);
    const page = await harnessPage(
      context,
      `${server.baseUrl}/harness?backend=${encodeURIComponent(service.url)}`,
      errors,
    );
    if (signedIn) {
      await call(page, 'signIn', signedIn.sub, signedIn.token);
      await until('online', async () => (await call<SyncView>(page, 'syncState')).online);
    }
    return page;
  }

  const rows = (page: Page, id: string) => call<Row[]>(page, 'allRows', id);
  const serviceRows = async (id: string) =>
    (
      await service.control<Array<{ internalId: string; sync: { deleted: number } }>>('rows', {
        userId: user.sub,
        sport: 'table_soccer',
        tournamentId: id,
      })
    ).map((r) => ({ internalId: r.internalId, deleted: r.sync.deleted ? 1 : 0 })) as Row[];
  const idle = (page: Page) =>
    until('no sync running', async () => !(await call<SyncView>(page, 'syncState')).isSyncing);

  beforeAll(async () => {
    server = await startHarnessServer();
  });

  beforeEach(async () => {
    await service.control('reset');
    user = await newUser();
  });

  afterEach(async () => {
    for (const context of machines.splice(0)) await context.close();
  });

  afterAll(async () => {
    await server?.close();
    expect(errors).toEqual([]);
  });

  it('shows an operation on A in the tournament B has open', async () => {
    const a = await machine();
    const b = await machine();
    const id = 'zel:syncLiveTour01';
    await op(a, 'newTournament', id);
    await op(a, 'rename', 'Live');
    await until(
      'B has the tournament',
      async () => (await call<SyncView>(b, 'performSync')) === null && (await rows(b, id)).length >= 2,
    );
    expect((await call<State>(b, 'load', id)).name).toBe('Live');
    await op(a, 'rename', 'Changed on A');
    await until('B shows the change', async () => (await call<State>(b, 'state')).name === 'Changed on A');
    expect(live(await rows(b, id))).toEqual(live(await rows(a, id)));
  });

  it('gives a fresh machine every tournament of the user', async () => {
    const a = await machine();
    for (const id of ['zel:syncFreshTou01', 'zel:syncFreshTou02']) {
      await op(a, 'newTournament', id);
      await op(a, 'rename', id);
      await call(a, 'destroy');
    }
    await until('the service has both', async () => (await serviceRows('zel:syncFreshTou02')).length === 2);
    const fresh = await machine();
    const ids = await until('the fresh machine lists both', async () => {
      const list = await call<string[]>(fresh, 'tournamentIds');
      return list.length === 2 ? list.sort() : null;
    });
    expect(ids).toEqual(['zel:syncFreshTou01', 'zel:syncFreshTou02']);
  });

  it('brings an edit made while A was cut off to B after A reconnects', async () => {
    const a = await machine();
    const b = await machine();
    const id = 'zel:syncCutOffTo01';
    await op(a, 'newTournament', id);
    await op(a, 'rename', 'Before');
    await until('B has it', async () => (await call(b, 'performSync')) === null && (await rows(b, id)).length === 2);
    await call(b, 'load', id);
    const machineA = await call<string>(a, 'machineId');
    await service.control('cut-off', { machineId: machineA, on: true });
    await until('A offline', async () => !(await call<SyncView>(a, 'syncState')).online);
    await op(a, 'rename', 'While cut off');
    await idle(a);
    expect((await call<State>(b, 'state')).name).toBe('Before');
    await service.control('cut-off', { machineId: machineA, on: false });
    await until('B shows the edit', async () => (await call<State>(b, 'state')).name === 'While cut off');
  });

  it('hands a fork to the later machine, resolves it on opening and ends with one log everywhere', async () => {
    const a = await machine();
    const b = await machine();
    const id = 'zel:syncForkTour01';
    await op(a, 'newTournament', id);
    await op(a, 'rename', 'Common');
    await until('B has it', async () => (await call(b, 'performSync')) === null && (await rows(b, id)).length === 2);
    await call(b, 'load', id);
    const [machineA, machineB] = [await call<string>(a, 'machineId'), await call<string>(b, 'machineId')];
    await service.control('cut-off', { machineId: machineA, on: true });
    await service.control('cut-off', { machineId: machineB, on: true });
    await until('both offline', async () => {
      const [sa, sb] = [await call<SyncView>(a, 'syncState'), await call<SyncView>(b, 'syncState')];
      return !sa.online && !sb.online;
    });
    await op(a, 'rename', 'Edited on A');
    await op(b, 'rename', 'Edited on B');
    await idle(a);
    await idle(b);
    await service.control('cut-off', { machineId: machineA, on: false });
    await until("the service has A's edit", async () => (await serviceRows(id)).length === 3);
    await service.control('cut-off', { machineId: machineB, on: false });
    await until('B online', async () => (await call<SyncView>(b, 'syncState')).online);
    await idle(b);
    expect(await call(b, 'performSync', id)).toMatchObject({
      name: 'ZelLocalConflictError',
      message: 'Conflict detected, skipping tournament',
    });

    // Opening it reaches the conflict hand-off; A's path is kept.
    await call(b, 'destroy');
    const loading = call<State>(b, 'load', id);
    await until('the hand-off waits', async () => (await call(b, 'pendingConflict')) === id);
    const all = await rows(b, id);
    const path = all.filter((r) => r.number < 2 || r.machineId === machineA).map((r) => r.internalId);
    expect(await call(b, 'keepPath', path)).toBe(true);
    expect((await loading).name).toBe('Edited on A');

    await until("the service has B's discarded row deleted", async () =>
      (await serviceRows(id)).some((r) => r.deleted === 1),
    );
    await call(a, 'performSync', id);
    const expected = live(await rows(a, id));
    expect(expected).toEqual(path.sort());
    expect(live(await rows(b, id))).toEqual(expected);
    expect(live(await serviceRows(id))).toEqual(expected);
  });

  it('brings a deletion on A to B', async () => {
    const a = await machine();
    const b = await machine();
    const id = 'zel:syncDeleteTo01';
    await op(a, 'newTournament', id);
    await op(a, 'rename', 'Doomed');
    await call(a, 'destroy');
    await until(
      'B lists it',
      async () => (await call(b, 'performSync')) === null && (await call<string[]>(b, 'tournamentIds')).includes(id),
    );
    await call(a, 'deleteTournament', id);
    await until('the service has it deleted', async () => live(await serviceRows(id)).length === 0);
    await until('B no longer lists it', async () => {
      await call(b, 'performSync');
      return !(await call<string[]>(b, 'tournamentIds')).includes(id);
    });
    expect(live(await rows(b, id))).toEqual([]);
  });

  it('stays offline with a bad token: 401 and no socket', async () => {
    const page = await machine(null);
    // The service's refusal of the socket's handshake (a CONNECT_ERROR packet of the namespace),
    // whether it comes over long polling or the WebSocket.
    let refused = false;
    const seen = (text: string) => (refused ||= text.includes('44/sync,'));
    page.on('response', (response) => {
      if (response.url().includes('/socket.io/')) response.text().then(seen, () => undefined);
    });
    page.on('websocket', (socket) => socket.on('framereceived', (frame) => seen(String(frame.payload))));
    await call(page, 'signIn', user.sub, 'not-a-token');
    expect(await call(page, 'performSync')).toMatchObject({ status: 401 });
    await until('the service to refuse the socket', async () => refused);
    expect((await call<SyncView>(page, 'syncState')).online).toBe(false);
  });

  it('refuses the user override of a non-administrator', async () => {
    const page = await machine(null);
    await call(page, 'signIn', 'someone-else', user.token, true);
    expect(await call(page, 'performSync')).toMatchObject({ status: 403 });
    await until('offline after the refusal', async () => !(await call<SyncView>(page, 'syncState')).online);
  });

  it('stamps new transactions with the server clock', async () => {
    await service.control('clock-offset', { ms: 3_600_000 });
    // Tokens count their lifetime on the service's clock: one issued before the offset has expired.
    user = await newUser();
    const page = await machine();
    await until(
      'the clock offset is measured',
      async () => (await call<SyncView>(page, 'syncState')).timeDelta > 3_000_000,
    );
    const id = 'zel:syncClockTou01';
    await op(page, 'newTournament', id);
    await op(page, 'rename', 'Later');
    const stamped = await until('stored', async () => {
      const list = await rows(page, id);
      return list.length === 2 ? list : null;
    });
    for (const row of stamped) expect(row.timestamp).toBeGreaterThan(Date.now() + 3_000_000);
  });
});
