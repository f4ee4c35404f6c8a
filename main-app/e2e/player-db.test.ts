// The user document database and the federation databases in Chromium (pouchdb-browser on
// IndexedDB) against the local service's document store: two machines of one user, a
// read-only federation database, and a refused token.
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';

const require = createRequire(import.meta.url);
// The service's own client package: a PouchDB client in Node for the checks from outside.
const PouchDB = require('../../local-service/node_modules/pouchdb-node');

const RAVK = 'playerdb-table_soccer-ravk';

const field = (page: Page, name: string) => page.locator(`zel-text-field[formcontrolname="${name}"] input`);

async function signIn(page: Page, session: E2eSession, username: string, password: string): Promise<void> {
  await page.goto(session.baseUrl + '/login');
  await field(page, 'username').fill(username);
  await field(page, 'password').fill(password);
  await page.locator('zel-button.main-action button').click();
  await page.getByTestId('new-tournament').waitFor();
}

/**
 * The ids of the live documents of the page's local copy of a database. Until the page has made
 * that copy there is nothing to read: opening it here first would make an empty database the
 * page's store then takes for an old one of its own.
 */
function localIds(page: Page, name: string): Promise<string[]> {
  return page.evaluate(
    async (dbName) =>
      (await indexedDB.databases()).every((db) => db.name !== `_pouch_${dbName}`)
        ? []
        : new Promise<string[]>((resolve) => {
            const open = indexedDB.open(`_pouch_${dbName}`);
            open.onerror = () => resolve([]);
            open.onsuccess = () => {
              const db = open.result;
              if (!db.objectStoreNames.contains('document-store')) {
                db.close();
                return resolve([]);
              }
              const all = db.transaction('document-store').objectStore('document-store').getAll();
              all.onsuccess = () => {
                db.close();
                resolve(
                  (all.result as Array<{ id: string; deleted?: boolean | number }>)
                    .filter((d) => !d.deleted)
                    .map((d) => d.id)
                    .sort(),
                );
              };
              all.onerror = () => resolve([]);
            };
          }),
    name,
  );
}

async function until<T>(read: () => Promise<T>, done: (value: T) => boolean, what: string, ms = 20_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (done(value)) return value;
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}: ${JSON.stringify(value)}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

const hex = (text: string) => [...text].map((c) => c.charCodeAt(0).toString(16)).join('');

describe('player database replication in Chromium', () => {
  const service = withLocalService();
  let machineA: E2eSession;
  let machineB: E2eSession;
  let sub: string;

  beforeAll(async () => {
    const rewrites = localServiceRewrites(service.url);
    machineA = await openSession({ configRewrites: rewrites });
    machineB = await openSession({ configRewrites: rewrites });
    ({ sub } = await service.control<{ sub: string }>('users', {
      email: 'ana@example.org',
      password: 'Ana-pass-1',
      groups: ['ravk'],
    }));
    await service.control('couch-seed', {
      database: RAVK,
      docs: [
        { _id: '17', firstName: 'Rika', lastName: 'Lund', categories: ['women'] },
        { _id: '18', firstName: 'Oda', lastName: 'Berg', categories: ['men'] },
      ],
    });
  });
  afterAll(async () => {
    await machineA?.close();
    await machineB?.close();
  });

  it("keeps a user's settings and players on both machines and pulls the federation database read-only", async () => {
    const pageA = await machineA.context.newPage();
    await signIn(pageA, machineA, 'ana@example.org', 'Ana-pass-1');
    const userDb = `userdb-${sub}`;

    // The federation database of the user's group arrives in machine A's local copy.
    expect(
      await until(
        () => localIds(pageA, RAVK),
        (ids) => ids.length === 2,
        'the federation records',
      ),
    ).toEqual(['17', '18']);

    // Another client of the same user writes settings and a player into the user's database.
    const token = await pageA.evaluate(() => {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i)!;
        if (key.endsWith('.accessToken')) return localStorage.getItem(key);
      }
      return null;
    });
    expect(token).toBeTruthy();
    const remote = new PouchDB(`${service.url}/couchdb/userdb-${hex(sub)}`, {
      fetch: (url: string, opts: { headers: Headers }) => {
        opts.headers.set('Authorization', `Bearer ${token}`);
        return PouchDB.fetch(url, opts);
      },
    });
    await remote.put({
      _id: 'zel-user-settings',
      type: 'user-settings',
      theme: 'dark',
      enabledPlayerDatabases: ['local'],
    });
    await remote.put({
      _id: 'player-AB12',
      type: 'player',
      source: 'local',
      firstName: 'Ana',
      lastName: 'Lund',
      tags: [],
      refs: [],
      categories: [],
    });

    // Machine A receives both: the theme applies, the player is in its local copy.
    await pageA.locator('html.zel-dark').waitFor({ state: 'attached', timeout: 20_000 });
    await until(
      () => localIds(pageA, userDb),
      (ids) => ids.includes('player-AB12'),
      'the player on machine A',
    );

    // Machine B, signed in as the same user, gets everything on its first pull.
    const pageB = await machineB.context.newPage();
    await signIn(pageB, machineB, 'ana@example.org', 'Ana-pass-1');
    await pageB.locator('html.zel-dark').waitFor({ state: 'attached', timeout: 20_000 });
    expect(
      await until(
        () => localIds(pageB, userDb),
        (ids) => ids.includes('player-AB12'),
        'the player on machine B',
      ),
    ).toEqual(expect.arrayContaining(['player-AB12', 'zel-user-settings']));

    // The federation database stayed as seeded: the replication never writes back.
    const seeded = await fetch(`${service.url}/couchdb/${RAVK}/_all_docs`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    expect((await seeded.json()).rows.map((r: { id: string }) => r.id)).toEqual(['17', '18']);
    await pageA.close();
    await pageB.close();
  });

  it('refuses a bad token from the page and tells nothing of the data', async () => {
    const page = await machineA.context.newPage();
    await page.goto(machineA.baseUrl + '/zel-components');
    const answer = await page.evaluate(
      async ([url, db]) => {
        const res = await fetch(`${url}/couchdb/${db}/_all_docs?include_docs=true`, {
          headers: { Authorization: 'Bearer not.a.token' },
        });
        return { status: res.status, body: await res.text() };
      },
      [service.url, `userdb-${hex(sub)}`] as const,
    );
    expect(answer.status).toBe(401);
    expect(answer.body).not.toContain('Ana');
    await page.close();
  });
});
