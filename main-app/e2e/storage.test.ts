import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { call, harnessPage, launchChromium, startHarnessServer, type OwnBrowser } from './chromium';
import { until } from './until';

interface State {
  id: string;
  name?: string;
  courts: number;
  lastNumber: number;
}
interface Row {
  number: number;
  name: string;
  user: string;
}

const RESULTS = join(import.meta.dirname, '..', '..', 'build', 'test-results');

/**
 * Calls a driver operation and waits until its 100 ms change batch has closed (the last transaction
 * number moved on), so the next operation forms its own transaction even on a slow machine. A new
 * tournament's first transaction is closed when it is created.
 */
async function op<T extends State>(page: Parameters<typeof call>[0], name: string, ...args: unknown[]): Promise<T> {
  const result = await call<T>(page, name, ...args);
  if (name !== 'newTournament')
    await until(
      `the change batch of ${name} to close`,
      async () => (await call<State>(page, 'state')).lastNumber !== result.lastNumber,
    );
  return result;
}

/** Waits until the tournament's stored log has `count` rows. */
function storedRows(page: Parameters<typeof call>[0], id: string, count: number): Promise<Row[]> {
  return until(`${count} stored rows of ${id}`, async () => {
    const rows = await call<Row[]>(page, 'stored', id);
    return rows.length >= count ? rows : undefined;
  });
}

describe('storage services in Chromium', () => {
  let server: Awaited<ReturnType<typeof startHarnessServer>>;
  let profile: string;
  let chromium: OwnBrowser;
  const errors: string[] = [];
  const url = (query = '') => `${server.baseUrl}/harness${query}`;

  beforeAll(async () => {
    server = await startHarnessServer();
    profile = mkdtempSync(join(tmpdir(), 'zel-e2e-storage-'));
    chromium = await launchChromium(profile);
  });

  // A page left open by a failed test would stay the main tab for the next ones.
  afterEach(async () => {
    for (const page of chromium.context.pages()) if (page.url().includes('/harness')) await page.close();
  });

  afterAll(async () => {
    await chromium?.close();
    await server?.close();
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    expect(errors).toEqual([]);
  });

  it('opens the same state after a reload', async () => {
    const page = await harnessPage(chromium.context, url(), errors);
    await op(page, 'newTournament', 'zel:reloadTourn001');
    await op(page, 'rename', 'Reloaded');
    await op(page, 'addCourts', 3);
    const before = await call<State>(page, 'state');
    await storedRows(page, before.id, before.lastNumber + 1);
    await page.reload();
    await page.waitForFunction(() => (window as unknown as { __zelHarness?: unknown }).__zelHarness !== undefined);
    expect(await call<State>(page, 'load', before.id)).toEqual(before);
    await page.close();
  });

  it('keeps an operation made just before the page closes', async () => {
    const page = await harnessPage(chromium.context, url(), errors);
    await op(page, 'newTournament', 'zel:closingTourn01');
    await op(page, 'rename', 'First');
    await storedRows(page, 'zel:closingTourn01', 2);
    await call(page, 'rename', 'Last');
    // The document goes away within the change batch (as on closing the tab).
    await page.goto('about:blank');
    await page.close();
    const next = await harnessPage(chromium.context, url(), errors);
    expect((await call<State>(next, 'load', 'zel:closingTourn01')).name).toBe('Last');
    await next.close();
  });

  it('keeps the tournaments of two users apart', async () => {
    const page = await harnessPage(chromium.context, url('?user=user-a'), errors);
    await op(page, 'newTournament', 'zel:userATourn0001');
    await op(page, 'rename', 'A');
    await storedRows(page, 'zel:userATourn0001', 2);
    await call(page, 'destroy');
    await call(page, 'setUser', 'user-b');
    await op(page, 'newTournament', 'zel:userBTourn0001');
    await op(page, 'rename', 'B');
    await storedRows(page, 'zel:userBTourn0001', 2);
    expect(await call<Row[]>(page, 'stored', 'zel:userATourn0001')).toEqual([]);
    await call(page, 'destroy');
    await call(page, 'setUser', 'user-a');
    expect(await call<Row[]>(page, 'stored', 'zel:userBTourn0001')).toEqual([]);
    expect((await call<Row[]>(page, 'stored', 'zel:userATourn0001')).map((r) => r.user)).toEqual(['user-a', 'user-a']);
    await page.close();
  });

  it('shows the save-error dialog and stores the failed transactions with the next save', async () => {
    const page = await harnessPage(chromium.context, url(), errors);
    await op(page, 'newTournament', 'zel:saveErrTourn01');
    await op(page, 'rename', 'Stored');
    await storedRows(page, 'zel:saveErrTourn01', 2);
    await call(page, 'failSaves', 1);
    await call(page, 'rename', 'Failed once');
    const dialog = page.getByTestId('confirmation-dialog');
    await dialog.waitFor();
    const text = await dialog.textContent();
    expect(text).toContain('TOURNAMENT-DIALOG_HEADLINE-TOURNAMENT_SAVE_ERROR');
    expect(text).toContain('TOURNAMENT-DIALOG_MESSAGE-TOURNAMENT_SAVE_ERROR');
    expect(text).toContain('"error":"Simulated write failure"');
    mkdirSync(RESULTS, { recursive: true });
    await page.screenshot({ path: join(RESULTS, 'save-error-dialog.png') });
    await page.getByRole('button', { name: 'TOURNAMENT-DIALOG_BTN-TOURNAMENT_SAVE_ERROR' }).click();
    expect(
      await page.evaluate(
        () => (window as unknown as { __zelHarness: { reloads: { count: number } } }).__zelHarness.reloads.count,
      ),
    ).toBe(1);
    await call(page, 'rename', 'Then saved');
    const rows = await storedRows(page, 'zel:saveErrTourn01', 4);
    expect(rows.map((r) => r.number)).toEqual([0, 1, 2, 3]);
    await page.close();
  });

  it('keeps one main tab among pages when a duplicated tab carries the same tab id', async () => {
    const context = chromium.context;
    const first = await harnessPage(context, url(), errors);
    expect(await call(first, 'isMainTab')).toBe(true);
    const second = await harnessPage(context, url(), errors);
    expect(await call(second, 'isMainTab')).toBe(false);
    const firstId = await call<number>(first, 'tabId');
    const copy = await context.newPage();
    copy.on('pageerror', (error) => errors.push(error.message));
    await copy.addInitScript((id) => sessionStorage.setItem('zel-tab-id', String(id)), firstId);
    await copy.goto(url());
    await copy.waitForFunction(() => (window as unknown as { __zelHarness?: unknown }).__zelHarness !== undefined);
    await call(copy, 'isMainTab');
    // The copy takes a fresh id once it hears the other page with its id, and the three elect
    // again: one main tab, two others.
    const pages = [first, second, copy];
    await expect.poll(async () => new Set(await Promise.all(pages.map((p) => call<number>(p, 'tabId')))).size).toBe(3);
    const decisions = async () =>
      (await Promise.all(pages.map((p) => call<boolean | null>(p, 'isMain'))))
        .map((d) => (d === true ? 'main' : d === false ? 'other' : 'undecided'))
        .sort();
    await expect.poll(decisions).toEqual(['main', 'other', 'other']);
    for (const p of pages) await p.close();
  });

  it('loses nothing that was stored before the browser was killed', async () => {
    const killedProfile = mkdtempSync(join(tmpdir(), 'zel-e2e-killed-'));
    let own = await launchChromium(killedProfile);
    try {
      const page = await harnessPage(own.context, url(), errors);
      await op(page, 'newTournament', 'zel:killedTourn001');
      await op(page, 'rename', 'Before the kill');
      await op(page, 'addCourts', 2);
      const before = await call<State>(page, 'state');
      await storedRows(page, before.id, before.lastNumber + 1);
      await own.kill();
      own = await launchChromium(killedProfile);
      const again = await harnessPage(own.context, url(), errors);
      expect(await call<State>(again, 'load', before.id)).toEqual(before);
    } finally {
      await own.close();
      rmSync(killedProfile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  });
});
