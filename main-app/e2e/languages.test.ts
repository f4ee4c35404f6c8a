// The main pages of the built app in Dutch, Italian and Danish, signed out: the tournament list,
// the tournament setup, check-in, the active matches with their side tabs, the courts, a stage's
// main page and the create-knock-out page with its match settings dialog. No visible text (nor
// placeholder, label or tooltip) may be a translation key, and each page shows texts of its
// language; pictures of the active matches and the match settings dialog in each language.
import { readFileSync, readdirSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { buildDefaultStageOptions, type Transaction } from '../engine/ts/src/index';
import { storeLogInApp } from './app-log';
import { SCREENSHOTS } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { numberedPlayers, seedLog, seedPlayedSwiss } from './seed-log';

const I18N = join(import.meta.dirname, '..', '..', 'i18n');
const RUNNING = 'zel:languageCupRun1';
const PLAYED = 'zel:languageCupDone';
const DATABASE = 'zel-database-anonymous';

/** Every text of a language: all namespaces merged, as the table-soccer edition loads them. */
function texts(lang: string): Record<string, string> {
  const merged: Record<string, string> = {};
  for (const ns of readdirSync(I18N)) {
    try {
      Object.assign(merged, JSON.parse(readFileSync(join(I18N, ns, `${lang}.json`), 'utf8')));
    } catch {
      // not a namespace folder
    }
  }
  return merged;
}

/** Every key of every namespace and override: a visible text equal to one of them is a raw key. */
function allKeys(): string[] {
  const keys = new Set(Object.keys(texts('en')));
  const overrides = join(I18N, 'shared', 'sport-overrides');
  for (const sport of readdirSync(overrides))
    for (const key of Object.keys(JSON.parse(readFileSync(join(overrides, sport, 'en.json'), 'utf8')))) keys.add(key);
  return [...keys];
}

/** A running swiss: 12 players on 4 courts, round 1 drawn and on the courts. */
async function runningTournament(): Promise<{ log: Transaction[]; disciplineId: string; stageId: string }> {
  const { log, result } = await seedLog(RUNNING, async ({ manager, reader, step }) => {
    await step(() => manager.createTournament('table_soccer', { name: 'Language Cup' }));
    await step(() => manager.prepareForCheckIn(4));
    let disciplineId = '';
    await step(async () => {
      const options = { ...buildDefaultStageOptions(), numRoundsPlanned: 3 };
      disciplineId = (await manager.addDisciplineWithStage('Open', 'O', 'Swiss', 'single', 'swiss', options, {}))._id;
    });
    await step(() => manager.addEntriesToDiscipline(numberedPlayers(12), disciplineId));
    const stageId = reader.stagesByDiscipline(disciplineId)[0]._id;
    await step(() => manager.startStages([stageId]));
    return { disciplineId, stageId };
  });
  return { log, ...result };
}

/**
 * What the page (or the part `within`) shows that is a translation key: its visible texts, and the
 * placeholders, labels and tooltips of its elements.
 */
function rawKeys(page: Page, keys: string[], within = 'body'): Promise<string[]> {
  return page.evaluate(
    ({ keys, within }) => {
      const known = new Set(keys);
      const shape =
        /\b(COMMON|SHORT_COMMON|STANDINGS|TOURNAMENT_SETUP|TOURNAMENT_LIST|CHECK_IN|TOURNAMENT|PLAYER_DB|ACCOUNT|DISPLAY|SYNC|ERROR_REPORT|ZEL_CORE)-[A-Z0-9_]+(-[A-Za-z0-9_]+)*/;
      const root = document.querySelector(within) ?? document.body;
      const shown: string[] = [];
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      while (walker.nextNode()) {
        const text = walker.currentNode.textContent?.trim();
        const parent = walker.currentNode.parentElement;
        if (text && parent?.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true })) shown.push(text);
      }
      // A placeholder shows only in a field; a title is a tooltip and a label is read out on any element.
      const attributes: Array<[string, string]> = [
        ['input[placeholder], textarea[placeholder]', 'placeholder'],
        ['[title]', 'title'],
        ['[aria-label]', 'aria-label'],
      ];
      for (const [selector, name] of attributes)
        for (const el of Array.from(root.querySelectorAll(selector))) {
          const value = el.getAttribute(name)?.trim();
          if (value) shown.push(value);
        }
      return shown.filter((text) => known.has(text) || shape.test(text));
    },
    { keys, within },
  );
}

/** How many visible texts of the page are texts of `lang` that English words otherwise. */
function ownTexts(page: Page, lang: Record<string, string>, en: Record<string, string>): Promise<number> {
  const english = new Set(Object.values(en));
  const own = Object.values(lang).filter((text) => !english.has(text) && !text.includes('{'));
  return page.evaluate((own) => {
    const wanted = new Set(own);
    return Array.from(document.body.querySelectorAll('*')).filter(
      (el) => el.childElementCount === 0 && wanted.has(el.textContent?.trim() ?? '') && el.checkVisibility(),
    ).length;
  }, own);
}

describe.each(['nl', 'it', 'da'])('the main pages in %s', (lang) => {
  let session: E2eSession;
  let page: Page;
  let running: Awaited<ReturnType<typeof runningTournament>>;
  let played: Awaited<ReturnType<typeof seedPlayedSwiss>>;
  const keys = allKeys();
  const own = texts(lang);
  const english = texts('en');
  const errors: string[] = [];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    running = await runningTournament();
    played = await seedPlayedSwiss(PLAYED, {
      sport: 'table_soccer',
      name: 'Played Cup',
      courts: 4,
      players: 16,
      rounds: 2,
    });
    session = await openSession({ configRewrites: { '"forcedLogin": true': '"forcedLogin": false' } });
    await session.context.addInitScript((code: string) => localStorage.setItem('zel-language', code), lang);
    page = await session.context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.goto(session.baseUrl + '/list');
    await page.getByTestId('new-tournament').waitFor();
    await storeLogInApp(page, DATABASE, running.log);
    await storeLogInApp(page, DATABASE, played.log);
  });
  afterAll(async () => {
    await session?.close();
  });

  /** Opens the address, waits for `ready`, and expects texts of the language and no raw key. */
  async function visit(address: string, ready: string): Promise<void> {
    await page.goto(session.baseUrl + address);
    await page.locator(ready).first().waitFor();
    await expectLanguage(address);
  }

  async function expectLanguage(where: string): Promise<void> {
    await expect.poll(() => ownTexts(page, own, english), { message: `${where}: texts in ${lang}` }).toBeGreaterThan(0);
    await expect
      .poll(() => rawKeys(page, keys).then((found) => found.join(' | ')), { message: `${where}: raw keys` })
      .toBe('');
  }

  const run = () => `/${encodeURIComponent(RUNNING)}`;

  it('shows the list, the setup, check-in and the courts in the language', async () => {
    await visit('/list', '[data-testid="new-tournament"]');
    await visit(`${run()}/settings/info`, 'app-info');
    await visit(`${run()}/settings/settings`, 'app-discipline-settings');
    await visit(`${run()}/entries/check-in`, 'app-check-in');
    await visit(`${run()}/courts`, 'app-courts');
    expect(errors).toEqual([]);
  });

  it('shows the active matches with their tabs and a stage in the language', async () => {
    await visit(`${run()}/active`, '[data-testid="court-row"]');
    await page.screenshot({ path: join(SCREENSHOTS, `languages-active-matches-${lang}.png`) });
    for (const tab of ['tab-next', 'tab-previous', 'tab-manager', 'tab-settings']) {
      const target = page.getByTestId(tab);
      if (!(await target.count())) continue;
      await target.click();
      await expectLanguage(`active/${tab}`);
    }
    await visit(
      `${run()}/${encodeURIComponent(running.disciplineId)}/${encodeURIComponent(running.stageId)}/main`,
      'app-main',
    );
    expect(errors).toEqual([]);
  });

  it('shows the create-knock-out page and its match settings dialog in the language', async () => {
    const stage = `/${encodeURIComponent(PLAYED)}/${encodeURIComponent(played.disciplineId)}/${encodeURIComponent(played.stageId)}`;
    await visit(`${stage}/create-elimination`, 'app-create-elimination');
    await page.screenshot({ path: join(SCREENSHOTS, `languages-create-elimination-${lang}.png`) });
    await page.getByTestId('match-settings-summary').first().click();
    const dialog = page.locator('app-match-settings-dialog');
    await dialog.getByTestId('goals').waitFor();
    await page.locator('.mat-mdc-dialog-container.mdc-dialog--open').waitFor();
    await expect
      .poll(() => rawKeys(page, keys, 'app-match-settings-dialog').then((found) => found.join(' | ')))
      .toBe('');
    await expectLanguage('match settings dialog');
    await dialog.screenshot({ path: join(SCREENSHOTS, `languages-match-settings-${lang}.png`) });
    await dialog.getByTestId('cancel').click();
    await dialog.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
  });
});
