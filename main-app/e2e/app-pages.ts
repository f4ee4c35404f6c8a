// What the browser tests of the app's pages share: entering a result in the result dialog by
// keyboard, light and dark pictures of a part of the page, and the contrast of a text on its ground.
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { expect } from 'vitest';

/** The folder every browser test saves its pictures in. */
export const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');

/** Signs in on the sign-in page and waits for the tournament list. */
export async function signIn(page: Page, baseUrl: string, user: { email: string; password: string }): Promise<void> {
  await page.goto(baseUrl + '/login');
  await page.locator('zel-text-field[formcontrolname="username"] input').fill(user.email);
  await page.locator('zel-text-field[formcontrolname="password"] input').fill(user.password);
  await page.locator('zel-button.main-action button').click();
  await page.getByTestId('new-tournament').waitFor();
}

/** Enters a result in the open dialog by keyboard (left side 3, the other side completed) and saves. */
export async function enterResult(page: Page): Promise<void> {
  const dialog = page.locator('app-points-input-dialog');
  await dialog.waitFor();
  const left = dialog.locator('app-set-points-input .side.left .zel-points-value').filter({ hasText: /^\s*3\s*$/ });
  // the point buttons are drawn after the dialog itself: count them once they are there
  await left.first().waitFor();
  // The dialog takes the focus once it has opened: a value focused before that loses it, and
  // Enter lands on the dialog's first button instead.
  await expect
    .poll(() => dialog.evaluate((el) => !!el.closest('mat-dialog-container')?.contains(document.activeElement)))
    .toBe(true);
  for (let i = 0; i < (await left.count()); i++) {
    await left.nth(i).focus();
    await page.keyboard.press('Enter');
  }
  await expect.poll(() => dialog.getByTestId('running-result').innerText()).not.toContain('-');
  await dialog.getByTestId('save').locator('button').click();
  await dialog.waitFor({ state: 'detached' });
}

/** Light and dark pictures of the first element matching `selector`, named `<name>-light.png` and `<name>-dark.png`. */
export async function screenshots(page: Page, selector: string, name: string): Promise<void> {
  for (const dark of [false, true]) {
    await page.evaluate((d) => document.documentElement.classList.toggle('zel-dark', d), dark);
    await page
      .locator(selector)
      .first()
      .screenshot({ path: join(SCREENSHOTS, `${name}-${dark ? 'dark' : 'light'}.png`) });
  }
  await page.evaluate(() => document.documentElement.classList.remove('zel-dark'));
}

/** Resolves once the page has painted two more frames: what changed before (a theme, a canvas drawn on the next frame) is on screen. */
export const painted = (page: Page) =>
  page.evaluate(
    () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))),
  );

export interface StoredLogEntry {
  level: string;
  message: string;
  loggerName?: string;
}

/**
 * Every entry the app's log store has written to its database so far (it writes them a batch a
 * second, in blocks of entries), in the order logged. Until the app has made the database there
 * is nothing to read: opening it here first would make an empty one the app's store then never
 * upgrades.
 */
export const storedAppLogs = (page: Page) =>
  page.evaluate(async () =>
    (await indexedDB.databases()).every((db) => db.name !== 'zel-logs')
      ? []
      : new Promise<StoredLogEntry[]>((resolve, reject) => {
          const open = indexedDB.open('zel-logs');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const db = open.result;
            const all = db.transaction('logBlocks').objectStore('logBlocks').getAll();
            all.onsuccess = () => {
              db.close();
              const entries = (all.result as Array<{ entries: Array<StoredLogEntry & { _id: string }> }>).flatMap(
                (block) => block.entries,
              );
              resolve(entries.sort((a, b) => (a._id < b._id ? -1 : a._id > b._id ? 1 : 0)));
            };
            all.onerror = () => reject(all.error);
          };
        }),
  );

/** The contrast ratio (as WCAG reckons it) between an element's text colour and its own background colour. */
export const contrast = (locator: Locator) =>
  locator.evaluate((el) => {
    const style = getComputedStyle(el);
    const luminance = (css: string) => {
      const [r, g, b] = (css.match(/[\d.]+/g) ?? []).slice(0, 3).map((v) => {
        const c = Number(v) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(style.color), luminance(style.backgroundColor)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
  });
