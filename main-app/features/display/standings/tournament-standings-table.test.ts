import { Component, viewChild } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { BehaviorSubject } from 'rxjs';

import {
  type StandingsColumn,
  type StandingsConfig,
  type StandingsEntry,
  StandingsCalculator,
  loadEngine,
} from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentServiceBase } from '../../../storage';
import { ZelEntryNameTemplate, provideEntryNameTemplate } from '../../../ui-kit';
import { provideKitTesting } from '../../../ui-kit/testing';
import { EngineTournament, tournamentServiceOf } from '../testing/tree-fixtures';
import {
  TournamentStandingsTableComponent,
  standingsBlocks,
  standingsCell,
  visibleStandingsColumns,
  widestStandingsCells,
} from './tournament-standings-table.component';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const column = (id: string, renderer: StandingsColumn['renderer']) =>
  ({ _id: id, renderer, reversed: false, visible: true, sort: true }) as StandingsColumn;

describe('standings blocks', () => {
  it.each([
    [0, 8, []],
    [8, 8, [8]],
    [17, 8, [8, 8, 1]],
    [5, 2, [2, 2, 1]],
  ])('%i rows in blocks of %i', (count, size, lengths) => {
    const rows = Array.from({ length: count }, (_, i) => i);
    const blocks = standingsBlocks(rows, size);
    expect(blocks.map((b) => b.length)).toEqual(lengths);
    expect(blocks.flat()).toEqual(rows);
  });

  it('finds the widest text of each column, the widest place and the most lives over all rows', () => {
    const columns = [column('points', 'int'), column('pointsPerMatch', 'float'), column('lives', 'lms-lives')];
    const rows = [
      { result: 9, points: 120, pointsPerMatch: 1.5, lives: 1 },
      { result: 10, points: 7, pointsPerMatch: 12.25, lives: 3 },
      { result: 0, points: 99, pointsPerMatch: 0, lives: 0 },
    ];
    expect(widestStandingsCells(columns, rows)).toEqual({ position: '10', cells: ['120', '12.25', null], lives: 3 });
    expect(widestStandingsCells(columns, [{ result: 0 }])).toEqual({
      position: '-',
      cells: ['0', '0.00', null],
      lives: 0,
    });
  });
});

/** An intersection observer the test answers for, as the browser would after a frame. */
class FakeObserver {
  static last: FakeObserver | undefined;
  readonly observed = new Set<HTMLElement>();

  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options?: IntersectionObserverInit,
  ) {
    FakeObserver.last = this;
  }

  observe(element: HTMLElement): void {
    this.observed.add(element);
  }
  unobserve(element: HTMLElement): void {
    this.observed.delete(element);
  }
  disconnect(): void {
    this.observed.clear();
  }

  /** Tells which watched blocks ("part:block") are in view. */
  tell(inView: Record<string, boolean>): void {
    const entries = [...this.observed]
      .filter((body) => body.dataset['block']! in inView)
      .map(
        (body) =>
          ({ target: body, isIntersecting: inView[body.dataset['block']!] }) as unknown as IntersectionObserverEntry,
      );
    this.callback(entries, this as unknown as IntersectionObserver);
  }
}

describe('a long standings table', () => {
  let tournament: EngineTournament;
  let service: ReturnType<typeof tournamentServiceOf>;

  afterEach(() => {
    vi.unstubAllGlobals();
    FakeObserver.last = undefined;
    service?.destroy();
    tournament?.destroy();
  });

  async function render(players: number, numColumns = 1) {
    tournament = await new EngineTournament('zel:long', true).create();
    const started = await tournament.startDiscipline('Open', 'swiss', players);
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), { provide: TournamentServiceBase, useValue: service }],
    });
    const fixture = TestBed.createComponent(TournamentStandingsTableComponent);
    fixture.componentRef.setInput('groupId', started.groupId);
    fixture.componentRef.setInput('stageId', started.stageId);
    fixture.componentRef.setInput('numColumns', numColumns);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const bodies = () => Array.from(root.querySelectorAll<HTMLElement>('tbody'));
    const drawn = () => bodies().map((body) => body.querySelectorAll('tr[data-entry-id]').length);
    const placeholders = () =>
      bodies().map((body) => body.querySelector<HTMLElement>('tr.undrawn td')?.style.height ?? null);
    return { fixture, root, bodies, drawn, placeholders, groupId: started.groupId };
  }

  it('draws every row where the browser cannot tell what is in view', async () => {
    const { drawn, root } = await render(40);
    expect(drawn()).toEqual([8, 8, 8, 8, 8]);
    expect(root.querySelectorAll('tr.undrawn')).toHaveLength(0);
  });

  it('draws the blocks in view, keeps the height of the others and draws them once they come into view', async () => {
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    const { fixture, bodies, drawn, placeholders, root, groupId } = await render(40);
    const observer = FakeObserver.last!;
    expect(observer.observed.size).toBe(5);

    // Before the first answer: the top of the table.
    expect(drawn()).toEqual([8, 8, 8, 8, 0]);
    expect(placeholders()).toEqual([null, null, null, null, '20em']);
    expect(root.querySelector('tr.undrawn td')?.getAttribute('colspan')).toBe(
      String(root.querySelectorAll('thead tr:first-child th').length),
    );

    // Scrolled down: the first block leaves with the height its rows had, the last comes in.
    Object.defineProperty(bodies()[0], 'offsetHeight', { configurable: true, value: 248 });
    observer.tell({ '0:0': false, '0:1': true, '0:2': true, '0:3': true, '0:4': true });
    await fixture.whenStable();
    expect(drawn()).toEqual([0, 8, 8, 8, 8]);
    expect(placeholders()).toEqual(['248px', null, null, null, null]);

    // The drawn rows are the standings' rows at their places.
    const order = tournament.reader.standingsByGroup(groupId).map((row) => row.entryId);
    const shown = bodies()
      .slice(1)
      .flatMap((body) =>
        Array.from(body.querySelectorAll('tr[data-entry-id]')).map((tr) => tr.getAttribute('data-entry-id')),
      );
    expect(shown).toEqual(order.slice(8));

    // Back at the top.
    observer.tell({ '0:0': true, '0:4': false });
    await fixture.whenStable();
    expect(drawn()).toEqual([8, 8, 8, 8, 0]);

    fixture.destroy();
    expect(observer.observed.size).toBe(0);
  });

  it('watches the blocks of every part and gives each part its own keys', async () => {
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    const { fixture, bodies, drawn } = await render(40, 2);
    expect(bodies().map((body) => body.dataset['block'])).toEqual(['0:0', '0:1', '0:2', '1:0', '1:1', '1:2']);
    expect(drawn()).toEqual([8, 8, 4, 8, 8, 4]);
    FakeObserver.last!.tell({ '0:0': true, '0:1': false, '0:2': false, '1:0': true, '1:1': false, '1:2': false });
    await fixture.whenStable();
    expect(drawn()).toEqual([8, 0, 0, 8, 0, 0]);
  });
});

describe('the rows a standings table shows', () => {
  let tournament: EngineTournament;
  let service: ReturnType<typeof tournamentServiceOf>;

  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  const columns = [
    { _id: 'points', visible: true, sort: true },
    { _id: 'bh1', visible: false, sort: true },
    { _id: 'goalsDiff', visible: true, sort: true },
    { _id: 'matches', visible: true, sort: false },
  ] as StandingsConfig['columns'];

  /** The table's rows as texts, worked out from every field of every row of the group. */
  function expectedRows(groupId: string, stageId: string, config: StandingsConfig, sort: boolean): string[][] {
    const stage = tournament.reader.stageOrNullById(stageId)!;
    const selected = StandingsCalculator.getSelectedColumns(stage.tournamentMode, stage.options ?? {}, config.columns);
    const shownColumns = visibleStandingsColumns(selected, config, 5);
    let rows = (
      tournament.reader.standingsByGroup(groupId, { includeDeactivated: true, includePaused: true }) as StandingsEntry[]
    ).filter((row) => !(config.hidePaused && row.paused) && !(config.hideRemoved && row.deactivated));
    if (sort) rows = StandingsCalculator.sortStandings(rows, config, selected);
    return rows.map((row) => [
      row.entryId,
      row.result > 0 ? String(row.result) : '-',
      ...shownColumns.map((column) => standingsCell(column, row) ?? ''),
    ]);
  }

  it.each([
    ['by order, nothing hidden', { hidePaused: false, hideRemoved: false, direction: 'ltr' }, false],
    ['by order, the paused one hidden', { hidePaused: true, hideRemoved: false, direction: 'rtl' }, false],
    ['ranked anew, the paused one last', { hidePaused: false, hideRemoved: true, direction: 'ltr' }, true],
    ['ranked anew, the paused one hidden', { hidePaused: true, hideRemoved: true, direction: 'rtl' }, true],
  ] as const)('%s: the rows and cells the full rows give, before and after a result', async (_, flags, sort) => {
    tournament = await new EngineTournament('zel:shown', true).create();
    const { groupId, stageId } = await tournament.startDiscipline('Open', 'swiss', 10);
    // Each step ends in its transaction, which recalculates the standings.
    const step = async (operation: Promise<unknown>) => {
      await operation;
      tournament.persistence.createTransaction();
    };
    const [first, second, ...rest] = tournament.rounds(groupId)[0];
    await step(tournament.manager.saveMatchResult(first._id, [[[7, 2]]], true));
    await step(tournament.manager.saveMatchResult(second._id, [[[3, 7]]], true));
    await step(tournament.manager.pauseEntry(rest[0].entries[0] as string));
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), { provide: TournamentServiceBase, useValue: service }],
    });
    const config: StandingsConfig = { columns, ...flags };
    const fixture = TestBed.createComponent(TournamentStandingsTableComponent);
    fixture.componentRef.setInput('groupId', groupId);
    fixture.componentRef.setInput('stageId', stageId);
    fixture.componentRef.setInput('config', new BehaviorSubject(config));
    fixture.componentRef.setInput('sort', sort);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const shown = () =>
      Array.from(root.querySelectorAll('tr[data-entry-id]')).map((tr) => [
        tr.getAttribute('data-entry-id')!,
        ...Array.from(tr.querySelectorAll('td.position, td.value')).map((td) => td.textContent!.trim()),
      ]);

    const before = expectedRows(groupId, stageId, config, sort);
    expect(before.length).toBe(flags.hidePaused ? 9 : 10);
    expect(shown()).toEqual(before);

    await step(tournament.manager.saveMatchResult(rest[1]._id, [[[7, 0]]], true));
    await fixture.whenStable();
    const after = expectedRows(groupId, stageId, config, sort);
    expect(after).not.toEqual(before);
    expect(shown()).toEqual(after);
  });
});

/** Draws each name as its entry id and counts how often the names' views are checked. */
@Component({
  imports: [ZelEntryNameTemplate],
  template: `
    <ng-template zelEntryNameTemplate let-name>
      <span class="name">{{ checked(name.entryId()) }}</span>
    </ng-template>
  `,
})
class CountedNames {
  static checks = 0;
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
  protected checked(id: unknown): unknown {
    CountedNames.checks++;
    return id;
  }
}

describe('the names of a standings table', () => {
  let tournament: EngineTournament;
  let service: ReturnType<typeof tournamentServiceOf>;

  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  const config = (columns: string[]): StandingsConfig => ({
    columns: columns.map((id) => ({ _id: id, visible: true, sort: true })) as StandingsConfig['columns'],
    direction: 'ltr',
    hidePaused: false,
    hideRemoved: false,
  });

  it('are checked again only in rows that show another entry', async () => {
    tournament = await new EngineTournament('zel:names', true).create();
    const { groupId, stageId } = await tournament.startDiscipline('Open', 'swiss', 8);
    const [, ...played] = tournament.rounds(groupId)[0];
    for (const match of played) await tournament.manager.saveMatchResult(match._id, [[[7, 5]]], true);
    tournament.persistence.createTransaction();
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        provideEntryNameTemplate(CountedNames),
      ],
    });
    const config$ = new BehaviorSubject(config(['points', 'matchesWon']));
    const fixture = TestBed.createComponent(TournamentStandingsTableComponent);
    fixture.componentRef.setInput('groupId', groupId);
    fixture.componentRef.setInput('stageId', stageId);
    fixture.componentRef.setInput('config', config$);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const rows = () => Array.from(root.querySelectorAll('tr[data-entry-id]'));
    const entries = () => rows().map((tr) => tr.getAttribute('data-entry-id'));
    const names = () => rows().map((tr) => tr.querySelector('td.name .name')?.textContent);
    const cells = () =>
      rows().map((tr) => Array.from(tr.querySelectorAll('td.value')).map((td) => td.textContent!.trim()));
    expect(entries()).toHaveLength(8);
    expect(names()).toEqual(entries());

    // Other columns over the same rows: every row is drawn anew, no name is checked.
    const order = entries();
    const standing = new Map(tournament.reader.standingsByGroup(groupId).map((row) => [row.entryId, row]));
    const shownAs = (fields: ('matchesWon' | 'matchesLost' | 'points')[]) =>
      order.map((id) => fields.map((f) => String(standing.get(id!)![f])));
    expect(cells()).toEqual(shownAs(['points', 'matchesWon']));
    CountedNames.checks = 0;
    config$.next(config(['matchesLost', 'points']));
    await fixture.whenStable();
    expect(entries()).toEqual(order);
    expect(cells()).toEqual(shownAs(['matchesLost', 'points']));
    expect(shownAs(['matchesLost'])).not.toEqual(shownAs(['points']));
    expect(CountedNames.checks).toBe(0);

    // Ranked by the table's columns: the rows whose entry changed draw their new names.
    fixture.componentRef.setInput('sort', true);
    await fixture.whenStable();
    const moved = entries().filter((id, i) => id !== order[i]).length;
    expect(moved).toBeGreaterThan(0);
    expect(names()).toEqual(entries());
    expect(CountedNames.checks).toBeGreaterThanOrEqual(moved);
  });
});
