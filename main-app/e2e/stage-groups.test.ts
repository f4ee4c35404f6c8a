// The pages of the built app that fill groups by hand, signed out (the seeded log is the app's
// own, with no service whose chain it would contradict): a poule stage made on the create-poules
// page from a played 14-player swiss and played to its barrages, and a round_robin stage whose
// groups are filled on the group page and started.
import { mkdirSync } from 'node:fs';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { buildDefaultStageOptions } from '../engine/ts/src/index';
import { storeLogInApp } from './app-log';
import { type E2eSession, openSession } from './browser';
import { numberedPlayers, seedLog, seedPlayedSwiss } from './seed-log';
import { SCREENSHOTS, contrast, enterResult, screenshots } from './app-pages';

const SIGNED_OUT = { '"forcedLogin": true': '"forcedLogin": false' };

/** Drags `source` onto `target` with the mouse, in small steps as a hand would (the drag starts after a few pixels). */
async function drag(page: Page, source: Locator, target: Locator): Promise<void> {
  const from = (await source.boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2 + 8, from.y + from.height / 2 + 8, { steps: 4 });
  const to = (await target.boundingBox())!;
  await page.mouse.move(to.x + to.width / 2, to.y + to.height - 6, { steps: 20 });
  await page.mouse.move(to.x + to.width / 2, to.y + to.height - 4, { steps: 2 });
  await page.mouse.up();
}

const texts = (locator: Locator) =>
  locator.evaluateAll((nodes) => nodes.map((n) => (n.textContent ?? '').replace(/\s+/g, ' ').trim()));

/** The entry ids of the elements under `locator` that carry one, in document order. */
const entryIds = (locator: Locator) =>
  locator.evaluateAll((nodes) => nodes.map((n) => n.getAttribute('data-entry-id') ?? ''));

// ---- create poules ------------------------------------------------------------------------
const POULES_T = 'zel:pouleE2eCup01';
const POULE_PLAYERS = 14;
const SWISS_ROUNDS = 2;

/** A petanque tournament: 14 players in a swiss whose two rounds are played. */
const seedSwiss = () =>
  seedPlayedSwiss(POULES_T, {
    sport: 'petanque',
    name: 'Poule Cup',
    courts: 4,
    players: POULE_PLAYERS,
    rounds: SWISS_ROUNDS,
  });

const bracketBoxes = '[data-testid="tree-view"] zel-poule-bracket zel-elimination-tree-box';
const playableBox = `${bracketBoxes}.clickable:not([data-state="played"]):not([data-state="bye"])`;
const playedBox = `${bracketBoxes}[data-state="played"]`;

describe('create poules in the built app', () => {
  let session: E2eSession;
  let page: Page;
  let seeded: Awaited<ReturnType<typeof seedSwiss>>;
  const errors: string[] = [];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    seeded = await seedSwiss();
    session = await openSession({ configRewrites: SIGNED_OUT });
    page = await session.context.newPage();
    // Poules are a mode of the petanque edition: the page is that edition, as its desktop host makes it.
    await page.addInitScript(() => {
      Object.defineProperty(window, '__ZEL_DESKTOP__', { value: Object.freeze({ sport: 'petanque', updates: false }) });
    });
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.goto(session.baseUrl + '/');
    await page.getByTestId('new-tournament').waitFor();
    // the edition's own database
    await storeLogInApp(page, 'zel-database-petanque-anonymous', seeded.log);
  });
  afterAll(async () => {
    await session?.close();
  });

  const startPoules = () => page.getByTestId('start-poules').locator('button');
  const pouleSizes = () => texts(page.getByTestId('poule-size'));
  const pouleRanks = () =>
    page
      .getByTestId('poule')
      .evaluateAll((poules) =>
        poules.map((p) => Array.from(p.querySelectorAll('.rank')).map((r) => (r.textContent ?? '').trim())),
      );
  const DRAWN = [
    ['#1', '#8', '#9'],
    ['#2', '#7', '#10'],
    ['#3', '#6', '#11', '#14'],
    ['#4', '#5', '#12', '#13'],
  ];

  it('draws 14 entries into poules, refuses a poule of two, starts the drawn poules and plays them to their barrages', async () => {
    const { disciplineId, stageId } = seeded;
    await page.goto(`${session.baseUrl}/${encodeURIComponent(POULES_T)}/${disciplineId}/${stageId}/main`);
    // the played swiss offers the next stage: knock-out or poules
    const next = page.getByTestId('create-next-stage');
    await next.locator('button.arrow').click();
    await page.locator('.zel-split-button-menu button').filter({ hasText: 'Create poules' }).click();
    await page.waitForURL(/\/create-poules$/);

    // the defaults: all 14 entries, snake-drawn into A-D
    await expect.poll(() => page.getByTestId('poule-structure').innerText()).toBe('Groups: 2 × 4, 2 × 3');
    await expect.poll(() => page.getByTestId('poule-count').locator('mat-select').innerText()).toBe('14');
    await expect.poll(() => pouleSizes()).toEqual(['3', '3', '4', '4']);
    await expect.poll(() => pouleRanks()).toEqual(DRAWN);
    await expect.poll(() => startPoules().isDisabled()).toBe(false);
    await expect.poll(() => page.getByTestId('poules-warning').count()).toBe(0);
    // 5 entries never split into poules of three and four
    await page.getByTestId('poule-count').locator('mat-select').click();
    await expect
      .poll(() => texts(page.locator('mat-option')))
      .toEqual(['3', '4', '6', '7', '8', '9', '10', '11', '12', '13', '14']);
    await page.keyboard.press('Escape');
    await page.locator('mat-option').first().waitFor({ state: 'detached' });

    // #1 dragged from poule A to poule C leaves A with two entries and C with five: no start
    const poules = page.getByTestId('poule');
    await drag(page, poules.nth(0).getByTestId('poule-entry').first(), poules.nth(2).locator('.entries'));
    await expect.poll(pouleSizes).toEqual(['2', '3', '5', '4']);
    await expect.poll(() => startPoules().isDisabled()).toBe(true);
    await expect.poll(() => page.getByTestId('poules-warning').innerText()).toMatch(/\S/);
    await expect.poll(() => page.getByTestId('poule-structure').innerText()).toBe('Groups: 1 × 4, 1 × 3');
    expect((await pouleRanks())[2]).toContain('#1');

    // reset: the drawn poules come back and the start is offered again
    await page.getByTestId('poules-reset').locator('button').click();
    await expect.poll(pouleRanks).toEqual(DRAWN);
    await expect.poll(() => startPoules().isDisabled()).toBe(false);
    await expect.poll(() => page.getByTestId('poules-warning').count()).toBe(0);
    await expect.poll(() => page.getByTestId('poule-structure').innerText()).toBe('Groups: 2 × 4, 2 × 3');
    const drawn: string[][] = [];
    for (let i = 0; i < 4; i++) drawn.push(await entryIds(poules.nth(i).getByTestId('poule-entry')));
    expect(drawn.map((p) => p.length)).toEqual([3, 3, 4, 4]);

    await startPoules().click();
    await page.waitForURL((url) => url.pathname.endsWith('/main') && !url.pathname.includes(stageId));
    const groupTabs = page.getByTestId('group-tabs').locator('zel-tab');
    await expect.poll(() => groupTabs.allInnerTexts()).toEqual(['A', 'B', 'C', 'D']);
    await expect.poll(() => page.locator('app-main').getAttribute('data-view')).toBe('tree');

    // the round-1 boxes' number badges are readable on their coloured ground
    const numberBadge = page.locator(`${bracketBoxes} .badge.number`).first();
    await numberBadge.waitFor();
    await expect.poll(() => contrast(numberBadge)).toBeGreaterThanOrEqual(3);

    // the knock-out is refused while poules are still to be played
    await page.getByTestId('create-elimination').locator('button').click();
    const refusal = page.locator('mat-dialog-container').filter({ hasText: 'Poules not finished' });
    await refusal.waitFor();
    await refusal.locator('button').filter({ hasText: 'OK' }).click();
    await refusal.waitFor({ state: 'detached' });

    // every poule played through its bracket: a poule of three has 3 matches, one of four 5
    const expected = [3, 3, 5, 5];
    let reloaded = false;
    for (const [index, name] of ['A', 'B', 'C', 'D'].entries()) {
      await groupTabs.nth(index).click();
      await expect.poll(() => page.getByTestId('group-tabs').locator('zel-tab.zel-tab-active').innerText()).toBe(name);
      // the bracket holds the entries drawn into this poule
      const named = page.locator(`${bracketBoxes} .entry-names .entry-name[data-entry-id]`);
      await expect.poll(async () => [...new Set(await entryIds(named))].sort()).toEqual([...drawn[index]].sort());
      const headers = () => texts(page.locator('[data-testid="tree-view"] zel-poule-bracket .header'));
      await expect
        .poll(() => headers())
        .toEqual(
          expected[index] === 5
            ? ['Round 1', 'Round 2 Winners', 'Barrage', 'Round 2 Losers']
            : ['Round 1', 'Round 2', 'Barrage'],
        );
      for (let count = 0; count < expected[index]; count++) {
        if (expected[index] === 5 && count === 4) {
          // the barrage: the winners' match loser against the losers' match winner
          const barrage = page.locator(playableBox);
          await expect.poll(() => barrage.count()).toBe(1);
          await expect.poll(() => texts(barrage.locator('.badge.source'))).toEqual(['WL', 'LW']);
          await expect.poll(() => contrast(barrage.locator('.badge.source').first())).toBeGreaterThanOrEqual(3);
        }
        await page.locator(playableBox).first().click();
        await enterResult(page);
        await expect.poll(() => page.locator(playedBox).count()).toBe(count + 1);
        if (index === 2 && count === 1 && !reloaded) {
          reloaded = true;
          const url = page.url();
          await page.reload();
          await page.locator(playedBox).nth(1).waitFor();
          expect(page.url()).toBe(url);
          await expect
            .poll(() => page.getByTestId('group-tabs').locator('zel-tab.zel-tab-active').innerText())
            .toBe(name);
          await expect.poll(() => page.locator(playedBox).count()).toBe(2);
          for (const [i, poule] of ['A', 'B'].entries()) {
            await groupTabs.nth(i).click();
            await expect.poll(() => page.locator(playedBox).count(), { message: poule }).toBe(expected[i]);
          }
          await groupTabs.nth(index).click();
          await expect.poll(() => page.locator(playedBox).count()).toBe(2);
        }
      }
      // every played box shows its result: the side that lost with 3
      await expect.poll(() => page.locator(playableBox).count()).toBe(0);
      const scores = await page
        .locator(playedBox)
        .evaluateAll((boxes) =>
          boxes.map((b) => Array.from(b.querySelectorAll('.score')).map((s) => (s.textContent ?? '').trim())),
        );
      expect(scores).toHaveLength(expected[index]);
      for (const pair of scores) expect(pair, `poule ${name}: ${JSON.stringify(scores)}`).toContain('3');
      if (index === 2) await screenshots(page, '[data-testid="tree-view"] zel-poule-bracket', 'poule-bracket');
    }
    expect(reloaded).toBe(true);

    // all poules finished: the knock-out stage is offered now
    await page.getByTestId('create-elimination').locator('button').click();
    await page.waitForURL(/\/create-elimination$/);
    expect(errors).toEqual([]);
  });
});

// ---- the group page -----------------------------------------------------------------------
const GROUPS_T = 'zel:groupsE2eCup01';
const GROUP_PLAYERS = 9;

/** A tournament whose round_robin stage is started into group creation: 9 players, no group yet. */
async function seedGroupCreation() {
  const { log, result } = await seedLog(GROUPS_T, async ({ manager, reader, step }) => {
    await step(() => manager.createTournament('table_soccer', { name: 'Group Cup' }));
    await step(() => manager.prepareForCheckIn(4));
    let disciplineId = '';
    await step(async () => {
      const options = buildDefaultStageOptions();
      disciplineId = (
        await manager.addDisciplineWithStage('Open', 'O', 'Round robin', 'single', 'round_robin', options, {})
      )._id;
    });
    await step(() => manager.addEntriesToDiscipline(numberedPlayers(GROUP_PLAYERS), disciplineId));
    const stageId = reader.stagesByDiscipline(disciplineId)[0]._id;
    await step(() => manager.startStages([stageId]));
    expect(reader.stageById(stageId).state).toBe('group-creation');
    return { disciplineId, stageId };
  });
  return { log, ...result };
}

describe('the group page of the built app', () => {
  let session: E2eSession;
  let page: Page;
  let seeded: Awaited<ReturnType<typeof seedGroupCreation>>;
  const errors: string[] = [];

  beforeAll(async () => {
    mkdirSync(SCREENSHOTS, { recursive: true });
    seeded = await seedGroupCreation();
    session = await openSession({ configRewrites: SIGNED_OUT });
    page = await session.context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.goto(session.baseUrl + '/');
    await page.getByTestId('new-tournament').waitFor();
    await storeLogInApp(page, 'zel-database-anonymous', seeded.log);
  });
  afterAll(async () => {
    await session?.close();
  });

  const participants = () => page.locator('.participants app-dragable-entry-list-item');
  const groupCounts = () => texts(page.getByTestId('group-count'));
  const groupMembers = () =>
    page
      .locator('app-group')
      .evaluateAll((groups) =>
        groups.map((g) =>
          Array.from(g.querySelectorAll('app-dragable-entry-list-item')).map(
            (n) => n.getAttribute('data-entry-id') ?? '',
          ),
        ),
      );
  /** The match rows of the round list as pairs of entry ids (each pair sorted), byes left out. */
  const listedPairs = () =>
    page
      .locator('app-round-list app-match-row:not(.bye)')
      .evaluateAll((rows) =>
        rows.map((row) =>
          ['.side-1', '.side-2']
            .map((side) => row.querySelector(`${side} .entry-name[data-entry-id]`)?.getAttribute('data-entry-id') ?? '')
            .sort()
            .join(' / '),
        ),
      )
      .then((pairs) => pairs.sort());
  const allPairs = (members: string[]) =>
    members.flatMap((a, i) => members.slice(i + 1).map((b) => [a, b].sort().join(' / ')));

  it('adds two groups, fills them by drag and drop and distribution, starts the round_robin and keeps its matches after a reload', async () => {
    const { disciplineId, stageId } = seeded;
    // a stage in group creation addressed with its main view opens the group page
    await page.goto(`${session.baseUrl}/${encodeURIComponent(GROUPS_T)}/${disciplineId}/${stageId}/main`);
    await page.waitForURL(/\/edit-groups$/);
    await expect.poll(() => participants().count()).toBe(GROUP_PLAYERS);
    const distribute = page.getByTestId('distribute').locator('button');
    await expect.poll(() => distribute.isDisabled()).toBe(true);
    await expect.poll(() => page.getByTestId('shuffle-groups').locator('button').isDisabled()).toBe(true);

    await page.getByTestId('add-group').locator('button').click();
    await expect.poll(() => page.locator('app-group').count()).toBe(1);
    await page.getByTestId('add-group').locator('button').click();
    await expect.poll(() => page.locator('app-group').count()).toBe(2);
    await expect.poll(() => texts(page.getByTestId('group-name'))).toEqual(['Group 1', 'Group 2']);
    await expect.poll(() => distribute.isDisabled()).toBe(false);

    // by hand: the first two participants into group 1, the next into group 2
    const groups = page.locator('app-group');
    const byHand: string[] = [];
    for (const [count, target] of [0, 0, 1].entries()) {
      const item = participants().first();
      byHand.push((await item.getAttribute('data-entry-id'))!);
      await drag(page, item, groups.nth(target).locator('.entries'));
      await expect.poll(() => participants().count()).toBe(GROUP_PLAYERS - count - 1);
    }
    await expect.poll(groupCounts).toEqual(['2', '1']);
    await expect.poll(groupMembers).toEqual([byHand.slice(0, 2), byHand.slice(2)]);

    // the rest dealt out, always to the smaller group
    await distribute.click();
    await expect.poll(() => participants().count()).toBe(0);
    await expect.poll(groupCounts).toEqual(['5', '4']);
    const members = await groupMembers();
    expect(members[0].slice(0, 2)).toEqual(byHand.slice(0, 2));
    expect(members[1][0]).toBe(byHand[2]);
    expect(new Set(members.flat()).size).toBe(GROUP_PLAYERS);
    await screenshots(page, 'app-edit-groups', 'edit-groups');

    await page.getByTestId('start-groups').locator('button').click();
    await page.waitForURL(/\/main$/);
    await page.getByTestId('list-view').waitFor();
    // every group plays each of its pairs once, no pair across the groups: 10 + 6 matches
    const expected = [...allPairs(members[0]), ...allPairs(members[1])].sort();
    expect(expected).toHaveLength(16);
    await expect.poll(listedPairs).toEqual(expected);
    // the group of five sits out once per round
    await expect.poll(() => page.locator('app-round-list app-match-row.bye').count()).toBe(5);

    await page.reload();
    await page.getByTestId('list-view').waitFor();
    await expect.poll(listedPairs).toEqual(expected);
    expect(page.url()).toMatch(/\/main$/);
    expect(errors).toEqual([]);
  });
});
