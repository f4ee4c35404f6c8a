// What a newcomer met on a first tournament day, in Chromium with the local service: the names
// of the icon buttons, the sign-up link by keyboard, the empty list, no request for overrides
// a sport does not have, the refused public export, the prompt before a never stored
// tournament is unloaded and the petanque edition under its own loopback name.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page, Request } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

// @ts-expect-error plain ES module without types
import { editionAddress } from '../scripts/run-web.mjs';
import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';

const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');
const field = (page: Page, name: string) => page.locator(`[formcontrolname="${name}"] input`);

describe('a newcomer’s tournament day in Chromium', () => {
  const service = withLocalService();
  let session: E2eSession;
  let page: Page;
  const requests: Request[] = [];
  let downloads: string;

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    downloads = mkdtempSync(join(tmpdir(), 'zel-e2e-newcomer-'));
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
    await service.control('users', { email: 'newcomer@example.org', password: 'Newcomer-pass-1' });
    page = await session.context.newPage();
    page.on('request', (r) => requests.push(r));
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(session.baseUrl + '/login');
    await page.locator('app-login-form form.login').waitFor();
  });
  afterAll(async () => {
    await session?.close();
    rmSync(downloads, { recursive: true, force: true });
  });

  it('reaches the sign-up link with the keyboard and opens the sign-up form with Enter', async () => {
    const signUp = page.locator('app-login-form .to-signup');
    await expect.poll(() => signUp.evaluate((e) => e.tagName)).toBe('BUTTON');
    await field(page, 'username').focus();
    let reached = false;
    for (let i = 0; i < 12 && !reached; i++) {
      await page.keyboard.press('Tab');
      reached = await signUp.evaluate((e) => e === document.activeElement);
    }
    expect(reached).toBe(true);
    await page.keyboard.press('Enter');
    await page
      .locator('app-login-form form.signup, app-login-form [formcontrolname="passwordRepeat"]')
      .first()
      .waitFor();
    await page.goto(session.baseUrl + '/login');
    await field(page, 'username').fill('newcomer@example.org');
    await field(page, 'password').fill('Newcomer-pass-1');
    await page.locator('zel-button.main-action button').click();
    await page.getByTestId('new-tournament').waitFor();
  });

  it('says the list is empty, names the sidebar buttons and asks for no table soccer overrides', async () => {
    await expect
      .poll(() => page.getByTestId('list-empty').innerText())
      .toBe('No tournaments yet. Create one with "New tournament".');
    const names = await page
      .locator('app-sidebar button[aria-label]')
      .evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label')));
    expect(names).toEqual(expect.arrayContaining(['Tournaments', 'Player database', 'Account and settings']));
    await page.getByTestId('goto-player-db').hover();
    await expect.poll(() => page.locator('.mat-mdc-tooltip').first().innerText()).toBe('Player database');
    await page.screenshot({ path: join(SCREENSHOTS, 'newcomer-empty-list.png') });
    const urls = requests.map((r) => r.url());
    expect(urls.some((u) => u.includes('/i18n/shared/en.json'))).toBe(true);
    expect(urls.filter((u) => u.includes('sport-overrides'))).toEqual([]);
  });

  it('asks before a reload takes a never stored tournament, and no longer once it is saved', async () => {
    await page.getByTestId('new-tournament').click();
    await page.waitForURL(/\/settings\/info$/);
    await field(page, 'name').fill('Newcomer Cup');
    // the same limit for a paste: 5,000 characters are refused whole with the field's error
    await field(page, 'name').evaluate((input: HTMLInputElement) => {
      const data = new DataTransfer();
      data.setData('text/plain', 'x'.repeat(5000));
      input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await expect.poll(() => field(page, 'name').inputValue()).toBe('Newcomer Cup');
    await expect
      .poll(() => page.locator('zel-text-field mat-error').first().innerText())
      .toBe('The maximum length is exceeded');
    expect(await field(page, 'name').getAttribute('maxlength')).toBe('200');
    const prompts: string[] = [];
    page.once('dialog', (dialog) => {
      prompts.push(dialog.type());
      void dialog.dismiss();
    });
    // The dismissed prompt keeps the page: the reload never finishes, and is not awaited.
    void page.reload().catch(() => undefined);
    await expect.poll(() => prompts).toEqual(['beforeunload']);
    expect(await field(page, 'name').inputValue()).toBe('Newcomer Cup');
    await page.getByTestId('settings-save').click();
    await page.locator('.zel-snackbar').first().waitFor();
    page.once('dialog', (dialog) => {
      prompts.push('again');
      void dialog.dismiss();
    });
    await page.reload();
    await field(page, 'name').waitFor();
    expect(prompts).toEqual(['beforeunload']);
  });

  it('refuses the public export in the import dialog and says which file to import instead', async () => {
    await page.goto(session.baseUrl + '/list');
    const row = page.locator('[data-testid="tournament-row"]', { hasText: 'Newcomer Cup' });
    await row.waitFor();
    await row.getByTestId('export').click();
    const [download] = await Promise.all([page.waitForEvent('download'), row.getByTestId('export-Export').click()]);
    const path = join(downloads, download.suggestedFilename());
    await download.saveAs(path);
    expect(JSON.parse(readFileSync(path, 'utf8')).version).toBe(21);
    await page.keyboard.down('Alt');
    await page.getByTestId('dev-upload').click();
    await page.keyboard.up('Alt');
    await page.locator('app-import-tournament-dialog input[type="file"]').setInputFiles(path);
    const refusal = page.getByTestId('import-refusal');
    await expect.poll(() => refusal.innerText()).toContain('This is a public export ("Export (JSON)")');
    expect(await refusal.innerText()).toContain('"Database dump"');
    await page.screenshot({ path: join(SCREENSHOTS, 'import-refused.png') });
    writeFileSync(join(downloads, 'notes.txt'), 'hello');
    await page.locator('app-import-tournament-dialog input[type="file"]').setInputFiles(join(downloads, 'notes.txt'));
    await expect.poll(() => refusal.innerText()).toBe('notes.txt: Only .json files can be imported.');
  });
});

describe('make run EDITION=petanque', () => {
  let session: E2eSession;
  beforeAll(async () => {
    session = await openSession();
  });
  afterAll(async () => {
    await session?.close();
  });

  it('opens the petanque edition, Boulvia, under the address the run script prints', async () => {
    const port = new URL(session.baseUrl).port;
    const address: string = editionAddress('petanque', port);
    expect(address).toBe(`http://petanque.localhost:${port}/`);
    expect(editionAddress('table_soccer', port)).toBe(`http://127.0.0.1:${port}/`);
    const page = await session.context.newPage();
    const overrides: string[] = [];
    page.on('request', (r) => {
      if (r.url().includes('sport-overrides')) overrides.push(new URL(r.url()).pathname);
    });
    await page.goto(address);
    await expect.poll(() => page.title()).toBe('Boulvia');
    await expect.poll(() => overrides).toContain('/i18n/shared/sport-overrides/petanque/en.json');
    await page.screenshot({ path: join(SCREENSHOTS, 'petanque-edition.png') });
  });
});
