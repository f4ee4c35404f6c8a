import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openSession, type E2eSession } from './browser';

// A real pointer click on a disabled kit button that sits on a clickable card: neither the
// button nor the card beneath it reacts; the card's own free area still does.
describe('disabled kit buttons in Chromium', () => {
  let session: E2eSession;
  let page: Page;

  beforeAll(async () => {
    session = await openSession();
    page = await session.context.newPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(session.baseUrl + '/zel-components');
    await page.getByTestId('disabled-button-card').waitFor();
  });
  afterAll(async () => {
    await session?.close();
  });

  const clickCentre = async (testId: string) => {
    const target = page.getByTestId(testId);
    await target.scrollIntoViewIfNeeded();
    const box = (await target.boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  };
  const lastEvent = () => page.getByTestId('last-event').textContent();

  it.each(['card-disabled-button', 'card-disabled-icon'])('a click on %s reaches nothing', async (testId) => {
    const count = Number((await lastEvent())!.match(/\((\d+)\)$/)![1]);
    await clickCentre(testId);
    // Clicks are handled in order: once the next click on the card's free area shows, a click
    // that had got through would have been counted before it.
    await clickCentre('card-free');
    await expect.poll(lastEvent).toBe(`card (${count + 1})`);
  });
});
