// The display editors in Chromium, signed in against the local service (the display configuration
// lives in the user database). Connected: from a running tournament, the editor page adds a QR
// code, moves, resizes and sets it up, saves it as the new screen "Info", which the displays page
// lists and the display draws in those cells; a reload keeps it; a theme colour reaches the
// display at once and a reset brings the shipped colours back. Standalone: a configuration
// loaded, edited, copied and uploaded on the displays page reaches the display.
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import QRCode from 'qrcode';
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from 'vitest';

import { buildDefaultStageOptions, type Transaction } from '../engine/ts/src/index';
import { storeLogInApp } from './app-log';
import { SCREENSHOTS, screenshots, signIn } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';
import { numberedPlayers, seedLog } from './seed-log';

const T = 'zel:displayEditorCup1';
const USER = { email: 'screens@example.org', password: 'Screens-pass-1' };

async function seedTransactions(): Promise<Transaction[]> {
  const { log } = await seedLog(T, async ({ manager, reader, step }) => {
    await step(() => manager.createTournament('table_soccer', { name: 'Editor Cup' }));
    await step(() => manager.prepareForCheckIn(4));
    let disciplineId = '';
    await step(async () => {
      disciplineId = (
        await manager.addDisciplineWithStage('Open', 'O', 'Swiss', 'single', 'swiss', buildDefaultStageOptions(), {})
      )._id;
    });
    await step(() => manager.addEntriesToDiscipline(numberedPlayers(8), disciplineId));
    await step(() => manager.startStages([reader.stagesByDiscipline(disciplineId)[0]._id]));
    await step(() => manager.announceAllMatches());
  });
  return log;
}

/** The cells of a widget on a display: its CSS grid lines. */
const displayCells = (display: Page, type: string) =>
  display
    .locator(`.grid-item[data-widget-type="${type}"]`)
    .first()
    .evaluate((el) => [(el as HTMLElement).style.gridColumn, (el as HTMLElement).style.gridRow]);

/** The cells of a widget in the editor, as the grid holds them. */
const editorCells = (editor: Page, id: string) =>
  editor.locator(`.grid-stack-item[data-widget-id="${id}"]`).evaluate((el) => {
    const node = (el as HTMLElement & { gridstackNode?: { x: number; y: number; w: number; h: number } }).gridstackNode;
    return node ? [node.x, node.y, node.w, node.h] : [];
  });

const backgroundOf = (page: Page) =>
  page.evaluate(() => document.documentElement.style.getPropertyValue('--color-external-background'));

async function chooseOption(page: Page, select: string, name: string): Promise<void> {
  await page.getByTestId(select).click();
  await page.getByRole('option', { name, exact: true }).click();
}

/** Drags from the middle of `handle` by whole cells of the 1080p preview. */
async function dragCells(page: Page, handle: ReturnType<Page['locator']>, columns: number, rows: number) {
  const grid = (await page.locator('display-app-screen-editor [data-testid="screen-grid"]').boundingBox())!;
  const scale = grid.width / 1920;
  // hovering waits until the handle itself takes the pointer (a closing menu's backdrop no longer covers it)
  await handle.hover();
  const box = (await handle.boundingBox())!;
  const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const by = { x: columns * ((1920 - 64 + 24) / 24) * scale, y: rows * ((1080 - 16 + 24) / 14) * scale };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++) await page.mouse.move(from.x + (by.x * i) / 10, from.y + (by.y * i) / 10);
  await page.mouse.up();
}

/** The name of the signed-in user's tournament database, once the app has opened it. */
async function userDatabase(page: Page): Promise<string> {
  const found = await page.waitForFunction(async () => {
    const names = (await indexedDB.databases()).map((d) => d.name ?? '');
    return names.find((n) => n.startsWith('zel-database-') && n !== 'zel-database-anonymous') ?? false;
  });
  return (await found.jsonValue()) as string;
}

describe('display editors in Chromium', () => {
  const service = withLocalService();
  let session: E2eSession;
  let master: Page;
  let display: Page;
  const errors: string[] = [];
  const displayLog: string[] = [];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    const log = await seedTransactions();
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
    await service.control('users', USER);
    await session.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    master = await session.context.newPage();
    await master.setViewportSize({ width: 1400, height: 900 });
    await signIn(master, session.baseUrl, USER);
    await storeLogInApp(master, await userDatabase(master), log);
    await master.goto(`${session.baseUrl}/${encodeURIComponent(T)}/displays`);
    [display] = await Promise.all([
      master.waitForEvent('popup'),
      master.getByTestId('open-display').locator('button').click(),
    ]);
    await display.setViewportSize({ width: 1920, height: 1080 });
    await display.locator('display-app-screen-view').waitFor();
    for (const page of [master, display]) page.on('pageerror', (error) => errors.push(error.message));
    display.on('console', (m) => (m.type() === 'error' || m.type() === 'warning') && displayLog.push(m.text()));
  }, 180_000);
  afterAll(async () => {
    await session?.close();
  });

  it('edits a screen, its widget and the theme beside the running tournament', async () => {
    const editor = await session.context.newPage();
    const editorLog: string[] = [];
    editor.on('console', (m) => (m.type() === 'error' || m.type() === 'warning') && editorLog.push(m.text()));
    editor.on('pageerror', (error) => errors.push(error.message));
    onTestFailed(() =>
      console.log('editor log:\n' + editorLog.join('\n') + '\ndisplay log:\n' + displayLog.join('\n')),
    );
    await editor.setViewportSize({ width: 1600, height: 1000 });
    await editor.goto(session.baseUrl + '/display/edit');
    await editor.getByTestId('editor-bar').waitFor();
    // the live tournament in the preview
    await chooseOption(editor, 'editor-screen-select', 'Matches + Standings');
    await editor.locator('display-app-standings-table tbody tr').first().waitFor();
    await editor.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await screenshots(editor, 'display-app-edit', 'display-editor-1080p');
    // a narrow window: the bar wraps above the preview, which keeps its 16:9 frame
    await editor.setViewportSize({ width: 720, height: 900 });
    await expect
      .poll(() => editor.getByTestId('editor-preview').evaluate((el) => Math.round(el.getBoundingClientRect().width)))
      .toBeLessThanOrEqual(720);
    await screenshots(editor, 'display-app-edit', 'display-editor-narrow');
    await editor.setViewportSize({ width: 1600, height: 1000 });
    // the logo screen has room at the top left, under its full-screen snow
    await chooseOption(editor, 'editor-screen-select', 'Logo');

    await editor.getByTestId('add-widget').locator('button').click();
    await editor.getByRole('menuitem', { name: 'QR Code', exact: true }).click();
    const item = editor.locator('.grid-stack-item[data-widget-type="qr-code"]');
    await item.waitFor();
    const id = (await item.getAttribute('data-widget-id'))!;
    const [x0, y0] = await editorCells(editor, id);
    await dragCells(editor, item.getByTestId('widget-drag-handle'), 2, 1);
    await expect.poll(() => editorCells(editor, id)).toEqual([x0 + 2, y0 + 1, 1, 1]);
    await dragCells(editor, item.locator('.ui-resizable-se'), 2, 2);
    await expect.poll(() => editorCells(editor, id)).toEqual([x0 + 2, y0 + 1, 3, 3]);

    await item.hover({ force: true, position: { x: 5, y: 5 } });
    await item.getByTestId('widget-drag-handle').hover();
    await item.getByTestId('widget-settings').click();
    const settings = editor.locator('display-app-widget-settings-dialog');
    await settings.waitFor();
    await screenshots(editor, 'mat-dialog-container', 'display-editor-widget-settings');
    await settings.locator('[data-option="qrContent"] input').fill('https://example.org/info');
    await settings.locator('[data-option="color"] mat-select').click();
    await editor.getByRole('option', { name: 'primary', exact: true }).click();
    await settings.getByTestId('settings-save').locator('button').click();
    await settings.waitFor({ state: 'detached' });

    await editor.getByTestId('editor-save').locator('button').click();
    const save = editor.locator('display-app-save-screen-dialog');
    await save.getByTestId('save-new').locator('input').check();
    await save.getByTestId('save-name').fill('Info');
    await save.getByTestId('save-screen').locator('button').click();
    await save.waitFor({ state: 'detached' });

    // the displays page lists "Info"; chosen there, the display draws the QR code in those cells
    await master.getByTestId('screen-select').click();
    await master.getByRole('option', { name: 'Info', exact: true }).click();
    await display.locator('[data-widget-type="qr-code"]').first().waitFor();
    expect(await displayCells(display, 'qr-code')).toEqual([`${x0 + 3} / span 3`, `${y0 + 2} / span 3`]);
    // the QR code of the typed text in the theme's primary colour, as the generator draws it
    const expected = await QRCode.toString('https://example.org/info', {
      type: 'svg',
      margin: 0,
      color: { light: '#1b1b1b', dark: '#8dbd6b' },
    });
    const modules = display.locator('display-app-qr-code-widget svg path[stroke]').first();
    await modules.waitFor();
    expect(await modules.getAttribute('stroke')).toBe('#8dbd6b');
    expect(await modules.getAttribute('d')).toBe(/ d="([^"]+)"\/><\/svg>/.exec(expected)![1]);

    // a reload keeps everything
    await editor.reload();
    await editor.getByTestId('editor-bar').waitFor();
    await chooseOption(editor, 'editor-screen-select', 'Info');
    await expect.poll(() => editorCells(editor, id)).toEqual([x0 + 2, y0 + 1, 3, 3]);
    const editorModules = editor.locator(`.grid-stack-item[data-widget-id="${id}"] svg path[stroke]`).first();
    await editorModules.waitFor();
    expect(await editorModules.getAttribute('stroke')).toBe('#8dbd6b');
    expect(await editorModules.getAttribute('d')).toBe(await modules.getAttribute('d'));

    // a theme colour reaches the display without "save"
    const shipped = await backgroundOf(display);
    await editor.getByTestId('edit-theme').locator('button').click();
    const theme = editor.locator('display-app-theme-modal');
    await theme.waitFor();
    await screenshots(editor, 'mat-dialog-container', 'display-editor-theme');
    await theme.locator('[data-color="background"] input').fill('#123456');
    await theme.getByTestId('theme-save').locator('button').click();
    await expect.poll(() => backgroundOf(display)).toBe('#123456');
    // reset: the shipped colours
    await editor.getByTestId('edit-theme').locator('button').click();
    await theme.getByTestId('theme-reset').locator('button').click();
    await editor.getByTestId('confirm-yes').locator('button').click();
    await expect.poll(() => backgroundOf(display)).toBe(shipped);

    await editor.getByTestId('media-library').locator('button').click();
    await editor.locator('display-app-media-library [data-name]').first().waitFor();
    await screenshots(editor, 'mat-dialog-container', 'display-editor-media-library');
    await editor.keyboard.press('Escape');
    await editor.close();
    expect(errors).toEqual([]);
  });

  it('takes a configuration loaded, edited and copied in the standalone editor as an upload', async () => {
    const standalone = await session.context.newPage();
    await standalone.setViewportSize({ width: 1600, height: 1000 });
    await standalone.goto(session.baseUrl + '/display/standalone-editor');
    await standalone.getByTestId('editor-bar').waitFor();
    await screenshots(standalone, 'display-app-standalone-editor', 'display-standalone-editor');
    // load the shipped configuration as pasted text, under an id of its own
    const shipped = await standalone.evaluate(async () =>
      (await fetch('/shared-assets/0/app-configurations/table_soccer/zel-display-config.json')).text(),
    );
    const config = { ...JSON.parse(shipped), _id: 'my-venue' };
    await standalone.getByTestId('load-config').locator('button').click();
    await standalone.getByTestId('load-json').fill(JSON.stringify(config));
    await standalone.getByTestId('load-load').locator('button').click();
    await standalone.locator('display-app-load-config-dialog').waitFor({ state: 'detached' });

    await chooseOption(standalone, 'editor-screen-select', 'Matches + Standings');
    await standalone.getByTestId('add-widget').locator('button').click();
    await standalone.getByRole('menuitem', { name: 'Text', exact: true }).click();
    await standalone.locator('.grid-stack-item[data-widget-type="text"]').waitFor();
    await standalone.getByTestId('editor-save').locator('button').click();
    await standalone.getByTestId('save-copy').locator('button').click();
    await expect.poll(() => standalone.evaluate(() => navigator.clipboard.readText())).toContain('"_id": "my-venue"');
    const text = await standalone.evaluate(() => navigator.clipboard.readText());
    const masterLog: string[] = [];
    master.on('console', (m) => (m.type() === 'error' || m.type() === 'warning') && masterLog.push(m.text()));
    onTestFailed(async () => {
      const screen = JSON.parse(text).screens.find((x: { name: string }) => x.name === 'Matches + Standings');
      console.log(
        'uploaded widgets',
        screen?.widgets.map((w: { type: string }) => w.type),
      );
      console.log(
        'display widgets',
        await display.locator('.grid-item').evaluateAll((els) => els.map((e) => e.getAttribute('data-widget-type'))),
      );
      console.log('master log:\n' + masterLog.join('\n'));
    });
    expect(Object.keys(JSON.parse(text))).toEqual(['_id', 'screens', 'themes', '_attachments']);

    // the displays show the edited screen; the uploaded configuration reaches them
    await master.getByTestId('screen-select').click();
    await master.getByRole('option', { name: 'Matches + Standings', exact: true }).click();
    await display.locator('.grid-item[data-widget-type="standings-table"]').first().waitFor();
    expect(await display.locator('.grid-item[data-widget-type="text"]').count()).toBe(0);
    await master
      .getByTestId('display-config-file')
      .setInputFiles({ name: 'venue.json', mimeType: 'application/json', buffer: Buffer.from(text) });
    await display.locator('.grid-item[data-widget-type="text"]').first().waitFor();
    await standalone.close();
    expect(errors).toEqual([]);
  });
});
