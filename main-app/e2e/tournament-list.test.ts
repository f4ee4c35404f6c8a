// The tournament list in the built app against the local service: create and set up a
// tournament, reload it, open check-in, export, delete and import it again, run the challenger
// wizard, and switch full screen on and off.
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';

const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');

const field = (page: Page, name: string) => page.locator(`zel-text-field[formcontrolname="${name}"] input`);
const numberSelect = (page: Page | Locator, name: string) =>
  page.locator(`zel-number-select[formcontrolname="${name}"]`);

/** Chooses a number in a number select. */
async function chooseNumber(page: Page, select: Locator, value: number): Promise<void> {
  await select.locator('mat-select').click();
  await page.getByRole('option', { name: new RegExp(`^${value}(\\D|$)`) }).click();
  await page.locator('.cdk-overlay-pane mat-option').first().waitFor({ state: 'detached' });
}

/** The number a number select shows (its option label may follow). */
const shownNumber = async (select: Locator) => Number.parseInt(await select.locator('mat-select').innerText(), 10);

/** Chooses an option by its text in a select of the kit. */
async function chooseOption(page: Page, select: Locator, text: string): Promise<void> {
  await select.locator('mat-select').click();
  await page.getByRole('option', { name: text, exact: true }).click();
  await page.locator('.cdk-overlay-pane mat-option').first().waitFor({ state: 'detached' });
}

const rowByName = (page: Page, name: string) =>
  page.getByTestId('tournament-row').filter({ has: page.getByTestId('row-name').getByText(name, { exact: true }) });

const tournamentIdOf = (page: Page) => decodeURIComponent(new URL(page.url()).pathname.split('/')[1]);

describe('tournament list in Chromium with the local service', () => {
  const service = withLocalService();
  let session: E2eSession;
  let page: Page;
  let downloads: string;
  let tournamentId = '';
  let dumpPath = '';

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    downloads = mkdtempSync(join(tmpdir(), 'zel-e2e-downloads-'));
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
    await service.control('users', { email: 'organiser@example.org', password: 'Organiser-pass-1', groups: ['ravk'] });
    page = await session.context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(session.baseUrl + '/login');
    await field(page, 'username').fill('organiser@example.org');
    await field(page, 'password').fill('Organiser-pass-1');
    await page.locator('zel-button.main-action button').click();
    await page.getByTestId('new-tournament').waitFor();
  });
  afterAll(async () => {
    await session?.close();
    rmSync(downloads, { recursive: true, force: true });
  });

  it('creates a tournament and sets its name, date and courts', async () => {
    expect(new URL(page.url()).pathname).toBe('/list');
    await page.getByTestId('new-tournament').click();
    await page.waitForURL(/\/settings\/info$/);
    tournamentId = tournamentIdOf(page);
    expect(tournamentId).toMatch(/^zel:[0-9A-Za-z]{13}$/);
    await field(page, 'name').fill('Spring Cup <b>2027</b>');
    const date = page.locator('zel-datepicker[formcontrolname="startTime"] input');
    await date.fill('4/18/2027');
    await date.blur();
    await chooseNumber(page, numberSelect(page, 'numTablesPlanned'), 4);
    await page.screenshot({ path: join(SCREENSHOTS, 'tournament-settings-info.png') });
    await page.getByTestId('to-settings').click();
    await page.waitForURL(/\/settings\/settings$/);
  });

  it('chooses swiss with 5 pre-drawn rounds and 7 goals, saves, and finds it all after a reload', async () => {
    await page.locator('.mv-mode-card[data-mode="swiss"]').click();
    await page.getByTestId('mode-header').waitFor();
    await page.locator('zel-checkbox[formcontrolname="preDrawMatches"] input').check();
    await expect.poll(() => shownNumber(numberSelect(page, 'numRoundsPlanned'))).toBe(5);
    const goals = page.locator('[data-section="GOALS"]');
    await goals.locator('mat-radio-button').nth(1).locator('input').check();
    await chooseNumber(page, goals.getByTestId('num-points'), 7);
    await page.screenshot({ path: join(SCREENSHOTS, 'tournament-settings-disciplines.png') });
    await page.getByTestId('settings-save').click();
    await page.locator('.zel-snackbar').first().waitFor();

    await page.reload();
    await page.getByTestId('mode-header').waitFor();
    await expect.poll(() => page.getByTestId('mode-header').innerText()).toContain('Swiss System');
    await expect
      .poll(() => page.locator('zel-checkbox[formcontrolname="preDrawMatches"] input').isChecked())
      .toBe(true);
    await expect.poll(() => shownNumber(numberSelect(page, 'numRoundsPlanned'))).toBe(5);
    const goals2 = page.locator('[data-section="GOALS"]');
    await expect.poll(() => goals2.locator('mat-radio-button').nth(1).locator('input').isChecked()).toBe(true);
    await expect.poll(() => shownNumber(goals2.getByTestId('num-points'))).toBe(7);
    await page.locator('a.nav-link').first().click();
    await page.waitForURL(/\/settings\/info$/);
    await expect.poll(() => field(page, 'name').inputValue()).toBe('Spring Cup <b>2027</b>');
    await expect
      .poll(() => page.locator('zel-datepicker[formcontrolname="startTime"] input').inputValue())
      .toBe('4/18/2027');
    await expect.poll(() => shownNumber(numberSelect(page, 'numTablesPlanned'))).toBe(4);
    await page.getByTestId('to-settings').click();
    await page.waitForURL(/\/settings\/settings$/);
  });

  it('opens check-in with Add participants; the list row shows check-in, swiss and the name as text', async () => {
    await page.getByTestId('add-participants').click();
    await page.waitForURL(new RegExp(`/entries/check-in$`));
    expect(tournamentIdOf(page)).toBe(tournamentId);
    await page.locator('.app-sidebar .logo, app-sidebar button.logo').first().click();
    await page.waitForURL(/\/list$/);
    const row = rowByName(page, 'Spring Cup <b>2027</b>');
    await row.waitFor();
    // The summary follows the stored transactions after the processor's quiet time.
    await expect.poll(async () => (await row.locator('zel-state-tag').innerText()).toLowerCase()).toContain('check-in');
    const line = row.getByTestId('discipline-line');
    await expect.poll(() => line.innerText()).toContain('Swiss System');
    await expect.poll(() => line.locator('zel-circle-mode-icon').count()).toBe(1);
    await expect.poll(() => row.locator('b').count()).toBe(0);
    await page.screenshot({ path: join(SCREENSHOTS, 'tournament-list-light.png') });
    await page.evaluate(() => document.documentElement.classList.add('zel-dark'));
    await page.screenshot({ path: join(SCREENSHOTS, 'tournament-list-dark.png') });
    await page.evaluate(() => document.documentElement.classList.remove('zel-dark'));
  });

  it('downloads the dump, deletes the tournament and imports it again, which opens on its entries', async () => {
    const row = rowByName(page, 'Spring Cup <b>2027</b>');
    await row.getByTestId('export').click();
    const [download] = await Promise.all([page.waitForEvent('download'), row.getByTestId('export-Dump').click()]);
    expect(download.suggestedFilename()).toBe('Spring_Cup__b_2027__b__database-dump.json');
    dumpPath = join(downloads, download.suggestedFilename());
    await download.saveAs(dumpPath);
    const dump = JSON.parse(readFileSync(dumpPath, 'utf8')) as { transactions: Array<{ tournamentId: string }> };
    expect(dump.transactions.length).toBeGreaterThan(1);
    expect(dump.transactions.every((t) => t.tournamentId === tournamentId)).toBe(true);

    await row.getByTestId('delete').click();
    await row.getByTestId('confirm-delete').click();
    await row.waitFor({ state: 'detached' });

    // The upload button of the hidden developer buttons shows while Alt is held.
    await page.keyboard.down('Alt');
    await page.getByTestId('dev-upload').click();
    await page.keyboard.up('Alt');
    await page.locator('app-import-tournament-dialog input[type="file"]').setInputFiles(dumpPath);
    await page.locator('app-import-tournament-dialog').waitFor({ state: 'detached' });
    const back = rowByName(page, 'Spring Cup <b>2027</b>');
    await back.waitFor();
    await back.click();
    await page.waitForURL(new RegExp(`/entries/check-in$`));
    expect(tournamentIdOf(page)).toBe(tournamentId);
  });

  it('switches full screen from the tournament menu and follows an exit made by the browser, as with Escape', async () => {
    await page.goto(`${session.baseUrl}/${encodeURIComponent(tournamentId)}/settings/info`);
    await page.getByTestId('overflow-trigger').click();
    const entry = page.getByTestId('menu-fullscreen');
    await expect.poll(() => entry.innerText()).toMatch(/^fullscreen\s+Full screen$/);
    await entry.click();
    await expect.poll(() => page.evaluate(() => document.fullscreenElement !== null)).toBe(true);
    await page.getByTestId('overflow-trigger').click();
    await expect
      .poll(() => page.getByTestId('menu-fullscreen').innerText())
      .toMatch(/^fullscreen_exit\s+Exit full screen$/);
    await page.keyboard.press('Escape');
    await page.locator('.mat-mdc-menu-panel').waitFor({ state: 'detached' });
    // Headless Chromium leaves Escape to the page; the browser's own exit is the same document event.
    await page.evaluate(() => document.exitFullscreen());
    await expect.poll(() => page.evaluate(() => document.fullscreenElement !== null)).toBe(false);
    await page.getByTestId('overflow-trigger').click();
    await expect.poll(() => page.getByTestId('menu-fullscreen').innerText()).toMatch(/^fullscreen\s+Full screen$/);
    await page.keyboard.press('Escape');
  });

  it('runs the challenger wizard: mixed seniors become "Senioren Mixed" / "SM", limit 32 on 8 courts', async () => {
    await page.goto(session.baseUrl + '/list');
    await page.getByTestId('create-ravk-challenger').click();
    await page.waitForURL(/\/wizard\/ravk-challenger\/settings$/);
    const wizardId = tournamentIdOf(page);
    await field(page, 'name').fill('Challenger Nord');
    await chooseNumber(page, page.getByTestId('wizard-courts'), 8);
    await chooseNumber(page, page.getByTestId('wizard-num-disciplines'), 2);
    const first = page.getByTestId('wizard-discipline-0');
    await chooseOption(page, first.getByTestId('wizard-gender'), 'Mixed');
    await chooseOption(page, first.getByTestId('wizard-category'), 'Seniors');
    await first.getByTestId('wizard-max-entries').locator('mat-select').click();
    const options = page.locator('.cdk-overlay-pane mat-option');
    await expect.poll(() => options.last().innerText()).toContain('32');
    await page.keyboard.press('Escape');
    await options.first().waitFor({ state: 'detached' });
    await page.screenshot({ path: join(SCREENSHOTS, 'tournament-wizard.png') });
    await page.getByTestId('wizard-save').click();
    await page.waitForURL(/\/list$/);
    const row = rowByName(page, 'Challenger Nord');
    await row.waitFor();
    await expect.poll(() => row.getByTestId('series').innerText()).toContain('RAVK-Challenger');

    await row.getByTestId('export').click();
    const [download] = await Promise.all([page.waitForEvent('download'), row.getByTestId('export-Dump').click()]);
    const path = join(downloads, 'wizard.json');
    await download.saveAs(path);
    const text = readFileSync(path, 'utf8');
    const dump = JSON.parse(text) as { transactions: Array<{ tournamentId: string }> };
    expect(dump.transactions.every((t) => t.tournamentId === wizardId)).toBe(true);
    expect(text).toContain('"Senioren Mixed"');
    expect(text).toContain('"SM"');
    expect(text).toContain('"preRegistrationLimit": 32');
  });
});
