// The display editor's grid in Chromium: in edit mode every widget covers exactly the rectangle
// it covers on a display, at every preview size, and a drag or resize in a 4K preview scaled
// into a small box lands on the cells under the pointer, through a full-screen widget above it.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

// @ts-expect-error plain ES module without types
import { pageDir } from '../scripts/e2e-pages.mjs';
import { openSession, type E2eSession } from './browser';

type Box = { x: number; y: number; width: number; height: number };

/** Every widget's rectangle relative to its screen view, by widget id. */
function rectangles(page: Page, view: string, selector: string): Promise<Record<string, Box>> {
  return page.evaluate(
    ([view, selector]) => {
      const root = document.querySelector(`[data-testid="${view}"] display-app-screen-view`)!;
      const origin = root.getBoundingClientRect();
      const boxes: Record<string, Box> = {};
      for (const el of Array.from(root.querySelectorAll<HTMLElement>(selector))) {
        const r = el.getBoundingClientRect();
        const id = el.closest<HTMLElement>('[data-widget-id]')!.dataset['widgetId']!;
        boxes[id] = { x: r.left - origin.left, y: r.top - origin.top, width: r.width, height: r.height };
      }
      return boxes;
    },
    [view, selector] as const,
  );
}

describe('display editor grid in Chromium', () => {
  let session: E2eSession;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    session = await openSession({ root: pageDir('editor-layout') });
    page = await session.context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(session.baseUrl + '/', { waitUntil: 'commit' });
    await page.waitForFunction(
      () =>
        window.__editorLayoutError ||
        document.querySelectorAll('[data-testid="preview"] .grid-stack-item').length === 6,
    );
    const failed = await page.evaluate(() => window.__editorLayoutError);
    if (failed) throw new Error(failed);
  });
  afterAll(async () => {
    await session?.close();
  });

  it.each([
    ['720p', 1280, 720],
    ['1080p', 1920, 1080],
    ['4K', 3840, 2160],
  ])('puts every widget on its display rectangle at %s', async (_, width, height) => {
    await page.evaluate(([w, h]) => window.editorLayout!.setSize(w, h), [width, height] as const);
    const expected = async () => rectangles(page, 'display-view', '.grid-item');
    const actual = async () => rectangles(page, 'edit-view', '.grid-stack-item-content');
    // the edit grids follow the new size once they have measured it
    await expect
      .poll(async () => {
        const [want, got] = [await expected(), await actual()];
        return Object.keys(want).every((id) =>
          (['x', 'y', 'width', 'height'] as const).every((k) => Math.abs(want[id][k] - got[id]?.[k]) <= 0.5),
        );
      })
      .toBe(true);
    const want = await expected();
    expect(Object.keys(want).sort()).toEqual(['corner', 'left', 'middle', 'right', 'snow', 'top']);
    expect(want['corner'].x + want['corner'].width).toBeCloseTo(width - 32, 0);
    expect(errors).toEqual([]);
  });

  it('moves and resizes by whole cells under the pointer in a 4K preview below half scale', async () => {
    const preview = page.getByTestId('preview');
    await preview.scrollIntoViewIfNeeded();
    const grid = await preview.locator('[data-testid="screen-grid"]').boundingBox();
    const scale = grid!.width / 3840;
    expect(scale).toBeLessThan(0.5);
    const column = ((3840 - 64 + 24) / 24) * scale;
    const row = ((2160 - 16 + 24) / 14) * scale;
    const item = preview.locator('.grid-stack-item[data-widget-id="left"]');
    // the handle of a layer-1 widget is reached through the full-screen snow on layer 3
    const handle = await item.getByTestId('widget-drag-handle').boundingBox();
    const start = { x: handle!.x + handle!.width / 2, y: handle!.y + handle!.height / 2 };
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) await page.mouse.move(start.x + (4 * column * i) / 10, start.y + (3 * row * i) / 10);
    await page.mouse.up();
    const left = async () =>
      (await page.evaluate(() => window.editorLayout!.dragWidgets())).find((w) => w._id === 'left')!;
    await expect.poll(async () => [(await left()).x, (await left()).y]).toEqual([7, 7]);

    const corner = await item.locator('.ui-resizable-se').boundingBox();
    const from = { x: corner!.x + corner!.width / 2, y: corner!.y + corner!.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) await page.mouse.move(from.x + (2 * column * i) / 10, from.y + (row * i) / 10);
    await page.mouse.up();
    await expect.poll(async () => [(await left()).cols, (await left()).rows]).toEqual([9, 6]);
    expect([(await left()).x, (await left()).y]).toEqual([7, 7]);
    expect(errors).toEqual([]);
  });
});
