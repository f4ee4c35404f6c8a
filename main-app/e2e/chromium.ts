// A Chromium process of our own on a profile folder we choose, driven over the DevTools
// protocol: tests can kill it hard and start it again on the same profile.
import { spawn, type ChildProcess } from 'node:child_process';
import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

// @ts-expect-error plain ES module without types
import { startServer } from '../scripts/serve.mjs';
import { BROWSER_WAIT_MS, CHROMIUM_FLAGS } from './workers';

export const HARNESS_ROOT =
  process.env['ZEL_HARNESS_ROOT'] ?? join(import.meta.dirname, '..', '..', 'build', 'test-support', 'browser');

const FLAGS = [...CHROMIUM_FLAGS, '--remote-debugging-port=0'];

export interface OwnBrowser {
  browser: Browser;
  context: BrowserContext;
  process: ChildProcess;
  /** SIGKILL: no unload, no orderly shutdown. */
  kill(): Promise<void>;
  close(): Promise<void>;
}

export async function launchChromium(profileDir: string): Promise<OwnBrowser> {
  const child = spawn(
    process.env['CHROMIUM_PATH'] ?? '/usr/bin/chromium',
    [...FLAGS, `--user-data-dir=${profileDir}`, 'about:blank'],
    {
      stdio: ['ignore', 'ignore', 'pipe'],
      // Its own process group: a kill takes the renderers and helpers along, as a crash would.
      detached: true,
      env: { ...process.env, TZ: 'UTC', LANG: 'C' },
    },
  );
  const endpoint = await new Promise<string>((resolve, reject) => {
    let text = '';
    const timer = setTimeout(
      () => reject(new Error(`Chromium did not start within ${BROWSER_WAIT_MS / 1000} s: ${text}`)),
      BROWSER_WAIT_MS,
    );
    child.stderr!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      const match = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(`Chromium exited with ${code}: ${text}`)));
  });
  child.stderr!.resume();
  const browser = await chromium.connectOverCDP(endpoint, { timeout: BROWSER_WAIT_MS });
  browser.contexts()[0].setDefaultTimeout(BROWSER_WAIT_MS);
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  return {
    browser,
    context: browser.contexts()[0],
    process: child,
    async kill() {
      process.kill(-child.pid!, 'SIGKILL');
      await exited;
    },
    async close() {
      if (child.exitCode === null) {
        const session = await browser.newBrowserCDPSession().catch(() => undefined);
        await session?.send('Browser.close').catch(() => undefined);
        const timer = setTimeout(() => process.kill(-child.pid!, 'SIGKILL'), 10_000);
        await exited;
        clearTimeout(timer);
      }
      // Helpers of the group may outlive the browser process by a moment.
      try {
        process.kill(-child.pid!, 'SIGKILL');
      } catch {
        // the group is gone
      }
    },
  };
}

export async function startHarnessServer(): Promise<{ baseUrl: string; close(): Promise<void> }> {
  const server: Server = await startServer(HARNESS_ROOT, 0);
  return {
    baseUrl: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

/** Opens the harness page and waits for its driver. */
export async function harnessPage(context: BrowserContext, url: string, errors: string[] = []): Promise<Page> {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => (window as unknown as { __zelHarness?: unknown }).__zelHarness !== undefined);
  return page;
}

/** Calls a driver function in the page. */
export function call<T = unknown>(page: Page, name: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ([fn, list]) => {
      const harness = (window as unknown as { __zelHarness: Record<string, (...a: unknown[]) => unknown> })
        .__zelHarness;
      return harness[fn as string](...(list as unknown[]));
    },
    [name, args] as const,
  ) as Promise<T>;
}
