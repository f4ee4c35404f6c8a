// The debug dialogs over a seeded swiss tournament in Chromium: every tab (the pairing graph
// drawn with WebGL), playing all open matches, a reset to an earlier version that survives a
// reload, and a deleted tournament restored from the list's debug dialog.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

// @ts-expect-error plain ES module without types
import { startServer } from '../scripts/serve.mjs';
import { painted } from './app-pages';
import { BROWSER_WAIT_MS, CHROMIUM_FLAGS } from './workers';
// @ts-expect-error plain ES module without types
import { pageDir } from '../scripts/e2e-pages.mjs';

const APP = join(import.meta.dirname, '..');
const SCREENSHOTS = join(APP, '..', 'build', 'screenshots');
const T = 'zel:debugE2eCup01';
const OTHER = 'zel:debugE2eGone1';

interface PageState {
  lastNumber: number;
  active: number;
  withResult: number;
}

describe('debug dialogs in Chromium', () => {
  let profile: string;
  let server: Server;
  let context: BrowserContext;
  let base: string;

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    profile = mkdtempSync(join(tmpdir(), 'zel-debug-profile-'));
    server = await startServer(pageDir('debug'), 0);
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    context = await chromium.launchPersistentContext(profile, {
      executablePath: process.env['CHROMIUM_PATH'] ?? '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_FLAGS,
      locale: 'en-US',
      timezoneId: 'UTC',
      viewport: { width: 1400, height: 900 },
    });
    context.setDefaultTimeout(BROWSER_WAIT_MS);
  });
  afterAll(async () => {
    await context?.close();
    if (server) await new Promise((r) => server.close(r));
    rmSync(profile, { recursive: true, force: true });
  });

  async function openPage(): Promise<Page> {
    const page = await context.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    page.on('console', (m) => {
      if (m.type() === 'error' || /ERROR/.test(m.text())) console.error('page console:', m.text());
    });
    await page.goto(base + '/');
    await page.waitForFunction(() => window.__debugPage || window.__debugPageError, undefined);
    const failed = await page.evaluate(() => window.__debugPageError);
    if (failed) throw new Error(failed);
    return page;
  }

  const state = (page: Page) => page.evaluate(() => window.__debugPage!.state()) as Promise<PageState>;
  const dialog = (page: Page) => page.locator('app-tournament-db-dialog');
  const tab = (page: Page, name: string) => dialog(page).getByRole('tab', { name, exact: true }).click();
  const shot = (page: Page, name: string) => dialog(page).screenshot({ path: join(SCREENSHOTS, `${name}.png`) });

  it('shows every tab, plays all open matches, and resets to an earlier version that a reload keeps', async () => {
    const page = await openPage();
    await page.evaluate((id) => window.__debugPage!.seedSwiss(id, 8, 4), T);
    const seeded = await state(page);
    expect(seeded.active).toBe(4);
    await page.evaluate(() => window.__debugPage!.openDbDialog());
    await dialog(page).waitFor();

    // Database: the collections of the store, the entries' columns.
    await expect.poll(() => dialog(page).locator('.collection').count()).toBeGreaterThan(5);
    await dialog(page).locator('.collection', { hasText: 'entries' }).click();
    await expect.poll(() => dialog(page).locator('.row-count').innerText()).toBe('8 / 8');
    await shot(page, 'debug-database');

    await tab(page, 'Actions');
    await dialog(page).locator('button.play').click();
    await expect.poll(async () => (await state(page)).withResult).toBe(4);
    const played = await state(page);
    expect(played.lastNumber).toBeGreaterThan(seeded.lastNumber);
    await shot(page, 'debug-actions');

    await tab(page, 'Swiss');
    await dialog(page).locator('h4', { hasText: 'Round 1' }).waitFor();
    await shot(page, 'debug-swiss-table');
    await dialog(page).locator('button.view-graph').click();
    await dialog(page).locator('.graph canvas').first().waitFor();
    await painted(page);
    await shot(page, 'debug-swiss-graph');

    await tab(page, 'Statistics');
    // the matrix is drawn after the tab opens
    await expect.poll(() => dialog(page).locator('tbody tr').count()).toBe(8);
    await shot(page, 'debug-statistics');

    await tab(page, 'Transactions');
    const first = dialog(page).locator('.transaction .title').first();
    await expect.poll(() => first.innerText()).toMatch(new RegExp(`^\\[${played.lastNumber}\\] `));
    await shot(page, 'debug-transactions');
    // Only the selected tab exists.
    await expect
      .poll(() => dialog(page).locator('app-debug-swiss, app-debug-actions, app-debug-statistics').count())
      .toBe(0);

    await dialog(page)
      .locator('.transaction', { hasText: `[${seeded.lastNumber}] ` })
      .click();
    await dialog(page).locator('button.reset').click();
    await expect.poll(() => page.evaluate((id) => window.__debugPage!.storedCount(id), T)).toBe(seeded.lastNumber + 1);
    await page.reload();
    await page.waitForFunction(() => window.__debugPage);
    await page.evaluate((id) => window.__debugPage!.open(id), T);
    await expect.poll(() => state(page)).toEqual(seeded);
    await page.close();
  });

  it('restores a deleted tournament from the list debug dialog', async () => {
    const page = await openPage();
    await page.evaluate((id) => window.__debugPage!.seedSwiss(id, 4, 2), OTHER);
    const stored = await page.evaluate((id) => window.__debugPage!.storedCount(id), OTHER);
    await page.evaluate((id) => window.__debugPage!.deleteTournament(id), OTHER);
    await expect.poll(() => page.evaluate(() => window.__debugPage!.removed())).toEqual([OTHER]);
    await page.evaluate(() => window.__debugPage!.openListDialog());
    const list = page.locator('app-tournament-list-debug-dialog');
    await list.waitFor();
    await expect.poll(() => list.locator('select.removed option').count()).toBe(2);
    await list.locator('select.removed').selectOption(OTHER);
    await list.screenshot({ path: join(SCREENSHOTS, 'debug-list-dialog.png') });
    await list.locator('button.restore').click();
    await expect.poll(() => page.evaluate((id) => window.__debugPage!.storedCount(id), OTHER)).toBe(stored);
    await expect.poll(() => list.locator('select.removed option').count()).toBe(1);
    await page.close();
  });
});
