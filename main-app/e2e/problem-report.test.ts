// Uncaught errors and problem reports in the built app: one toast and one log entry per
// error, the report zip downloaded signed out, uploaded signed in to the local service,
// saved locally when the upload fails, and the database probe's time-out.
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { strFromU8, unzipSync } from 'fflate';
import type { Download, Page, Request } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { painted, storedAppLogs } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';

const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');
const SUPPORT = 'support@localhost';

/** The environment's fields in the order of the file (optional ones where they apply). */
const ENVIRONMENT_KEYS_SIGNED_OUT = [
  'appName',
  'appVersion',
  'buildNumber',
  'buildTime',
  'sport',
  'featureFlags',
  'devMode',
  'language',
  'url',
  'fullUrl',
  'userAgent',
  'os',
  'platform',
  'screen',
  'online',
  'displayMode',
  'storageEstimate',
  'machineId',
  'sync',
  'userSettings',
  'indexedDb',
  'hasTournamentDump',
  'lastError',
  'timestamp',
  'timezone',
];
const ENVIRONMENT_KEYS_SIGNED_IN = [
  ...ENVIRONMENT_KEYS_SIGNED_OUT.slice(0, ENVIRONMENT_KEYS_SIGNED_OUT.indexOf('machineId') + 1),
  'user',
  ...ENVIRONMENT_KEYS_SIGNED_OUT.slice(ENVIRONMENT_KEYS_SIGNED_OUT.indexOf('machineId') + 1),
];

interface Environment {
  [key: string]: unknown;
  url: string;
  lastError?: { name: string; message: string; url: string };
  indexedDb?: { name: string; version: number; stores: { name: string; count: number }[]; error?: string }[];
  user?: { email?: string };
}

/** Throws `message` as an uncaught promise rejection inside the page. */
const rejectUncaught = (page: Page, message: string) =>
  page.evaluate((text) => {
    setTimeout(() => void Promise.reject(new Error(text)), 0);
  }, message);

const storedLogs = storedAppLogs;

const errorEntries = async (page: Page, message: string) =>
  (await storedLogs(page)).filter((e) => e.level === 'error' && e.message.startsWith(message));

const dialog = (page: Page) => page.locator('app-error-report-dialog');

/** Raises an uncaught error and opens the problem report from its toast. */
async function openReportFromToast(page: Page, message: string): Promise<void> {
  await rejectUncaught(page, message);
  const toast = page.locator('.zel-snackbar.error', { hasText: message });
  await toast.waitFor();
  await toast.getByRole('button', { name: 'Report a problem' }).click();
  await dialog(page).waitFor();
}

async function describeProblem(page: Page, text: string): Promise<void> {
  await dialog(page).locator('zel-textarea[formcontrolname="description"] textarea').fill(text);
}

async function openPreview(page: Page): Promise<void> {
  await dialog(page).locator('details.preview summary').click();
  await dialog(page).locator('details.preview pre.environment').waitFor();
}

const previewEnvironment = async (page: Page): Promise<Environment> =>
  JSON.parse(await dialog(page).locator('pre.environment').innerText()) as Environment;

async function readZip(download: Download): Promise<Record<string, string>> {
  // The browser runs apart from the test: the download is copied here first.
  const dir = mkdtempSync(join(tmpdir(), 'zel-e2e-report-'));
  const path = join(dir, download.suggestedFilename() || 'report.zip');
  await download.saveAs(path);
  const entries = unzipSync(new Uint8Array(readFileSync(path)));
  rmSync(dir, { recursive: true, force: true });
  return Object.fromEntries(Object.entries(entries).map(([name, bytes]) => [name, strFromU8(bytes)]));
}

async function screenshotBoth(page: Page, name: string): Promise<void> {
  for (const dark of [false, true]) {
    await page.evaluate((on) => document.documentElement.classList.toggle('zel-dark', on), dark);
    await painted(page);
    await dialog(page).screenshot({ path: join(SCREENSHOTS, `${name}-${dark ? 'dark' : 'light'}.png`) });
  }
  await page.evaluate(() => document.documentElement.classList.remove('zel-dark'));
}

const field = (page: Page, name: string) => page.locator(`zel-text-field[formcontrolname="${name}"] input`);

describe('uncaught errors and problem reports in Chromium', () => {
  const service = withLocalService();
  let session: E2eSession;

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    // On disk, as for the app's users: the stuck database is listed at the version of its upgrade.
    session = await openSession({ configRewrites: localServiceRewrites(service.url), profileOnDisk: true });
  });
  afterAll(async () => {
    await session?.close();
  });
  afterEach(async () => {
    for (const page of session.context.pages()) {
      await page.evaluate(() => localStorage.clear()).catch(() => undefined);
      await page.close();
    }
  });

  async function signedOutPage(): Promise<Page> {
    const page = await session.context.newPage();
    // As a user arrives: the start address, then the sign-in page it leads to.
    await page.goto(session.baseUrl + '/');
    await page.waitForURL('**/login');
    await page.locator('app-login-form form.login').waitFor();
    return page;
  }

  async function signedInPage(email: string, password: string): Promise<{ page: Page; token: () => Promise<string> }> {
    await service.control('users', { email, password });
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + '/login');
    await field(page, 'username').fill(email);
    await field(page, 'password').fill(password);
    await page.locator('zel-button.main-action button').click();
    await page.getByTestId('new-tournament').waitFor();
    const token = () =>
      page.evaluate(() => {
        const key = Object.keys(localStorage).find(
          (k) => k.startsWith('CognitoIdentityServiceProvider.') && k.endsWith('.accessToken'),
        );
        return key ? localStorage.getItem(key)! : '';
      });
    return { page, token };
  }

  it('shows one toast and writes one log entry for an uncaught rejection', async () => {
    const page = await signedOutPage();
    const message = 'The court display lost its connection';
    await rejectUncaught(page, message);
    await page.locator('.zel-snackbar.error', { hasText: message }).waitFor();
    // The store writes its entries in order, a batch a second: once the entry of a later error is
    // stored, a second entry of the first one would be stored too.
    await expect.poll(async () => (await errorEntries(page, message)).length).toBe(1);
    await expect.poll(() => page.locator('.zel-snackbar.error').count()).toBe(1);
    const later = 'A later error, logged after the first';
    await rejectUncaught(page, later);
    await expect.poll(async () => (await errorEntries(page, later)).length).toBe(1);
    const entries = await errorEntries(page, message);
    expect(entries).toHaveLength(1);
    expect(entries[0].loggerName).toBe('[GlobalErrorHandler]'.padEnd(22));
  });

  it('downloads the report zip when signed out, with the description, environment and log', async () => {
    const page = await signedOutPage();
    const message = 'The seeding list could not be read';
    await openReportFromToast(page, message);
    await expect.poll(() => dialog(page).locator('.not-logged-in').count()).toBe(1);
    await expect.poll(() => dialog(page).locator('zel-button.send').innerText()).toBe('Download report');
    const description = 'The seeding list vanished after the import.';
    await describeProblem(page, description);
    await screenshotBoth(page, 'error-report-form');
    await openPreview(page);
    await screenshotBoth(page, 'error-report-preview');

    const downloading = page.waitForEvent('download');
    await dialog(page).locator('zel-button.send button').click();
    const download = await downloading;
    const files = await readZip(download);
    expect(Object.keys(files).sort()).toEqual(['description.txt', 'environment.json', 'logs.txt']);
    expect(files['description.txt']).toBe(description);
    const environment = JSON.parse(files['environment.json']) as Environment;
    expect(Object.keys(environment)).toEqual(ENVIRONMENT_KEYS_SIGNED_OUT);
    expect(environment).toMatchObject({
      appName: 'Morvalen 3',
      sport: 'table_soccer',
      language: 'en',
      url: '/login',
      fullUrl: session.baseUrl + '/login',
      online: true,
      displayMode: 'browser',
      os: { name: 'Linux', family: 'Unix', version: 'Unknown' },
      hasTournamentDump: false,
      timezone: 'UTC',
      lastError: { name: 'Error', message, url: session.baseUrl + '/login' },
    });
    expect(environment['machineId']).toBe(await page.evaluate(() => localStorage.getItem('zelsync_machine_id')));
    expect(environment.indexedDb!.map((db) => db.name)).toContain('zel-logs');
    expect(download.suggestedFilename()).toBe(`${String(environment['timestamp']).slice(0, 10)}-morvalen_3-report.zip`);
    // The error reached the log the report carries, in the text export's form.
    expect(files['logs.txt']).toMatch(
      new RegExp(`^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - ERROR \\[GlobalErrorHandler\\] +${message}`, 'm'),
    );

    const outcome = dialog(page).locator('p.outcome');
    await outcome.waitFor();
    await expect.poll(() => outcome.innerText()).toBe(`The report was saved. Please send the file to ${SUPPORT}.`);
    await expect.poll(() => dialog(page).locator('zel-dialog-actions zel-button').count()).toBe(1);
    await screenshotBoth(page, 'error-report-outcome');
  });

  it('lists a database whose upgrade never ends with the time-out, and the others normally', async () => {
    const page = await signedOutPage();
    // A database at version 1, then an upgrade to 2 that keeps its transaction busy forever
    // (the browser lists it at the version it is being upgraded to).
    await page.evaluate(
      () =>
        new Promise<void>((resolve, reject) => {
          const first = indexedDB.open('zel-stuck', 1);
          first.onupgradeneeded = () => first.result.createObjectStore('items');
          first.onerror = () => reject(first.error);
          first.onsuccess = () => {
            first.result.close();
            const second = indexedDB.open('zel-stuck', 2);
            second.onupgradeneeded = () => {
              const store = second.transaction!.objectStore('items');
              const spin = () => {
                store.get(0).onsuccess = spin;
              };
              spin();
              resolve();
            };
          };
        }),
    );
    await openReportFromToast(page, 'The stuck database');
    const started = Date.now();
    await openPreview(page);
    expect(Date.now() - started).toBeGreaterThanOrEqual(2900);
    const databases = (await previewEnvironment(page)).indexedDb!;
    expect(databases.find((db) => db.name === 'zel-stuck')).toEqual({
      name: 'zel-stuck',
      version: 2,
      stores: [],
      error: 'timed out after 3000ms',
    });
    const logs = databases.find((db) => db.name === 'zel-logs')!;
    expect(logs.error).toBeUndefined();
    expect(logs.stores.map((s) => s.name)).toEqual(['logBlocks']);
  });

  it('uploads the report signed in: the service gets the bare token and every field', async () => {
    const { page, token } = await signedInPage('reporter@example.org', 'Reporter-pass-1');
    const before = (await service.control<unknown[]>('reports')).length;
    const uploads: Request[] = [];
    page.on('request', (r) => {
      if (r.url().endsWith('/bug-reports') && r.method() === 'POST') uploads.push(r);
    });
    const message = 'The round could not be drawn';
    await openReportFromToast(page, message);
    await expect.poll(() => dialog(page).locator('zel-button.send').innerText()).toBe('Send report');
    await expect.poll(() => dialog(page).locator('.not-logged-in').count()).toBe(0);
    const description = '  Drawing round 3 failed at once.  ';
    await describeProblem(page, description);
    await dialog(page).locator('zel-button.send button').click();
    const outcome = dialog(page).locator('p.outcome');
    await outcome.waitFor();

    const reports = await service.control<
      {
        ticketNumber: string;
        accountEmail: string;
        fields: Record<string, string>;
        fileName: string;
        fileBase64: string;
      }[]
    >('reports');
    expect(reports).toHaveLength(before + 1);
    const report = reports[reports.length - 1];
    await expect
      .poll(() => outcome.innerText())
      .toBe(`Thank you! Your report was received as ticket ${report.ticketNumber}. Questions? Write to ${SUPPORT}.`);
    expect(uploads).toHaveLength(1);
    const headers = await uploads[0].allHeaders();
    expect(headers['authorization']).toBe(await token());
    expect(headers['authorization']).not.toMatch(/^Bearer /i);
    expect(headers['auth']).toBeUndefined();

    expect(report.accountEmail).toBe('reporter@example.org');
    expect(report.fileName).toBe('report.zip');
    expect(Object.keys(report.fields).sort()).toEqual(
      ['appVersion', 'description', 'email', 'environment', 'language', 'sport'].sort(),
    );
    const environment = JSON.parse(report.fields['environment']) as Environment;
    expect(report.fields).toMatchObject({
      description: description.trim(),
      email: 'reporter@example.org',
      language: 'en',
      sport: 'table_soccer',
      appVersion: environment['appVersion'],
    });
    expect(Object.keys(environment)).toEqual(ENVIRONMENT_KEYS_SIGNED_IN);
    expect(environment.user!.email).toBe('reporter@example.org');
    expect(environment.url).toBe('/list');
    const zipped = unzipSync(new Uint8Array(Buffer.from(report.fileBase64, 'base64')));
    expect(Object.keys(zipped).sort()).toEqual(['description.txt', 'environment.json', 'logs.txt']);
    expect(strFromU8(zipped['description.txt'])).toBe(description.trim());
    expect(JSON.parse(strFromU8(zipped['environment.json']))).toEqual(environment);
  });

  it('saves the report locally when the upload answers 500', async () => {
    const { page } = await signedInPage('unlucky@example.org', 'Unlucky-pass-1');
    const before = (await service.control<unknown[]>('reports')).length;
    await openReportFromToast(page, 'The standings are empty');
    await describeProblem(page, 'The standings page shows nothing.');
    await service.control('fail-next', { path: '/bug-reports', status: 500 });
    const downloading = page.waitForEvent('download');
    await dialog(page).locator('zel-button.send button').click();
    const files = await readZip(await downloading);
    expect(files['description.txt']).toBe('The standings page shows nothing.');
    const outcome = dialog(page).locator('p.outcome');
    await outcome.waitFor();
    await expect
      .poll(() => outcome.innerText())
      .toBe(`The report could not be sent, so it was saved instead. Please send the file to ${SUPPORT}.`);
    expect(await service.control<unknown[]>('reports')).toHaveLength(before);
    await expect
      .poll(async () =>
        (await storedLogs(page)).some(
          (e) => e.level === 'warn' && e.message.startsWith('submit() upload failed, saving locally: '),
        ),
      )
      .toBe(true);
  });
});
