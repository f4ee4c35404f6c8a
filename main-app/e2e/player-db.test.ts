// The user document database and the federation databases in Chromium (pouchdb-browser on
// IndexedDB) against the local service's document store: two machines of one user, a
// read-only federation database, the welcome dialog, the review of the unknown players of an
// ended tournament, and a refused token.
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';
import { until } from './until';

const require = createRequire(import.meta.url);
// The service's own client package: a PouchDB client in Node for the checks from outside.
const PouchDB = require('../../local-service/node_modules/pouchdb-node');

const RAVK = 'playerdb-table_soccer-ravk';
const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');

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

const hex = (text: string) => [...text].map((c) => c.charCodeAt(0).toString(16)).join('');

describe('player database replication in Chromium', () => {
  const service = withLocalService();
  let machineA: E2eSession;
  let machineB: E2eSession;
  let sub: string;

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    const rewrites = localServiceRewrites(service.url);
    machineA = await openSession({ configRewrites: rewrites, welcomeDialog: 'show' });
    machineB = await openSession({ configRewrites: rewrites, welcomeDialog: 'show' });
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
    const errors: string[] = [];
    pageA.on('pageerror', (e) => errors.push(e.message));
    await signIn(pageA, machineA, 'ana@example.org', 'Ana-pass-1');
    const userDb = `userdb-${sub}`;

    // The first visit of the list in this tab welcomes the user; "do not show again" is stored.
    const welcome = pageA.locator('app-welcome-dialog');
    await welcome.waitFor();
    await pageA.screenshot({ path: join(SCREENSHOTS, 'welcome-dialog-light.png') });
    await pageA.evaluate(() => document.documentElement.classList.add('zel-dark'));
    await pageA.screenshot({ path: join(SCREENSHOTS, 'welcome-dialog-dark.png') });
    await pageA.evaluate(() => document.documentElement.classList.remove('zel-dark'));
    await welcome.locator('[data-testid="welcome-do-not-show"] mat-checkbox input').click();
    await welcome.locator('[data-testid="welcome-close"] button').click();
    await welcome.waitFor({ state: 'detached' });

    // The federation database of the user's group arrives in machine A's local copy.
    expect(
      await until(
        'the federation records',
        () => localIds(pageA, RAVK),
        (ids) => ids.length === 2,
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
    // The dismissal reaches the store; the other client's settings keep it.
    const stored = await until(
      'the stored dismissal',
      () => remote.get('zel-user-settings').catch(() => null),
      (doc: { welcomeDialogDismissed?: boolean } | null) => doc?.welcomeDialogDismissed === true,
    );
    await remote.put({
      _id: 'zel-user-settings',
      _rev: stored._rev,
      type: 'user-settings',
      theme: 'dark',
      enabledPlayerDatabases: ['local', RAVK],
      localDatabaseSettings: {
        useExternalDatabase: true,
        usePlayerRating: true,
        useMemberStatus: false,
        useMemberId: false,
      },
      welcomeDialogDismissed: true,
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
    await pageA.locator('html.zel-dark').waitFor({ state: 'attached' });
    await until(
      'the player on machine A',
      () => localIds(pageA, userDb),
      (ids) => ids.includes('player-AB12'),
    );

    // An ended tournament left two unknown players in the user's database.
    const common = { disciplineName: 'Open Singles', disciplineShortName: 'OS' };
    await remote.put({
      _id: 'unknown-players-T9',
      type: 'unknown-players',
      sport: 'table_soccer',
      tournamentId: 'T9',
      tournamentName: 'Autumn Cup',
      tournamentDate: '2026-10-03T09:00:00.000Z',
      players: [
        {
          _id: '18',
          firstName: 'Oda',
          lastName: 'Berg',
          source: RAVK,
          ...common,
          lastStageName: 'Finals',
          lastStageResult: 9,
        },
        { _id: 'e-mia', name: 'Mia Holm', ...common, lastStageName: 'Group A', lastStageResult: 3 },
      ],
    });

    // The player database page lists the players; the add dialog finds the federation records.
    await pageA.getByTestId('goto-player-db').click();
    const table = pageA.locator('app-player-db-table');
    await table.locator('tr', { hasText: 'Ana Lund' }).waitFor();
    await pageA.locator('[data-testid="add-player"] button').click();
    const search = pageA.locator('app-add-player-dialog app-search-field input');
    await search.waitFor();
    await pageA.waitForFunction(
      () => !(document.querySelector('app-search-field input') as HTMLInputElement)?.disabled,
    );
    await search.click();
    await search.pressSequentially('oda', { delay: 30 });
    await pageA.locator('app-search-field .search-list-row', { hasText: 'Oda Berg' }).waitFor();
    await pageA.screenshot({ path: join(SCREENSHOTS, 'player-db-add-dialog.png') });
    await pageA.locator('app-add-player-dialog zel-button.cancel button').click();
    await pageA.locator('app-add-player-dialog').waitFor({ state: 'detached' });

    // The notice counts the unknown players; Review opens the dialog with the one record expanded.
    const notice = pageA.getByTestId('unknown-players-notice');
    await notice.waitFor();
    await expect
      .poll(() => notice.textContent())
      .toContain('2 players of your tournaments are not in your player database');
    await notice.locator('zel-button:not(.secondary-button) button').click();
    const review = pageA.locator('app-review-unknown-players-dialog');
    const rows = review.getByTestId('review-player');
    await rows.first().waitFor();
    await expect
      .poll(() => rows.allTextContents())
      .toEqual([expect.stringContaining('Oda Berg'), expect.stringContaining('Mia Holm')]);
    await rows.filter({ hasText: 'Oda Berg' }).locator('app-db-player-tags').waitFor();
    await pageA.screenshot({ path: join(SCREENSHOTS, 'player-db-review-dialog.png') });

    // Add takes the federation player over, linked; Review shows the typed one in the player form.
    await rows.filter({ hasText: 'Oda Berg' }).locator('[data-testid="review-add-player"] button').click();
    await expect.poll(() => rows.count()).toBe(1);
    await rows.filter({ hasText: 'Mia Holm' }).locator('[data-testid="review-review-player"] button').click();
    await review.getByTestId('review-view').waitFor();
    expect((await review.getByTestId('review-result').textContent())?.replace(/\s+/g, ' ').trim()).toBe(
      '[OS] Open Singles > Group A > Place 3',
    );
    await expect
      .poll(() => review.locator('zel-text-field[formcontrolname="lastName"] input').inputValue())
      .toBe('Holm');
    await review.locator('zel-text-field[formcontrolname="nickName"] input').fill('Mimi');
    await pageA.screenshot({ path: join(SCREENSHOTS, 'player-db-review-player.png') });
    await review.locator('[data-testid="review-save"] button').click();
    await review.getByTestId('review-no-data').waitFor();
    await review.locator('[data-testid="review-close"] button').click();
    await notice.waitFor({ state: 'detached' });

    // The record is gone from the store; both players are there, the federation one linked.
    await until(
      'the record to go',
      async () => (await remote.allDocs({ startkey: 'unknown-players', endkey: 'unknown-players\uffff' })).rows,
      (found: unknown[]) => found.length === 0,
    );
    const players = await until(
      'the added players in the store',
      async () =>
        (await remote.allDocs({ include_docs: true, startkey: 'player-', endkey: 'player-\uffff' })).rows.map(
          (r: { doc: Record<string, unknown> }) => r.doc,
        ),
      (docs: Array<Record<string, unknown>>) => docs.length === 3,
    );
    expect(players.map((p) => [p['firstName'], p['lastName'], p['nickName'], p['refs']])).toEqual(
      expect.arrayContaining([
        ['Oda', 'Berg', undefined, [{ _id: '18', source: RAVK }]],
        ['Mia', 'Holm', 'Mimi', []],
      ]),
    );

    // The table and the side panel of one of them.
    await table.locator('tr', { hasText: 'Oda Berg' }).click();
    await pageA.getByTestId('side-panel-name').waitFor();
    await pageA.screenshot({ path: join(SCREENSHOTS, 'player-db-side-panel-dark.png') });
    await pageA.evaluate(() => document.documentElement.classList.remove('zel-dark'));
    await pageA.screenshot({ path: join(SCREENSHOTS, 'player-db-side-panel-light.png') });
    await pageA.evaluate(() => document.documentElement.classList.add('zel-dark'));

    // Machine B, signed in as the same user, gets everything on its first pull, and is not
    // welcomed again: the dismissal came with the settings.
    const pageB = await machineB.context.newPage();
    await signIn(pageB, machineB, 'ana@example.org', 'Ana-pass-1');
    await pageB.locator('html.zel-dark').waitFor({ state: 'attached' });
    expect(
      await until(
        'the player on machine B',
        () => localIds(pageB, userDb),
        (ids) => ids.includes('player-AB12'),
      ),
    ).toEqual(expect.arrayContaining(['player-AB12', 'zel-user-settings']));
    await pageB.getByTestId('goto-player-db').click();
    const tableB = pageB.locator('app-player-db-table');
    for (const name of ['Ana Lund', 'Oda Berg', 'Mia Holm']) await tableB.locator('tr', { hasText: name }).waitFor();
    await pageB.screenshot({ path: join(SCREENSHOTS, 'player-db-table-second-machine.png') });
    await expect.poll(() => pageB.locator('app-welcome-dialog').count()).toBe(0);
    await expect.poll(() => pageB.getByTestId('unknown-players-notice').count()).toBe(0);

    // The federation database stayed as seeded: the replication never writes back.
    const seeded = await fetch(`${service.url}/couchdb/${RAVK}/_all_docs`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    expect((await seeded.json()).rows.map((r: { id: string }) => r.id)).toEqual(['17', '18']);
    expect(errors).toEqual([]);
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
