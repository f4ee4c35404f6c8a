// A live swiss tournament on the active-matches page of the built app: its courts made on the
// courts page, started from the Start widget, every match announced and its result entered from
// its court row until none is left, with a reload once the first result shows; then the entry
// search finds a player's matches.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { buildDefaultStageOptions, type Transaction } from '../engine/ts/src/index';
import { shownCourtsAndResults, storeLogInApp, storedLog } from './app-log';
import { SCREENSHOTS, enterResult } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { numberedPlayers, seedLog } from './seed-log';

const T = 'zel:activeE2eCup01';
const PLAYERS = 32;
const ROUNDS = 5;
const COURTS = 8;

/** The tournament's log, made by the engine's manager operations: 32 players checked in to a swiss, no courts yet. */
async function seedTransactions(): Promise<Transaction[]> {
  const { log } = await seedLog(T, async ({ manager, reader, step }) => {
    await step(() => manager.createTournament('table_soccer', { name: 'Court Cup' }));
    await step(() => manager.prepareForCheckIn(0));
    await step(() => manager.updateTournamentSettings({ matchAnnouncement: 'manual' }));
    let disciplineId = '';
    await step(async () => {
      const discipline = await manager.addDisciplineWithStage(
        'Singles',
        'S',
        'Swiss',
        'single',
        'swiss',
        { ...buildDefaultStageOptions(), preDrawMatches: true, numRoundsPlanned: ROUNDS },
        {},
      );
      disciplineId = discipline._id;
    });
    await step(() => manager.addEntriesToDiscipline(numberedPlayers(PLAYERS), disciplineId));
    // the stage stays as check-in leaves it: planned
    expect(reader.stagesByDiscipline(disciplineId)[0].state).toBe('planned');
    expect(reader.courtsByTournament(T)).toHaveLength(0);
  });
  return log;
}

describe('active matches in Chromium', () => {
  let session: E2eSession;
  let page: Page;
  let log: Transaction[];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    log = await seedTransactions();
    session = await openSession({ configRewrites: { '"forcedLogin": true': '"forcedLogin": false' } });
    page = await session.context.newPage();
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.goto(session.baseUrl + '/');
    await page.getByTestId('new-tournament').waitFor();
    await storeLogInApp(page, 'zel-database-anonymous', log);
  });
  afterAll(async () => {
    await session?.close();
  });

  it('runs the whole tournament from the court rows', async () => {
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    // the page's clock runs on its own but can jump ahead for the long-match view
    await page.clock.install();
    // the courts are made on the courts page, one by one
    await page.goto(`${session.baseUrl}/${encodeURIComponent(T)}/courts`);
    const add = page.getByTestId('courts-add').locator('button.main');
    for (let i = 0; i < COURTS; i++) await add.click();
    await expect.poll(() => page.getByTestId('court-row').count()).toBe(COURTS);
    await page.getByTestId('courts-save').locator('button').click();
    await expect
      .poll(() => storedLog(page, 'zel-database-anonymous', T, true).then((rows) => rows.length))
      .toBeGreaterThan(log.length);
    await page.goto(`${session.baseUrl}/${encodeURIComponent(T)}/active`);
    await page.getByTestId('start-all').click();
    await expect.poll(() => page.getByTestId('court-row').count()).toBe(COURTS);
    await page.getByTestId('start-all').waitFor({ state: 'detached' });

    // the first round's matches are announced at once
    await page.getByTestId('announce-all').locator('button').click();
    await page.getByTestId('announce-all').waitFor({ state: 'detached' });
    await page.screenshot({ path: join(SCREENSHOTS, 'active-matches-default.png') });

    let played = 0;
    let reloaded = false;
    const rows = page.getByTestId('court-row');
    // court rows with a match to announce or to enter the result of
    const onCourts = rows.filter({ has: page.locator('[data-testid="enter-result"], [data-testid="announce"]') });
    for (let guard = 0; guard < 400; guard++) {
      // results first: a match waiting for a player who still plays elsewhere is announced afterwards
      const enter = rows.filter({ has: page.getByTestId('enter-result') }).first();
      if (!(await enter.count())) {
        const planned = rows.filter({ has: page.getByTestId('announce') }).first();
        if (await planned.count()) {
          const plannedCourt = await planned.getAttribute('data-court');
          await planned.getByTestId('announce').locator('button').click();
          // nothing runs, so no player is busy elsewhere: the announced match starts
          await page
            .locator(`[data-testid="court-row"][data-court="${plannedCourt}"]`)
            .getByTestId('enter-result')
            .waitFor();
          continue;
        }
        // nothing on the courts: either done, or the next round is on its way to them
        const done = async () => played > 0 && (await page.getByTestId('next-match').count()) === 0;
        await expect.poll(async () => (await onCourts.count()) > 0 || (await done())).toBe(true);
        if ((await onCourts.count()) === 0 && (await done())) break;
        continue;
      }
      const court = await enter.getAttribute('data-court');
      const before = await enter.innerText();
      if (played === 0) {
        await enter.getByTestId('enter-result').locator('button').click();
        await page.locator('app-points-input-dialog').waitFor();
        // the dialog fades in: the picture is taken once it is fully shown
        await page.locator('.mat-mdc-dialog-container.mdc-dialog--open').waitFor();
        await page
          .locator('.mat-mdc-dialog-container')
          .evaluate((el) => Promise.all(el.getAnimations({ subtree: true }).map((a) => a.finished)));
        await page.screenshot({ path: join(SCREENSHOTS, 'active-matches-result-dialog.png') });
        await page.locator('app-points-input-dialog').getByTestId('cancel').locator('button').click();
        await page.locator('app-points-input-dialog').waitFor({ state: 'detached' });
      }
      if (played === PLAYERS / 2 + 1) {
        // a match of the second round runs long: well beyond the average of the first round
        await page.clock.fastForward('20:00');
        await expect
          .poll(() => enter.getByTestId('time').evaluate((cell) => cell.style.getPropertyValue('--long-match-alpha')))
          .toBe('0.4');
        await page.screenshot({ path: join(SCREENSHOTS, 'active-matches-long-match.png') });
      }
      await enter.getByTestId('enter-result').locator('button').click();
      await enterResult(page);
      played++;
      await expect
        .poll(() => page.locator(`[data-testid="court-row"][data-court="${court}"]`).innerText())
        .not.toBe(before);
      if (!reloaded) {
        reloaded = true;
        // the court row may show its next match before the played list has taken the result
        await expect.poll(async () => (await shownCourtsAndResults(page)).previous.length).toBe(1);
        const shown = await shownCourtsAndResults(page);
        await page.reload();
        await expect.poll(() => page.getByTestId('court-row').count()).toBe(COURTS);
        await expect
          .poll(async () => (await shownCourtsAndResults(page)).courts.join('|'))
          .toBe(shown.courts.join('|'));
        // the played matches are listed once the reloaded page has read them
        await expect.poll(async () => (await shownCourtsAndResults(page)).previous).toEqual(shown.previous);
      }
    }

    expect(played).toBe((PLAYERS / 2) * ROUNDS);
    await page.getByTestId('tab-previous').click();
    await expect.poll(() => page.getByTestId('previous-match').count()).toBe((PLAYERS / 2) * ROUNDS);
    expect(errors).toEqual([]);
  });

  it("finds a player's matches with Ctrl+K", async () => {
    await page.getByTestId('tab-next').click();
    await page.keyboard.press('Control+k');
    const input = page.locator('app-search-entry-dialog .search-field-input');
    await input.waitFor();
    await input.pressSequentially('Player 07');
    await page.locator('.search-field-results').getByText('Player 07').first().waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, 'active-matches-search.png') });
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.getByTestId('entry-search-details').waitFor();
    // every round's match of the player, each as a previous-matches row with its result
    await expect.poll(() => page.getByTestId('entry-search-match').count()).toBe(ROUNDS);
    await expect
      .poll(() => page.locator('app-search-entry-dialog app-previous-matches-row zel-match-result').count())
      .toBe(ROUNDS);
    const rows = await page
      .getByTestId('entry-search-match')
      .evaluateAll((found) => found.map((row) => (row.textContent ?? '').replace(/\s+/g, ' ')));
    for (const row of rows) expect(row).toContain('Player 07');
    await page.screenshot({ path: join(SCREENSHOTS, 'active-matches-search-details.png') });
    await page.keyboard.press('Control+k');
    await page.getByTestId('entry-search-details').waitFor({ state: 'detached' });
  });

  it('shows the noheader and tiny layouts', async () => {
    await page.getByTestId('overflow-trigger').locator('button').click();
    await page.getByTestId('view-switcher').locator('button').nth(1).click();
    await page.keyboard.press('Escape');
    await page.getByTestId('floating-bar').waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, 'active-matches-noheader.png') });
    await page.getByTestId('tab-settings').click();
    await page.getByTestId('setting-size').locator('mat-select').click();
    await page.getByRole('option', { name: 'Tiny', exact: true }).click();
    await page.locator('app-active-match-list.size-tiny').waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, 'active-matches-tiny.png') });
  });
});
