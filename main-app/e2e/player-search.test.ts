// The player search in Chromium over a few hundred federation records: the add-player
// dialog's search field is driven by the keyboard (arrows, Enter), the chosen record becomes
// a linked local player; screenshots of the player pages and the search field, light and dark.
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { SCREENSHOTS, signIn } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';

const require = createRequire(import.meta.url);
const PouchDB = require('../../local-service/node_modules/pouchdb-node');

const RAVK = 'playerdb-table_soccer-ravk';
const FIRST = ['Anna', 'Björn', 'Chloé', 'Dario', 'Emil', 'Frida', 'Gunnar', 'Hanne', 'Ines', 'Jonas'];
const LAST = ['Berg', 'Lind', 'Nord', 'Strand', 'Holm', 'Dahl', 'Wik', 'Lund', 'Sand', 'Ek'];

const field = (page: Page, name: string) => page.locator(`zel-text-field[formcontrolname="${name}"] input`);
const hex = (text: string) => [...text].map((c) => c.charCodeAt(0).toString(16)).join('');

describe('player search in Chromium', () => {
  const service = withLocalService();
  let session: E2eSession;
  let sub: string;

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
    ({ sub } = await service.control<{ sub: string }>('users', {
      email: 'searcher@example.org',
      password: 'Search-pass-1',
      groups: ['ravk'],
    }));
    const docs = [];
    for (let n = 0; n < 300; n++) {
      docs.push({
        _id: `R${n}`,
        firstName: FIRST[n % 10],
        lastName: `${LAST[Math.floor(n / 10) % 10]}${n >= 100 ? Math.floor(n / 100) : ''}`,
        categories: [n % 2 ? 'men' : 'women'],
        nationalId: `N-${n}`,
      });
    }
    docs.push({ _id: 'M1', firstName: 'Jörg', lastName: 'Müller', categories: ['men'], nationalLicence: 'L-1' });
    docs.push({ _id: 'M2', firstName: 'Jörn', lastName: 'Müllner', categories: ['men'] });
    await service.control('couch-seed', { database: RAVK, docs });
  });
  afterAll(async () => {
    await session?.close();
  });

  it('finds players by keyboard in the add dialog and adds the chosen record as a linked player', async () => {
    const page = await session.context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await signIn(page, session.baseUrl, { email: 'searcher@example.org', password: 'Search-pass-1' });

    // Before set-up: only the introduction.
    await page.goto(session.baseUrl + '/player-db');
    await page.getByTestId('player-db-intro').waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, 'player-db-intro-light.png') });

    // The settings arrive as another client of the user writes them.
    const token = await page.evaluate(() => {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i)!;
        if (key.endsWith('.accessToken')) return localStorage.getItem(key);
      }
      return null;
    });
    const remote = new PouchDB(`${service.url}/couchdb/userdb-${hex(sub)}`, {
      fetch: (url: string, opts: { headers: Headers }) => {
        opts.headers.set('Authorization', `Bearer ${token}`);
        return PouchDB.fetch(url, opts);
      },
    });
    await remote.put({
      _id: 'zel-user-settings',
      type: 'user-settings',
      theme: 'light',
      enabledPlayerDatabases: ['local', RAVK],
      localDatabaseSettings: {
        useExternalDatabase: true,
        usePlayerRating: true,
        useMemberStatus: true,
        useMemberId: false,
      },
    });
    await page.getByTestId('add-player').waitFor();

    await page.locator('[data-testid="add-player"] button').click();
    const input = page.locator('app-search-field input');
    await input.waitFor();
    await page.waitForFunction(() => !(document.querySelector('app-search-field input') as HTMLInputElement)?.disabled);
    await input.click();
    await input.pressSequentially('mül', { delay: 30 });
    const rows = page.locator('app-search-field .search-list-row');
    await expect
      .poll(() => rows.allTextContents())
      .toEqual(
        expect.arrayContaining([expect.stringContaining('Jörg Müller'), expect.stringContaining('Jörn Müllner')]),
      );
    const active = () => page.locator('app-search-field .search-list-row.active').textContent();
    const first = await active();
    await input.press('ArrowDown');
    // The list redraws with the next change detection: wait for it, not for a fixed time.
    await expect.poll(active).not.toBe(first);
    // Arrow keys never move the text cursor: the query stays whole.
    await expect.poll(() => input.inputValue()).toBe('mül');
    await input.press('ArrowUp');
    await expect.poll(active).toBe(first);
    for (let n = 0; n < 20; n++) {
      const now = await active();
      if (now?.includes('Jörg Müller')) break;
      await input.press('ArrowDown');
      await expect.poll(active).not.toBe(now);
    }
    await expect.poll(() => active()).toContain('Jörg Müller');
    await page.locator('app-db-player-details').waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, 'player-search-field-light.png') });
    await page.evaluate(() => document.documentElement.classList.add('zel-dark'));
    await page.screenshot({ path: join(SCREENSHOTS, 'player-search-field-dark.png') });
    await page.evaluate(() => document.documentElement.classList.remove('zel-dark'));

    await input.press('Enter');
    await page.getByTestId('add-dialog-record').waitFor();
    await page.locator('[data-testid="add-dialog-next"] button').click();
    await page.locator('app-edit-player-form').waitFor();
    await expect.poll(() => field(page, 'lastName').inputValue()).toBe('Müller');
    await expect.poll(() => field(page, 'lastName').isDisabled()).toBe(true);
    await page.locator('[data-testid="add-dialog-next"] button').click();

    const row = page.locator('app-player-db-table tr', { hasText: 'Jörg Müller' });
    await row.waitFor();
    await row.click();
    await page.getByTestId('side-panel-name').waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, 'player-db-table-light.png') });
    await page.evaluate(() => document.documentElement.classList.add('zel-dark'));
    await page.screenshot({ path: join(SCREENSHOTS, 'player-db-table-dark.png') });
    expect(errors).toEqual([]);
    await page.close();
  });
});
