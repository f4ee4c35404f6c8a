// The local service (stand-in of the online and identity services) for browser
// tests: `withLocalService()` inside a `describe` starts one with memory storage
// and its control routes on a free port before the tests and closes it after.
//
//   const service = withLocalService();
//   const session = await openSession({ configRewrites: localServiceRewrites(service.url) });
//   await service.control('users', { email: 'ana@example.org', password: 'secret-pass-1' });
import { afterAll, beforeAll } from 'vitest';

import { LOCAL_SERVICE } from '../shell/config/deployment';
// @ts-expect-error plain ES module without types
import { startLocalService } from '../../local-service/src/index.mjs';

export interface LocalServiceHandle {
  /** "http://127.0.0.1:<port>" once started (inside tests and hooks). */
  url: string;
  port: number;
  /** POST /__control/<action> with a JSON body; gives the answer, fails on an error status. */
  control<T = unknown>(action: string, body?: object): Promise<T>;
}

interface StartedService {
  url: string;
  port: number;
  close(): Promise<void>;
}

const quiet = { info() {}, warn() {}, error: console.error, debug() {}, log() {} };

export function withLocalService(): LocalServiceHandle {
  let started: StartedService | undefined;
  const handle: LocalServiceHandle = {
    url: '',
    port: 0,
    async control<T>(action: string, body: object = {}): Promise<T> {
      const res = await fetch(`${handle.url}/__control/${action}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
      const text = await res.text();
      if (!res.ok) throw new Error(`local service control ${action}: ${res.status} ${text}`);
      return JSON.parse(text) as T;
    },
  };
  beforeAll(async () => {
    started = (await startLocalService({ port: 0, control: true, log: quiet })) as StartedService;
    handle.url = started.url;
    handle.port = started.port;
  });
  afterAll(async () => {
    await started?.close();
  });
  return handle;
}

/** The `configRewrites` of `openSession` that point the served editions at this service. */
export function localServiceRewrites(url: string): Record<string, string> {
  return { [LOCAL_SERVICE]: url };
}
