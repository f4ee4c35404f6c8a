// Requests a hostile user sends to the document store, the synchronisation and the
// control routes: each is refused with its own answer, nothing of it is stored, and the
// service keeps answering (also after a restart on the same data folder).
import { spawn } from 'node:child_process';
import { request as httpRequest } from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { io as connect } from 'socket.io-client';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { userDatabaseName } from '../src/couch.mjs';
import { MAX_DEPTH } from '../src/limits.mjs';
import { CLIENT_ID, identityCall, signIn, startService } from './helpers.mjs';
import { chain, newTournamentId, row } from './rows.mjs';

const MB = 1024 * 1024;
const SPORT = 'table_soccer';

/** JSON text of `levels` nested objects ({} is one level), written without recursion. */
const nestedText = (levels) => `${'{"a":'.repeat(levels - 1)}{}${'}'.repeat(levels - 1)}`;
/** JSON text of `value` (an object) with a field holding `levels` nested objects. */
const withNested = (value, levels) => `${JSON.stringify(value).slice(0, -1)},"deep":${nestedText(levels)}}`;

const REV = '1-0123456789abcdef0123456789abcdef';
const badJson = (reason) => ({ status: 400, error: 'bad_request', reason });

/**
 * Hostile store requests: [what, method, path below the user database, body (object or
 * raw JSON text), content type]. The path starts with "/" or "?".
 */
const HOSTILE_STORE_REQUESTS = [
  ['bulk_get with a number among the docs', 'POST', '/_bulk_get', { docs: [{ id: 'x' }, 7] }],
  ['bulk_get with an object as id', 'POST', '/_bulk_get', { docs: [{ id: { a: 1 } }, 7] }],
  ['bulk_get with docs not a list', 'POST', '/_bulk_get', { docs: 'x' }],
  ['bulk_get with a malformed revision', 'POST', '/_bulk_get', { docs: [{ id: 'x', rev: 'NaN-undefined' }] }],
  ['bulk_get with docs in the query', 'POST', '/_bulk_get?docs=7', { docs: [{ id: 'x' }] }],
  ['bulk_get with an unknown body option', 'POST', '/_bulk_get', { docs: [{ id: 'x' }], since: 3 }],
  [
    'bulk_docs with _revisions of wrong types',
    'POST',
    '/_bulk_docs',
    { new_edits: false, docs: [{ _id: 'a', _rev: REV, _revisions: { start: 'x', ids: 5 } }] },
  ],
  [
    'bulk_docs with _revisions that do not end at _rev',
    'POST',
    '/_bulk_docs',
    { new_edits: false, docs: [{ _id: 'a', _rev: REV, _revisions: { start: 2, ids: ['0123'] } }] },
  ],
  [
    'bulk_docs with more revision ids than its start',
    'POST',
    '/_bulk_docs',
    { new_edits: false, docs: [{ _id: 'a', _rev: '1-ab', _revisions: { start: 1, ids: ['ab', 'cd'] } }] },
  ],
  ['bulk_docs without _rev and new_edits false', 'POST', '/_bulk_docs', { new_edits: false, docs: [{ _id: 'a' }] }],
  ['bulk_docs with a malformed _rev', 'POST', '/_bulk_docs', { docs: [{ _id: 'a', _rev: 'x-y' }] }],
  ['bulk_docs with a number as document', 'POST', '/_bulk_docs', { docs: [7] }],
  ['bulk_docs with an object as _id', 'POST', '/_bulk_docs', { docs: [{ _id: { a: 1 } }] }],
  ['bulk_docs with new_edits not a boolean', 'POST', '/_bulk_docs', { new_edits: 'no', docs: [] }],
  ['bulk_docs with a design document', 'POST', '/_bulk_docs', { docs: [{ _id: '_design/x', filters: {} }] }],
  ['bulk_docs with _deleted not a boolean', 'POST', '/_bulk_docs', { docs: [{ _id: 'a', _deleted: 'yes' }] }],
  ['bulk_docs as a list', 'POST', '/_bulk_docs', [{ _id: 'a' }]],
  ['revs_diff with a text instead of a list', 'POST', '/_revs_diff', { a: REV }],
  ['revs_diff with numbers as revisions', 'POST', '/_revs_diff', { a: [5] }],
  ['changes since a text', 'GET', '/_changes?since=abc', undefined],
  ['changes with a design filter', 'GET', '/_changes?filter=app/mine', undefined],
  ['changes with a view', 'GET', '/_changes?filter=_view&view=app/v', undefined],
  ['changes with an unknown style', 'GET', '/_changes?style=every', undefined],
  ['changes with a negative limit', 'GET', '/_changes?limit=-1', undefined],
  ['changes with an unknown option', 'GET', '/_changes?query_params=x', undefined],
  ['changes with doc_ids not texts', 'POST', '/_changes?filter=_doc_ids', { doc_ids: [1] }],
  ['a document with a malformed _rev', 'PUT', '/doc-1', { _rev: 'NaN-undefined' }],
  ['a document whose _id differs from its address', 'PUT', '/doc-1', { _id: 'doc-2' }],
  ['a document that is a list', 'PUT', '/doc-1', [1, 2]],
  ['a document read with open_revs of numbers', 'GET', '/doc-1?open_revs=[5]', undefined],
  ['a document read at a malformed revision', 'GET', '/doc-1?rev=NaN-undefined', undefined],
  ['a local document with a normal revision', 'PUT', '/_local/cp', { _rev: REV }],
  ['all_docs with numbers as keys', 'POST', '/_all_docs', { keys: [1] }],
  ['an attachment written on its own', 'PUT', '/doc-1/file.png', { data: 'x' }],
  ['a body that is no JSON', 'POST', '/_bulk_docs', '{"docs": [', 'application/json'],
];

describe('the document store against hostile bodies', () => {
  let service;
  let token;
  let db;
  beforeAll(async () => {
    service = await startService();
    const { sub } = await service.control('users', { email: 'ana@example.org', password: 'secret-pass-1' });
    token = (await signIn(service.url, 'ana@example.org', 'secret-pass-1')).AccessToken;
    db = userDatabaseName(sub);
    await store('PUT', '');
  });
  afterAll(() => service.close());

  async function store(method, path, body, contentType = 'application/json') {
    const res = await fetch(`${service.url}/couchdb/${db}${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': contentType },
      body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
      signal: AbortSignal.timeout(20_000),
    });
    return { status: res.status, body: await res.json() };
  }

  /**
   * A large body on a connection of its own: building it may take longer than an idle
   * kept-alive connection lives.
   */
  function storeLarge(method, path, text) {
    return new Promise((resolve, reject) => {
      const req = httpRequest(
        `${service.url}/couchdb/${db}${path}`,
        { method, agent: false, headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' } },
        (res) => {
          let answer = '';
          res.setEncoding('utf8');
          res.on('data', (chunk) => (answer += chunk));
          res.on('end', () => resolve({ status: res.statusCode, body: JSON.parse(answer) }));
        },
      );
      req.on('error', reject);
      req.end(text);
    });
  }

  /** The store still answers: a write, a read of it and the changes feed. */
  async function stillAnswers() {
    const id = `alive-${Math.random().toString(16).slice(2)}`;
    const written = await store('PUT', `/${id}`, { name: 'alive' });
    expect(written.status).toBe(201);
    const read = await store('POST', '/_bulk_get?revs=true', { docs: [{ id, rev: written.body.rev }] });
    expect(read.status).toBe(200);
    expect(read.body.results[0].docs[0].ok).toMatchObject({ _id: id, name: 'alive' });
    const changes = await store('GET', '/_changes?style=all_docs&since=0&ngsw-bypass=true');
    expect(changes.status).toBe(200);
    expect(changes.body.results.map((c) => c.id)).toContain(id);
  }

  it.each(HOSTILE_STORE_REQUESTS)(
    'refuses %s with 400 and keeps answering',
    async (_what, method, path, body, type) => {
      const answer = await store(method, path, body, type);
      expect(answer).toEqual({ status: 400, body: { error: 'bad_request', reason: expect.any(String) } });
      await stillAnswers();
    },
  );

  it('refuses a body that is not JSON by its content type', async () => {
    const answer = await store('POST', '/_bulk_docs', JSON.stringify({ docs: [{ _id: 'a' }] }), 'text/plain');
    expect(answer).toEqual({
      status: 415,
      body: { error: 'bad_content_type', reason: 'Content-Type must be application/json' },
    });
  });

  it.each([
    ['a document', (levels) => store('PUT', '/deep-doc', nestedText(levels))],
    [
      'a bulk write',
      (levels) => store('POST', '/_bulk_docs', `{"docs":[${withNested({ _id: 'deep-bulk' }, levels - 1)}]}`),
    ],
  ])(`takes %s nested ${MAX_DEPTH} levels deep, refuses one level more and 20,000 levels`, async (_what, write) => {
    expect((await write(20_000)).body).toEqual({
      error: 'bad_request',
      reason: `The document is nested deeper than ${MAX_DEPTH} levels`,
    });
    expect((await write(MAX_DEPTH + 1)).status).toBe(400);
    expect([200, 201]).toContain((await write(MAX_DEPTH)).status);
    await stillAnswers();
  });

  it('refuses a document above its limit and a request above its limit with 413 and the limit', async () => {
    // Bodies written as text: a large string is slow to escape.
    const big = await storeLarge('PUT', '/big', `{"pad":"${'x'.repeat(32 * MB)}"}`);
    expect(big).toEqual({
      status: 413,
      body: { error: 'document_too_large', reason: 'The document exceeds the limit of 32 MB' },
    });
    const huge = await storeLarge('POST', '/_bulk_docs', `{"docs":[{"_id":"a","pad":"${'x'.repeat(64 * MB)}"}]}`);
    // Within the request's limit, one document of a bulk write above its own.
    const inBulk = await storeLarge('POST', '/_bulk_docs', `{"docs":[{"_id":"a","pad":"${'x'.repeat(32 * MB)}"}]}`);
    expect(inBulk).toEqual(big);
    expect(huge).toEqual({
      status: 413,
      body: { error: 'too_large', reason: 'The request exceeds the limit of 64 MB' },
    });
    await stillAnswers();
  }, 240_000);
});

describe('synchronisation against deep and large rows', () => {
  let service;
  let ana;
  beforeAll(async () => {
    service = await startService();
    const { sub } = await service.control('users', { email: 'bo@example.org', password: 'secret-pass-1' });
    ana = { sub, token: (await signIn(service.url, 'bo@example.org', 'secret-pass-1')).AccessToken };
  });
  afterAll(() => service.close());

  async function post(path, body) {
    const res = await fetch(`${service.url}/${SPORT}/tournaments/sync${path}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: ana.token },
      body: typeof body === 'string' ? body : JSON.stringify(body),
    });
    return { status: res.status, body: await res.json() };
  }
  const upload = (t, rowsText) => post(`/tournament/${t}/missing`, `{"machineId":"m","transactions":[${rowsText}]}`);
  const compare = (t) => post(`/tournament/${t}`, []);

  it('stores a row as deep as the engine loads; refuses deeper ones with 400, and compares still answer', async () => {
    const t = newTournamentId();
    const first = row(t, 0, null, { userId: ana.sub });
    for (const levels of [20_000, MAX_DEPTH + 1]) {
      const refused = await upload(t, withNested(first, levels - 1));
      expect(refused).toEqual({
        status: 400,
        body: { message: `Transaction ${first._id} is nested deeper than ${MAX_DEPTH} levels` },
      });
    }
    expect(await upload(t, withNested(first, MAX_DEPTH - 1))).toEqual({ status: 200, body: { stored: 1 } });
    const compared = await compare(t);
    expect(compared.status).toBe(200);
    expect(compared.body.newTransactions).toHaveLength(1);
  });

  it('refuses a row above 8 MB and a tournament id above 128 characters with 413 and the limit', async () => {
    const t = newTournamentId();
    const big = { ...row(t, 0, null, { userId: ana.sub }), pad: 'x'.repeat(8 * MB) };
    expect(await upload(t, JSON.stringify(big))).toEqual({
      status: 413,
      body: { message: `Transaction ${big._id} exceeds the limit of 8 MB` },
    });
    const longId = `zel:${'a'.repeat(125)}`;
    const tooLong = { status: 413, body: { message: 'The tournament id exceeds the limit of 128 characters' } };
    expect(await upload(longId, JSON.stringify(row(longId, 0, null, { userId: ana.sub })))).toEqual(tooLong);
    expect(await compare(longId)).toEqual(tooLong);
    const longest = `zel:${'a'.repeat(124)}`;
    expect(await upload(longest, JSON.stringify(row(longest, 0, null, { userId: ana.sub })))).toEqual({
      status: 200,
      body: { stored: 1 },
    });
    expect((await compare(t)).body).toEqual({ newTransactions: [], missingTransactions: [] });
  });

  it('refuses pushes over the socket by the same limits', async () => {
    const socket = connect(`${service.url}/sync`, {
      auth: { token: ana.token, machineId: 'machine-a' },
      transports: ['websocket'],
      reconnection: false,
    });
    await new Promise((resolve, reject) => socket.once('connect', resolve).once('connect_error', reject));
    const push = (tournamentId, transactions) =>
      socket.emitWithAck('tournament-transaction-update', {
        machineId: 'machine-a',
        sport: SPORT,
        tournamentId,
        transactions,
      });
    const longId = 'x'.repeat(1024 * 1024);
    expect((await push(longId, chain(longId, 1, ana.sub))).error.message).toBe(
      'The tournament id exceeds the limit of 128 characters',
    );
    const t = newTournamentId();
    const deep = JSON.parse(withNested(row(t, 0, null, { userId: ana.sub }), MAX_DEPTH));
    expect((await push(t, [deep])).error.message).toMatch(/nested deeper than 62 levels$/);
    expect(await push(t, chain(t, 1, ana.sub))).toEqual({ status: 'ok', stored: 1 });
    socket.close();
  });
});

describe('control routes', () => {
  let service;
  beforeAll(async () => {
    service = await startService();
  });
  afterAll(() => service.close());

  it.each([
    ['text/plain', 'https://elsewhere.example', 403],
    ['application/json', 'https://elsewhere.example', 403],
    ['application/json', 'null', 403],
    ['application/json', 'http://127.0.0.1.elsewhere.example', 403],
    ['text/plain', undefined, 415],
    ['text/plain', 'http://127.0.0.1:4300', 415],
    ['application/x-www-form-urlencoded', 'http://localhost:4300', 415],
  ])('refuses a reset sent as %s from %s with %i, and nothing is wiped', async (type, origin, status) => {
    await service.control('users', { email: 'kept@example.org', password: 'kept-pass-12' });
    const res = await fetch(`${service.url}/__control/reset`, {
      method: 'POST',
      headers: { 'Content-Type': type, ...(origin ? { Origin: origin } : {}) },
      body: '{}',
    });
    expect(res.status).toBe(status);
    expect((await signIn(service.url, 'kept@example.org', 'kept-pass-12')).AccessToken).toBeTruthy();
    await service.control('reset');
  });

  it("takes JSON from the app's own origin", async () => {
    const res = await fetch(`${service.url}/__control/reset`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Origin: 'http://127.0.0.1:4300' },
      body: '{}',
    });
    expect(res.status).toBe(200);
  });
});

describe('on disk, across a restart', () => {
  const MAIN = new URL('../src/main.mjs', import.meta.url).pathname;
  const dataDir = mkdtempSync(join(tmpdir(), 'zel-hostile-'));
  afterAll(() => rmSync(dataDir, { recursive: true, force: true }));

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
    const exited = new Promise((resolve) => child.once('exit', resolve));
    return { child, ready, exited, output: () => output };
  }
  const stop = async ({ child, exited }) => {
    if (child.exitCode === null) child.kill('SIGTERM');
    await exited;
  };

  it('keeps answering after every hostile body, and after a restart on the same data', async () => {
    const first = start();
    const url = await first.ready;
    const signUp = await identityCall(url, 'SignUp', {
      ClientId: CLIENT_ID,
      Username: 'cy@example.org',
      Password: 'secret-pass-1',
      UserAttributes: [{ Name: 'email', Value: 'cy@example.org' }],
    });
    expect(signUp.status).toBe(200);
    const db = userDatabaseName(signUp.body.UserSub);
    const request = async (base, token, method, path, body) => {
      const res = await fetch(`${base}/couchdb/${db}${path}`, {
        method,
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
        signal: AbortSignal.timeout(20_000),
      });
      return res.status;
    };
    // The code is in the log.
    let code;
    while (!(code = /verification code for cy@example.org: (\d{6})/.exec(first.output())?.[1]))
      await new Promise((resolve) => setTimeout(resolve, 20));
    expect(
      (
        await identityCall(url, 'ConfirmSignUp', {
          ClientId: CLIENT_ID,
          Username: 'cy@example.org',
          ConfirmationCode: code,
        })
      ).status,
    ).toBe(200);
    const token = (await signIn(url, 'cy@example.org', 'secret-pass-1')).AccessToken;
    expect(await request(url, token, 'PUT', '')).toBe(201);
    for (const [what, method, path, body] of HOSTILE_STORE_REQUESTS)
      expect([what, await request(url, token, method, path, body)]).toEqual([what, 400]);
    expect(await request(url, token, 'GET', '/_changes?style=all_docs&since=0')).toBe(200);
    await stop(first);

    const second = start();
    const again = await second.ready;
    const token2 = (await signIn(again, 'cy@example.org', 'secret-pass-1')).AccessToken;
    expect(await request(again, token2, 'GET', '/_changes?style=all_docs&since=0')).toBe(200);
    expect(await request(again, token2, 'PUT', '/after-restart', { ok: true })).toBe(201);
    expect(second.child.exitCode).toBeNull();
    await stop(second);
  });
});
