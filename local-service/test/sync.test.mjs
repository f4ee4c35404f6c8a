// The service's synchronisation rules over HTTP (the full synchronisation's
// three requests) and the "/sync" socket namespace (pushes and their fan-out).
import { io as connect } from 'socket.io-client';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { revNewer } from '../src/sync.mjs';
import { signIn, startService } from './helpers.mjs';
import { chain, deletedCopy, listText, newTournamentId, row, summaries } from './rows.mjs';

const SPORT = 'table_soccer';
let service;
let ana; // { sub, token }
let bo;
let admin;

async function account(email, groups = []) {
  const { sub } = await service.control('users', { email, password: 'secret-pass-1', groups });
  const tokens = await signIn(service.url, email, 'secret-pass-1');
  return { sub, token: tokens.AccessToken };
}

async function post(path, body, { token = ana.token, headers = {}, raw = false } = {}) {
  const res = await fetch(`${service.url}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: token } : {}), ...headers },
    body: raw ? body : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, body: text ? JSON.parse(text) : null };
}

let accounts = 0;
const freshAccount = () => account(`user${++accounts}@example.org`);

const listPath = `/${SPORT}/tournaments/sync/tournament-list`;
const tournamentPath = (id) => `/${SPORT}/tournaments/sync/tournament/${id}`;
const missingPath = (id) => `${tournamentPath(id)}/missing`;
const upload = (id, transactions, options) => post(missingPath(id), { machineId: 'machine-a', transactions }, options);
const storedRows = (userId, tournamentId) => service.control('rows', { userId, sport: SPORT, tournamentId });

// Accounts are made once; every test works on tournaments of its own.
beforeAll(async () => {
  service = await startService();
  [ana, bo, admin] = await Promise.all([
    account('ana@example.org'),
    account('bo@example.org'),
    account('root@example.org', ['admin']),
  ]);
});
afterAll(() => service.close());
afterEach(() => service.control('clock-offset', { ms: 0 }));

describe('revision order', () => {
  it.each([
    ['2-aaa', '1-zzz', true],
    ['10-aaa', '9-zzz', true],
    ['1-bbb', '1-aaa', true],
    ['1-aaa', '1-aaa', false],
    ['1-aaa', '2-aaa', false],
    ['1-aaa', undefined, true],
  ])('%s newer than %s: %s', (a, b, newer) => {
    expect(revNewer(a, b)).toBe(newer);
  });
});

describe('full synchronisation requests', () => {
  it('uploads a new tournament, then finds it in sync and gives it whole to a fresh machine', async () => {
    const [cy, other] = await Promise.all([freshAccount(), freshAccount()]);
    const token = cy.token;
    const t = newTournamentId();
    const rows = chain(t, 5, cy.sub);
    expect(await post(listPath, [listText(rows)], { token })).toEqual({ status: 200, body: [t] });
    const compared = await post(tournamentPath(t), summaries(rows), { token });
    expect(compared.body).toEqual({ newTransactions: [], missingTransactions: rows.map((r) => r.internalId) });
    expect(await upload(t, rows, { token })).toEqual({ status: 200, body: { stored: 5 } });

    expect(await post(listPath, [listText(rows)], { token })).toEqual({ status: 200, body: [] });
    // A fresh machine lists nothing and is told about the tournament.
    expect((await post(listPath, [], { token })).body).toEqual([t]);
    const fresh = await post(tournamentPath(t), [], { token });
    expect(fresh.body.newTransactions).toEqual(rows);
    expect(fresh.body.missingTransactions).toEqual([]);
    // Another user sees none of it.
    expect((await post(listPath, [], { token: other.token })).body).toEqual([]);
  });

  it('ignores re-sent rows and keeps the newest revision of each row', async () => {
    const t = newTournamentId();
    const rows = chain(t, 3, ana.sub);
    await upload(t, rows);
    expect(await upload(t, rows)).toEqual({ status: 200, body: { stored: 0 } });

    // A deletion travels as a newer revision; the older one sent late changes nothing.
    const gone = deletedCopy(rows[2]);
    expect((await upload(t, [gone])).body).toEqual({ stored: 1 });
    expect((await upload(t, [rows[2]])).body).toEqual({ stored: 0 });
    expect((await storedRows(ana.sub, t)).map((r) => r._rev)).toEqual([rows[0]._rev, rows[1]._rev, gone._rev]);

    // A client still holding the old revision gets the new one; its list text now differs.
    const compared = await post(tournamentPath(t), summaries(rows));
    expect(compared.body).toEqual({ newTransactions: [gone], missingTransactions: [] });
    expect((await post(listPath, [listText(rows)])).body).toEqual([t]);
    expect((await post(listPath, [listText([rows[0], rows[1], gone])])).body).toEqual([]);
  });

  it('names only what each side lacks or holds older', async () => {
    const t = newTournamentId();
    const rows = chain(t, 4, ana.sub);
    await upload(t, rows.slice(0, 3));
    const newer = { ...rows[1], _rev: `2-${'f'.repeat(64)}` };
    const compared = await post(tournamentPath(t), summaries([rows[0], newer, rows[3]]));
    expect(compared.body.newTransactions.map((r) => r.internalId)).toEqual([rows[2].internalId]);
    expect(compared.body.missingTransactions).toEqual([newer.internalId, rows[3].internalId]);
  });

  it.each([
    ['a competing branch', (rows, t) => [row(t, 3, rows[2].internalId, { userId: ana.sub })]],
    ['a gap', (rows, t) => [row(t, 6, rows[4].internalId, { userId: ana.sub })]],
    ['a row based on the wrong predecessor', (rows, t) => [row(t, 5, rows[1].internalId, { userId: ana.sub })]],
  ])('refuses %s with 409 and stores nothing', async (_what, extra) => {
    const t = newTournamentId();
    const rows = chain(t, 5, ana.sub);
    await upload(t, rows);
    const follow = row(t, 5, rows[4].internalId, { userId: ana.sub });
    const answer = await upload(t, [follow, ...extra(rows, t)]);
    expect(answer.status).toBe(409);
    expect(answer.body.message).toBe('Transaction chain conflict');
    expect(await storedRows(ana.sub, t)).toHaveLength(5);
  });

  it('accepts a branch once the discarded rows arrive deleted', async () => {
    const t = newTournamentId();
    const rows = chain(t, 5, ana.sub);
    await upload(t, rows);
    const other = row(t, 3, rows[2].internalId, { userId: ana.sub });
    const answer = await upload(t, [deletedCopy(rows[3]), deletedCopy(rows[4]), other]);
    expect(answer).toEqual({ status: 200, body: { stored: 3 } });
  });

  it('refuses rows of another user (403) and of another tournament (400)', async () => {
    const t = newTournamentId();
    const answer = await upload(t, chain(t, 2, bo.sub));
    expect(answer).toEqual({ status: 403, body: { message: 'ZEL-WRONG-USER' } });
    const other = newTournamentId();
    expect((await upload(t, chain(other, 1, ana.sub))).status).toBe(400);
    expect(await storedRows(ana.sub, t)).toEqual([]);
  });

  it('lets an administrator act for another user, and no one else', async () => {
    const cy = await freshAccount();
    const t = newTournamentId();
    const rows = chain(t, 2, cy.sub);
    const headers = { 'x-zel-user-id-override': cy.sub };
    expect((await upload(t, rows, { token: admin.token, headers })).status).toBe(200);
    expect(await storedRows(cy.sub, t)).toHaveLength(2);
    expect((await post(listPath, [], { token: cy.token })).body).toEqual([t]);
    expect(await post(listPath, [], { token: bo.token, headers })).toEqual({ status: 403, body: { message: 'Access denied' } });
  });

  it.each([
    ['no token', null],
    ['a made-up token', 'a.b.c'],
    ['a scheme word before the token', 'Bearer TOKEN'],
  ])('answers %s with 401', async (_what, token) => {
    const value = token?.replace('TOKEN', ana.token) ?? null;
    expect((await post(listPath, [], { token: value })).status).toBe(401);
  });

  it('answers an expired token with 401', async () => {
    await service.control('clock-offset', { ms: 2 * 3600 * 1000 });
    expect(await post(listPath, [])).toEqual({ status: 401, body: { message: 'Token expired' } });
  });

  it.each([
    ['request 1 with an object', listPath, { a: 1 }],
    ['request 1 with a text lacking the count', listPath, ['zel:abc:0000000001:x']],
    ['request 2 with summaries lacking rev', tournamentPath('zel:x'), [{ id: 'a', deleted: 0, number: 0 }]],
    ['request 3 without transactions', missingPath('zel:x'), { machineId: 'm' }],
    ['request 3 with a row lacking its revision', missingPath('zel:x'), { transactions: [{ _id: 'zel:x:0000000000:a' }] }],
  ])('answers %s with 400', async (_what, path, body) => {
    expect((await post(path, body)).status).toBe(400);
  });

  it('answers a body that is not JSON with 400', async () => {
    expect(await post(listPath, '[not json', { raw: true })).toEqual({ status: 400, body: { message: 'Malformed JSON body' } });
  });

  it('fails the next request of a path once when told to', async () => {
    await service.control('fail-next', { path: listPath, status: 503 });
    expect((await post(listPath, [])).status).toBe(503);
    expect((await post(listPath, [])).status).toBe(200);
  });
});

describe('fast synchronisation socket', () => {
  const sockets = [];
  afterEach(() => {
    for (const s of sockets.splice(0)) s.close();
  });

  function open(auth, query) {
    const socket = connect(`${service.url}/sync`, { auth, query, transports: ['websocket'], reconnectionDelay: 50, reconnectionDelayMax: 100 });
    sockets.push(socket);
    return socket;
  }
  const connected = (socket) =>
    new Promise((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('connect_error', reject);
    });
  const next = (socket, event) => new Promise((resolve) => socket.once(event, resolve));
  const push = (socket, tournamentId, transactions, machineId = 'machine-a') =>
    socket.timeout(5000).emitWithAck('tournament-transaction-update', { machineId, sport: SPORT, tournamentId, transactions });

  it('stores a push, acknowledges it and sends it to the user\'s other sockets only', async () => {
    const a = open({ token: ana.token });
    const b = open({ token: ana.token });
    const other = open({ token: bo.token });
    await Promise.all([connected(a), connected(b), connected(other)]);
    let seenByOther = false;
    other.on('tournament-transaction-update', () => (seenByOther = true));

    const t = newTournamentId();
    const rows = chain(t, 3, ana.sub);
    const arrived = next(b, 'tournament-transaction-update');
    const ack = await push(a, t, rows);
    expect(ack).toEqual({ status: 'ok', stored: 3 });
    expect(await arrived).toEqual({ machineId: 'machine-a', sport: SPORT, tournamentId: t, transactions: rows });
    expect(await storedRows(ana.sub, t)).toHaveLength(3);

    // A re-send succeeds and sends nothing further; an upload over HTTP reaches the sockets too.
    expect(await push(a, t, rows)).toEqual({ status: 'ok', stored: 0 });
    const fourth = row(t, 3, rows[2].internalId, { userId: ana.sub });
    const viaHttp = next(a, 'tournament-transaction-update');
    await post(missingPath(t), { machineId: 'machine-c', transactions: [fourth] });
    expect((await viaHttp).machineId).toBe('machine-c');
    await push(b, t, [row(t, 4, fourth.internalId, { userId: ana.sub })], 'machine-b');
    expect(seenByOther).toBe(false);
  });

  it.each([
    ['a competing branch', (t, rows) => [row(t, 2, rows[1].internalId, { userId: ana.sub })], 'Transaction chain conflict'],
    ['a push that does not extend the chain', (t, rows) => [row(t, 5, rows[2].internalId, { userId: ana.sub })], 'Transaction chain conflict'],
    ['rows of another user', (t, rows) => [row(t, 3, rows[2].internalId, { userId: bo.sub })], 'ZEL-WRONG-USER'],
    ['rows of another tournament', (_t) => chain(newTournamentId(), 1, ana.sub), null],
  ])('answers %s with an exception acknowledgement', async (_what, make, errorMessage) => {
    const a = open({ token: ana.token });
    await connected(a);
    const t = newTournamentId();
    const rows = chain(t, 3, ana.sub);
    await push(a, t, rows);
    const ack = await push(a, t, make(t, rows));
    expect(typeof ack.message).toBe('string');
    if (errorMessage) expect(ack.error).toEqual({ message: errorMessage });
    else expect(typeof ack.error.message).toBe('string');
    expect(await storedRows(ana.sub, t)).toHaveLength(3);
  });

  it('answers "Access denied" once the token has expired since connecting', async () => {
    const a = open({ token: ana.token });
    await connected(a);
    await service.control('clock-offset', { ms: 2 * 3600 * 1000 });
    const t = newTournamentId();
    expect(await push(a, t, chain(t, 1, ana.sub))).toEqual({ message: 'Access denied', error: { message: 'Access denied' } });
  });

  it('refuses a handshake without a valid token', async () => {
    await expect(connected(open({ token: 'a.b.c' }))).rejects.toThrow('Unauthorized');
    await expect(connected(open({}))).rejects.toThrow('Unauthorized');
  });

  it('lets an administrator act for another user and denies a non-administrator', async () => {
    const denied = open({ token: bo.token, userIdOverride: ana.sub });
    const message = next(denied, 'access-denied');
    const gone = next(denied, 'disconnect');
    expect(await message).toEqual({ message: 'Access denied' });
    expect(await gone).toBe('io server disconnect');

    const actingAdmin = open({ token: admin.token, userIdOverride: ana.sub });
    const ownSocket = open({ token: ana.token });
    await Promise.all([connected(actingAdmin), connected(ownSocket)]);
    const t = newTournamentId();
    const arrived = next(ownSocket, 'tournament-transaction-update');
    expect(await push(actingAdmin, t, chain(t, 1, ana.sub))).toEqual({ status: 'ok', stored: 1 });
    expect((await arrived).tournamentId).toBe(t);
  });

  it('keeps a cut-off machine offline until it is let back', async () => {
    const a = open({ token: ana.token, machineId: 'machine-a' });
    await connected(a);
    const lost = next(a, 'disconnect');
    await service.control('cut-off', { machineId: 'machine-a', on: true });
    expect(await lost).toBe('transport close');
    // Its reconnection attempts fail while cut off; an upload from it is refused.
    await new Promise((r) => setTimeout(r, 300));
    expect(a.connected).toBe(false);
    const t = newTournamentId();
    expect((await upload(t, chain(t, 1, ana.sub))).status).toBe(503);
    const back = next(a, 'connect');
    await service.control('cut-off', { machineId: 'machine-a', on: false });
    await back;
    expect(a.connected).toBe(true);
  });
});
