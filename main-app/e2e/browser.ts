// Headless Chromium from the system (no browser download), driven by playwright-core,
// with a fresh profile, a fixed locale and a fixed time zone.
import { mkdtempSync, rmSync } from 'node:fs';
import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type BrowserContext } from 'playwright-core';

// @ts-expect-error plain ES module without types
import { startServer } from '../scripts/serve.mjs';
import { skipWelcomeDialog } from './pages/welcome-dialog';

export interface E2eSession {
  baseUrl: string;
  context: BrowserContext;
  close(): Promise<void>;
}

const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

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
}

export async function openSession(options: SessionOptions = {}): Promise<E2eSession> {
  const root = options.root ?? join(import.meta.dirname, '..', 'dist', 'browser');
  const server: Server = await startServer(root, 0, {
    configRewrites: options.configRewrites,
  });
  const baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const userDataDir = mkdtempSync(join(tmpdir(), 'zel-e2e-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env['CHROMIUM_PATH'] ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    serviceWorkers: options.serviceWorkers ?? 'block',
    // The pages see the same language and time zone on every machine.
    locale: 'en-US',
    timezoneId: 'UTC',
  });
  if (options.welcomeDialog !== 'show') await skipWelcomeDialog(context);
  return {
    baseUrl,
    context,
    async close() {
      await context.close();
      await new Promise((r) => server.close(r));
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

export type { Browser };
