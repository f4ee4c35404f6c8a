// Printing and the debug tools on the built app's own pages, signed in against the local service:
// a finished swiss of 32 players and the running elimination of its best 8. The score sheets of
// the active matches and the final ranking are printed from the tournament menu and read back;
// the debug dialog plays the elimination to its end (a reload halfway keeps log and results),
// resets it to an earlier version, and the list's debug dialog restores the deleted tournament.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { QualificationSeeder, buildDefaultStageOptions, type Match, type Transaction } from '../engine/ts/src/index';
import { shownCourtsAndResults, storeLogInApp, storedLog } from './app-log';
import { SCREENSHOTS, painted, signIn, storedAppLogs } from './app-pages';
import { openSession, type E2eSession } from './browser';
import { localServiceRewrites, withLocalService } from './local-service';
import { numberedPlayers, readLog, seedLog } from './seed-log';

const T = 'zel:printPathCup01';
const NAME = 'Print Path Open';
const STAGE = 'Top 8';
const PLAYERS = 32;
const ROUNDS = 5;
const COURTS = 8;
const USER = { email: 'printer@example.org', password: 'Printer-pass-1' };

const playerName = (i: number) => `Player ${String(i + 1).padStart(2, '0')}`;

interface Seeded {
  log: Transaction[];
  /** The elimination's active matches: names and court as the score sheets print them. */
  active: Array<{ home: string; away: string; court: string }>;
}

const playable = (match: Match) =>
  ['open', 'planned', 'running'].includes(match.state) &&
  match.entries.length === 2 &&
  match.entries.every((side) => side !== null && side !== undefined);

/** The log made by the engine's manager operations: the swiss played out, its best 8 started in an elimination. */
async function seedTransactions(): Promise<Seeded> {
  const { log, result: active } = await seedLog(T, async ({ manager, reader, step }) => {
    await step(() => manager.createTournament('table_soccer', { name: NAME }));
    await step(() => manager.prepareForCheckIn(COURTS));
    let disciplineId = '';
    await step(async () => {
      const discipline = await manager.addDisciplineWithStage(
        'Singles',
        'S',
        'Swiss',
        'single',
        'swiss',
        { ...buildDefaultStageOptions(), numRoundsPlanned: ROUNDS },
        {},
      );
      disciplineId = discipline._id;
    });
    await step(() => manager.addEntriesToDiscipline(numberedPlayers(PLAYERS), disciplineId));
    const swissId = reader.stagesByDiscipline(disciplineId)[0]._id;
    await step(() => manager.startStages([swissId], { skipGroupCreation: true }));
    for (let round = 0; round < ROUNDS; round++) {
      if (round > 0) await step(() => manager.newRound(swissId));
      const open = reader.matchesByStage(swissId).filter(playable);
      expect(open).toHaveLength(PLAYERS / 2);
      for (const [k, match] of open.entries())
        await step(() => manager.saveMatchResult(match._id, [[[7, (k + round) % 6]]], true));
    }
    expect(reader.matchesByStage(swissId).filter(playable)).toHaveLength(0);

    const seed = new QualificationSeeder(reader, swissId).getSeed({
      name: STAGE,
      mode: 'elimination',
      options: buildDefaultStageOptions(),
      createTeams: false,
      entrySeedingMode: 'elimination',
      source: { disciplineId },
      fromPlace: 1,
      toPlace: 8,
    });
    let eliminationId = '';
    await step(async () => {
      const stage = await manager.createStageFromSeeds(disciplineId, STAGE, {}, [
        { ...seed, name: STAGE, options: buildDefaultStageOptions(), tournamentMode: 'elimination' },
      ]);
      eliminationId = stage._id;
    });
    await step(() => manager.startStages([eliminationId]));
    const name = (id: unknown) => playerName(Number(String(id).slice(1)) - 1);
    const active = reader.activeMatchesByTournament(T).map((a) => {
      const match = reader.matchById(a.matchId);
      expect(match.stageId).toBe(eliminationId);
      const court = reader.courtById(a.courtId);
      return {
        home: name(match.entries[0]),
        away: name(match.entries[1]),
        court: court?.name ?? String(court?.number),
      };
    });
    expect(active).toHaveLength(4);
    return active;
  });
  return { log, active };
}

/** The name of the signed-in user's tournament database, once the app has made it. */
async function userDatabase(page: Page): Promise<string> {
  const found = await page.waitForFunction(async () => {
    const names = (await indexedDB.databases()).map((d) => d.name ?? '');
    return names.find((n) => n.startsWith('zel-database-') && n !== 'zel-database-anonymous') ?? false;
  });
  return (await found.jsonValue()) as string;
}

/** The final places of the elimination as the engine computes them from the stored log: [place, name]. */
async function engineRanking(log: Transaction[]): Promise<Array<[number, string]>> {
  return readLog(T, log, (reader) => {
    const stage = reader.stagesByTournament(T).find((s) => s.name === STAGE)!;
    return reader
      .groupsByStage(stage._id)
      .flatMap((g) => reader.standingsByGroup(g._id))
      .filter((row) => row.finalResult)
      .sort((a, b) => a.result - b.result || a.order - b.order)
      .map((row) => [row.result, playerName(Number(String(row.entryId).slice(1)) - 1)] as [number, string]);
  });
}

describe('printing and the debug tools on the app pages', () => {
  const service = withLocalService();
  let session: E2eSession;
  let page: Page;
  let work: string;
  let database: string;
  let seeded: Seeded;
  /** The number of the last transaction before the elimination was played. */
  let startNumber = 0;
  const errors: string[] = [];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    work = mkdtempSync(join(tmpdir(), 'zel-e2e-print-path-'));
    seeded = await seedTransactions();
    startNumber = seeded.log.at(-1)!.number;
    session = await openSession({ configRewrites: localServiceRewrites(service.url) });
    await service.control('users', { ...USER, groups: ['ravk'] });
    page = await session.context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    await page.setViewportSize({ width: 1400, height: 900 });
    await signIn(page, session.baseUrl, USER);
    database = await userDatabase(page);
    await storeLogInApp(page, database, seeded.log);
  });
  afterAll(async () => {
    await session?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  /** Opens the print dialog from the tournament menu and chooses the tab and the stage. */
  async function printDialog(tab: number) {
    await page.getByTestId('overflow-trigger').locator('button').click();
    await page.getByTestId('menu-print').click();
    const dialog = page.locator('app-print-dialog');
    await dialog.waitFor();
    await dialog.getByTestId(`print-tab-${tab}`).click();
    await dialog.getByTestId('print-stage').locator('mat-select').click();
    await page.getByRole('option', { name: STAGE, exact: true }).click();
    await page.locator('.cdk-overlay-pane mat-option').first().waitFor({ state: 'detached' });
    return dialog;
  }

  /** Generate PDF: the tab it opens, read back as text (pdftotext -layout), its first page kept as PNG. */
  async function generate(dialog: ReturnType<Page['locator']>, name: string): Promise<{ text: string; pages: number }> {
    const opened = session.context.waitForEvent('page');
    await dialog.getByTestId('print-generate').locator('button').click();
    const tab = await opened;
    await tab.waitForURL(/^blob:/);
    const base64 = await page.evaluate(async (url) => {
      const data = new Uint8Array(await (await fetch(url)).arrayBuffer());
      let binary = '';
      for (const byte of data) binary += String.fromCharCode(byte);
      return btoa(binary);
    }, tab.url());
    await tab.close();
    const file = join(work, `${name}.pdf`);
    writeFileSync(file, Buffer.from(base64, 'base64'));
    execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', file, join(SCREENSHOTS, name)]);
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    return {
      text: execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }),
      pages: Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]),
    };
  }

  /** Court rows holding a match (the page lists every court). */
  const occupiedCourts = () => page.locator('[data-testid="court-row"]:is(.active, .planned)').count();

  /** The stored log once it has grown beyond `before` transactions and then stayed unchanged for a second. */
  async function settledLog(before: number): Promise<Transaction[]> {
    await expect.poll(async () => (await storedLog(page, database, T)).length).toBeGreaterThan(before);
    let log = await storedLog(page, database, T);
    for (;;) {
      await page.waitForTimeout(1000);
      const now = await storedLog(page, database, T);
      if (now.length === log.length) return now;
      log = now;
    }
  }

  const debugDialog = () => page.locator('app-tournament-db-dialog');
  async function openDebugTab(name: string): Promise<void> {
    if (!(await debugDialog().count())) {
      await page.keyboard.press('Alt+Shift+KeyD');
      await debugDialog().waitFor();
    }
    await debugDialog().getByRole('tab', { name, exact: true }).click();
  }
  async function closeDebugDialog(): Promise<void> {
    await page.keyboard.press('Escape');
    await debugDialog().waitFor({ state: 'detached' });
  }

  it('prints the score sheets of the active matches from the tournament menu', async () => {
    await page.goto(`${session.baseUrl}/${encodeURIComponent(T)}/active`);
    await expect.poll(occupiedCourts).toBe(4);
    const dialog = await printDialog(0);
    await expect.poll(() => dialog.getByTestId('print-only-active').locator('input').isChecked()).toBe(true);
    await page.screenshot({ path: join(SCREENSHOTS, 'print-dialog.png') });
    const pdf = await generate(dialog, 'print-path-score-sheets');
    await dialog.getByTestId('print-cancel').locator('button').click();
    await dialog.waitFor({ state: 'detached' });

    // Four sheets: three on the first page, one on the second.
    const pages = pdf.text.split('\f').filter((p) => p.trim());
    expect(pdf.pages).toBe(2);
    expect(pages.map((p) => p.split(NAME).length - 1)).toEqual([3, 1]);
    const lines = pdf.text.split('\n').map((line) => line.trim());
    for (const match of seeded.active) {
      expect(lines).toContain(`${STAGE} - 1/4 Finals - Court: ${match.court}`);
      expect(lines.some((line) => line.startsWith(match.home))).toBe(true);
      expect(lines.some((line) => line.endsWith(match.away))).toBe(true);
    }
  });

  it('plays the elimination to its end with the debug actions; a reload halfway keeps the log and the results', async () => {
    await openDebugTab('Swiss');
    await debugDialog().locator('h4', { hasText: 'Round 5' }).waitFor();
    await debugDialog().locator('button.view-graph').click();
    await debugDialog().locator('.graph canvas').first().waitFor();
    await painted(page);
    await debugDialog().screenshot({ path: join(SCREENSHOTS, 'debug-swiss-graph-32.png') });

    await openDebugTab('Actions');
    let reloaded = false;
    for (let guard = 0; guard < 40; guard++) {
      const before = (await storedLog(page, database, T)).length;
      await debugDialog().locator('button.play').click();
      // Every save is stored; the click is done once the log stops growing.
      const log = await settledLog(before);
      const played = log.filter((t) => t.number > startNumber).length;
      if (!reloaded && played > 0) {
        reloaded = true;
        await closeDebugDialog();
        await expect.poll(async () => (await storedLog(page, database, T)).length).toBe(log.length);
        const shown = await shownCourtsAndResults(page);
        await page.reload();
        await page.getByTestId('tab-next').waitFor();
        await expect
          .poll(async () => (await shownCourtsAndResults(page)).previous.join('|'))
          .toBe(shown.previous.join('|'));
        // the courts are drawn apart from the played matches: read them once they are there
        await expect.poll(async () => (await shownCourtsAndResults(page)).courts).toEqual(shown.courts);
        await expect.poll(() => storedLog(page, database, T)).toEqual(log);
        await openDebugTab('Actions');
      }
      if (!(await occupiedCourts()) && (await page.getByTestId('next-match').count()) === 0) break;
    }
    expect(reloaded).toBe(true);
    await closeDebugDialog();
    await expect.poll(() => occupiedCourts()).toBe(0);
    const ranking = await engineRanking(await storedLog(page, database, T));
    expect(ranking).toHaveLength(8);
    expect(ranking[0][0]).toBe(1);
    expect(ranking[1][0]).toBe(2);
  });

  it('prints the final ranking of the elimination, place and name line by line', async () => {
    const expected = await engineRanking(await storedLog(page, database, T));
    const dialog = await printDialog(2);
    const pdf = await generate(dialog, 'print-path-final-ranking');
    await dialog.getByTestId('print-cancel').locator('button').click();
    const lines = pdf.text
      .split('\n')
      .map((line) => line.trim())
      .filter((line) => line);
    expect(lines.slice(0, 2)).toEqual([NAME, STAGE]);
    // a shared place shows its number on its first row only
    const rows = expected.map(([place, name], i) =>
      i > 0 && expected[i - 1][0] === place ? name : `${place} ${name}`,
    );
    const printed = lines.slice(2, 2 + rows.length).map((line) => line.replace(/\s+/g, ' '));
    expect(printed).toEqual(rows);
  });

  it('resets the tournament to the version before the elimination was played, which a reload keeps', async () => {
    await openDebugTab('Transactions');
    await debugDialog()
      .locator('.transaction', { hasText: `[${startNumber}] ` })
      .click();
    await debugDialog().locator('button.reset').click();
    await expect.poll(async () => (await storedLog(page, database, T)).length).toBe(seeded.log.length);
    await page.reload();
    await expect.poll(occupiedCourts).toBe(4);
    await expect.poll(() => storedLog(page, database, T)).toEqual(seeded.log);
    await page.getByTestId('tab-previous').click();
    await expect.poll(() => page.getByTestId('previous-match').count()).toBe((PLAYERS / 2) * ROUNDS);
    await page.getByTestId('tab-next').click();
    await openDebugTab('Transactions');
    await expect
      .poll(() => debugDialog().locator('.transaction .title').first().innerText())
      .toMatch(new RegExp(`^\\[${startNumber}\\] `));
    await closeDebugDialog();
  });

  it('deletes the tournament on the list and restores it from the list debug dialog', async () => {
    await page.goto(session.baseUrl + '/list');
    const row = page
      .getByTestId('tournament-row')
      .filter({ has: page.getByTestId('row-name').getByText(NAME, { exact: true }) });
    await row.waitFor();
    // the versions the reset left behind are kept flagged deleted; restoring brings back every one
    const everything = await storedLog(page, database, T, true);
    expect(everything.length).toBeGreaterThan(seeded.log.length);
    await row.getByTestId('delete').click();
    await row.getByTestId('confirm-delete').click();
    await row.waitFor({ state: 'detached' });
    await expect.poll(() => storedLog(page, database, T)).toEqual([]);

    await page.keyboard.press('Alt+Shift+KeyD');
    const list = page.locator('app-tournament-list-debug-dialog');
    await list.waitFor();
    await expect.poll(() => list.locator('select.removed option').count()).toBe(2);
    // without a selection Restore does nothing: the restore that follows is the only one the
    // app's log records (it writes its entries in order, so once that one is stored, an earlier one would be too)
    const restores = async () =>
      (await storedAppLogs(page)).filter((entry) => entry.message.trim() === 'Restoring tournament').length;
    const restoresBefore = await restores();
    await list.locator('button.restore').click();
    await expect.poll(() => list.locator('select.removed option').count()).toBe(2);
    await expect.poll(() => storedLog(page, database, T)).toEqual([]);
    await list.locator('select.removed').selectOption(T);
    await list.locator('button.restore').click();
    await expect.poll(() => list.locator('select.removed option').count()).toBe(1);
    await list.locator('button.cancel').click();
    await row.waitFor();
    await expect.poll(() => storedLog(page, database, T)).toEqual(everything);
    await expect.poll(restores).toBeGreaterThan(restoresBefore);
    expect(await restores()).toBe(restoresBefore + 1);
    expect(errors).toEqual([]);
  });
});
