// The account pages in the built app against the local service: the result page with its logo and
// public page, API tokens and webhooks, messages, preferences, organisations and the registration
// import, with light and dark pictures of the pages and dialogs.
import { mkdirSync } from 'node:fs';
import { strFromU8, unzipSync } from 'fflate';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { storeLogInApp } from './app-log';
import { SCREENSHOTS, screenshots, signIn } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';
import { buildDefaultStageOptions } from '../engine/ts/src/index';
import { seedLog, seedPlayedSwiss } from './seed-log';

const CUP = 'zel:accountE2eCup1';
const IMPORT_CUP = 'zel:accountE2eImp1';
const ANA = { email: 'ana@example.org', password: 'Account-pass-1' };
// A 1 x 1 PNG.
const PNG = Buffer.from(
  '89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005000201a0e5a1a30000000049454e44ae426082',
  'hex',
);

interface Message {
  slug: string;
  tournamentId: string;
  stageId: string;
  entryIds?: string[];
  title: string;
}

describe('account and publishing', () => {
  const service = withLocalService();
  let session: E2eSession;
  let page: Page;
  let sub: string;
  let token = '';
  const errors: string[] = [];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    ({ sub } = await service.control<{ sub: string }>('users', ANA));
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
    await session.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.baseUrl });
    page = await session.context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    await page.setViewportSize({ width: 1280, height: 860 });
    await signIn(page, session.baseUrl, ANA);
  }, 120_000);
  afterAll(async () => {
    await session?.close();
  });

  const button = (selector: string) => page.locator(`${selector} button`).first();

  it('creates the result page "Club Night!" and uploads a light logo', async () => {
    await page.goto(session.baseUrl + '/account/results-page');
    const slug = page.locator('zel-text-field.slug input');
    await expect.poll(() => slug.isEnabled()).toBe(true);
    await slug.fill('Club Night!');
    await expect.poll(() => page.locator('.preview-slug').innerText()).toBe('club_night!');
    await page.locator('zel-text-field.name input').fill('Club Night!');
    await expect.poll(() => button('zel-button.save').isEnabled()).toBe(true);
    await button('zel-button.save').click();
    const link = page.locator('a.page-link');
    await link.waitFor();
    expect(await link.getAttribute('href')).toBe(`${service.url}/results/table_soccer/club_night!`);
    expect(await link.getAttribute('rel')).toBe('noopener noreferrer');
    expect(await slug.isDisabled()).toBe(true);
    await page.locator('mv-logo-upload').first().locator('input[type="file"]').setInputFiles({
      name: 'logo.png',
      mimeType: 'image/png',
      buffer: PNG,
    });
    await page.locator('mv-logo-upload').first().locator('.preview img').waitFor();
    await screenshots(page, 'app-result-page', 'account-result-page');
  });

  it('creates the API token "ci-bot": shown once and copied; the page then shows only its prefix', async () => {
    await page.goto(session.baseUrl + '/account/api');
    await button('section.tokens zel-button.add-token').click();
    const dialog = page.locator('app-add-api-token-dialog');
    await dialog.locator('zel-text-field input').fill('ci-bot');
    await button('app-add-api-token-dialog zel-button.create').click();
    const shown = dialog.locator('code.token');
    await shown.waitFor();
    token = (await shown.innerText()).trim();
    expect(token).toMatch(/^[A-Za-z0-9_-]{43,}$/);
    await screenshots(page, 'mat-dialog-container', 'account-api-token-dialog');
    await dialog.locator('zel-icon-button.copy button').click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe(token);
    await button('app-add-api-token-dialog zel-button.close').click();
    await dialog.waitFor({ state: 'detached' });
    await page.reload();
    const prefix = page.locator('.token-row .prefix');
    await prefix.waitFor();
    expect((await prefix.innerText()).trim()).toBe(`${token.slice(0, 8)}****`);
    expect(await page.content()).not.toContain(token);
  });

  it('adds a webhook typed without a scheme as https; disabled by the service it warns, logs and is enabled', async () => {
    await button('section.webhooks zel-button.add-webhook').click();
    const dialog = page.locator('app-add-webhook-dialog');
    await dialog.locator('zel-text-field[formcontrolname="name"] input').fill('Scores');
    const url = dialog.locator('zel-text-field[formcontrolname="url"] input');
    await url.fill('http://hooks.example.org/zel');
    await url.blur();
    await expect.poll(() => button('app-add-webhook-dialog zel-button.create').isDisabled()).toBe(true);
    await url.fill('hooks.example.org/zel');
    await dialog.locator('zel-text-field[formcontrolname="authToken"] input').fill('hook-secret-1');
    await screenshots(page, 'mat-dialog-container', 'account-webhook-dialog');
    await button('app-add-webhook-dialog zel-button.create').click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => page.locator('.webhook-row .url').innerText()).toBe('https://hooks.example.org/zel');
    expect(await page.locator('th.state').count()).toBe(0);

    const [hook] = await (
      await fetch(`${service.url}/table_soccer/user/${sub}/webhooks`, {
        headers: { Authorization: await accessToken() },
      })
    ).json();
    await service.control('webhook-disable', { webhookId: hook._id, lines: ['delivery failed: 503', 'disabled'] });
    await page.reload();
    await page.locator('.webhook-row zel-icon-button.warning').waitFor();
    await screenshots(page, 'app-api', 'account-api');
    await button('.webhook-row zel-icon-button.warning').click();
    const log = page.locator('app-show-webhook-errors-dialog pre.log');
    await expect.poll(() => log.innerText()).toBe('delivery failed: 503\ndisabled');
    await screenshots(page, 'mat-dialog-container', 'account-webhook-log');
    await button('app-show-webhook-errors-dialog zel-button.close').click();
    await button('.webhook-row zel-icon-button.enable').click();
    await expect.poll(() => page.locator('.webhook-row zel-icon-button.warning').count()).toBe(0);
    expect(await page.locator('th.state').count()).toBe(0);
  });

  /** The signed-in user's access token, as the app keeps it. */
  function accessToken(): Promise<string> {
    return page.evaluate(() => {
      const key = Object.keys(localStorage).find((k) => k.endsWith('.accessToken'));
      return key ? (localStorage.getItem(key) ?? '') : '';
    });
  }

  it('publishes a tournament shared in its settings: the public page shows name, logo and standings', async () => {
    const played = await seedPlayedSwiss(CUP, {
      sport: 'table_soccer',
      name: 'Friday Cup',
      courts: 2,
      players: 4,
      rounds: 1,
    });
    await storeLogInApp(page, `zel-database-${sub}`, played.log);
    await page.goto(`${session.baseUrl}/${encodeURIComponent(CUP)}/settings/info`);
    const toggle = page.locator(
      'zel-slide-toggle[formcontrolname="shareOnResultPage"] button, zel-slide-toggle[formcontrolname="shareOnResultPage"] input',
    );
    await toggle.first().waitFor();
    await toggle.first().click();
    await button('[data-testid="settings-save"]').click();
    const publicPage = await session.context.newPage();
    await expect
      .poll(
        async () => {
          await publicPage.goto(`${service.url}/results/table_soccer/club_night!`);
          return publicPage.locator('h2').allInnerTexts();
        },
        { interval: 1000 },
      )
      .toContain('Friday Cup');
    expect(await publicPage.locator('h1').innerText()).toBe('Club Night!');
    expect(await publicPage.locator('img.logo.light').evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(1);
    expect(await publicPage.locator('tbody tr').count()).toBe(4);
    await publicPage.screenshot({ path: `${SCREENSHOTS}/account-public-page.png` });
    await publicPage.close();
  });

  it('sends a message to All: the service records it with the slug and an empty stage once play is over', async () => {
    await page.goto(`${session.baseUrl}/${encodeURIComponent(CUP)}/messages`);
    const recipient = page.locator('zel-autocomplete.recipient input');
    await recipient.click();
    await page.locator('mat-option').first().click();
    await page.locator('zel-text-field.title input').fill('Final results');
    await page.locator('zel-textarea.message textarea').fill('Thanks for playing tonight!');
    await screenshots(page, 'app-messages', 'account-messages');
    await button('zel-button.send').click();
    await expect.poll(() => page.locator('zel-text-field.title input').inputValue()).toBe('');
    const messages = await service.control<Message[]>('messages');
    expect(messages).toEqual([
      expect.objectContaining({ slug: 'club_night!', tournamentId: CUP, title: 'Final results' }),
    ]);
    expect(messages[0].entryIds).toBeUndefined();
  });

  it('switches theme and language on the preferences page', async () => {
    await page.goto(session.baseUrl + '/account/preferences');
    await button('.theme-option[data-theme="dark"]')
      .or(page.locator('.theme-option[data-theme="dark"]'))
      .first()
      .click();
    await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('zel-dark'))).toBe(true);
    await page.locator('zel-select.language-select mat-select').click();
    await page.locator('mat-option', { hasText: 'Deutsch' }).click();
    await expect.poll(() => page.locator('app-preferences h2').first().innerText()).toBe('Darstellung');
    await page.screenshot({ path: `${SCREENSHOTS}/account-preferences-dark.png` });
    await page.locator('.theme-option[data-theme="light"]').click();
    await page.locator('zel-select.language-select mat-select').click();
    await page.locator('mat-option', { hasText: 'English' }).click();
    await expect.poll(() => page.locator('app-preferences h2').first().innerText()).toBe('Appearance');
    await page.screenshot({ path: `${SCREENSHOTS}/account-preferences-light.png` });
  });

  it('joins an organisation after the consent and shows the member tag', async () => {
    await page.goto(session.baseUrl + '/account/organizations');
    const card = page.locator('.organization-card[data-organization="velkor"]');
    await button('.organization-card[data-organization="velkor"] zel-button.join').click();
    const dialog = page.locator('app-join-organization-dialog');
    await expect.poll(() => button('app-join-organization-dialog zel-button.confirm').isDisabled()).toBe(true);
    await screenshots(page, 'mat-dialog-container', 'account-join-dialog');
    await dialog.locator('.consent-box').check();
    await button('app-join-organization-dialog zel-button.confirm').click();
    await card.locator('.member-tag').waitFor();
    await screenshots(page, 'app-organizations', 'account-organizations');
    await page.goto(session.baseUrl + '/account/info');
    await screenshots(page, 'app-account', 'account-info');
  });

  it('imports three registrations as a qvr user, and nothing new the second time', async () => {
    const qvr = { email: 'qvr@example.org', password: 'Account-pass-2' };
    const { sub: qvrSub } = await service.control<{ sub: string }>('users', { ...qvr, groups: ['qvr'] });
    const other = await session.context.newPage();
    await other.goto(session.baseUrl + '/list');
    await other.evaluate(() => localStorage.clear());
    await page.close();
    page = other;
    await signIn(page, session.baseUrl, qvr);
    const { log } = await seedLog(IMPORT_CUP, async ({ manager, step }) => {
      await step(() => manager.createTournament('table_soccer', { name: 'Import Cup' }));
      await step(() => manager.prepareForCheckIn(2));
      await step(() =>
        manager.addDisciplineWithStage(
          'Mixed Doubles',
          'MD',
          'Swiss',
          'team_name',
          'swiss',
          buildDefaultStageOptions(),
          {},
        ),
      );
    });
    await storeLogInApp(page, `zel-database-${qvrSub}`, log);
    await service.control('registrations', {
      tournamentId: IMPORT_CUP,
      participants: [
        { _id: 'r1', type: 'team', name: 'Kickers', hasExternalPlayers: true },
        { _id: 'r2', type: 'team', name: 'Rollers', hasExternalPlayers: true },
        { _id: 'r3', type: 'team', name: 'Spinners', hasExternalPlayers: true },
      ],
    });
    await page.goto(`${session.baseUrl}/${encodeURIComponent(IMPORT_CUP)}/entries/check-in`);
    const importFound = async (expected: string) => {
      await button('[data-testid="import-registrations"]').click();
      const mixed = page.locator('app-import-registrations-dialog [data-group="mixed"]');
      await expect.poll(() => mixed.locator('.found-new').innerText()).toBe(expected);
      if (expected.includes('3')) await screenshots(page, 'mat-dialog-container', 'account-import-registrations');
      await button('app-import-registrations-dialog zel-button.import').click();
      await page.locator('app-import-registrations-dialog').waitFor({ state: 'detached' });
    };
    const listed = () => Promise.all(['Kickers', 'Rollers', 'Spinners'].map((name) => page.getByText(name).count()));
    await importFound('Found 3 new ones');
    // The second dialog is opened once the three are in the list: it compares with what the
    // tournament holds when it opens. The first change of this tournament, stored only here so
    // far, uploads it in full, and the page stays as it is.
    await expect.poll(async () => (await listed()).every((count) => count > 0)).toBe(true);
    const first = await listed();
    await importFound('Found 0 new ones');
    expect(await listed()).toEqual(first);
  });

  it('sends a problem report with neither secret in it', async () => {
    await page.locator('app-sidebar .report-item button').click();
    const dialog = page.locator('app-error-report-dialog');
    await dialog.locator('zel-textarea[formcontrolname="description"] textarea').fill('Account pages checked');
    await expect.poll(() => dialog.locator('zel-button.send').innerText()).toBe('Send report');
    await dialog.locator('zel-button.send button').click();
    await dialog.locator('p.outcome').waitFor();
    const [report] = await service.control<Array<{ fileBase64: string | null; fields: object }>>('reports');
    const files = unzipSync(Buffer.from(report.fileBase64 ?? '', 'base64'));
    const text =
      Object.values(files)
        .map((bytes) => strFromU8(bytes))
        .join('\n') + JSON.stringify(report.fields);
    expect(text).toContain('Account pages checked');
    expect(token).not.toBe('');
    expect(text).not.toContain(token);
    expect(text).not.toContain('hook-secret-1');
    expect(errors).toEqual([]);
  });
});
