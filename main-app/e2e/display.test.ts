// Venue screens in Chromium: a display window opened from a running tournament follows results,
// survives reloads and the operator's text; a display opened before any tournament shows the
// logo; leaving the tournament brings the "default" screen back.
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from 'vitest';

import tableSoccer from '../../shared-assets/0/app-configurations/table_soccer/app-config';
import { buildDefaultStageOptions, type Transaction } from '../engine/ts/src/index';
import { storeLogInApp } from './app-log';
import { SCREENSHOTS, contrast, enterResult, screenshots } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { numberedPlayers, seedLog } from './seed-log';

const T = 'zel:displayE2eCup1';

/** Courts of the tournament: one for every first-round match of both disciplines. */
const COURTS = 8;

/** A new stage's standings configuration as the app makes it: the edition's columns for the mode. */
function standingsConfig(mode: string) {
  const columns = tableSoccer.modes.find((m) => m.name === mode)?.standingsColumns ?? [];
  return { columns, direction: 'rtl', hidePaused: false, hideRemoved: true };
}

/** A running swiss "Open" and a running knock-out "Cup", 8 players each, every match announced on its court. */
async function seedTransactions(): Promise<Transaction[]> {
  const { log } = await seedLog(T, async ({ manager, reader, step }) => {
    await step(() => manager.createTournament('table_soccer', { name: 'Screen Cup' }));
    await step(() => manager.prepareForCheckIn(COURTS));
    const players = numberedPlayers(16);
    const stages: string[] = [];
    for (const [name, short, stage, mode, entries] of [
      ['Open', 'O', 'Swiss', 'swiss', players.slice(0, 8)],
      ['Cup', 'C', 'Knock-out', 'elimination', players.slice(8)],
    ] as const) {
      let disciplineId = '';
      await step(async () => {
        disciplineId = (
          await manager.addDisciplineWithStage(
            name,
            short,
            stage,
            'single',
            mode,
            buildDefaultStageOptions(),
            standingsConfig(mode),
          )
        )._id;
      });
      await step(() => manager.addEntriesToDiscipline([...entries], disciplineId));
      stages.push(reader.stagesByDiscipline(disciplineId)[0]._id);
    }
    await step(() => manager.startStages(stages));
    await step(() => manager.announceAllMatches());
  });
  return log;
}

/** Moves within the running app, as the sidebar does: a page load would end the master's tournament page. */
async function navigateInApp(page: Page, path: string): Promise<void> {
  await page.evaluate((to) => {
    history.pushState(null, '', to);
    dispatchEvent(new PopStateEvent('popstate', { state: null }));
  }, path);
}

describe('display windows in Chromium', () => {
  let session: E2eSession;
  let master: Page;

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    const log = await seedTransactions();
    session = await openSession({ configRewrites: { '"forcedLogin": true': '"forcedLogin": false' } });
    master = await session.context.newPage();
    await master.setViewportSize({ width: 1400, height: 900 });
    await master.goto(session.baseUrl + '/');
    await master.getByTestId('new-tournament').waitFor();
    await storeLogInApp(master, 'zel-database-anonymous', log);
  });
  afterAll(async () => {
    await session?.close();
  });

  it('shows the logo on a display opened before any tournament', async () => {
    const display = await session.context.newPage();
    await display.goto(session.baseUrl + '/display');
    await display.locator('[data-widget-type="image"] img').first().waitFor();
    expect(await display.locator('display-app-screen-view').count()).toBe(1);
    await display.close();
  });

  it('follows results, reloads and the operator text from a running tournament', async () => {
    const errors: string[] = [];
    master.on('pageerror', (error) => errors.push(error.message));
    await master.goto(`${session.baseUrl}/${encodeURIComponent(T)}/displays`);
    const [display] = await Promise.all([
      master.waitForEvent('popup'),
      master.getByTestId('open-display').locator('button').click(),
    ]);
    const displayLog: string[] = [];
    display.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') displayLog.push(message.text());
    });
    display.on('pageerror', (error) => displayLog.push(error.message));
    onTestFailed(() => console.log('display window log:\n' + displayLog.join('\n')));
    await display.setViewportSize({ width: 1920, height: 1080 });
    await display.locator('display-app-screen-view').waitFor();

    // the operator chooses "Matches + Standings"
    await master.getByTestId('screen-select').click();
    await master.getByRole('option', { name: 'Matches + Standings', exact: true }).click();
    const rows = display.locator('display-app-current-match-row');
    const playing = () => rows.filter({ has: display.locator('.teams-cell') }).count();
    await expect.poll(playing).toBe(COURTS);
    // the standings of both disciplines, eight players each
    const standings = display.locator('display-app-standings-table tbody tr');
    await expect.poll(() => standings.count()).toBe(16);
    // the table is drawn in the screen's theme, whatever the app's own mode
    for (const dark of [false, true]) {
      await display.evaluate((d) => document.documentElement.classList.toggle('zel-dark', d), dark);
      expect(await contrast(display.locator('display-app-standings-table table').first())).toBeGreaterThanOrEqual(4.5);
    }
    await screenshots(display, 'display-app-screen-view', 'display-matches-standings');

    // the shipped check-in and tree screens, as pictures (the screen keeps its theme in either mode)
    for (const [name, widget, file] of [
      ['Check-in', 'display-app-registration-list', 'display-check-in'],
      ['Elimination Tree', 'display-app-elimination-tree zel-elimination-tree-box', 'display-elimination-tree'],
      ['Matches + Standings', 'display-app-standings-table', ''],
    ]) {
      await master.getByTestId('screen-select').click();
      await master.getByRole('option', { name, exact: true }).click();
      await display.locator(widget).first().waitFor();
      if (file) await screenshots(display, 'display-app-screen-view', file);
    }
    await expect.poll(() => standings.count()).toBe(16);

    // on a screen too low for them the standings scroll by themselves: the content moves on its
    // own layer while the box stays put
    await display.setViewportSize({ width: 1920, height: 420 });
    await master.getByTestId('screen-select').click();
    await master.getByRole('option', { name: 'Check-in', exact: true }).click();
    await display.locator('display-app-registration-list').first().waitFor();
    await master.getByTestId('screen-select').click();
    await master.getByRole('option', { name: 'Matches + Standings', exact: true }).click();
    const box = display.locator('display-app-standings-table zel-scroll-container').first();
    await expect.poll(() => box.evaluate((b) => b.classList.contains('scrolling'))).toBe(true);
    const moved = () =>
      box.evaluate(
        (b) => b.getBoundingClientRect().top - b.querySelector('.zel-scroll-content')!.getBoundingClientRect().top,
      );
    await expect.poll(moved).toBeGreaterThan(40);
    expect(await box.evaluate((b) => b.scrollTop)).toBe(0);
    await display.setViewportSize({ width: 1920, height: 1080 });

    // a result on the active-matches page reaches the display: the row empties, the standings change
    const pointsBefore = await standings.allInnerTexts();
    await navigateInApp(master, `/${encodeURIComponent(T)}/active`);
    await master.getByTestId('enter-result').first().locator('button').click();
    await enterResult(master);
    await expect.poll(playing).toBe(COURTS - 1);
    await expect.poll(() => standings.allInnerTexts()).not.toEqual(pointsBefore);

    // a reload shows the same screen without the operator
    await display.reload();
    await expect.poll(playing).toBe(COURTS - 1);
    expect(await display.locator('display-app-standings-table').count()).toBe(1);

    // a user text typed on the panel reaches every user-text widget
    await navigateInApp(master, `/${encodeURIComponent(T)}/displays`);
    await master.locator('[data-control="_global-globalUserText"] textarea').fill('Final at **eight**');
    await expect.poll(() => display.locator('display-app-user-text-widget strong').allInnerTexts()).toEqual(['eight']);
    await screenshots(master, 'body', 'displays-page');

    // leaving the tournament shows "default"
    await navigateInApp(master, '/list');
    await expect.poll(() => rows.count()).toBe(0);
    await display.locator('[data-widget-type="image"]').first().waitFor();
    expect(errors).toEqual([]);
  });
});
