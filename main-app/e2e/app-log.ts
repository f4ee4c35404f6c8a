// The app's stored tournament log, read and written in the page as the app itself stores it, and
// what the active-matches page shows of it.
import type { Page } from 'playwright-core';

import type { Transaction } from '../engine/ts/src/index';

/** Stores the log in the app's database (`zel-database-<user>`) as the app stores its own transactions. */
export async function storeLogInApp(page: Page, database: string, log: Transaction[]): Promise<void> {
  await page.evaluate(
    async ({ database, rows }) => {
      const open = indexedDB.open(database);
      const db = await new Promise<IDBDatabase>((resolve, reject) => {
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      const tx = db.transaction('tournamentTransactions', 'readwrite');
      const userId = database.slice('zel-database-'.length);
      for (const row of rows)
        tx.objectStore('tournamentTransactions').put({
          ...row,
          _rev: '1-' + crypto.randomUUID().replace(/-/g, ''),
          sync: { timestamp: Date.now(), deleted: 0, userId, machineId: '' },
        });
      await new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      });
      db.close();
    },
    { database, rows: log },
  );
}

/** A stored row as the app keeps it: the transaction with revision and sync data. */
export type StoredRow = Transaction & { _rev: string; sync: { deleted: number; machineId: string } };

/**
 * Every stored row of the tournament, deleted ones too, in number order: the rows of its blocks
 * with rows still stored one per record (as `storeLogInApp` writes them) over them by `_id`.
 */
export async function storedRows(page: Page, database: string, tournamentId: string): Promise<StoredRow[]> {
  return page.evaluate(
    async ({ database, id }) => {
      const open = indexedDB.open(database);
      const db = await new Promise<IDBDatabase>((resolve, reject) => {
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      const read = <T>(request: IDBRequest<T>) =>
        new Promise<T>((resolve, reject) => {
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
      const stores = ['tournamentBlocks', 'tournamentTransactions'].filter((name) =>
        db.objectStoreNames.contains(name),
      );
      const tx = db.transaction(stores);
      const blocks: Array<{ rows: string }> = stores.includes('tournamentBlocks')
        ? await read(tx.objectStore('tournamentBlocks').getAll(IDBKeyRange.bound([id], [id, []])))
        : [];
      const loose: StoredRow[] = await read(tx.objectStore('tournamentTransactions').getAll());
      db.close();
      const byId = new Map<string, StoredRow>();
      for (const block of blocks) for (const row of JSON.parse(block.rows) as StoredRow[]) byId.set(row._id, row);
      for (const row of loose) if (row.tournamentId === id) byId.set(row._id, row);
      return [...byId.values()].sort((a, b) => a.number - b.number || (a._id < b._id ? -1 : 1));
    },
    { database, id: tournamentId },
  );
}

/** The tournament's stored transactions in number order: those not flagged deleted, or all of them. */
export async function storedLog(
  page: Page,
  database: string,
  tournamentId: string,
  includeDeleted = false,
): Promise<Transaction[]> {
  return (await storedRows(page, database, tournamentId))
    .filter((t) => includeDeleted || !t.sync.deleted)
    .map(({ sync: _sync, _rev, ...t }) => t as Transaction);
}

/** What the active-matches page shows of the courts (each row without its running clock) and the played matches. */
export async function shownCourtsAndResults(page: Page): Promise<{ courts: string[]; previous: string[] }> {
  const courts = await page.getByTestId('court-row').evaluateAll((rows) =>
    rows.map((row) =>
      Array.from(row.children)
        .filter((cell) => cell.getAttribute('data-testid') !== 'time')
        .map((cell) => (cell.textContent ?? '').replace(/\s+/g, ' ').trim())
        .join(' '),
    ),
  );
  await page.getByTestId('tab-previous').click();
  const previous = await settledRows(page, 'app-matches-list[data-rows="previous"]', 'previous-match');
  await page.getByTestId('tab-next').click();
  await settledRows(page, 'app-matches-list[data-rows="next"]', 'next-match');
  return { courts, previous };
}

/**
 * The texts of a tab's rows once they have stayed the same for three painted frames: the tab's
 * list is made when the tab opens and takes its matches a render later (read at once, it could
 * still be empty).
 */
async function settledRows(page: Page, list: string, testId: string): Promise<string[]> {
  await page.locator(list).waitFor({ state: 'attached' });
  return page.evaluate(async (testId) => {
    const read = () =>
      Array.from(document.querySelectorAll(`[data-testid="${testId}"]`), (row) =>
        (row.textContent ?? '').replace(/\s+/g, ' ').trim(),
      ).join('\n');
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    let last = read();
    for (let same = 0, i = 0; same < 3 && i < 100; i++) {
      await frame();
      const now = read();
      same = now === last ? same + 1 : 0;
      last = now;
    }
    return last === '' ? [] : last.split('\n');
  }, testId);
}
