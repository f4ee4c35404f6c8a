// The entries page of the built app, signed in against the local service: a swiss singles
// tournament in pre-registration gets 64 players from a Latin-1 CSV file through the import
// dialog, then check-in by keyboard (a reload halfway), a walk-in and a no-show, and the start of
// the discipline; a doubles discipline takes a team by keyboard partner search; and a list row's
// name menu marks, edits and removes the entry.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { buildDefaultStageOptions, type Transaction } from '../engine/ts/src/index';
import { teamId } from '../engine/ts/src/ids';
import { storeLogInApp, storedLog } from './app-log';
import { SCREENSHOTS, signIn } from './app-pages';
import { openSession, type E2eSession } from './browser';
// @ts-expect-error plain ES module without types
import { makeEntryCsv } from './fixtures/make-entry-csv.mjs';
import { localServiceRewrites, withLocalService } from './local-service';
import { readLog, seedLog } from './seed-log';

const SINGLES = 'zel:entriesE2eCup1';
const DOUBLES = 'zel:entriesE2eDyp1';
const MENU = 'zel:entriesE2eMenu1';
const USER = { email: 'checkin@example.org', password: 'Checkin-pass-1' };
const PLAYERS = 64;

interface FixturePlayer {
  firstName: string;
  lastName: string;
  name: string;
}

/** A tournament's log, made by the engine's manager operations. */
async function seedTournament(
  id: string,
  name: string,
  state: 'pre-registration' | 'check-in',
  discipline: { name: string; shortName: string; entryType: 'single' | 'byp'; playersPerTeam?: number },
  teams: Array<[string, string]> = [],
): Promise<Transaction[]> {
  const { log } = await seedLog(id, async ({ manager, reader, step }) => {
    await step(() =>
      manager.createTournament('table_soccer', { name }, state === 'pre-registration' ? { preRegistration: true } : {}),
    );
    await step(() => manager.prepareForCheckIn(4));
    if (state === 'pre-registration') await step(() => manager.switchToPreRegistration());
    let disciplineId = '';
    await step(async () => {
      const added = await manager.addDisciplineWithStage(
        discipline.name,
        discipline.shortName,
        'Swiss',
        discipline.entryType,
        'swiss',
        {
          ...buildDefaultStageOptions(),
          numRoundsPlanned: 5,
          ...(discipline.playersPerTeam ? { numPlayersPerTeam: discipline.playersPerTeam } : {}),
        },
        {},
      );
      disciplineId = added._id;
    });
    for (const [k, names] of teams.entries()) {
      const players = names.map((name, i) => {
        const [firstName, lastName] = name.split(' ');
        return { _id: `t${k}p${i}`, type: 'player' as const, firstName, lastName };
      });
      const team = {
        _id: teamId(players.map((p) => p._id)),
        type: 'team' as const,
        players: players.map((p) => p._id),
      };
      await step(() => manager.addEntriesToDiscipline([...players, team], disciplineId));
    }
    expect(reader.tournamentById(id).state).toBe(state);
  });
  return log;
}

/** The name of the signed-in user's tournament database, once the app has made it. */
async function userDatabase(page: Page): Promise<string> {
  const found = await page.waitForFunction(async () => {
    const names = (await indexedDB.databases()).map((d) => d.name ?? '');
    return names.find((n) => n.startsWith('zel-database-') && n !== 'zel-database-anonymous') ?? false;
  });
  return (await found.jsonValue()) as string;
}

const searchInput = (page: Page) => page.locator('app-add-entries .search-field-input');
const activeRow = (page: Page) => page.locator('app-add-entries .search-list-row.active');
const listRows = (page: Page, list: 'check-in' | 'pre-registration') =>
  page.locator(`app-${list}-entry-list app-check-in-entry-list-item`);
const listCount = (page: Page, list: 'check-in' | 'pre-registration') =>
  page.locator(`app-${list}-entry-list zel-counter-headline zel-counter-badge`).innerText();
const rowNames = (rows: Locator) =>
  rows
    .locator('.entry-name')
    .evaluateAll((names) => names.map((n) => (n.textContent ?? '').replace(/\s+/g, ' ').trim()));

/** Types into the entry search and confirms with Enter once `expected` is the selected row. */
async function typeAndEnter(page: Page, text: string, expected: string | RegExp): Promise<void> {
  const input = searchInput(page);
  await input.fill('');
  await input.pressSequentially(text);
  await expect
    .poll(() =>
      activeRow(page)
        .innerText()
        .catch(() => ''),
    )
    .toMatch(expected);
  await input.press('Enter');
}

/** Takes a picture in the light theme and in the dark theme. */
async function screenshots(page: Page, name: string): Promise<void> {
  await page.screenshot({ path: join(SCREENSHOTS, `${name}-light.png`) });
  await page.evaluate(() => document.documentElement.classList.add('zel-dark'));
  await page.screenshot({ path: join(SCREENSHOTS, `${name}-dark.png`) });
  await page.evaluate(() => document.documentElement.classList.remove('zel-dark'));
}

describe('the entries page in Chromium with the local service', () => {
  const service = withLocalService();
  let session: E2eSession;
  let page: Page;
  let database: string;
  const errors: string[] = [];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    const singles = await seedTournament(SINGLES, 'Keyboard Open', 'pre-registration', {
      name: 'Singles',
      shortName: 'S',
      entryType: 'single',
    });
    const doubles = await seedTournament(DOUBLES, 'Doubles Night', 'check-in', {
      name: 'Open Doubles',
      shortName: 'OD',
      entryType: 'byp',
      playersPerTeam: 2,
    });
    const menu = await seedTournament(
      MENU,
      'Menu Cup',
      'check-in',
      { name: 'Open Doubles', shortName: 'OD', entryType: 'byp', playersPerTeam: 2 },
      [
        ['Ute Falk', 'Vera Haas'],
        ['Jan Roth', 'Kai Wendt'],
      ],
    );
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
    await service.control('users', { ...USER, groups: ['ravk'] });
    page = await session.context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    await page.setViewportSize({ width: 1400, height: 900 });
    await signIn(page, session.baseUrl, USER);
    database = await userDatabase(page);
    await storeLogInApp(page, database, [...singles, ...doubles, ...menu]);
  });
  afterAll(async () => {
    await session?.close();
  });

  it('imports 64 players, checks 63 in by keyboard with a reload, adds a walk-in and starts the discipline', async () => {
    // the bare entries address of a tournament in pre-registration opens the pre-registration view
    await page.goto(`${session.baseUrl}/${encodeURIComponent(SINGLES)}/entries`);
    await page.waitForURL(/\/entries\/pre-registration$/);
    await page.getByTestId('pre-registration-bar').waitFor();

    // the import: a Latin-1 file with semicolons and the header Name;Verein
    const file = makeEntryCsv({ players: PLAYERS, encoding: 'latin1', delimiter: ';', header: ['Name', 'Verein'] });
    const players = file.players as FixturePlayer[];
    await page.getByTestId('import-entries').locator('button').click();
    const dialog = page.locator('app-import-entries-dialog');
    await dialog.waitFor();
    await dialog.getByTestId('import-tab-csv').click();
    await dialog
      .getByTestId('import-file-input')
      .setInputFiles({ name: 'entries.csv', mimeType: 'text/csv', buffer: file.bytes });
    await dialog.locator('app-csv-column-mapping').waitFor();
    await expect.poll(() => dialog.getByTestId('mapping-header').isChecked()).toBe(true);
    await expect.poll(() => dialog.getByTestId('mapping-column-0').inputValue()).toBe('fullName:0');
    await expect.poll(() => dialog.getByTestId('mapping-column-1').inputValue()).toBe('club:0');
    const next = dialog.locator('[data-testid="import-next"] button');
    await next.click();
    await expect.poll(() => dialog.locator('app-import-review-table .import-row').count()).toBe(PLAYERS);
    await expect.poll(() => dialog.locator('app-import-review-table .issue-text').count()).toBe(0);
    await next.click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => listRows(page, 'pre-registration').count()).toBe(PLAYERS);
    await expect.poll(() => listCount(page, 'pre-registration')).toBe(`${PLAYERS} + 0`);
    // the names follow the rows as the entries arrive
    await expect
      .poll(async () => [...(await rowNames(listRows(page, 'pre-registration')))].sort())
      .toEqual(players.map((p) => p.name).sort());

    // check-in starts from the notice bar
    await page.getByTestId('pre-registration-bar').getByRole('button', { name: 'Start Check-In' }).click();
    await page.waitForURL(/\/entries\/check-in$/);
    await searchInput(page).waitFor();
    await expect.poll(() => listRows(page, 'check-in').count()).toBe(0);

    // 63 of them by keyboard: the first name and the start of the last name, then Enter; the last is a no-show
    const noShow = players[PLAYERS - 1];
    for (let i = 0; i < PLAYERS - 1; i++) {
      const p = players[i];
      await typeAndEnter(page, `${p.firstName} ${p.lastName.slice(0, 3)}`, new RegExp(`^\\s*${p.name}(\\s|$)`));
      await expect.poll(() => listCount(page, 'check-in')).toBe(String(i + 1));
      await expect.poll(() => searchInput(page).inputValue()).toBe('');
      if (i === 1) {
        await searchInput(page).pressSequentially(players[2].firstName);
        await activeRow(page).waitFor();
        await screenshots(page, 'check-in-search');
        await searchInput(page).fill('');
      }
      if (i === 29) {
        await page.reload();
        await searchInput(page).waitFor();
        await expect.poll(() => listCount(page, 'check-in')).toBe('30');
      }
    }

    // a walk-in: a name nobody pre-registered, as a free name
    await typeAndEnter(page, 'Walter Neuling', /Without Database/);
    await expect.poll(() => listCount(page, 'check-in')).toBe(String(PLAYERS));
    await expect.poll(async () => (await rowNames(listRows(page, 'check-in'))).length).toBe(PLAYERS);
    const checkedIn = await rowNames(listRows(page, 'check-in'));
    expect(checkedIn).toContain('Walter Neuling');
    expect(checkedIn).not.toContain(noShow.name);
    expect(new Set(checkedIn).size).toBe(PLAYERS);

    // one planned stage: the start button starts it at once
    const start = page.getByTestId('start-disciplines');
    await expect.poll(() => start.innerText()).toContain('Start Discipline');
    await start.locator('button').click();
    await page.waitForURL((url) => !url.pathname.includes('/entries'));

    const started = (log: Transaction[]) =>
      readLog(SINGLES, log, (reader) => {
        const discipline = reader.disciplinesByTournament(SINGLES)[0];
        const stage = reader.stagesByDiscipline(discipline._id)[0];
        return {
          state: stage.state,
          entries: reader.entryIdsByDiscipline(discipline._id).length,
          matches: reader.matchesByStage(stage._id).length,
          names: reader
            .entriesByDiscipline(discipline._id)
            .map((e) => reader.entryDisplayName(e))
            .sort(),
        };
      });
    await expect.poll(async () => started(await storedLog(page, database, SINGLES)).matches).toBe(PLAYERS / 2);
    const before = started(await storedLog(page, database, SINGLES));
    expect(before.state).toBe('running');
    expect(before.entries).toBe(PLAYERS);
    expect(before.names).toEqual([...players.slice(0, PLAYERS - 1).map((p) => p.name), 'Walter Neuling'].sort());

    // the discipline's page shows the 32 matches of the first round, before and after a reload
    const matchRows = page.getByTestId('match-centre');
    await expect.poll(() => matchRows.count()).toBe(PLAYERS / 2);
    const address = page.url();
    await page.reload();
    await expect.poll(() => matchRows.count()).toBe(PLAYERS / 2);
    expect(page.url()).toBe(address);
    expect(started(await storedLog(page, database, SINGLES))).toEqual(before);
    expect(errors).toEqual([]);
  });

  it('checks doubles teams in by keyboard partner search and stores each team', async () => {
    await page.goto(`${session.baseUrl}/${encodeURIComponent(DOUBLES)}/entries`);
    await page.waitForURL(/\/entries\/check-in$/);
    const input = searchInput(page);
    await input.waitFor();
    await expect.poll(() => input.getAttribute('placeholder')).toBe('Type name of player…');
    const teams = async () =>
      readLog(DOUBLES, await storedLog(page, database, DOUBLES), (reader) => {
        const discipline = reader.disciplinesByTournament(DOUBLES)[0];
        return reader.entriesByDiscipline(discipline._id).map((team) => ({
          type: team.type,
          players: (team.players ?? []).map((id) => reader.entryDisplayName(reader.entryById(id))),
        }));
      });

    // single-discipline mode (the default here): first player, partner, then the discipline is confirmed
    await input.pressSequentially('Lena Vogt');
    await input.press('Enter');
    await expect.poll(() => input.getAttribute('placeholder')).toBe('Type name of partner…');
    await expect.poll(() => page.getByTestId('selected-name').allInnerTexts()).toEqual(['Lena Vogt']);
    await expect.poll(() => page.getByTestId('player-slot').innerText()).toContain('Add player 2');
    await input.pressSequentially('Mia Sand');
    await input.press('Enter');
    await expect.poll(() => input.getAttribute('placeholder')).toBe('Choose disciplines…');
    // the team is complete: its discipline is the one offered
    await expect.poll(() => activeRow(page).innerText()).toBe('[OD] Open Doubles');
    await expect.poll(() => page.getByTestId('selected-name').allInnerTexts()).toEqual(['Lena Vogt', 'Mia Sand']);
    await input.press('Enter');
    await expect.poll(() => input.getAttribute('placeholder')).toBe('Type name of player…');
    await expect.poll(teams).toEqual([{ type: 'team', players: ['Lena Vogt', 'Mia Sand'] }]);
    await expect.poll(() => rowNames(listRows(page, 'check-in'))).toEqual(['Lena Vogt / Mia Sand']);

    // without single-discipline mode the team is stored on the partner's Enter
    // the settings stand open below the box
    const sdc = page.getByTestId('single-discipline-mode');
    await sdc.waitFor();
    await expect.poll(() => sdc.locator('input').isChecked()).toBe(true);
    await sdc.locator('.zel-checkbox-label').click();
    await expect.poll(() => sdc.locator('input').isChecked()).toBe(false);
    await expect
      .poll(async () =>
        readLog(DOUBLES, await storedLog(page, database, DOUBLES), (r) => r.tournamentById(DOUBLES).options),
      )
      .toMatchObject({ disableSingleDisciplineCheckInMode: true });
    await input.pressSequentially('Ole Brandt');
    await input.press('Enter');
    await expect.poll(() => input.getAttribute('placeholder')).toBe('Type name of partner…');
    await input.pressSequentially('Pia Kern');
    await input.press('Enter');
    await expect.poll(() => input.getAttribute('placeholder')).toBe('Type name of player…');
    await expect.poll(teams).toEqual([
      { type: 'team', players: ['Lena Vogt', 'Mia Sand'] },
      { type: 'team', players: ['Ole Brandt', 'Pia Kern'] },
    ]);
    await expect
      .poll(() => rowNames(listRows(page, 'check-in')))
      .toEqual(['Ole Brandt / Pia Kern', 'Lena Vogt / Mia Sand']);
    expect(errors).toEqual([]);
  });

  it("marks, edits and removes an entry from its name's menu on a list row", async () => {
    await page.goto(`${session.baseUrl}/${encodeURIComponent(MENU)}/entries/check-in`);
    const rows = listRows(page, 'check-in');
    await expect.poll(() => rowNames(rows)).toEqual(['Jan Roth / Kai Wendt', 'Ute Falk / Vera Haas']);
    const stored = async () =>
      readLog(MENU, await storedLog(page, database, MENU), (reader) => {
        const discipline = reader.disciplinesByTournament(MENU)[0];
        return reader.entriesByDiscipline(discipline._id).map((team) => ({
          color: team.color,
          players: (team.players ?? []).map((id) => reader.entryDisplayName(reader.entryById(id))),
        }));
      });
    const ute = rows.filter({ hasText: 'Ute Falk' });
    const menu = page.getByTestId('entry-menu');
    const openMenu = async () => {
      await ute.locator('.names-button').click({ button: 'right' });
      await menu.waitFor();
      await expect
        .poll(() => menu.getByTestId('entry-menu-title').innerText())
        .toBe((await ute.locator('.entry-name').innerText()).replace(/\s+/g, ' ').trim());
    };

    // mark with a colour
    await openMenu();
    await menu.locator('[data-action="mark"]').click();
    const colors = menu.locator('app-color-selector .color-dot');
    await expect.poll(() => colors.count()).toBe(9);
    await screenshots(page, 'entry-menu-colors');
    const color = (await colors.nth(2).getAttribute('data-color'))!;
    await colors.nth(2).click();
    await expect.poll(async () => (await stored()).find((t) => t.players[0] === 'Ute Falk')?.color).toBe(color);
    await menu.getByTestId('entry-menu-close').locator('button').click();
    await menu.waitFor({ state: 'detached' });

    // edit: the second player becomes another name
    await openMenu();
    await expect.poll(() => menu.getByTestId('current-color').count()).toBe(1);
    await menu.locator('[data-action="edit"]').click();
    const dialog = page.getByTestId('edit-entry-dialog');
    await dialog.waitFor();
    const second = dialog.locator('[data-row="1"] .autocomplete-input');
    await expect.poll(() => second.inputValue()).toBe('Vera Haas');
    await second.fill('');
    await second.pressSequentially('Wanda Ilg');
    await second.press('Enter');
    await dialog.getByTestId('edit-save').locator('button').click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(async () => (await stored()).map((t) => t.players)).toContainEqual(['Ute Falk', 'Wanda Ilg']);
    await expect.poll(() => rowNames(rows)).toEqual(['Jan Roth / Kai Wendt', 'Ute Falk / Wanda Ilg']);

    // remove: the dialog's discipline row ticked, the entry is taken out of play (deactivated)
    await openMenu();
    await menu.locator('[data-action="remove"]').click();
    const remove = page.getByTestId('remove-entry-dialog');
    await remove.waitFor();
    await expect.poll(() => remove.getByTestId('remove-row').count()).toBe(1);
    await remove.getByTestId('remove-row').locator('input[type="checkbox"]').check({ force: true });
    await remove.getByTestId('remove-save').locator('button').click();
    await remove.waitFor({ state: 'detached' });
    const deactivated = async () =>
      readLog(MENU, await storedLog(page, database, MENU), (reader) => {
        const discipline = reader.disciplinesByTournament(MENU)[0];
        return reader
          .deactivatedEntryIdsByDiscipline([discipline._id])
          .map((id) => reader.entryDisplayName(reader.entryById(id)));
      });
    await expect.poll(deactivated).toEqual(['Ute Falk / Wanda Ilg']);
    await expect.poll(() => ute.locator('.state-icon').count()).toBe(1);
    expect(errors).toEqual([]);
  });
});
