// The service started from its command line with a data folder: what it
// acknowledged survives a killed process, and its key pair stays private.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { io as connect } from 'socket.io-client';
import { afterAll, describe, expect, it, vi } from 'vitest';

import { userDatabaseName } from '../src/couch.mjs';
import { identityCall, signIn, CLIENT_ID } from './helpers.mjs';
import { chain, newTournamentId } from './rows.mjs';

const MAIN = new URL('../src/main.mjs', import.meta.url).pathname;
const dataDir = mkdtempSync(join(tmpdir(), 'zel-local-service-'));
afterAll(() => rmSync(dataDir, { recursive: true, force: true }));

/** Starts the command line on a free port; resolves with the address once it prints it. */
function start() {
  const child = spawn(process.execPath, [MAIN, '--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const ready = new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const hit = /local service listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (hit) resolve(hit[1]);
    });
    child.stderr.on('data', (chunk) => (output += chunk));
    child.once('exit', (code) => reject(new Error(`exited with ${code}: ${output}`)));
  });
  return { child, ready, output: () => output };
}

const killed = (child) =>
  new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGKILL');
  });

describe('on disk', () => {
  it('keeps accounts, acknowledged rows and stored documents across a killed process', async () => {
    const first = start();
    const url = await first.ready;
    const keyMode = statSync(join(dataDir, 'signing-key.json')).mode & 0o777;
    expect(keyMode).toBe(0o600);

    // Sign up through the identity module; the code is in the log, not in the answer.
    const signUp = await identityCall(url, 'SignUp', {
      ClientId: CLIENT_ID,
      Username: 'ana@example.org',
      Password: 'secret-pass-1',
      UserAttributes: [{ Name: 'email', Value: 'ana@example.org' }],
    });
    expect(signUp.status).toBe(200);
    // The code is in the log, once the process has written it.
    const code = await vi.waitFor(
      () => {
        const found = /verification code for ana@example.org: (\d{6})/.exec(first.output())?.[1];
        if (!found) throw new Error('No verification code for ana@example.org in the log yet');
        return found;
      },
      { timeout: 30_000, interval: 20 },
    );
    expect(first.output()).not.toContain('secret-pass-1');
    expect(
      (
        await identityCall(url, 'ConfirmSignUp', {
          ClientId: CLIENT_ID,
          Username: 'ana@example.org',
          ConfirmationCode: code,
        })
      ).status,
    ).toBe(200);
    const tokens = await signIn(url, 'ana@example.org', 'secret-pass-1');
    const sub = JSON.parse(Buffer.from(tokens.AccessToken.split('.')[1], 'base64url')).sub;

    // One tournament over HTTP, one pushed over the socket, each acknowledged, then the process is killed.
    const t1 = newTournamentId();
    const t2 = newTournamentId();
    const uploaded = await fetch(`${url}/table_soccer/tournaments/sync/tournament/${t1}/missing`, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        Authorization: tokens.AccessToken,
      },
      body: JSON.stringify({
        machineId: 'm',
        transactions: chain(t1, 20, sub),
      }),
    });
    expect(uploaded.status).toBe(200);
    const socket = connect(`${url}/sync`, {
      auth: { token: tokens.AccessToken },
      transports: ['websocket'],
    });
    const ack = await socket.timeout(5000).emitWithAck('tournament-transaction-update', {
      machineId: 'm',
      sport: 'table_soccer',
      tournamentId: t2,
      transactions: chain(t2, 3, sub),
    });
    expect(ack).toEqual({ status: 'ok', stored: 3 });
    socket.close();
    // A document in the user's own database of the document store.
    const userDb = `${url}/couchdb/${userDatabaseName(sub)}`;
    const bearer = {
      Authorization: `Bearer ${tokens.AccessToken}`,
      'Content-Type': 'application/json',
    };
    expect((await fetch(userDb, { method: 'PUT', headers: bearer })).status).toBe(201);
    const saved = await fetch(`${userDb}/player-AB12`, {
      method: 'PUT',
      headers: bearer,
      body: JSON.stringify({ firstName: 'Ana', type: 'player' }),
    });
    expect(saved.status).toBe(201);
    await killed(first.child);

    const second = start();
    const url2 = await second.ready;
    try {
      // Tokens of the first run still verify (same key pair); the account and rows are there.
      const list = await fetch(`${url2}/table_soccer/tournaments/sync/tournament-list`, {
        method: 'POST',
        headers: {
          'Content-Type': 'application/json',
          Authorization: tokens.AccessToken,
        },
        body: '[]',
      });
      expect((await list.json()).sort()).toEqual([t1, t2].sort());
      await signIn(url2, 'ana@example.org', 'secret-pass-1');
      const compared = await fetch(`${url2}/table_soccer/tournaments/sync/tournament/${t1}`, {
        method: 'POST',
        headers: {
          'Content-Type': 'application/json',
          Authorization: tokens.AccessToken,
        },
        body: '[]',
      });
      expect((await compared.json()).newTransactions).toHaveLength(20);
      const player = await fetch(`${url2}/couchdb/${userDatabaseName(sub)}/player-AB12`, { headers: bearer });
      expect(await player.json()).toMatchObject({
        _id: 'player-AB12',
        firstName: 'Ana',
      });
    } finally {
      await killed(second.child);
    }
  });
});
