import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { bundleGlobalStyles, bundleTestPage, copyEngineWasm } from '../scripts/test-page.mjs';
import { type E2eSession, openSession } from './browser';

const APP = join(import.meta.dirname, '..');
const SCREENSHOTS = join(APP, '..', 'build', 'screenshots');

/** Bundles the stages page and the global styles into `dir`, with the engine and the texts. */
async function buildPage(dir: string): Promise<void> {
  const entry = join(APP, 'e2e', 'pages', 'stages-page.ts');
  await bundleTestPage({ entry, outfile: join(dir, 'page.js'), jit: true });
  await bundleGlobalStyles(dir);
  copyEngineWasm(dir);
  copyFileSync(join(APP, '..', 'i18n', 'shared', 'en.json'), join(dir, 'shared-en.json'));
  copyFileSync(join(APP, '..', 'i18n', 'tournament-setup', 'en.json'), join(dir, 'tournament-setup-en.json'));
  writeFileSync(
    join(dir, 'index.html'),
    '<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="/styles.css"></head><body><zel-stages-page></zel-stages-page><script type="module" src="/page.js"></script></body></html>',
  );
}

declare global {
  interface Window {
    stagesNavigated?: string[][];
    stagesGroups?: () => string[][];
    __stagesPageError?: string;
  }
}

// The create-elimination page over a played 32-player swiss stage, in Chromium.
describe('create elimination in Chromium', () => {
  let dir: string;
  let session: E2eSession;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'zel-stages-page-'));
    await buildPage(dir);
    session = await openSession({ root: dir });
    page = await session.context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.goto(session.baseUrl + '/');
    await page.waitForFunction(
      () => window.__stagesPageError || document.querySelector('app-elimination-tree-box-preview'),
      undefined,
      { timeout: 60_000 },
    );
    const failed = await page.evaluate(() => window.__stagesPageError);
    if (failed) throw new Error(failed);
    mkdirSync(SCREENSHOTS, { recursive: true });
  }, 180_000);

  afterAll(async () => {
    await session?.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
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
    expect(await summary.innerText()).toBe(before);

    await page.getByTestId('start-elimination').locator('button').click();
    await expect.poll(() => page.evaluate(() => window.stagesNavigated?.length ?? 0)).toBe(1);
    expect(await page.evaluate(() => window.stagesGroups!())).toEqual([
      [expect.stringMatching(/:/)],
      ['running:Profi', 'running:Amateur'],
    ]);
    expect(errors).toEqual([]);
  });
});
