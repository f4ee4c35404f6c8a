// The editions in the built site: identity, splash, tokens, host rules and translation loading.
import { mkdirSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import type { Page, Request } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

// @ts-expect-error plain ES module without types
import { startServer } from '../scripts/serve.mjs';
import { openSession, type E2eSession } from './browser';

const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');
const NAMESPACES = [
  'shared',
  'tournament-setup',
  'tournament-list',
  'check-in',
  'tournament',
  'player-db',
  'account',
  'display',
  'sync',
  'error-report',
];

interface OpenedPage {
  page: Page;
  console: string[];
  requests: Request[];
  /** Lets the engine's module through; until then the page stays on its splash screen. */
  release: () => void;
}

/** A page of the given edition (through the desktop bridge), held on its splash screen. */
async function openEdition(session: E2eSession, sport: string | undefined, path = '/'): Promise<OpenedPage> {
  const page = await session.context.newPage();
  const console: string[] = [];
  const requests: Request[] = [];
  page.on('console', (m) => console.push(m.text()));
  page.on('request', (r) => requests.push(r));
  if (sport !== undefined) {
    await page.addInitScript((id) => {
      Object.defineProperty(window, '__ZEL_DESKTOP__', { value: Object.freeze({ sport: id, updates: false }) });
    }, sport);
  }
  let release!: () => void;
  const gate = new Promise<void>((r) => (release = r));
  await page.route('**/engine/zel-engine.wasm', async (route) => {
    await gate;
    await route.continue();
  });
  await page.goto(session.baseUrl + path);
  return { page, console, requests, release };
}

const head = (page: Page) =>
  page.evaluate(() => ({
    title: document.title,
    favicon: document.getElementById('zel-favicon')?.getAttribute('href'),
    faviconType: document.getElementById('zel-favicon')?.getAttribute('type'),
    touchIcon: document.getElementById('zel-apple-touch-icon')?.getAttribute('href'),
    maskColor: document.getElementById('zel-mask-icon')?.getAttribute('color'),
    splashSrc: document.getElementById('zel-splash-logo')?.getAttribute('src') ?? null,
    splashAlt: document.getElementById('zel-splash-logo')?.getAttribute('alt'),
  }));

const accent = (page: Page) =>
  page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--accent-primary-rgb').trim());

describe('editions in Chromium', () => {
  let session: E2eSession;
  beforeAll(async () => {
    session = await openSession();
    mkdirSync(SCREENSHOTS, { recursive: true });
  });
  afterAll(async () => {
    await session?.close();
  });

  it.each([
    [undefined, 'table_soccer', 'Morvalen 3', 'favicon/favicon.png', '141, 189, 107', '#8dbd6b'],
    ['petanque', 'petanque', 'Boulvia', 'favicon/favicon-32x32.png', '70, 87, 187', '#4657BB'],
    ['ravk', 'ravk', 'Morvalen 3', 'favicon/RAVK_DE_logo-fav_96px.png', '0, 143, 57', '#008f39'],
  ])(
    'bridge %s starts the %s edition with its name, icons, splash logo and accent',
    async (bridge, id, title, favicon, rgb, primary) => {
      const opened = await openEdition(session, bridge);
      const { page } = opened;
      await page.waitForFunction(() => document.getElementById('zel-splash-logo')?.getAttribute('src'));
      const logoFolder = id === 'ravk' ? 'table_soccer' : id;
      await expect
        .poll(() => head(page))
        .toEqual({
          title,
          favicon: `/shared-assets/9/app-configurations/${id}/img/${favicon}`,
          faviconType: 'image/png',
          touchIcon: `/shared-assets/9/app-configurations/${id}/img/favicon/apple-touch-icon.png`,
          maskColor: primary,
          splashSrc: `/shared-assets/9/app-configurations/${logoFolder}/img/logo-dark_bg.svg`,
          splashAlt: title,
        });
      const logoLoaded = await page
        .locator('#zel-splash-logo')
        .evaluate((img: HTMLImageElement) => img.decode().then(() => img.naturalWidth));
      expect(logoLoaded).toBeGreaterThan(0);
      const icon = await page.request.get(session.baseUrl + `/shared-assets/9/app-configurations/${id}/img/${favicon}`);
      expect(icon.headers()['content-type']).toBe('image/png');
      if (id === 'petanque') await page.screenshot({ path: join(SCREENSHOTS, 'editions-splash-petanque.png') });

      opened.release();
      await page.waitForSelector('#startscreen', { state: 'detached' });
      await expect.poll(() => accent(page)).toBe(rgb);

      // One language load: the namespaces in order, then the sport's own wording where it has
      // one (table soccer has none and asks for none), requested without the backend's token.
      const i18n = opened.requests.filter((r) => r.url().includes('/i18n/'));
      expect(i18n.map((r) => new URL(r.url()).pathname + new URL(r.url()).search)).toEqual([
        ...NAMESPACES.map((ns) => `/i18n/${ns}/en.json?v=9`),
        ...(id === 'petanque' ? ['/i18n/shared/sport-overrides/petanque/en.json?v=9'] : []),
      ]);
      for (const r of i18n) expect(Object.keys(await r.allHeaders())).not.toContain('authorization');
      await page.close();
    },
  );

  it('stays on the splash screen for a display-only id', async () => {
    const { page, console } = await openEdition(session, 'tulmar');
    await expect.poll(() => console.some((line) => line.includes('Error loading config for tulmar'))).toBe(true);
    await expect.poll(() => page.locator('#startscreen').isVisible()).toBe(true);
    expect((await head(page)).splashSrc).toBeNull();
    await expect.poll(() => page.locator('app-root').innerHTML()).toBe('');
    await expect.poll(() => page.title()).toBe('Sarvello');
    await page.close();
  });

  it('starts from folder 0 when the build folder has no configuration', async () => {
    const page = await session.context.newPage();
    const served: string[] = [];
    await page.route('**/shared-assets/9/app-configurations/**/zel-*-config.json', (route) =>
      route.fulfill({ status: 404, body: 'Not found' }),
    );
    page.on('response', (r) => {
      if (r.url().includes('zel-app-config.json')) served.push(`${r.status()} ${new URL(r.url()).pathname}`);
    });
    await page.goto(session.baseUrl + '/');
    await page.waitForSelector('#startscreen', { state: 'detached' });
    expect(served).toEqual([
      '404 /shared-assets/9/app-configurations/table_soccer/zel-app-config.json',
      '200 /shared-assets/0/app-configurations/table_soccer/zel-app-config.json',
    ]);
    await expect.poll(() => page.title()).toBe('Morvalen 3');
    expect((await head(page)).favicon).toBe('/shared-assets/9/app-configurations/table_soccer/img/favicon/favicon.png');
    await page.close();
  });

  it('shows only the no-script text with scripts off', async () => {
    const page = await session.context.newPage();
    const cdp = await session.context.newCDPSession(page);
    await cdp.send('Emulation.setScriptExecutionDisabled', { value: true });
    await page.goto(session.baseUrl + '/');
    expect((await page.locator('body').innerText()).trim()).toBe(
      'Please enable JavaScript to continue using this application.',
    );
    await expect.poll(() => page.locator('#startscreen').isVisible()).toBe(false);
    await page.close();
  });

  it('switches every token of the dark set with zel-dark', async () => {
    const page = await session.context.newPage();
    await page.setViewportSize({ width: 900, height: 700 });
    await page.goto(session.baseUrl + '/');
    await page.waitForSelector('#startscreen', { state: 'detached' });
    const colours: [string, string, string][] = [
      ['--background-bg-header', '#ffffff', '#1f1f1f'],
      ['--background-bg-default', '#f4f4f4', '#121212'],
      ['--background-bg-muted', '#f3f3f3', 'rgba(45, 45, 45, .32)'],
      ['--background-bg-hover', '#f6f6f6', '#252525'],
      ['--background-bg-cards', '#fff', '#1e1e1e'],
      ['--background-bg-on-cards', '#f1f1f1', '#2d2d2d'],
      ['--background-bg-nav-drawer', '#1b1b1b', '#1b1b1b'],
      ['--background-bg-inverted', '#272727', '#262626'],
      ['--foreground-fg-default', 'rgb(32, 32, 32)', 'rgb(229, 229, 229)'],
      ['--foreground-fg-muted', 'rgb(111, 111, 111)', 'rgb(150, 150, 150)'],
      ['--foreground-fg-emphasis', 'rgb(255, 255, 255)', 'rgb(255, 255, 255)'],
      ['--foreground-fg-lines', '#f1f1f1', '#272727'],
      ['--foreground-fg-lines-darker', '#e8e8e8', '#272727'],
      ['--foreground-fg-lines-outer', '#f1f1f1', '#1f1f1f'],
      ['--foreground-fg-elimination-lines', '#d6d6d6', '#1e1e1e'],
      ['--foreground-fg-inverted-muted', '#a8a8a8', '#a8a8a8'],
      ['--backdrop-scrim', 'rgba(0, 0, 0, .32)', 'rgba(0, 0, 0, .6)'],
      ['--modi-red', 'rgb(229, 56, 52)', 'rgb(229, 56, 52)'],
    ];
    const read = (dark: boolean) =>
      page.evaluate(
        ({ list, dark }) => {
          document.documentElement.classList.toggle('zel-dark', dark);
          const probe = document.createElement('div');
          document.body.appendChild(probe);
          const resolved = list.map(([token, light, darkValue]) => {
            const value = token.startsWith('--modi') ? `rgb(var(${token}))` : `var(${token})`;
            probe.style.backgroundColor = value;
            const actual = getComputedStyle(probe).backgroundColor;
            probe.style.backgroundColor = dark ? darkValue : light;
            return [token, actual, getComputedStyle(probe).backgroundColor];
          });
          probe.remove();
          const opacity = getComputedStyle(document.documentElement).getPropertyValue('--backdrop-opacity').trim();
          return { resolved, opacity };
        },
        { list: colours, dark },
      );
    for (const dark of [false, true]) {
      const { resolved, opacity } = await read(dark);
      for (const [token, actual, expected] of resolved) expect(actual, `${token} dark=${dark}`).toBe(expected);
      expect(Number(opacity)).toBe(dark ? 0.68 : 0.48);
    }

    // A sheet of swatches for the screenshots of both sets.
    await page.evaluate(
      (tokens) => {
        const sheet = document.createElement('div');
        sheet.id = 'token-sheet';
        sheet.style.cssText =
          'position:fixed;inset:0;z-index:10;display:grid;grid-template-columns:repeat(4,1fr);gap:8px;padding:16px;' +
          'background:var(--background-bg-default);color:var(--foreground-fg-default);font:13px var(--font-default)';
        for (const token of tokens) {
          const cell = document.createElement('div');
          cell.style.cssText = `background:var(${token});border:1px solid var(--foreground-fg-lines-darker);padding:24px 6px 6px;`;
          cell.textContent = token;
          sheet.appendChild(cell);
        }
        const heading = document.createElement('h1');
        heading.textContent = 'Roboto Condensed headline';
        sheet.prepend(heading);
        document.body.appendChild(sheet);
      },
      colours
        .slice(0, 8)
        .map((c) => c[0])
        .concat(['--accent-primary', '--accent-secondary', '--theme-primary-200', '--theme-secondary-700']),
    );
    for (const dark of [false, true]) {
      await page.evaluate((d) => document.documentElement.classList.toggle('zel-dark', d), dark);
      await page.screenshot({ path: join(SCREENSHOTS, `editions-tokens-${dark ? 'dark' : 'light'}.png`) });
    }
    await page.close();
  });

  it('answers deep links with the page and applies the host headers', async () => {
    const request = session.context.request;
    const index = await request.get(session.baseUrl + '/index.html');
    const html = await index.text();
    const main = /src="(main-[A-Z0-9]{8,}\.js)"/.exec(html)?.[1];
    const styles = /href="(styles-[A-Z0-9]{8,}\.css)"/.exec(html)?.[1];
    expect(main).toBeDefined();
    expect(styles).toBeDefined();
    const css = await (await request.get(`${session.baseUrl}/${styles}`)).text();
    const font = /url\("?(?:\.\/)?(media\/roboto-latin-400-normal-[A-Z0-9]+\.woff2)"?\)/.exec(css)?.[1];
    expect(font).toBeDefined();

    const cases: [string, number, string | undefined][] = [
      ['/list', 200, 'no-cache'],
      ['/index.html', 200, 'no-cache'],
      ['/manifest.webmanifest', 200, 'no-cache'],
      [`/${main}`, 200, 'public, max-age=31536000, immutable'],
      [`/${styles}`, 200, 'public, max-age=31536000, immutable'],
      ['/i18n/shared/en.json?v=9', 200, 'public, max-age=31536000, immutable'],
      ['/shared-assets/9/app-configurations/petanque/zel-app-config.json', 200, 'public, max-age=31536000, immutable'],
      ['/icons/icon-192x192.png', 200, 'public, max-age=31536000, immutable'],
      ['/img/external-logos/mirandol-logo.webp', 200, 'public, max-age=604800'],
      [`/${font}`, 200, 'public, max-age=604800'],
      ['/no-such-file.js', 404, undefined],
    ];
    for (const [path, status, cache] of cases) {
      const response = await request.get(session.baseUrl + path);
      expect(response.status(), path).toBe(status);
      expect(response.headers()['cache-control'], path).toBe(cache);
      expect(response.headers()['x-content-type-options'], path).toBe('nosniff');
      if (status === 200) expect(response.headers()['referrer-policy'], path).toBe('strict-origin-when-cross-origin');
    }
    expect((await request.get(session.baseUrl + '/list')).headers()['content-type']).toContain('text/html');

    const manifest = await (await request.get(session.baseUrl + '/manifest.webmanifest')).json();
    expect(manifest.name).toBe('Morvalen');
    for (const icon of manifest.icons) {
      const response = await request.get(`${session.baseUrl}/${icon.src}`);
      expect(response.headers()['content-type'], icon.src).toBe('image/png');
    }
  });

  it('shows the partner logos the site carries, the WebP one included', async () => {
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + '/manifest.webmanifest');
    const widths = await page.evaluate(
      async (names) => {
        const sizes: number[] = [];
        for (const name of names) {
          const img = new Image();
          img.src = `/img/external-logos/${name}`;
          await img.decode();
          sizes.push(img.naturalWidth);
        }
        return sizes;
      },
      ['mirandol-logo.webp', 'velkor-logo.png', 'ravk-logo.svg'],
    );
    expect(widths).toEqual([300, 300, 300]);
    await page.close();
  });
});

describe('the static server for stand-ins', () => {
  it('rewrites addresses in served app configurations only', async () => {
    const server = await startServer(join(import.meta.dirname, '..', 'dist', 'browser'), 0, {
      configRewrites: { 'http://127.0.0.1:4310': 'http://127.0.0.1:54321' },
    });
    try {
      const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
      const config = await (
        await fetch(`${base}/shared-assets/9/app-configurations/petanque/zel-app-config.json`)
      ).json();
      expect(config.backendUrl.production).toBe('http://127.0.0.1:54321');
      expect(config.awsConfig.Auth.endpoint).toBe('http://127.0.0.1:54321/identity/');
      expect(JSON.stringify(config)).not.toContain('127.0.0.1:4310');
      const display = await (
        await fetch(`${base}/shared-assets/9/app-configurations/petanque/zel-display-config.json`)
      ).text();
      expect(display).toContain('zel-display-config');
    } finally {
      await new Promise((r) => server.close(r));
    }
  });
});
