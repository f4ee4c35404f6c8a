// A remote display in Chromium: the window follows a partner's tournament through the partner
// stand-in on its fixed address (127.0.0.1:9003, the one the local deployment names), takes its
// pushes and fetches tournament and configuration again after the socket was dropped.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from 'vitest';

import { PARTNER_LOCAL } from '../shell/config/deployment';
import { openSession, type E2eSession } from './browser';
// @ts-expect-error plain ES module without types
import { startPartnerService } from '../../local-service/src/partner.mjs';

const TOURNAMENT = 'zel:partner-cup';
const PORT = Number(new URL(PARTNER_LOCAL).port);

interface Partner {
  url: string;
  close(): Promise<void>;
}

/** The stand-in on the deployment's port; a taken port ends the run with what to do about it. */
async function startPartner(): Promise<Partner> {
  try {
    return (await startPartnerService({ port: PORT, control: true })) as Partner;
  } catch (error) {
    if ((error as { code?: string }).code === 'EADDRINUSE')
      throw new Error(
        `The remote display run needs 127.0.0.1:${PORT} for the partner stand-in, and that port is taken: ` +
          'stop what listens there (a running `make run` starts one) and run again.',
      );
    throw error;
  }
}

describe('remote display in Chromium', () => {
  let partner: Partner;
  let session: E2eSession;
  let display: Page;

  const control = async (action: string, body: object = {}): Promise<unknown> => {
    const response = await fetch(`${partner.url}/__control/${action}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`control ${action}: ${response.status}`);
    return response.json();
  };
  const texts = () => display.locator('display-app-text-widget').allInnerTexts();
  const standings = () => display.locator('display-app-standings-table tbody tr');

  beforeAll(async () => {
    partner = await startPartner();
    session = await openSession({ configRewrites: { '"forcedLogin": true': '"forcedLogin": false' } });
  });
  afterAll(async () => {
    await session?.close();
    await partner?.close();
  });

  it('follows pushes and fetches everything again after a dropped socket', async () => {
    display = await session.context.newPage();
    const displayLog: string[] = [];
    display.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') displayLog.push(message.text());
    });
    display.on('pageerror', (error) => displayLog.push(error.message));
    onTestFailed(() => console.log('display window log:\n' + displayLog.join('\n')));
    await display.setViewportSize({ width: 1920, height: 1080 });
    await display.goto(`${session.baseUrl}/display/brasquel-local/${encodeURIComponent(TOURNAMENT)}`);

    // the partner's state shows "Live": the standings of its eight players
    await expect.poll(() => standings().count()).toBe(8);
    expect(await standings().first().innerText()).toContain('Partner');
    const connected = await (await fetch(`${partner.url}/__control/displays`)).json();
    expect(connected).toEqual([expect.objectContaining({ tournamentId: TOURNAMENT })]);

    // a pushed transaction (the result of one drawn match) empties that match's court in place
    const playing = () =>
      display.locator('display-app-current-match-row').filter({ has: display.locator('.teams-cell') });
    await expect.poll(() => playing().count()).toBe(4);
    const { later, playedNames } = (await (await fetch(`${partner.url}/__control/fixture`)).json()) as {
      later: object[];
      playedNames: string[];
    };
    expect(playedNames).toHaveLength(2);
    const named = async () => {
      const rows = await playing().allInnerTexts();
      return playedNames.filter((name) => rows.some((row) => new RegExp(`${name}\\b`).test(row)));
    };
    await expect.poll(named).toEqual(playedNames);
    await control('push', { event: 'update:transaction', data: { transactions: later }, tournamentId: TOURNAMENT });
    await expect.poll(() => playing().count()).toBe(3);
    await expect.poll(named).toEqual([]);

    // a pushed state changes the screen
    const live = { screenId: 'live', themeId: 'dark', displayWidgetControlValues: {} };
    await control('push', { event: 'update:state', data: { ...live, screenId: 'default' } });
    await expect.poll(texts).toEqual(['Partner Cup']);
    await control('push', { event: 'update:state', data: live });
    await expect.poll(() => standings().count()).toBe(8);

    // while the socket is away the partner changes both the text and the tournament's state: only
    // the two requests made on reconnecting can bring them to the window
    const exported = (await (
      await fetch(`${partner.url}/commander/tournaments/${encodeURIComponent(TOURNAMENT)}/export`)
    ).json()) as Record<string, unknown>;
    const { displayState: _state, ...snapshot } = exported;
    const config = (await (
      await fetch(`${partner.url}/commander/tournaments/${encodeURIComponent(TOURNAMENT)}/displays/config`)
    ).json()) as { displayConfig: { screens: { _id: string; widgets: { options: Record<string, unknown> }[] }[] } };
    config.displayConfig.screens.find((s) => s._id === 'default')!.widgets[0].options['content'] = 'Back online';
    await control('config', config);
    await control('tournament', { snapshot, displayState: { ...live, screenId: 'default' } });
    await control('drop');
    await expect.poll(texts).toEqual(['Back online']);
    await expect.poll(async () => (await (await fetch(`${partner.url}/__control/displays`)).json()).length).toBe(1);
    expect(displayLog.filter((line) => /Error requesting/.test(line))).toEqual([]);
  });
});
