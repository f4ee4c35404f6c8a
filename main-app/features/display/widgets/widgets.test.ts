import { TestBed } from '@angular/core/testing';
import { By } from '@angular/platform-browser';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { type StandingsColumn, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EliminationTreeComponent } from '../elimination-tree/elimination-tree.component';
import {
  standingsCell,
  standingsParts,
  visibleStandingsColumns,
} from '../standings/tournament-standings-table.component';
import { EngineTournament, tournamentServiceOf } from '../testing/tree-fixtures';
import {
  EliminationTreeWidgetComponent,
  TREE_REBUILD_MS,
  TREE_ROTATION_MS,
  fitTree,
  nextTreeGroup,
  treeCandidateGroups,
  widgetTreeOptions,
} from './elimination-tree-widget.component';
import { StandingsTableWidgetComponent } from './standings-table-widget.component';
import {
  ELIMINATION_TREE_WIDGET_OPTIONS,
  STANDINGS_TABLE_WIDGET_OPTIONS,
  numberOption,
  readWidgetOptions,
} from './widget-options';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

describe('widget options', () => {
  it.each([
    [0, 5],
    ['', 5],
    [null, 5],
    [undefined, 5],
    ['abc', 5],
    [7, 7],
    ['12', 12],
    [-2, -2],
  ])('a number option stored as %j reads as %i (default 5)', (value, read) => {
    expect(numberOption(value, 5)).toBe(read);
  });

  it('reads the standings widget options with their defaults for zero, empty and unknown values', () => {
    expect(
      readWidgetOptions(STANDINGS_TABLE_WIDGET_OPTIONS, {
        fontSize: 0,
        numColumns: '',
        scrollSpeed: 7,
        disableScroll: 'yes',
        verticalAlign: 'sideways',
        maxStandingsColumns: 3,
      }),
    ).toEqual({
      fontSize: 13,
      numColumns: 1,
      scrollSpeed: 7,
      disableScroll: false,
      verticalAlign: 'top',
      maxStandingsColumns: 3,
    });
    expect(readWidgetOptions(STANDINGS_TABLE_WIDGET_OPTIONS, { verticalAlign: 'bottom' })['verticalAlign']).toBe(
      'bottom',
    );
  });

  it('labels the tree widget options in upper snake case', () => {
    expect(ELIMINATION_TREE_WIDGET_OPTIONS.map((o) => [o.property, o.default, o.translationKey])).toEqual([
      ['centered', true, 'ELIMINATION_TREE_CENTERED'],
      ['boxWidth', 220, 'ELIMINATION_TREE_BOX_WIDTH'],
      ['boxHeight', 110, 'ELIMINATION_TREE_BOX_HEIGHT'],
      ['columnGap', 56, 'ELIMINATION_TREE_COLUMN_GAP'],
      ['rowGap', 48, 'ELIMINATION_TREE_ROW_GAP'],
      ['showLabels', true, 'ELIMINATION_TREE_SHOW_LABELS'],
      ['labelTopPosition', true, 'ELIMINATION_TREE_LABEL_TOP_POSITION'],
      ['enableRotation', true, 'ELIMINATION_TREE_ENABLE_ROTATION'],
      ['showTreeName', true, 'ELIMINATION_TREE_SHOW_TREE_NAME'],
    ]);
  });
});

describe('standings columns and rows', () => {
  const columns = (count: number): StandingsColumn[] => [
    ...Array.from({ length: count }, (_, i) => ({
      _id: `c${i + 1}` as StandingsColumn['_id'],
      renderer: 'int' as const,
      reversed: false,
      visible: true,
      sort: true,
    })),
    { _id: 'sb', renderer: 'int', reversed: false, visible: false, sort: false },
  ];
  const ids = (list: StandingsColumn[]) => list.map((c) => c._id);

  it.each([
    ['rtl', 5, ['c5', 'c4', 'c3', 'c2', 'c1']],
    ['ltr', 5, ['c4', 'c5', 'c6', 'c7', 'c8']],
    ['ltr', 10, ['c1', 'c2', 'c3', 'c4', 'c5', 'c6', 'c7', 'c8']],
  ] as const)('8 visible columns, direction %s, at most %i', (direction, max, shown) => {
    expect(ids(visibleStandingsColumns(columns(8), { direction }, max))).toEqual(shown);
  });

  it.each([
    ['int', 'points', { points: 7.6 }, '8'],
    ['float', 'pointsPerMatch', { pointsPerMatch: 1.5 }, '1.50'],
    ['corrected', 'correctedPointsPerMatch', { correctedPointsPerMatch: 2 / 3 }, '0.67'],
    ['place', 'result', { result: 3, finalResult: true }, '3'],
    ['place', 'result', { result: 3, finalResult: false }, ''],
    ['lms-lives', 'lives', { lives: 2 }, null],
  ] as const)('a %s cell of %s', (renderer, id, row, text) => {
    const column = { _id: id, renderer, reversed: false, visible: true, sort: true } as StandingsColumn;
    expect(standingsCell(column, row)).toBe(text);
  });

  it('drops hidden rows and cuts the rest into equal consecutive parts', () => {
    const rows = Array.from({ length: 8 }, (_, i) => ({ id: i, paused: i === 2, deactivated: i === 5 }));
    const parts = (config: object, count: number) => standingsParts(rows, config, count).map((p) => p.map((r) => r.id));
    expect(parts({}, 3)).toEqual([
      [0, 1, 2],
      [3, 4, 5],
      [6, 7],
    ]);
    expect(parts({ hidePaused: true, hideRemoved: true }, 2)).toEqual([
      [0, 1, 3],
      [4, 6, 7],
    ]);
    expect(parts({}, 0)).toEqual([[0, 1, 2, 3, 4, 5, 6, 7]]);
    expect(standingsParts([], {}, 2)).toEqual([]);
  });
});

describe('fitting the tree', () => {
  it.each([
    ['wide cell: centred across', 1000, 500, 500, 500, { scale: 1, x: 250, y: 0 }],
    ['tall cell: centred down', 500, 1000, 1000, 500, { scale: 0.5, x: 0, y: 375 }],
    ['exact', 916, 708, 916, 708, { scale: 1, x: 0, y: 0 }],
    ['nothing measured yet', 0, 0, 916, 708, { scale: 1, x: 0, y: 0 }],
  ])('%s', (_, w, h, tw, th, fit) => {
    expect(fitTree(w, h, tw, th)).toEqual(fit);
  });
});

describe('tree widget', () => {
  let tournament: EngineTournament;
  let service: ReturnType<typeof tournamentServiceOf>;

  afterEach(() => {
    vi.useRealTimers();
    service?.destroy();
    tournament?.destroy();
  });

  async function twoTrees() {
    tournament = await new EngineTournament('zel:widget', true).create();
    const first = await tournament.startDiscipline('Open', 'elimination', 8, { eliminationThirdPlace: true });
    await tournament.startDiscipline('Women', 'swiss', 4);
    const second = await tournament.startDiscipline('Doubles', 'double_elimination', 4);
    return { first, second };
  }

  it('takes the running knock-out groups of unfinished disciplines, in order, and cycles through them', async () => {
    const { first, second } = await twoTrees();
    const candidates = () =>
      treeCandidateGroups(tournament.reader.groupsByTournament(tournament.tournamentId), tournament.reader).map(
        (g) => g._id,
      );
    expect(candidates()).toEqual([first.groupId, second.groupId]);
    const groups = tournament.reader.groupsByTournament(tournament.tournamentId);
    const both = treeCandidateGroups(groups, tournament.reader);
    expect([
      nextTreeGroup(both, null),
      nextTreeGroup(both, first.groupId),
      nextTreeGroup(both, second.groupId),
    ]).toEqual([first.groupId, second.groupId, first.groupId]);
    await tournament.manager.finishDiscipline(first.disciplineId);
    expect(candidates()).toEqual([second.groupId]);
  });

  it('draws with its own fixed options: centred beyond four rounds, double by the group mode', async () => {
    const { first, second } = await twoTrees();
    const group = (id: string) => tournament.reader.groupById(id);
    const stage = (id: string) => tournament.reader.stageById(group(id).stageId);
    const single = widgetTreeOptions(group(first.groupId), stage(first.groupId), 4);
    expect(single).toMatchObject({
      paddingTopBottom: 250,
      centered: false,
      thirdPlaceMatch: true,
      boxHeight: 94,
      labelTopPosition: false,
      fixedWidth: true,
      doubleElimination: false,
    });
    expect(widgetTreeOptions(group(first.groupId), stage(first.groupId), 5)).toMatchObject({
      paddingTopBottom: 10,
      centered: true,
    });
    expect(widgetTreeOptions(group(second.groupId), stage(second.groupId), 5).doubleElimination).toBe(true);
  });

  it('rotates every 15 s, leaves a finished discipline out and rebuilds 20 ms after a result', async () => {
    const { first, second } = await twoTrees();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), { provide: TournamentServiceBase, useValue: service }],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(EliminationTreeWidgetComponent);
    const widget = fixture.componentInstance;
    const settle = async (ms: number) => {
      fixture.detectChanges();
      await vi.advanceTimersByTimeAsync(ms);
      fixture.detectChanges();
    };
    fixture.detectChanges();
    await settle(TREE_REBUILD_MS);
    const shownRounds = () =>
      fixture.debugElement.query(By.directive(EliminationTreeComponent))?.componentInstance.matches() as
        Array<Array<{ _id: string; state: string }>> | undefined;
    expect(widget.shownGroupId()).toBe(first.groupId);
    expect(shownRounds()?.map((r) => r.length)).toEqual([4, 2, 1, 1]);

    // the rotation started with the widget: 1 ms before its first step
    await settle(TREE_ROTATION_MS - TREE_REBUILD_MS - 1);
    expect(widget.shownGroupId()).toBe(first.groupId);
    await settle(1);
    expect(widget.shownGroupId()).toBe(second.groupId);
    await settle(TREE_REBUILD_MS);
    expect(shownRounds()?.map((r) => r.length)).toEqual([2, 1, 1, 1, 1]);
    await settle(TREE_ROTATION_MS - TREE_REBUILD_MS);
    expect(widget.shownGroupId()).toBe(first.groupId);

    // a saved result reaches the tree once the rounds have been quiet for 20 ms
    await settle(TREE_REBUILD_MS);
    const matchId = tournament.rounds(first.groupId)[0][0]._id;
    await tournament.manager.saveMatchResult(matchId, [[[7, 3]]], true);
    await settle(TREE_REBUILD_MS - 1);
    expect(shownRounds()?.[0][0].state).toBe('running');
    await settle(1);
    expect(shownRounds()?.[0][0].state).toBe('played');

    await tournament.manager.finishDiscipline(second.disciplineId);
    await settle(TREE_ROTATION_MS + TREE_REBUILD_MS);
    expect(widget.shownGroupId()).toBe(first.groupId);
    fixture.destroy();
  });
});

describe('standings widget', () => {
  let tournament: EngineTournament;
  let service: ReturnType<typeof tournamentServiceOf>;

  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  async function render(options: Record<string, unknown>) {
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), { provide: TournamentServiceBase, useValue: service }],
    });
    useKitTexts({ en: { 'TOURNAMENT-HEADLINE-STANDINGS': 'Standings' } });
    const fixture = TestBed.createComponent(StandingsTableWidgetComponent);
    fixture.componentRef.setInput('widgetConfig', {
      _id: 'w1',
      type: 'standings-table',
      x: 0,
      y: 0,
      cols: 8,
      rows: 8,
      options,
    });
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  it('shows the headline and one table of a single running group, at the default font size', async () => {
    tournament = await new EngineTournament('zel:st1', true).create();
    await tournament.startDiscipline('Open', 'swiss', 4);
    const root = await render({ fontSize: 0, verticalAlign: 'middle' });
    expect(root.querySelector('.headline')?.textContent).toBe('Standings');
    const tables = root.querySelectorAll<HTMLElement>('zel-tournament-standings-table');
    expect(tables).toHaveLength(1);
    expect(tables[0].style.fontSize).toBe('13px');
    expect(root.querySelectorAll('tbody tr')).toHaveLength(4);
    expect(root.classList).toContain('align-middle');
    expect(root.classList).toContain('display-app-standings-table');
  });

  it('shows every running group under its discipline and group name when there are several', async () => {
    tournament = await new EngineTournament('zel:st2', true).create();
    await tournament.startDiscipline('Open', 'swiss', 4);
    await tournament.startDiscipline('Women', 'swiss', 6);
    const root = await render({ fontSize: 20 });
    expect(root.querySelector('.headline')).toBeNull();
    const headings = Array.from(root.querySelectorAll('.heading')).map((h) =>
      h.textContent?.replace(/\s+/g, ' ').trim(),
    );
    expect(headings).toEqual([expect.stringMatching(/^\[O\] /), expect.stringMatching(/^\[W\] /)]);
    expect(Array.from(root.querySelectorAll('section')).map((s) => s.querySelectorAll('tbody tr').length)).toEqual([
      4, 6,
    ]);
  });

  it('shows nothing without a running group', async () => {
    tournament = await new EngineTournament('zel:st3', true).create();
    const root = await render({});
    expect(root.children).toHaveLength(0);
  });
});
