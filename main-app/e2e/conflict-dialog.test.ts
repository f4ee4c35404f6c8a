// The courts page and the conflict dialog in the built app against the local service: courts
// made on the page survive a reload; a log forked by a second machine opens the conflict dialog,
// and keeping the other machine's branch opens the tournament there and reaches the service.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';
import { storedRows } from './app-log';
import { localServiceRewrites, withLocalService } from './local-service';

const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');
const OTHER_MACHINE = 'e2e-other-machine';
const FORK_ID = 'fork-from-other-machine';

const field = (page: Page, name: string) => page.locator(`zel-text-field[formcontrolname="${name}"] input`);
const tournamentIdOf = (page: Page) => decodeURIComponent(new URL(page.url()).pathname.split('/')[1]);

interface SeededRow {
  internalId: string;
  number: number;
  deleted: number;
}

describe('courts page and conflict dialog in Chromium with the local service', () => {
  const service = withLocalService();
  let session: E2eSession;
  let page: Page;
  let userId = '';
  let tournamentId = '';
  let initialCourts = 0;

  const courtsPage = async () => {
    await page.goto(`${session.baseUrl}/${encodeURIComponent(tournamentId)}/courts`);
    await page.getByTestId('courts-save').waitFor();
  };
  const courtRows = () => page.getByTestId('court-row');
  /** How many transactions of the tournament the page's database holds. */
  const storedCount = async () => (await storedRows(page, `zel-database-${userId}`, tournamentId)).length;

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
    const user = await service.control<{ sub: string }>('users', {
      email: 'courts@example.org',
      password: 'Courts-pass-1',
    });
    userId = user.sub;
    page = await session.context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(session.baseUrl + '/login');
    await field(page, 'username').fill('courts@example.org');
    await field(page, 'password').fill('Courts-pass-1');
    await page.locator('zel-button.main-action button').click();
    await page.getByTestId('new-tournament').waitFor();
    await page.getByTestId('new-tournament').click();
    await page.waitForURL(/\/settings\/info$/);
    tournamentId = tournamentIdOf(page);
    await field(page, 'name').fill('Fork Cup');
    await page.getByTestId('settings-save').click();
    await page.locator('.zel-snackbar').first().waitFor();
  });
  afterAll(async () => {
    await session?.close();
  });

  it('keeps 8 courts made on the courts page after a reload', async () => {
    await courtsPage();
    initialCourts = await courtRows().count();
    await page.locator('[data-testid="courts-add"] button.arrow').click();
    await page.getByRole('menuitem', { name: 'Add 8 courts' }).click();
    await expect.poll(() => courtRows().count()).toBe(initialCourts + 8);
    const before = await storedCount();
    await page.getByTestId('courts-save').locator('button').click();
    await page.getByText('Courts saved').waitFor();
    // At once: the save's batch is still open (or being written) when the page goes away.
    await page.reload();
    await page.getByTestId('courts-save').waitFor();
    // The save's last batch is written back while the reloaded tournament opens.
    await expect.poll(() => courtRows().count()).toBe(initialCourts + 8);
    const numbers = await page.locator('[data-testid="court-row"] .number').allInnerTexts();
    expect(numbers.map(Number)).toEqual(Array.from({ length: initialCourts + 8 }, (_, i) => i + 1));
    await expect.poll(() => storedCount()).toBeGreaterThan(before);
  });

  it("opens the conflict dialog for a forked log and keeps the other machine's branch", async () => {
    await page.goto(session.baseUrl + '/list');
    await page.getByTestId('new-tournament').waitFor();
    // The other machine stored a transaction in place of the last one here (the courts save).
    const last = (await storedRows(page, `zel-database-${userId}`, tournamentId)).at(-1)!;
    const fork = {
      ...last,
      internalId: FORK_ID,
      _id: `${tournamentId}:${String(last.number).padStart(10, '0')}:${FORK_ID}`,
      name: 'renameTournament',
      changes: [],
      _rev: '1-' + 'e'.repeat(64),
      sync: { ...last.sync, machineId: OTHER_MACHINE, deleted: 0 },
    };
    // Stored one per record, as the other machine's row lands before the app moves it into its blocks.
    await page.evaluate(
      async ({ db, fork }) => {
        const open = indexedDB.open(db);
        const database = await new Promise<IDBDatabase>((resolve, reject) => {
          open.onsuccess = () => resolve(open.result);
          open.onerror = () => reject(open.error);
        });
        const store = database.transaction('tournamentTransactions', 'readwrite').objectStore('tournamentTransactions');
        store.put(fork);
        await new Promise((resolve) => (store.transaction.oncomplete = resolve));
        database.close();
      },
      { db: `zel-database-${userId}`, fork },
    );
    const replaced = last.internalId;

    await page.goto(`${session.baseUrl}/${encodeURIComponent(tournamentId)}`);
    const dialog = page.locator('app-conflict-resulution-dialog');
    await dialog.waitFor();
    const resolve = dialog.getByTestId('conflict-resolve').locator('button');
    await expect.poll(() => resolve.isDisabled()).toBe(true);
    // Which of the two equal-numbered ends draws first follows their ids: compare as a set.
    await expect
      .poll(async () => (await dialog.getByTestId('timeline-branch-tag').allInnerTexts()).sort())
      .toEqual(['Computer 1', 'This Computer']);
    await dialog.locator(`g.node[data-internal-id="${FORK_ID}"] circle`).click();
    await expect.poll(() => dialog.locator('g.node.selected').count()).toBeGreaterThan(1);
    await page.mouse.move(5, 5);
    await page.getByTestId('transaction-tooltip').waitFor({ state: 'detached' });
    await page.screenshot({ path: join(SCREENSHOTS, 'conflict-timeline.png') });
    await resolve.click();
    await dialog.waitFor({ state: 'detached' });

    // The tournament opened on the other branch: the courts of the replaced save are gone.
    await courtsPage();
    await expect.poll(() => courtRows().count()).toBe(initialCourts);
    await expect
      .poll(async () => {
        const rows = await service.control<Array<{ internalId: string; sync: { deleted: number } }>>('rows', {
          userId,
          sport: 'table_soccer',
          tournamentId,
        });
        const state = (id: string) => rows.find((r) => r.internalId === id)?.sync.deleted;
        return [state(FORK_ID), state(replaced)];
      })
      .toEqual([0, 1]);
  });
});
