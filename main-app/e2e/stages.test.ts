import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

// @ts-expect-error plain ES module without types
import { pageDir } from '../scripts/e2e-pages.mjs';
import { storeLogInApp } from './app-log';
import { type E2eSession, openSession } from './browser';
import { seedPlayedSwiss } from './seed-log';
import { SCREENSHOTS, enterResult, screenshots } from './app-pages';

declare global {
  interface Window {
    stagesNavigated?: string[][];
    stagesGroups?: () => string[][];
    __stagesPageError?: string;
  }
}

// The create-elimination page over a played 32-player swiss stage, in Chromium.
describe('create elimination in Chromium', () => {
  let session: E2eSession;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    session = await openSession({ root: pageDir('stages') });
    page = await session.context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.goto(session.baseUrl + '/');
    await page.waitForFunction(
      () => window.__stagesPageError || document.querySelector('app-elimination-tree-box-preview'),
      undefined,
    );
    const failed = await page.evaluate(() => window.__stagesPageError);
    if (failed) throw new Error(failed);
    mkdirSync(SCREENSHOTS, { recursive: true });
  });

  afterAll(async () => {
    await session?.close();
  });

  /** Opens a number select of the page and picks the option with this text. */
  async function choose(testId: string, index: number, option: string) {
    await page.getByTestId(testId).nth(index).locator('mat-select').click();
    await page
      .locator('mat-option')
      .filter({ hasText: new RegExp(`^\\s*${option}\\s*$`) })
      .click();
  }

  it('splits the ranking into Profi 1-8 and Amateur 9-16, previews both trees and starts them', async () => {
    await choose('num-trees', 0, '2 trees');
    await expect.poll(() => page.getByTestId('tree-name').count()).toBe(2);
    await choose('tree-to', 0, '8');
    await expect.poll(() => page.getByTestId('tree-from').nth(1).innerText()).toBe('9 to');
    await choose('tree-to', 1, '16');
    const tabs = page.getByTestId('preview-tree-tabs').locator('zel-tab');
    await expect.poll(() => tabs.allInnerTexts()).toEqual(['Profi', 'Amateur']);
    // 8 entries: 4 quarter finals, 2 semi finals, the final
    await expect.poll(() => page.locator('app-elimination-tree-box-preview').count()).toBe(7);
    await tabs.nth(1).click();
    await expect.poll(() => page.locator('app-elimination-tree-box-preview').first().innerText()).toMatch(/Player \d+/);

    for (const theme of ['light', 'dark']) {
      await page.evaluate((dark) => document.documentElement.classList.toggle('zel-dark', dark), theme === 'dark');
      await page
        .getByTestId('create-elimination-page')
        .screenshot({ path: join(SCREENSHOTS, `create-elimination-${theme}.png`) });
    }

    // The trees' match settings summary opens the match settings dialog; cancelling leaves the settings.
    const summary = page.getByTestId('match-settings-summary').first();
    const before = await summary.innerText();
    await summary.click();
    const dialog = page.locator('app-match-settings-dialog');
    await dialog.getByTestId('goals').waitFor();
    for (const theme of ['light', 'dark']) {
      await page.evaluate((dark) => document.documentElement.classList.toggle('zel-dark', dark), theme === 'dark');
      await dialog.screenshot({ path: join(SCREENSHOTS, `match-settings-dialog-${theme}.png`) });
    }
    await dialog.getByTestId('cancel').click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => summary.innerText()).toBe(before);

    await page.getByTestId('start-elimination').locator('button').click();
    await expect.poll(() => page.evaluate(() => window.stagesNavigated?.length ?? 0)).toBe(1);
    await expect
      .poll(() => page.evaluate(() => window.stagesGroups!()))
      .toEqual([[expect.stringMatching(/:/)], ['running:Profi', 'running:Amateur']]);
    expect(errors).toEqual([]);
  });
});

// The stage flow of the built app, signed out: a finished 32-player
// swiss turned into two knock-out trees ("Profi" places 1-8, "Amateur" 9-16) on the
// create-elimination page, both trees played from the tree view through the result dialog with
// a reload halfway, the standings columns changed in the standings settings dialog, and the
// tournament ended.
const T = 'zel:stagesE2eCup01';
const PLAYERS = 32;
const ROUNDS = 3;

/** The tournament's log: 32 players in a swiss whose three rounds are all played. */
const seedTransactions = () =>
  seedPlayedSwiss(T, { sport: 'table_soccer', name: 'Stage Cup', courts: 8, players: PLAYERS, rounds: ROUNDS });

const playable =
  '[data-testid="tree-view"] zel-elimination-tree-box.clickable:not([data-state="played"]):not([data-state="bye"])';
const played = '[data-testid="tree-view"] zel-elimination-tree-box[data-state="played"]';

describe('the stage flow of the built app', () => {
  let session: E2eSession;
  let page: Page;
  let seeded: Awaited<ReturnType<typeof seedTransactions>>;
  const errors: string[] = [];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    seeded = await seedTransactions();
    // Signed out: the seeded log is the app's own, with no service whose chain it would contradict.
    session = await openSession({ configRewrites: { '"forcedLogin": true': '"forcedLogin": false' } });
    page = await session.context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.goto(session.baseUrl + '/');
    await page.getByTestId('new-tournament').waitFor();
    await storeLogInApp(page, 'zel-database-anonymous', seeded.log);
  });
  afterAll(async () => {
    await session?.close();
  });

  /** Opens a number select of the create-elimination page and picks the option with this text. */
  async function choose(testId: string, index: number, option: string) {
    await page.getByTestId(testId).nth(index).locator('mat-select').click();
    await page
      .locator('mat-option')
      .filter({ hasText: new RegExp(`^\\s*${option}\\s*$`) })
      .click();
  }

  it('creates Profi 1-8 and Amateur 9-16, plays both trees with a reload halfway and changes the standings columns', async () => {
    const { disciplineId, stageId } = seeded;
    await page.goto(`${session.baseUrl}/${encodeURIComponent(T)}/${disciplineId}/${stageId}/main`);
    // the swiss stage's standings draw their rows as they come into view: in a low window the
    // lower rows wait; scrolled through, every player shows once
    await page.setViewportSize({ width: 1600, height: 500 });
    const table = page.locator('app-standings-table zel-tournament-standings-table').first();
    const bodies = table.locator('tbody');
    await table.locator('tr[data-entry-id]').first().waitFor();
    await expect.poll(() => table.locator('tr.undrawn').count()).toBeGreaterThan(0);
    const seen = new Set<string>();
    for (let b = 0, count = await bodies.count(); b < count; b++) {
      const body = bodies.nth(b);
      await body.scrollIntoViewIfNeeded();
      await expect.poll(() => body.locator('tr[data-entry-id]').count()).toBeGreaterThan(0);
      for (const id of await body
        .locator('tr[data-entry-id]')
        .evaluateAll((rows) => rows.map((r) => r.getAttribute('data-entry-id'))))
        seen.add(id ?? '');
    }
    expect(seen.size).toBe(PLAYERS);
    await page.setViewportSize({ width: 1600, height: 1000 });

    await page.getByTestId('create-elimination').locator('button').click();
    await page.waitForURL(/\/create-elimination$/);

    await choose('num-trees', 0, '2 trees');
    await expect.poll(() => page.getByTestId('tree-name').count()).toBe(2);
    await choose('tree-to', 0, '8');
    await expect.poll(() => page.getByTestId('tree-from').nth(1).innerText()).toBe('9 to');
    await choose('tree-to', 1, '16');
    const previewTabs = page.getByTestId('preview-tree-tabs').locator('zel-tab');
    await expect.poll(() => previewTabs.allInnerTexts()).toEqual(['Profi', 'Amateur']);
    await expect.poll(() => page.locator('app-elimination-tree-box-preview').count()).toBe(7);
    await page.getByTestId('start-elimination').locator('button').click();

    // the new stage's main view, its groups as tabs
    await page.waitForURL((url) => url.pathname.endsWith('/main') && !url.pathname.includes(stageId));
    const groupTabs = page.getByTestId('group-tabs').locator('zel-tab');
    await expect.poll(() => groupTabs.allInnerTexts()).toEqual(['Profi', 'Amateur']);
    if ((await page.locator('app-main').getAttribute('data-view')) !== 'tree')
      await page.getByTestId('view-switcher').locator('button').first().click();
    await page.getByTestId('tree-view').locator('zel-elimination-tree-box').first().waitFor();

    let reloaded = false;
    for (const [index, name] of ['Profi', 'Amateur'].entries()) {
      await groupTabs.nth(index).click();
      await expect.poll(() => page.locator('app-main').getAttribute('data-view')).toBe('tree');
      if (index === 0) await screenshots(page, '[data-testid="tree-view"]', 'stage-tree-single');
      // 8 entries: 7 matches, the final last
      for (let count = 0; count < 7; count++) {
        await page.locator(playable).first().waitFor();
        await page.locator(playable).first().click();
        await enterResult(page);
        await expect.poll(() => page.locator(played).count()).toBe(count + 1);
        if (index === 1 && count === 3 && !reloaded) {
          reloaded = true;
          const url = page.url();
          await page.reload();
          await page.locator(played).nth(3).waitFor();
          expect(page.url()).toBe(url);
          await expect.poll(() => page.locator('app-main').getAttribute('data-view')).toBe('tree');
          await expect
            .poll(() => page.getByTestId('group-tabs').locator('zel-tab.zel-tab-active').innerText())
            .toBe(name);
          await expect.poll(() => page.locator(played).count()).toBe(4);
        }
      }
      await expect.poll(() => page.locator(playable).count()).toBe(0);
    }
    expect(reloaded).toBe(true);
    await groupTabs.nth(0).click();
    await expect.poll(() => page.locator(played).count()).toBe(7);

    // the standings of the finished stage, with one more column
    await page.getByTestId('view-switcher').locator('button').nth(1).click();
    await page.getByTestId('list-view').waitFor();
    const header = () => page.locator('app-standings-table').first().locator('thead, .header').first().innerText();
    const before = await header();
    await page.getByTestId('standings-settings').locator('button').click();
    const dialog = page.locator('app-standings-setting-dialog');
    await dialog.waitFor();
    const rows = dialog.getByTestId('column-row');
    await rows.first().waitFor();
    const count = await rows.count();
    await dialog.getByTestId('column-delete').first().locator('button').click();
    await expect.poll(() => rows.count()).toBe(count - 1);
    await dialog.getByTestId('standings-save').locator('button').click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(header).not.toBe(before);

    // both trees played: the tournament ends from the overflow menu, stays ended after a reload,
    // and the menu no longer offers to end it
    await page.getByTestId('overflow-trigger').first().locator('button').click();
    await page.getByTestId('menu-end').click();
    await page.locator('app-snackbar-tournament-finished').waitFor();
    await page.reload();
    await page.locator('app-snackbar-tournament-finished').waitFor();
    await page.getByTestId('overflow-trigger').first().locator('button').click();
    await page.getByTestId('menu-fullscreen').waitFor();
    await expect.poll(() => page.getByTestId('menu-end').count()).toBe(0);
    await page.keyboard.press('Escape');
    expect(errors).toEqual([]);
  });
});
