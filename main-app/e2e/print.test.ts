// Printing in Chromium: a click on Generate PDF opens a tab in the click's own turn and fills it
// with the score sheets of the active matches.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

// @ts-expect-error plain ES module without types
import { pageDir } from '../scripts/e2e-pages.mjs';
import { openSession, type E2eSession } from './browser';

describe('printing in Chromium', () => {
  let dir: string;
  let session: E2eSession;

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'zel-e2e-print-'));
    session = await openSession({ root: pageDir('print') });
  });

  afterAll(async () => {
    await session?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it('prints the score sheets of the active matches into the tab the click opened', async () => {
    const errors: string[] = [];
    const page = await session.context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    await page.goto(`${session.baseUrl}/index.html`);
    await page
      .waitForFunction(() => window.printReady !== undefined, undefined)
      .catch((error: Error) => {
        throw new Error(`The page did not get ready: ${[error.message, ...errors].join('\n')}`);
      });
    const active = await page.evaluate(() => window.printReady!.active);
    expect(active).toHaveLength(4);

    const tabOpened = session.context.waitForEvent('page');
    await page.locator('[data-testid="print-generate"]').click();
    const tab = await tabOpened.catch((error: Error) => {
      throw new Error(`No tab opened: ${[error.message, ...errors].join('\n')}`);
    });
    await tab.waitForURL(/^blob:/);

    const bytes = await page.evaluate(async (url) => {
      const data = new Uint8Array(await (await fetch(url)).arrayBuffer());
      let binary = '';
      for (const byte of data) binary += String.fromCharCode(byte);
      return btoa(binary);
    }, tab.url());
    const file = join(dir, 'score-sheets.pdf');
    writeFileSync(file, Buffer.from(bytes, 'base64'));
    const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
    const pages = text.split('\f').filter((p) => p.trim());
    expect(pages.map((p) => p.split('Spring Cup').length - 1)).toEqual([3, 1]);
    for (const match of active) {
      expect(text).toContain(match.home);
      expect(text).toContain(match.away);
      expect(text).toContain(`Stage 1 - Round 1 - Court: ${match.court}`);
    }
    expect(execFileSync('pdffonts', [file], { encoding: 'utf8' })).toMatch(/Roboto-Regular\s.*\syes\s/);
    expect(errors).toEqual([]);
  });
});
