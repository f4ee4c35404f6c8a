// Once per run of the browser suite, before any test file: the pages of our own are built (only
// those whose sources changed), and a broker hands every test worker its own headless Chromium,
// started at the worker's first request and shared by the files that worker runs (each file
// opens fresh browser contexts in it: a profile of its own). Teardown closes the browsers.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { chromium, type BrowserServer } from 'playwright-core';
import type { TestProject } from 'vitest/node';

// @ts-expect-error plain ES module without types
import { buildStalePages } from '../scripts/e2e-pages.mjs';
import { CHROMIUM_FLAGS, testCores } from './workers';

declare module 'vitest' {
  interface ProvidedContext {
    /** "http://127.0.0.1:<port>": GET /chromium/<worker> gives that worker's browser endpoint. */
    browserBroker: string;
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const started = Date.now();
  const built: string[] = await buildStalePages(undefined, testCores());
  if (built.length)
    console.log(`Built the browser test pages ${built.join(', ')} in ${Math.round((Date.now() - started) / 1000)} s`);

  const browsers = new Map<string, Promise<BrowserServer>>();
  const launch = () =>
    chromium.launchServer({
      executablePath: process.env['CHROMIUM_PATH'] ?? '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_FLAGS,
      // A hung start fails naming what it waited for, not the first test that needed it.
      timeout: 120_000,
      env: { ...process.env, TZ: 'UTC' },
    });
  const browserFor = async (worker: string): Promise<BrowserServer> => {
    const known = browsers.get(worker);
    const server = await known?.catch(() => undefined);
    // A browser that died (or never started) is replaced by a new one.
    if (server && server.process().exitCode === null && server.process().signalCode === null) return server;
    const next = launch();
    browsers.set(worker, next);
    return next;
  };
  const broker: Server = createServer((req, res) => {
    const worker = /^\/chromium\/([\w-]+)$/.exec(req.url ?? '')?.[1];
    if (!worker) {
      res.writeHead(404).end();
      return;
    }
    browserFor(worker).then(
      (server) => res.writeHead(200, { 'Content-Type': 'text/plain' }).end(server.wsEndpoint()),
      (error: Error) =>
        res.writeHead(500, { 'Content-Type': 'text/plain' }).end(`Chromium did not start: ${error.message}`),
    );
  });
  await new Promise<void>((resolve) => broker.listen(0, '127.0.0.1', resolve));
  project.provide('browserBroker', `http://127.0.0.1:${(broker.address() as AddressInfo).port}`);

  return async () => {
    await new Promise((resolve) => broker.close(resolve));
    await Promise.all([...browsers.values()].map((server) => server.then((s) => s.close()).catch(() => undefined)));
  };
}
