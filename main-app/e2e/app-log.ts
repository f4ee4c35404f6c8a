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

/** The tournament's stored transactions in number order: those not flagged deleted, or all of them. */
export async function storedLog(
  page: Page,
  database: string,
  tournamentId: string,
  includeDeleted = false,
): Promise<Transaction[]> {
  return page.evaluate(
    async ({ database, id, includeDeleted }) => {
      const open = indexedDB.open(database);
      const db = await new Promise<IDBDatabase>((resolve, reject) => {
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      const all = await new Promise<Array<Transaction & { _rev: string; sync: { deleted: number } }>>(
        (resolve, reject) => {
          const request = db.transaction('tournamentTransactions').objectStore('tournamentTransactions').getAll();
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        },
      );
      db.close();
      return all
        .filter((t) => t.tournamentId === id && (includeDeleted || !t.sync.deleted))
        .sort((a, b) => a.number - b.number)
        .map(({ sync: _sync, _rev, ...t }) => t as Transaction);
    },
    { database, id: tournamentId, includeDeleted },
  );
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
  const previous = await page
    .getByTestId('previous-match')
    .evaluateAll((rows) => rows.map((row) => (row.textContent ?? '').replace(/\s+/g, ' ').trim()));
  await page.getByTestId('tab-next').click();
  return { courts, previous };
}
