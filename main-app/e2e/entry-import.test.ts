import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { type E2eSession, openSession } from './browser';
// @ts-expect-error plain ES module without types
import { entryPlayers, makeEntryCsv } from './fixtures/make-entry-csv.mjs';
// @ts-expect-error plain ES module without types
import { pageDir } from '../scripts/e2e-pages.mjs';

const APP = join(import.meta.dirname, '..');
const SCREENSHOTS = join(APP, '..', 'build', 'screenshots');

interface FixturePlayer {
  firstName: string;
  lastName: string;
  name: string;
}

/** The first ten fixture players are in the federation database, with national ids D-1000 … */
const dbPlayers = (entryPlayers(10) as FixturePlayer[]).map((p, i) => ({
  _id: `F${i}`,
  firstName: p.firstName,
  lastName: p.lastName,
  nationalId: `D-${1000 + i}`,
}));

// The import dialog in Chromium: pasted text with every kind of problem, and a Latin-1 file.
describe('entry list import in Chromium', () => {
  let session: E2eSession;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    session = await openSession({ root: pageDir('import') });
    // The player databases the page reads.
    await session.context.route('**/input.json', (route) => route.fulfill({ json: { players: dbPlayers } }));
    mkdirSync(SCREENSHOTS, { recursive: true });
  });

  afterAll(async () => {
    await session?.close();
  });

  async function openPage(): Promise<void> {
    page = await session.context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(session.baseUrl + '/');
    await page.waitForFunction(() => window.__importPageError || window.__importPageReady, undefined);
    const failed = await page.evaluate(() => window.__importPageError);
    if (failed) throw new Error(failed);
    await page.getByTestId('open-import').click();
    await page.locator('app-import-entries-dialog').waitFor();
  }

  const next = () => page.locator('[data-testid="import-next"] button');
  const rows = () => page.locator('app-import-review-table .import-row');

  it('reviews pasted text with issue chips, blocks Import until the team line is excluded, and stores the rest', async () => {
    await openPage();
    await page
      .getByTestId('import-text')
      .fill(
        'Anna Mümümü\nJürgen Mümümü / Chloé Mümümü\n#D-9999 Björn Mümümü\nanna mümümü\n<img src=x onerror=alert(1)> Eva Lind\n#d-1004',
      );
    await next().click();
    await expect.poll(() => rows().count()).toBe(6);
    await expect
      .poll(() => rows().locator('[data-testid="review-player"] .name').allInnerTexts())
      .toEqual([
        'Anna Mümümü',
        'Jürgen Mümümü',
        'Chloé Mümümü',
        'Björn Mümümü',
        'Anna Mümümü',
        '<img src=x onerror=alert(1)> Eva Lind',
        'Renée Mümümü',
      ]);
    await expect.poll(() => page.locator('app-import-review-table img').count()).toBe(0);
    await expect
      .poll(() => rows().locator('.issue-text').allInnerTexts())
      .toEqual(['Teams are not allowed in this discipline', 'Please resolve the database link first', 'Duplicate']);
    await expect.poll(() => page.getByTestId('link-id-not-found').innerText()).toBe('ID "D-9999" not found');
    await expect
      .poll(() => rows().locator('.db-id').allInnerTexts())
      .toEqual(['(D-1000)', '(D-1001)', '(D-1002)', '(D-1000)', '(D-1004)']);
    await page.locator('.cdk-overlay-pane').screenshot({ path: join(SCREENSHOTS, 'import-review.png') });

    // Including the blocking team line keeps Import disabled.
    await rows().nth(1).getByTestId('review-include').check();
    await expect.poll(() => next().isDisabled()).toBe(true);
    await rows().nth(1).getByTestId('review-include').uncheck();
    await expect.poll(() => next().isDisabled()).toBe(false);
    await next().click();
    await page.waitForFunction(() => window.__importStored !== undefined);
    await expect.poll(() => page.evaluate(() => window.__importStored)).toBe(true);
    await expect
      .poll(() => page.locator('[data-testid="listed-entries"] li').allInnerTexts())
      .toEqual(['Anna Mümümü', '<img src=x onerror=alert(1)> Eva Lind', 'Renée Mümümü']);
    expect(errors).toEqual([]);
    await page.close();
  });

  it('imports a Latin-1 semicolon file with header Name;Verein through the file input', async () => {
    await openPage();
    const file = makeEntryCsv({ players: 64, encoding: 'latin1', delimiter: ';', header: ['Name', 'Verein'] });
    await page.getByTestId('import-tab-csv').click();
    await page
      .getByTestId('import-file-input')
      .setInputFiles({ name: 'entries.csv', mimeType: 'text/csv', buffer: file.bytes });
    await page.locator('app-csv-column-mapping').waitFor();
    await expect.poll(() => page.getByTestId('mapping-header').isChecked()).toBe(true);
    await expect.poll(() => page.getByTestId('mapping-column-0').inputValue()).toBe('fullName:0');
    await expect.poll(() => page.getByTestId('mapping-column-1').inputValue()).toBe('club:0');
    await next().click();
    await expect.poll(() => rows().count()).toBe(64);
    await expect.poll(() => rows().locator('.issue-text').count()).toBe(0);
    await next().click();
    await page.waitForFunction(() => window.__importStored !== undefined);
    await expect
      .poll(async () => (await page.locator('[data-testid="listed-entries"] li').allInnerTexts()).sort())
      .toEqual((file.players as FixturePlayer[]).map((p) => p.name).sort());
    expect(errors).toEqual([]);
    await page.close();
  });
});
