// The document store under /couchdb: the access check in front of it and replication with a
// PouchDB client, as the app's user and federation databases use it.
import { createRequire } from 'node:module';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { couchAccess, userDatabaseName } from '../src/couch.mjs';
import { signIn, startService } from './helpers.mjs';

const require = createRequire(import.meta.url);
const PouchDB = require('pouchdb-node').plugin(require('pouchdb-adapter-memory'));

let service;
beforeAll(async () => {
  service = await startService();
});
afterAll(() => service.close());
beforeEach(() => service.control('reset'));

let clients = 0;
/** A client-side database in memory (a fresh name each time). */
const localDb = () => new PouchDB(`client-${process.pid}-${++clients}`, { adapter: 'memory' });

/** A remote database of the store seen with the token. */
const remoteDb = (name, token) =>
  new PouchDB(`${service.url}/couchdb/${name}`, {
    fetch: (url, opts) => {
      opts.headers.set('Authorization', `Bearer ${token}`);
      return PouchDB.fetch(url, opts);
    },
  });

async function account(email, groups = []) {
  const { sub } = await service.control('users', {
    email,
    password: 'secret-pass-1',
    groups,
  });
  const tokens = await signIn(service.url, email, 'secret-pass-1');
  return { sub, token: tokens.AccessToken, db: userDatabaseName(sub) };
}

const request = (path, token, init = {}) =>
  fetch(`${service.url}/couchdb${path}`, {
    ...init,
    headers: {
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
      'Content-Type': 'application/json',
      ...init.headers,
    },
  });

const replicateOnce = (from, to) =>
  new Promise((resolve, reject) => from.replicate.to(to).on('complete', resolve).on('error', reject));

describe('user database names', () => {
  it.each([
    ['ab-1', 'userdb-61622d31'],
    ['', 'userdb-'],
    ['Zé', 'userdb-5ae9'],
  ])('%j gives %s', (id, name) => expect(userDatabaseName(id)).toBe(name));
});

describe('access rules', () => {
  const actor = { userId: 'ab-1', groups: ['ravk'] };
  it.each([
    ['GET', [], null],
    ['GET', ['_all_dbs'], 403],
    ['PUT', ['_config', 'x'], 403],
    ['PUT', ['userdb-61622d31'], null],
    ['DELETE', ['userdb-61622d31'], 403],
    ['PUT', ['userdb-61622d31', 'player-AB12'], null],
    ['POST', ['userdb-61622d31', '_bulk_docs'], null],
    ['PUT', ['userdb-61622d31', '_local', 'cp'], null],
    ['PUT', ['userdb-61622d31', '_security'], 403],
    ['POST', ['userdb-61622d31', '_compact'], 403],
    ['GET', ['userdb-61622d32'], 403],
    ['GET', ['playerdb-table_soccer-ravk'], null],
    ['GET', ['playerdb-table_soccer-ravk', '_changes'], null],
    ['POST', ['playerdb-table_soccer-ravk', '_bulk_get'], null],
    ['GET', ['playerdb-table_soccer-ravk', '_local', 'cp'], null],
    ['PUT', ['playerdb-table_soccer-ravk', '_local', 'cp'], 403],
    ['PUT', ['playerdb-table_soccer-ravk', 'p1'], 403],
    ['POST', ['playerdb-table_soccer-ravk', '_bulk_docs'], 403],
    ['PUT', ['playerdb-table_soccer-ravk'], 403],
    ['GET', ['playerdb-table_soccer-velkor'], 403],
  ])('%s %j', (method, segments, status) => {
    expect(couchAccess(actor, method, segments)?.status ?? null).toBe(status);
  });
});

describe('the access check', () => {
  it('refuses requests without a valid bearer token, and tells nothing of the data', async () => {
    const ana = await account('ana@example.org');
    await request(`/${ana.db}`, ana.token, { method: 'PUT' });
    await request(`/${ana.db}/secret-doc`, ana.token, {
      method: 'PUT',
      body: JSON.stringify({ note: 'private' }),
    });
    for (const header of [undefined, ana.token, 'Bearer not-a-token', `Basic ${ana.token}`]) {
      const res = await fetch(`${service.url}/couchdb/${ana.db}/secret-doc`, {
        headers: header === undefined ? {} : { Authorization: header },
      });
      expect(res.status).toBe(401);
      expect(await res.text()).not.toContain('private');
    }
  });

  it("refuses another user's database and the server's administration", async () => {
    const ana = await account('ana@example.org');
    const ben = await account('ben@example.org');
    expect((await request(`/${ana.db}`, ana.token, { method: 'PUT' })).status).toBe(201);
    await request(`/${ana.db}/doc`, ana.token, {
      method: 'PUT',
      body: JSON.stringify({ note: 'private' }),
    });
    for (const [path, method] of [
      [`/${ana.db}/doc`, 'GET'],
      [`/${ana.db}/_all_docs?include_docs=true`, 'GET'],
      [`/${ana.db}/_changes?include_docs=true`, 'GET'],
      [`/${ana.db}/doc2`, 'PUT'],
      ['/_all_dbs', 'GET'],
    ]) {
      const res = await request(path, ben.token, {
        method,
        ...(method === 'PUT' ? { body: '{}' } : {}),
      });
      expect(res.status, `${method} ${path}`).toBe(403);
      expect(await res.text()).not.toContain('private');
    }
    expect((await request(`/${ana.db}/doc`, ana.token)).status).toBe(200);
  });

  it('answers the app origin’s preflight', async () => {
    const res = await fetch(`${service.url}/couchdb/userdb-61/_changes`, {
      method: 'OPTIONS',
      headers: {
        Origin: 'http://127.0.0.1:4300',
        'Access-Control-Request-Method': 'POST',
        'Access-Control-Request-Headers': 'authorization,content-type',
      },
    });
    expect(res.status).toBe(204);
    expect(res.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:4300');
  });
});

describe('replication', () => {
  it("carries a user's documents from one machine to another through the store", async () => {
    const ana = await account('ana@example.org');
    const machineA = localDb();
    const machineB = localDb();
    await machineA.put({ _id: 'zel-user-settings', theme: 'dark' });
    await machineA.put({ _id: 'player-AB12', firstName: 'Ana' });
    await replicateOnce(machineA, remoteDb(ana.db, ana.token));
    await replicateOnce(remoteDb(ana.db, ana.token), machineB);
    expect((await machineB.get('zel-user-settings')).theme).toBe('dark');
    expect((await machineB.get('player-AB12')).firstName).toBe('Ana');
  });

  it('pulls an organisation database read-only, for members of its group only', async () => {
    const member = await account('ana@example.org', ['ravk']);
    const other = await account('ben@example.org', ['velkor']);
    await service.control('couch-seed', {
      database: 'playerdb-table_soccer-ravk',
      docs: [
        { _id: '17', firstName: 'Rika', lastName: 'Lund' },
        { _id: '18', firstName: 'Oda', lastName: 'Berg' },
      ],
    });
    const copy = localDb();
    await replicateOnce(remoteDb('playerdb-table_soccer-ravk', member.token), copy);
    expect((await copy.allDocs()).rows.map((r) => r.id)).toEqual(['17', '18']);

    await copy.put({ _id: '19', firstName: 'Forged' });
    await expect(replicateOnce(copy, remoteDb('playerdb-table_soccer-ravk', member.token))).rejects.toMatchObject({
      status: 403,
    });
    const write = await request('/playerdb-table_soccer-ravk/20', member.token, { method: 'PUT', body: '{}' });
    expect(write.status).toBe(403);

    const refused = await request('/playerdb-table_soccer-ravk/_all_docs?include_docs=true', other.token);
    expect(refused.status).toBe(403);
    expect(await refused.text()).not.toContain('Rika');
    const check = await request('/playerdb-table_soccer-ravk/_all_docs', member.token);
    expect((await check.json()).rows.map((r) => r.id)).toEqual(['17', '18']);
  });

  it('refuses seeding anything but a player database', async () => {
    await expect(service.control('couch-seed', { database: 'userdb-61', docs: [] })).rejects.toThrow(
      'database must be a player database name',
    );
  });
});
