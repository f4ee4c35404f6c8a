// What the browser tests of the stage pages share: entering a result in the result dialog by
// keyboard, and light and dark pictures of a part of the page.
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { expect } from 'vitest';

/** The folder every browser test saves its pictures in. */
export const SCREENSHOTS = join(import.meta.dirname, '..', '..', 'build', 'screenshots');

/** Enters a result in the open dialog by keyboard (left side 3, the other side completed) and saves. */
export async function enterResult(page: Page): Promise<void> {
  const dialog = page.locator('app-points-input-dialog');
  await dialog.waitFor();
  // The dialog takes the focus once it has opened: a value focused before that loses it, and
  // Enter lands on the dialog's first button instead.
  await expect
    .poll(() => dialog.evaluate((el) => !!el.closest('mat-dialog-container')?.contains(document.activeElement)))
    .toBe(true);
  const left = dialog.locator('app-set-points-input .side.left .zel-points-value').filter({ hasText: /^\s*3\s*$/ });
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
