// What a hostile user meets in the browser and at the static server: guessed passwords
// and codes are cut off with the app's own texts, no page of another origin frames the
// app, and a file that goes while it is requested ends that answer only.
import { spawn, type ChildProcess } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdir, mkdtemp, rename, rm, writeFile } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

// @ts-expect-error plain ES module without types
import { parseHeadersFile } from '../scripts/serve.mjs';
import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';

const SERVE = join(import.meta.dirname, '..', 'scripts', 'serve.mjs');
const field = (page: Page, name: string) => page.locator(`zel-text-field[formcontrolname="${name}"] input`);
const errorToast = (page: Page, text: string) => page.locator('.zel-snackbar.error', { hasText: text });

/** Clicks the form's main button and waits for the identity service's answer; gives its error name. */
async function submit(page: Page): Promise<string> {
  const answer = page.waitForResponse((r) => r.url().includes('/identity/') && r.request().method() === 'POST');
  await page.locator('zel-button.main-action button').click();
  const body = (await (await answer).json()) as { __type?: string };
  return body.__type ?? 'ok';
}

describe('guessing in Chromium against the local identity service', () => {
  const service = withLocalService();
  let session: E2eSession;

  beforeAll(async () => {
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
  });
  afterAll(async () => {
    await session?.close();
  });
  afterEach(async () => {
    for (const page of session.context.pages()) await page.close();
    await service.control('reset');
  });

  it('answers five wrong passwords as wrong, then the right one as too many attempts', async () => {
    await service.control('users', { email: 'guessed@example.org', password: 'Right-pass-1' });
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + '/login');
    const names: string[] = [];
    for (const password of ['Wrong-pass-1', 'Wrong-pass-2', 'Wrong-pass-3', 'Wrong-pass-4', 'Wrong-pass-5']) {
      await field(page, 'username').fill('guessed@example.org');
      await field(page, 'password').fill(password);
      names.push(await submit(page));
      if (names.length === 1) await errorToast(page, 'Wrong user name or password').waitFor();
    }
    expect(names).toEqual(Array(5).fill('NotAuthorizedException'));
    // The fifth failure makes the account wait a second from its answer on: the service's clock is
    // set back, so that the next try falls within that second however slow this machine is.
    await service.control('clock-offset', { ms: -10 * 60_000 });
    await field(page, 'password').fill('Right-pass-1');
    expect(await submit(page)).toBe('NotAuthorizedException');
    await errorToast(page, 'Too many failed attempts. Please try again later').waitFor();
    expect(new URL(page.url()).pathname).toBe('/login');
  });

  it('answers five wrong reset codes as not correct, then the right one as too many requests', async () => {
    await service.control('users', { email: 'forgetful@example.org', password: 'Old-pass-12' });
    const page = await session.context.newPage();
    await page.goto(session.baseUrl + '/login?view=forgot');
    await field(page, 'username').fill('forgetful@example.org');
    expect(await submit(page)).toBe('ok');
    await page.locator('form.confirm').waitFor();
    const { reset } = await service.control<{ reset: string }>('codes', { email: 'forgetful@example.org' });
    const wrong = String((Number(reset) + 1) % 1_000_000).padStart(6, '0');
    const names: string[] = [];
    for (const code of [wrong, wrong, wrong, wrong, wrong, reset]) {
      await field(page, 'code').fill(code);
      await field(page, 'password').fill('Taken-over-12');
      await field(page, 'passwordRepeat').fill('Taken-over-12');
      names.push(await submit(page));
      if (names.length === 1) await errorToast(page, 'The code is not correct').waitFor();
    }
    expect(names).toEqual([...Array(5).fill('CodeMismatchException'), 'LimitExceededException']);
    await errorToast(page, 'Too many requests. Please try again later').waitFor();
    // The old password still signs in.
    await page.goto(session.baseUrl + '/login');
    await field(page, 'username').fill('forgetful@example.org');
    await field(page, 'password').fill('Old-pass-12');
    expect(await submit(page)).toBe('ok');
  });
});

describe('framing', () => {
  let session: E2eSession;
  let foreign: Server;
  let foreignUrl = '';

  beforeAll(async () => {
    session = await openSession();
    // A page of another origin (another host name and port) that frames the app.
    foreign = createServer((_req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end(`<!doctype html><iframe id="app" src="${session.baseUrl}/zel-components"></iframe>`);
    });
    await new Promise<void>((resolve) => foreign.listen(0, '127.0.0.1', resolve));
    foreignUrl = `http://localhost:${(foreign.address() as AddressInfo).port}/`;
  });
  afterAll(async () => {
    await session?.close();
    await new Promise((resolve) => foreign?.close(resolve));
  });

  it("is refused to another origin's page by the served headers and by the site's header file", async () => {
    const page = await session.context.newPage();
    // The load event waits for the frame, shown or refused.
    await page.goto(foreignUrl);
    // A refused frame ends on Chromium's error page (a shown one would carry the app's address).
    await expect
      .poll(() =>
        page
          .frames()
          .find((f) => f !== page.mainFrame())
          ?.url(),
      )
      .toMatch(/^chrome-error:/);
    await page.close();

    for (const path of ['/', '/list', '/main-missing.js']) {
      const response = await fetch(session.baseUrl + path);
      expect(response.headers.get('content-security-policy'), path).toBe("frame-ancestors 'self'");
      expect(response.headers.get('x-frame-options'), path).toBe('SAMEORIGIN');
    }
    const blocks = parseHeadersFile(readFileSync(join(import.meta.dirname, '..', 'public', '_headers'), 'utf8')) as {
      pattern: RegExp;
      headers: [string, string][];
    }[];
    const forIndex = new Map(blocks.filter((b) => b.pattern.test('/index.html')).flatMap((b) => b.headers));
    expect(forIndex.get('Content-Security-Policy')).toBe("frame-ancestors 'self'");
    expect(forIndex.get('X-Frame-Options')).toBe('SAMEORIGIN');
  });
});

describe('static server while its folder is rebuilt', () => {
  let root = '';
  let server: ChildProcess | undefined;
  let url = '';

  beforeAll(async () => {
    root = await mkdtemp(join(tmpdir(), 'zel-serve-'));
    await writeFile(join(root, 'index.html'), '<!doctype html><title>app</title>');
    await mkdir(join(root, 'assets'));
    const child = spawn(process.execPath, [SERVE, root, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    server = child;
    url = await new Promise<string>((resolve, reject) => {
      let output = '';
      child.stdout.on('data', (chunk: Buffer) => {
        output += chunk.toString();
        const hit = /served at (http:\/\/127\.0\.0\.1:\d+)\//.exec(output);
        if (hit) resolve(hit[1]);
      });
      child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
      child.once('exit', (code) => reject(new Error(`serve.mjs exited with ${code}: ${output}`)));
    });
  });
  afterAll(async () => {
    if (server && server.exitCode === null) {
      const exited = new Promise((resolve) => server!.once('exit', resolve));
      server.kill();
      await exited;
    }
    await rm(root, { recursive: true, force: true });
  });

  it('answers every request of a file deleted and written again meanwhile with the file or 404, and goes on', async () => {
    const file = join(root, 'assets', 'chunk-ABCDEFGH.js');
    const content = `export const x = "${'x'.repeat(64 * 1024)}";`;
    // Written whole under another name and moved into place, as a build does: a file that is
    // there is complete.
    let churning = true;
    const churn = (async () => {
      while (churning) {
        await writeFile(`${file}.part`, content);
        await rename(`${file}.part`, file);
        await rm(file, { force: true });
      }
    })();
    const answers = new Set<string>();
    try {
      for (let round = 0; round < 60; round++) {
        const batch = await Promise.all(
          Array.from({ length: 10 }, async () => {
            const response = await fetch(`${url}/assets/chunk-ABCDEFGH.js`);
            const body = await response.text();
            return response.status === 200 && body !== content ? 'truncated' : String(response.status);
          }),
        );
        for (const answer of batch) answers.add(answer);
      }
    } finally {
      churning = false;
      await churn;
    }
    expect([...answers].filter((a) => a !== '200' && a !== '404')).toEqual([]);
    expect(answers.has('404')).toBe(true);
    const index = await fetch(`${url}/`);
    expect(index.status).toBe(200);
    expect(server?.exitCode).toBeNull();
  });
});
