// The page frame, the changelog, the update banner and the boot in the built app against the
// local stand-in of the online and identity services.
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { painted } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';
import { skipWelcomeDialog } from './pages/welcome-dialog';
// @ts-expect-error plain ES module without types
import { startServer } from '../scripts/serve.mjs';

const DIST = join(import.meta.dirname, '..', 'dist', 'browser');
const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');
mkdirSync(SCREENSHOTS, { recursive: true });

const field = (page: Page, name: string) => page.locator(`zel-text-field[formcontrolname="${name}"] input`);

async function signIn(
  page: Page,
  session: E2eSession,
  username: string,
  password: string,
  override = '',
): Promise<void> {
  await page.goto(session.baseUrl + '/login');
  await field(page, 'username').fill(username);
  await field(page, 'password').fill(password);
  if (override) {
    // The acting-for field shows after Alt+Shift+D.
    await page.keyboard.press('Alt+Shift+KeyD');
    await field(page, 'userIdOverride').fill(override);
  }
  await page.locator('zel-button.main-action button').click();
  await page.waitForURL('**/list');
}

/** Light and dark screenshots of the page as it is now. */
async function screenshots(page: Page, name: string): Promise<void> {
  // The splash screen fades out over the first page for a moment after start.
  await page.locator('#startscreen').waitFor({ state: 'detached' });
  for (const dark of [false, true]) {
    await page.evaluate((d) => document.documentElement.classList.toggle('zel-dark', d), dark);
    await page.screenshot({ path: join(SCREENSHOTS, `${name}-${dark ? 'dark' : 'light'}.png`) });
  }
  await page.evaluate(() => document.documentElement.classList.remove('zel-dark'));
}

async function closeAll(session: E2eSession): Promise<void> {
  for (const page of session.context.pages()) {
    await page.evaluate(() => localStorage.clear()).catch(() => undefined);
    await page.close();
  }
}

/** The served app configuration with sign-in made optional (the frame is then reachable signed out). */
function optionalSignIn(): Record<string, string> {
  const sample = readdirSync(join(DIST, 'shared-assets', '0', 'app-configurations', 'table_soccer'));
  expect(sample).toContain('zel-app-config.json');
  const text = readFileSync(
    join(DIST, 'shared-assets', '0', 'app-configurations', 'table_soccer', 'zel-app-config.json'),
    'utf8',
  );
  const forced = text.match(/"forcedLogin":\s*true/)?.[0];
  expect(forced).toBeDefined();
  return { [forced!]: forced!.replace('true', 'false') };
}

describe('frame and boot with sign-in required', () => {
  const service = withLocalService();
  let session: E2eSession;

  beforeAll(async () => {
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
  });
  afterAll(async () => {
    await session?.close();
  });
  afterEach(() => closeAll(session));

  it('reports a redirected navigation for its target and again for the sign-in page', async () => {
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + '/list');
    await page.waitForURL('**/login');
    await page.locator('app-login-form form.login').waitFor();
    await screenshots(page, 'frame-sign-in');
    const commands = await page.evaluate(() => (window as unknown as { _paq: unknown[][] })._paq);
    const urls = commands.filter((c) => c[0] === 'setCustomUrl').map((c) => new URL(String(c[1])).pathname);
    expect(urls).toEqual(['/list', '/login']);
    expect(commands.filter((c) => c[0] === 'trackPageView')).toHaveLength(2);
  });

  it('removes the splash screen when the first navigation fails', async () => {
    const loginChunk = readdirSync(DIST).find(
      (f) => /\.js$/.test(f) && readFileSync(join(DIST, f), 'utf8').includes('"app-login"'),
    );
    expect(loginChunk).toBeDefined();
    const page = await session.context.newPage();
    await page.route(`**/${loginChunk}`, (route) => route.abort('failed'));
    const errors: string[] = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await page.goto(session.baseUrl + '/list');
    await page.waitForSelector('#startscreen', { state: 'detached' });
    await expect.poll(() => page.locator('app-login').count()).toBe(0);
  });

  it('shows the not-main-tab page in a second tab', async () => {
    const first = await session.context.newPage();
    await first.goto(session.baseUrl + '/login');
    await first.locator('app-login-form form.login').waitFor();
    const second = await session.context.newPage();
    await second.goto(session.baseUrl + '/list');
    await second.waitForURL('**/not-main-tab');
    await second.locator('app-not-main-tab zel-markdown').waitFor();
    await second.waitForSelector('#startscreen', { state: 'detached' });
    await screenshots(second, 'frame-not-main-tab');
  });

  it("keeps an administrator's acting-for id over a reload", async () => {
    await service.control('users', { email: 'admin@example.org', password: 'Admin-pass-1', groups: ['admin'] });
    const page = await session.context.newPage();
    // The synchronisation handshakes (sent by long polling or on the socket): each carries the
    // token and, while acting for someone, that user's id.
    let handshakes: string[] = [];
    const note = (payload: string | null | undefined) => {
      const text = String(payload ?? '');
      if (text.includes('"token":')) handshakes.push(text.match(/"userIdOverride":"([^"]*)"/)?.[1] ?? '(none)');
    };
    page.on('request', (request) => note(request.postData()));
    page.on('websocket', (ws) => ws.on('framesent', ({ payload }) => note(String(payload))));
    await signIn(page, session, 'admin@example.org', 'Admin-pass-1', 'acted-for-user');
    await expect.poll(() => handshakes.length).toBeGreaterThan(0);
    expect(new Set(handshakes)).toEqual(new Set(['acted-for-user']));

    handshakes = [];
    await page.reload();
    await page.waitForSelector('#startscreen', { state: 'detached' });
    expect(new URL(page.url()).pathname).toBe('/list');
    await expect.poll(() => handshakes.length).toBeGreaterThan(0);
    expect(new Set(handshakes)).toEqual(new Set(['acted-for-user']));
    // The stored account keeps its own id: acting for someone belongs to this tab.
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem('zel_user')))!);
    expect(stored._id).not.toBe('acted-for-user');
  });

  it('shows the avatar with a sign-out menu for a signed-in user', async () => {
    await service.control('users', { email: 'frame@example.org', password: 'Frame-pass-1' });
    const page = await session.context.newPage();
    await signIn(page, session, 'frame@example.org', 'Frame-pass-1');
    await page.goto(session.baseUrl + '/account');
    await page.locator('app-sidebar zel-gravatar-icon img').waitFor();
    await expect.poll(() => page.locator('app-sidebar .login-item').count()).toBe(0);
    await expect.poll(() => page.locator('app-sidebar mv-logo').count()).toBe(1);
    await page.waitForSelector('#startscreen', { state: 'detached' });
    await screenshots(page, 'frame');
    await page.locator('app-sidebar .avatar-button').click();
    const logout = page.locator('.user-menu-item');
    await logout.waitFor();
    expect((await logout.innerText()).trim()).toContain('Sign out');
    await logout.click();
    await page.waitForURL('**/login');
    await expect.poll(() => page.evaluate(() => localStorage.getItem('zel_user'))).toBeNull();
  });

  it("opens the changelog with the service's versions; the version mark goes once it was opened", async () => {
    await service.control('users', { email: 'news@example.org', password: 'News-pass-1' });
    const page = await session.context.newPage();
    await signIn(page, session, 'news@example.org', 'News-pass-1');
    await page.goto(session.baseUrl + '/list');
    await page.locator('.new-version-dot').waitFor();
    await page.locator('zel-changelog-link button').click();
    const dialog = page.locator('zel-changelog-modal');
    await dialog.locator('.version').first().waitFor();
    await expect
      .poll(() => dialog.locator('.version-name').allInnerTexts())
      .toEqual(['Version 0.2.0', 'Version 0.1.0']);
    const first = dialog.locator('.version').first();
    const headings = (await first.locator('.block h4').allTextContents()).map((t) => t.replace(/\s+/g, ' ').trim());
    expect(headings).toEqual([
      'infoInformation',
      'star_borderNew Features',
      'keyboard_double_arrow_upImprovements',
      'bug_reportBug Fixes',
    ]);
    await expect.poll(() => first.locator('.newFeatures strong').innerText()).toBe('Synchronisation');
    await expect.poll(() => dialog.locator('.version').nth(1).locator('.block').count()).toBe(1);
    await expect.poll(() => dialog.locator('img.empty-state').getAttribute('alt')).toBe('Morvalen Alpha');
    expect(
      await dialog.locator('img.empty-state').evaluate((img: HTMLImageElement) => img.naturalWidth),
    ).toBeGreaterThan(0);
    await screenshots(page, 'frame-changelog');
    await dialog.locator('.close button').click();
    await expect.poll(() => page.locator('.new-version-dot').count()).toBe(0);
    await page.reload();
    await page.locator('zel-changelog-link button').waitFor();
    await expect.poll(() => page.locator('.new-version-dot').count()).toBe(0);
  });

  it('a failing changelog request leaves the dialog empty without a message', async () => {
    await service.control('users', { email: 'quiet@example.org', password: 'Quiet-pass-1' });
    const page = await session.context.newPage();
    await signIn(page, session, 'quiet@example.org', 'Quiet-pass-1');
    await page.route('**/changelog', (route) => route.fulfill({ status: 500, body: 'down' }));
    await page.goto(session.baseUrl + '/list');
    await page.locator('zel-changelog-link button').click();
    const dialog = page.locator('zel-changelog-modal');
    await dialog.locator('img.empty-state').waitFor();
    // A message for the failure would be raised with the empty state, and drawn by the next frames.
    await painted(page);
    await expect.poll(() => dialog.locator('.version').count()).toBe(0);
    await expect.poll(() => dialog.locator('.title').innerText()).toBe("What's new");
    await expect.poll(() => page.locator('.zel-snackbar').count()).toBe(0);
  });
});

describe('frame with sign-in optional', () => {
  const service = withLocalService();
  let session: E2eSession;

  beforeAll(async () => {
    session = await openSession({ configRewrites: { ...localServiceRewrites(service.url), ...optionalSignIn() } });
  });
  afterAll(async () => {
    await session?.close();
  });
  afterEach(() => closeAll(session));

  it('shows the person item signed out; it opens the sign-in dialog, after which the avatar shows', async () => {
    await service.control('users', { email: 'guest@example.org', password: 'Guest-pass-1' });
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + '/account');
    await page.locator('app-sidebar .login-item').waitFor();
    await expect.poll(() => page.locator('app-sidebar zel-gravatar-icon').count()).toBe(0);
    await page.locator('app-sidebar .login-item button').click();
    const dialog = page.locator('mat-dialog-container app-login-form');
    await dialog.waitFor();
    await dialog.locator('zel-text-field[formcontrolname="username"] input').fill('guest@example.org');
    await dialog.locator('zel-text-field[formcontrolname="password"] input').fill('Guest-pass-1');
    await dialog.locator('zel-button.main-action button').click();
    await page.locator('app-sidebar zel-gravatar-icon img').waitFor();
    await expect.poll(() => page.locator('app-sidebar .login-item').count()).toBe(0);
  });
});

/** The SHA-1 the offline cache's manifest records for a file. */
const sha1 = (text: string) => createHash('sha1').update(text).digest('hex');

describe('update banner with the real offline cache', () => {
  const service = withLocalService();
  let session: E2eSession;
  let root: string;

  beforeAll(async () => {
    root = mkdtempSync(join(tmpdir(), 'zel-e2e-site-'));
    cpSync(DIST, root, { recursive: true });
    session = await openSession({ root, serviceWorkers: 'allow', configRewrites: localServiceRewrites(service.url) });
  });
  afterAll(async () => {
    await session?.close();
    rmSync(root, { recursive: true, force: true });
  });

  it('shows the banner for a second build and Reload loads it', async () => {
    await service.control('users', { email: 'update@example.org', password: 'Update-pass-1' });
    const page = await session.context.newPage();
    await page.clock.install();
    await signIn(page, session, 'update@example.org', 'Update-pass-1');
    await page.waitForFunction(() => !!navigator.serviceWorker?.controller, undefined);

    // The second build: another index page, and a manifest that records it.
    const index = readFileSync(join(root, 'index.html'), 'utf8').replace(
      '</head>',
      '<meta name="zel-e2e-build" content="2"></head>',
    );
    const manifest = JSON.parse(readFileSync(join(root, 'ngsw.json'), 'utf8')) as { hashTable: Record<string, string> };
    expect(manifest.hashTable['/index.html']).toBe(sha1(readFileSync(join(root, 'index.html'), 'utf8')));
    manifest.hashTable['/index.html'] = sha1(index);
    writeFileSync(join(root, 'index.html'), index);
    writeFileSync(join(root, 'ngsw.json'), JSON.stringify(manifest));

    await page.clock.fastForward('03:01');
    const ready = page.locator('app-update-banner zel-snack-bar.update-ready');
    await ready.waitFor();
    await expect.poll(() => ready.locator('.zel-snack-bar-headline').innerText()).toBe('Update ready!');
    await screenshots(page, 'frame-update-banner');
    await ready.locator('zel-button:not(.secondary-button) button').click();
    await page.waitForSelector('meta[name="zel-e2e-build"]', { state: 'attached' });
    await page.waitForSelector('#startscreen', { state: 'detached' });
    expect(new URL(page.url()).pathname).toBe('/list');
  });
});

interface OfflineCacheManifest {
  assetGroups: Array<{ name: string; installMode: string; urls: string[] }>;
}

/** Every path the page's offline cache holds, by cache name. */
const cachedPaths = (page: Page) =>
  page.evaluate(async () => {
    const found: Record<string, string[]> = {};
    for (const name of await caches.keys())
      found[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname);
    return found;
  });

describe('offline start with the real offline cache', () => {
  const service = withLocalService();

  it('starts to the list with no server after one visit; the big libraries wait for their first use', async () => {
    const manifest = JSON.parse(readFileSync(join(DIST, 'ngsw.json'), 'utf8')) as OfflineCacheManifest;
    const app = manifest.assetGroups.find((g) => g.name === 'app')!;
    const libraries = manifest.assetGroups.find((g) => g.name === 'libraries')!;
    expect(app.installMode).toBe('prefetch');
    expect(libraries.installMode).toBe('lazy');
    for (const name of ['pdfmake', 'vfs_fonts', 'jschardet', 'xmlbuilder2'])
      expect(libraries.urls.filter((url) => url.startsWith(`/${name}-`))).toHaveLength(1);

    // A server of its own, so that it can go away.
    const server: Server = await startServer(DIST, 0, { configRewrites: localServiceRewrites(service.url) });
    const baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    const profile = mkdtempSync(join(tmpdir(), 'zel-e2e-offline-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: process.env['CHROMIUM_PATH'] ?? '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run'],
      serviceWorkers: 'allow',
      locale: 'en-US',
      timezoneId: 'UTC',
    });
    try {
      await skipWelcomeDialog(context);
      await service.control('users', { email: 'offline@example.org', password: 'Offline-pass-1' });
      const page = await context.newPage();
      await signIn(page, { baseUrl, context, close: async () => undefined }, 'offline@example.org', 'Offline-pass-1');
      await page.getByTestId('new-tournament').waitFor();
      await page.waitForFunction(() => !!navigator.serviceWorker?.controller);
      // The worker has cached the whole app group.
      await expect
        .poll(
          async () => {
            const held = Object.entries(await cachedPaths(page)).find(([name]) => name.endsWith(':assets:app:cache'));
            return app.urls.filter((url) => !held?.[1].includes(url));
          },
          { interval: 250 },
        )
        .toEqual([]);
      const held = Object.values(await cachedPaths(page)).flat();
      expect(libraries.urls.filter((url) => held.includes(url))).toEqual([]);

      server.closeAllConnections();
      await new Promise((r) => server.close(r));
      await context.setOffline(true);
      await page.reload();
      await page.getByTestId('new-tournament').waitFor();
      await page.waitForSelector('#startscreen', { state: 'detached' });
      expect(new URL(page.url()).pathname).toBe('/list');
    } finally {
      await context.close();
      if (server.listening) await new Promise((r) => server.close(r));
      rmSync(profile, { recursive: true, force: true });
    }
  });
});
