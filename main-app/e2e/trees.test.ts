import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { type E2eSession, openSession } from './browser';

const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');

declare global {
  interface Window {
    treesClicked?: string[];
  }
}

// Knock-out trees and a poule bracket of engine tournaments, drawn in Chromium in both themes.
describe('knock-out trees in Chromium', () => {
  let session: E2eSession;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    session = await openSession();
    page = await session.context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 2200, height: 1200 });
    await page.goto(session.baseUrl + '/zel-trees');
    await page.getByTestId('poule').locator('zel-elimination-tree-box').first().waitFor({ timeout: 30_000 });
    mkdirSync(SCREENSHOTS, { recursive: true });
  });

  afterAll(async () => {
    await session?.close();
  });

  const section = (id: string) => page.getByTestId(id);

  it('draws the 8-entry tree with its lines, labels and names, and reports clicks on playable boxes', async () => {
    const tree = section('single');
    expect(await tree.locator('zel-elimination-tree-box').count()).toBe(8);
    expect(await tree.locator('svg path').count()).toBe(6);
    expect(await tree.locator('.label').allInnerTexts()).toEqual(['1/4 Finals', '1/2 Finals', 'Final', 'Third Place']);
    const played = tree.locator('zel-elimination-tree-box[data-state="played"]').first();
    expect(await played.locator('.side.winner').innerText()).toMatch(/Player \d+/);
    expect(await played.locator('.score').allInnerTexts()).toEqual(['7', '4']);
    const running = tree.locator('zel-elimination-tree-box[data-state="running"]').first();
    const id = await running.getAttribute('data-match-id');
    await running.click();
    expect(await page.evaluate(() => window.treesClicked)).toEqual([id]);
    await tree.locator('zel-elimination-tree-box[data-state="incomplete"]').first().click();
    expect(await page.evaluate(() => window.treesClicked)).toEqual([id]);
  });

  it('draws the centred, double and poule layouts', async () => {
    const centred = section('centered');
    expect(await centred.locator('zel-elimination-tree-box.mirrored').count()).toBe(7);
    const double = section('double');
    expect(await double.locator('zel-elimination-tree').getAttribute('data-layout')).toBe('double');
    expect(await double.locator('.label').allInnerTexts()).toContain('Base Round');
    expect(await double.locator('.label').allInnerTexts()).toContain('1. Looser');
    const poule = section('poule');
    expect(await poule.locator('zel-elimination-tree-box').count()).toBe(5);
    expect(await poule.locator('.header').allInnerTexts()).toEqual([
      'Round 1',
      'Round 2 Winners',
      'Barrage',
      'Round 2 Losers',
    ]);
    expect(await poule.locator('.badge').allInnerTexts()).toEqual(['1', '2', 'W1', 'W2', 'L1', 'L2', 'WL', 'LW']);
  });

  it.each(['light', 'dark'])('shows each layout in the %s theme', async (theme) => {
    await page.evaluate((dark) => document.documentElement.classList.toggle('zel-dark', dark), theme === 'dark');
    for (const id of ['single', 'centered', 'double', 'poule']) {
      await section(id).screenshot({ path: join(SCREENSHOTS, `trees-${id}-${theme}.png`) });
    }
    expect(errors).toEqual([]);
  });
});
