// Headless Chromium from the system (no browser download), driven by playwright-core: each
// session is a fresh browser context (a profile of its own) with a fixed locale and time zone,
// in the Chromium the suite's global setup keeps for this test worker.
import { mkdtempSync, rmSync } from 'node:fs';
import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type BrowserContext } from 'playwright-core';
import { inject } from 'vitest';

// @ts-expect-error plain ES module without types
import { startServer } from '../scripts/serve.mjs';
import { skipWelcomeDialog } from './pages/welcome-dialog';
import { BROWSER_WAIT_MS, CHROMIUM_FLAGS } from './workers';

export interface E2eSession {
  baseUrl: string;
  context: BrowserContext;
  close(): Promise<void>;
}

export interface SessionOptions {
  /** Addresses replaced in every served zel-app-config.json (for stand-ins on free ports). */
  configRewrites?: Record<string, string>;
  /** The folder served; the built app by default. */
  root?: string;
  /**
   * Whether pages may register the offline cache's service worker. Blocked by default:
   * requests a service worker makes never reach `page.route`.
   */
  serviceWorkers?: 'allow' | 'block';
  /** Whether the list page may welcome a signed-in user; skipped by default (every tab counts as welcomed). */
  welcomeDialog?: 'show' | 'skip';
  /** The size of the session's pages (1280 × 720 by default). */
  viewport?: { width: number; height: number };
  /**
   * A Chromium of the session's own on a profile folder, as the app runs for its users, instead
   * of a context in the worker's Chromium (whose storage is kept in memory): for what the
   * browser reports differently from a profile on disk, such as a database's upgrade in progress.
   */
  profileOnDisk?: boolean;
}

let connected: Promise<Browser> | undefined;

/** This worker's Chromium (asked of the global setup's broker once per test file, started by it once per worker). */
async function workerBrowser(): Promise<Browser> {
  const known = await connected?.catch(() => undefined);
  if (known?.isConnected()) return known;
  connected = (async () => {
    const worker = process.env['VITEST_POOL_ID'] ?? '1';
    const answer = await fetch(`${inject('browserBroker')}/chromium/${worker}`);
    const text = await answer.text();
    if (!answer.ok) throw new Error(text);
    return chromium.connect(text, { timeout: BROWSER_WAIT_MS });
  })();
  return connected;
}

/**
 * A fresh browser context in this worker's Chromium: a profile of its own (storage, service
 * workers, tabs), the same language and time zone on every machine. The caller closes it.
 */
/** What every test context is given: workers blocked unless asked for, English, UTC. */
function contextSettings(options: Pick<SessionOptions, 'serviceWorkers' | 'viewport'>) {
  return {
    serviceWorkers: options.serviceWorkers ?? 'block',
    locale: 'en-US',
    timezoneId: 'UTC',
    ...(options.viewport ? { viewport: options.viewport } : {}),
  } as const;
}

export async function freshContext(
  options: Pick<SessionOptions, 'serviceWorkers' | 'viewport'> = {},
): Promise<BrowserContext> {
  const context = await (await workerBrowser()).newContext(contextSettings(options));
  context.setDefaultTimeout(BROWSER_WAIT_MS);
  return context;
}

/** A Chromium of its own on the profile folder `dir`, with the settings of `freshContext`. */
async function profileContext(
  dir: string,
  options: Pick<SessionOptions, 'serviceWorkers' | 'viewport'>,
): Promise<BrowserContext> {
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: process.env['CHROMIUM_PATH'] ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    timeout: BROWSER_WAIT_MS,
    ...contextSettings(options),
  });
  context.setDefaultTimeout(BROWSER_WAIT_MS);
  return context;
}

export async function openSession(options: SessionOptions = {}): Promise<E2eSession> {
  const root = options.root ?? join(import.meta.dirname, '..', 'dist', 'browser');
  const server: Server = await startServer(root, 0, {
    configRewrites: options.configRewrites,
  });
  const baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const profile = options.profileOnDisk ? mkdtempSync(join(tmpdir(), 'zel-e2e-')) : undefined;
  const context = profile ? await profileContext(profile, options) : await freshContext(options);
  if (options.welcomeDialog !== 'show') await skipWelcomeDialog(context);
  return {
    baseUrl,
    context,
    async close() {
      await context.close();
      await new Promise((r) => server.close(r));
      if (profile) rmSync(profile, { recursive: true, force: true });
    },
  };
}

export type { Browser };
