import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';

// The UI kit's demonstration page in Chromium: one page for all checks.
describe('UI kit demonstration page in Chromium', () => {
  let session: E2eSession;
  let page: Page;
  const errors: string[] = [];
  /** When the page was asked for: it was made after this. */
  let opened = 0;
  const id = (testId: string) => page.getByTestId(testId);
  const lastEvent = () => id('last-event').textContent();

  beforeAll(async () => {
    session = await openSession();
    page = await session.context.newPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    page.on('pageerror', (e) => errors.push(e.message));
    opened = Date.now();
    await page.goto(session.baseUrl + '/zel-components');
    await id('zel-components').waitFor();
  });
  afterAll(async () => {
    await session?.close();
  });

  it('opens without sign-in, runs without zone.js and ticks the durations', async () => {
    await expect.poll(() => page.evaluate(() => 'Zone' in window)).toBe(false);
    const scripts = await page.evaluate(() =>
      Array.from(
        document.querySelectorAll<HTMLScriptElement | HTMLLinkElement>('script[src], link[rel=modulepreload]'),
      ).map((e) => ('src' in e ? e.src : e.href)),
    );
    expect(scripts.length).toBeGreaterThan(1);
    for (const src of scripts) expect(await (await page.request.get(src)).text()).not.toContain('zone.js');
    // 61 s before the page was made, rounded up to the five-second tick: 1m 5s (65 s) at the first
    // tick, a tick more for every five seconds the page has run since (however slow the machine).
    // Both displays show the same time.
    const shown = () =>
      page.evaluate(() =>
        ['duration-letter', 'duration-clock'].map((t) =>
          document.querySelector(`[data-testid="${t}"]`)!.textContent!.replace(/\s+/g, ' ').trim(),
        ),
      );
    const seconds = ([letter, clock]: string[]) => {
      const l = /^(\d+)m (\d+)s$/.exec(letter);
      const c = /^(\d\d):(\d\d)$/.exec(clock);
      return l && c && Number(l[1]) * 60 + Number(l[2]) === Number(c[1]) * 60 + Number(c[2])
        ? Number(c[1]) * 60 + Number(c[2])
        : `${letter} | ${clock}`;
    };
    await expect
      .poll(async () => seconds(await shown()))
      .toSatisfy((s) => typeof s === 'number' && s % 5 === 0 && s >= 65 && s <= 61 + (Date.now() - opened) / 1000 + 5);
    const letter = (await shown())[0];
    await expect.poll(() => id('duration-days').innerText()).toBe('2d 0h');
    await expect.poll(() => id('duration-future').innerText()).toBe('00:00');
    await expect.poll(() => id('duration-letter').innerText()).not.toBe(letter);
    expect(errors).toEqual([]);
  });

  it('swallows clicks on a disabled button and reports enabled ones', async () => {
    await id('button-primary-primary').locator('button').click();
    await expect.poll(() => lastEvent()).toBe('primary primary (1)');
    await id('button-disabled').first().click({ force: true });
    await expect.poll(() => lastEvent()).toBe('primary primary (1)');
  });

  it('selects by pointer and keyboard; the number select loads its list on demand', async () => {
    await id('mode-select').locator('mat-select').click();
    await page.getByRole('option', { name: 'Whist' }).click();
    await expect.poll(() => id('mode-value').innerText()).toBe('whist');
    await id('mode-select').locator('mat-select').focus();
    await page.keyboard.press('ArrowUp');
    await expect.poll(() => id('mode-value').innerText()).toBe('elimination');
    await expect.poll(() => id('mode-select').locator('.mat-mdc-select-value').innerText()).toContain('Elimination');

    // The mode list closes with an animation; then no option is in the page until the number select opens.
    await expect.poll(() => page.evaluate(() => document.querySelectorAll('.mat-mdc-option').length)).toBe(0);
    await id('points-select').locator('mat-select').click();
    await expect.poll(() => page.locator('.mat-mdc-option').count()).toBe(22);
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await expect.poll(() => id('points-value').innerText()).toBe('21');

    const input = id('player-autocomplete').locator('input');
    await input.fill('sch');
    await expect.poll(() => page.locator('.zel-menu .mat-mdc-option').count()).toBe(1);
    await page.keyboard.press('Enter');
    await expect.poll(() => id('player-value').innerText()).toBe('p2');
    await expect.poll(() => input.inputValue()).toBe('Ben Schulz');
  });

  it('opens the context menu at the pointer, inside the window, and closes it on a press beside it', async () => {
    await id('open-context-menu').locator('button').click();
    await id('context-menu').waitFor();
    await id('context-entry-pause').click();
    await expect.poll(() => lastEvent()).toContain('menu pause');
    await expect.poll(() => page.locator('[data-testid=context-menu]').count()).toBe(0);

    const viewport = page.viewportSize()!;
    await page.evaluate(({ width, height }) => {
      const area = document.querySelector('[data-testid=context-area]')!;
      area.dispatchEvent(
        new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: width - 2, clientY: height - 2 }),
      );
    }, viewport);
    const menu = page.locator('.cdk-overlay-pane.zel');
    await id('context-menu').waitFor();
    await expect
      .poll(async () => {
        const box = (await menu.boundingBox())!;
        return box.x + box.width <= viewport.width - 8 && box.y + box.height <= viewport.height - 8;
      })
      .toBe(true);
    await page.mouse.click(20, 450);
    await expect.poll(() => page.locator('[data-testid=context-menu]').count()).toBe(0);
  });

  it('opens split-button lists and framework menus by pointer and keyboard', async () => {
    await id('dropdown-button').locator('button.arrow').click();
    await page.getByRole('menuitem', { name: 'Whist' }).click();
    await expect.poll(() => lastEvent()).toContain('dropdown whist');
    const trigger = id('menu-trigger');
    await trigger.focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => trigger.getAttribute('class')).toContain('open');
    await page.getByRole('menuitem', { name: 'Rounds' }).waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('role'))).toBe('menuitem');
    await page.keyboard.press('Enter');
    await expect.poll(() => lastEvent()).toContain('mat menu');
    await expect.poll(() => trigger.getAttribute('class')).not.toContain('open');
  });

  it('switches tabs and window tabs by pointer', async () => {
    await id('tabs').locator('zel-tab').nth(2).click();
    await expect.poll(() => id('tab-index').innerText()).toBe('Tab 2');
    await id('window-tabs').locator('zel-window-tab').nth(3).click();
    await expect.poll(() => id('window-tabs').locator('zel-window-tab.active').innerText()).toContain('Monster DYP');
  });

  it('rates by pointer and keyboard', async () => {
    const row = id('star-rating').locator('.zel-star-row');
    await id('section-forms').scrollIntoViewIfNeeded();
    const box = (await row.boundingBox())!;
    await page.mouse.click(box.x + 10 + (box.width - 20) * 0.5, box.y + box.height / 2);
    await expect.poll(() => id('rating-value').innerText()).toBe('2.5');
    await row.focus();
    await expect.poll(() => row.getAttribute('aria-label')).toBe('Rating: 2.5 out of 5 stars');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => row.getAttribute('aria-label')).toBe('Rating: 3.5 out of 5 stars');
    await page.keyboard.press('Enter');
    await expect.poll(() => id('rating-value').innerText()).toBe('3.5');
  });

  it('shows one toast at a time with its classes', async () => {
    await id('open-error-toast').locator('button').click();
    const toast = page.locator('.mat-mdc-snack-bar-container');
    await expect.poll(() => toast.getAttribute('class')).toContain('error');
    await expect.poll(() => toast.innerText()).toContain(': Timeout');
    await id('open-toast').locator('button').click();
    await expect.poll(() => toast.getAttribute('class')).toContain('ok');
    await expect.poll(() => toast.count()).toBe(1);
    await expect.poll(() => toast.innerText()).toContain('Finished');
  });

  it('returns the confirmation results and marks a tall dialog body scrollable', async () => {
    await id('open-confirmation').locator('button').click();
    await page.locator('zel-confirmation-dialog zel-button.primary button').click();
    await expect.poll(() => id('confirmation-result').innerText()).toBe('true');
    await id('open-confirmation').locator('button').click();
    await page.locator('zel-confirmation-dialog').waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => id('confirmation-result').innerText()).toBe('undefined');

    await id('open-dialog').locator('button').click();
    const content = page.locator('mv-demo-dialog zel-dialog-content');
    await expect.poll(() => content.getAttribute('class')).toContain('scrollable');
    await page.locator('mv-demo-dialog zel-button').last().locator('button').click();
    await expect.poll(() => id('dialog-result').innerText()).toBe('ok');
  });

  it('renders markdown without scripts, event attributes or script links', async () => {
    const markdown = id('markdown-unsafe');
    const html = await markdown.innerHTML();
    expect(html).toContain('<strong>bold</strong>');
    expect(html).toContain('target="_blank"');
    expect(html).not.toMatch(/script|onerror|javascript:/);
    await expect.poll(() => page.evaluate(() => (window as { __zelHacked?: boolean }).__zelHacked)).toBeUndefined();
    await expect.poll(() => id('markdown-translated').locator('h1').count()).toBe(1);
    expect(errors).toEqual([]);
  });
});
