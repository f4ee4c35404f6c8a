import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import petanque from '../../shared-assets/0/app-configurations/petanque/app-config';
import tableSoccer from '../../shared-assets/0/app-configurations/table_soccer/app-config';
// @ts-expect-error plain ES module without types
import { pageDir } from '../scripts/e2e-pages.mjs';
import { SCREENSHOTS, contrast } from './app-pages';
import { type E2eSession, openSession } from './browser';

declare global {
  interface Window {
    treesClicked?: string[];
    treesColors?: (colors: typeof tableSoccer.theme.colors) => void;
    __treesPageError?: string;
  }
}

// Knock-out trees and a poule bracket of engine tournaments, drawn in Chromium in both themes.
describe('knock-out trees in Chromium', () => {
  let session: E2eSession;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    session = await openSession({ root: pageDir('trees') });
    page = await session.context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 2200, height: 1200 });
    await page.goto(session.baseUrl + '/');
    await page.waitForFunction(
      () => window.__treesPageError || document.querySelector('[data-testid="poule"] zel-elimination-tree-box'),
      undefined,
    );
    const failed = await page.evaluate(() => window.__treesPageError);
    if (failed) throw new Error(failed);
    mkdirSync(SCREENSHOTS, { recursive: true });
  });

  afterAll(async () => {
    await session?.close();
  });

  const section = (id: string) => page.getByTestId(id);

  it('draws the 8-entry tree with its lines, labels and names, and reports clicks on playable boxes', async () => {
    const tree = section('single');
    await expect.poll(() => tree.locator('zel-elimination-tree-box').count()).toBe(8);
    // the lines: one path of a connector per pair of boxes
    await expect.poll(async () => (await tree.locator('svg path').getAttribute('d'))?.match(/M /g)?.length).toBe(6);
    await expect
      .poll(() => tree.locator('.label').allInnerTexts())
      .toEqual(['1/4 Finals', '1/2 Finals', 'Final', 'Third Place']);
    const played = tree.locator('zel-elimination-tree-box[data-state="played"]').first();
    await expect.poll(() => played.locator('.side.winner').innerText()).toMatch(/Player \d+/);
    await expect.poll(() => played.locator('.score').allInnerTexts()).toEqual(['7', '4']);
    const running = tree.locator('zel-elimination-tree-box[data-state="running"]').first();
    const id = await running.getAttribute('data-match-id');
    await running.click();
    await expect.poll(() => page.evaluate(() => window.treesClicked)).toEqual([id]);
    await tree.locator('zel-elimination-tree-box[data-state="incomplete"]').first().click();
    await expect.poll(() => page.evaluate(() => window.treesClicked)).toEqual([id]);
    // the boxes drawn at once near the window are skipped again out of sight once shown
    await expect.poll(() => page.locator('zel-elimination-tree-box.in-view').count()).toBe(0);
    await expect
      .poll(() => running.evaluate((box) => getComputedStyle(box).getPropertyValue('content-visibility')))
      .toBe('auto');
  });

  it('draws the centred, double and poule layouts', async () => {
    const centred = section('centered');
    await expect.poll(() => centred.locator('zel-elimination-tree-box.mirrored').count()).toBe(7);
    const double = section('double');
    await expect.poll(() => double.locator('zel-elimination-tree').getAttribute('data-layout')).toBe('double');
    await expect.poll(() => double.locator('.label').allInnerTexts()).toContain('Base Round');
    await expect.poll(() => double.locator('.label').allInnerTexts()).toContain('1. Looser');
    const poule = section('poule');
    await expect.poll(() => poule.locator('zel-elimination-tree-box').count()).toBe(5);
    await expect
      .poll(() => poule.locator('.header').allInnerTexts())
      .toEqual(['Round 1', 'Round 2 Winners', 'Barrage', 'Round 2 Losers']);
    await expect
      .poll(() => poule.locator('.badge').allInnerTexts())
      .toEqual(['1', '2', 'W1', 'W2', 'L1', 'L2', 'WL', 'LW']);
  });

  it.each(['light', 'dark'])('shows each layout in the %s theme', async (theme) => {
    await page.evaluate((dark) => document.documentElement.classList.toggle('zel-dark', dark), theme === 'dark');
    for (const id of ['single', 'centered', 'double', 'poule']) {
      await section(id).screenshot({ path: join(SCREENSHOTS, `trees-${id}-${theme}.png`) });
    }
    expect(errors).toEqual([]);
  });

  // White on the primary colour, as on the kit's primary buttons: 3 : 1 where the edition's
  // primary allows it; the table soccer green caps white text at 2.2 : 1. The accent for dark
  // grounds drew the court name at 1 : 1 there (the same green) and at 2 : 1 in petanque.
  it.each([
    { edition: 'table soccer', colors: tableSoccer.theme.colors, theme: 'light', least: 2 },
    { edition: 'table soccer', colors: tableSoccer.theme.colors, theme: 'dark', least: 2 },
    { edition: 'petanque', colors: petanque.theme.colors, theme: 'light', least: 3 },
    { edition: 'petanque', colors: petanque.theme.colors, theme: 'dark', least: 3 },
  ])("names a running match's court readably in the $edition colours, $theme", async ({ colors, theme, least }) => {
    await page.evaluate(
      ({ c, dark }) => {
        window.treesColors!(c);
        document.documentElement.classList.toggle('zel-dark', dark);
      },
      { c: colors, dark: theme === 'dark' },
    );
    const court = section('single').locator('zel-elimination-tree-box[data-state="running"] .right.primary').first();
    // Boxes out of sight are not drawn inside: the box is read where the organiser sees it.
    await court.scrollIntoViewIfNeeded();
    await expect.poll(() => court.innerText()).toMatch(/^\s*\S+\s*$/);
    await expect
      .poll(() => court.evaluate((el) => getComputedStyle(el).backgroundColor))
      .toBe(`rgb(${[1, 3, 5].map((i) => parseInt(colors.primary.slice(i, i + 2), 16)).join(', ')})`);
    await expect.poll(() => contrast(court)).toBeGreaterThanOrEqual(least);
  });
});
