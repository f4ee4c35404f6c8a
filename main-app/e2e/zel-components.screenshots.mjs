// Screenshots of the UI kit's demonstration page (light and dark, with a dialog
// and a toast open) into build/screenshots/ for a person to look at.
// Usage: node e2e/zel-components.screenshots.mjs (after the app is built).
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS } from '../scripts/chromium-flags.mjs';
import { startServer } from '../scripts/serve.mjs';

const out = join(import.meta.dirname, '..', '..', 'build', 'screenshots');
mkdirSync(out, { recursive: true });
const server = await startServer(join(import.meta.dirname, '..', 'dist', 'browser'), 0);
const profile = mkdtempSync(join(tmpdir(), 'zel-shots-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  headless: true,
  args: CHROMIUM_FLAGS,
});
try {
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(`http://127.0.0.1:${server.address().port}/zel-components`);
  await page.getByTestId('zel-components').waitFor();
  await page.waitForTimeout(1500);
  const sections = ['icons', 'buttons', 'forms', 'dialogs', 'menus', 'selects', 'layout', 'time', 'widgets'];
  for (const theme of ['light', 'dark']) {
    if (theme === 'dark') {
      await page.getByTestId('theme-switch').locator('button, input').first().click();
      await page.waitForTimeout(500);
    }
    await page.getByTestId('name-field').locator('input').fill('x');
    await page.getByTestId('name-field').locator('input').fill('');
    for (const section of sections) {
      await page.getByTestId(`section-${section}`).screenshot({ path: join(out, `${theme}-${section}.png`) });
    }
    await page.getByTestId('open-error-toast').locator('button').click();
    await page.waitForTimeout(600);
    await page.screenshot({ path: join(out, `${theme}-toast.png`) });
    await page.getByTestId('open-confirmation').locator('button').click();
    await page.waitForTimeout(600);
    await page.screenshot({ path: join(out, `${theme}-confirmation.png`) });
    await page.keyboard.press('Escape');
    await page.getByTestId('open-dialog').locator('button').click();
    await page.waitForTimeout(600);
    await page.screenshot({ path: join(out, `${theme}-dialog.png`) });
    await page.keyboard.press('Escape');
    await page.getByTestId('open-context-menu').locator('button').click();
    await page.waitForTimeout(300);
    await page.getByTestId('section-menus').screenshot({ path: join(out, `${theme}-context-menu.png`) });
    await page.mouse.click(5, 450);
  }
  console.log(`Screenshots in ${out}`);
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
