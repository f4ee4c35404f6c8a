import { Component, input, signal, viewChild } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { TranslateService } from '@ngx-translate/core';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { type Match, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentServiceBase } from '../../../storage';
import { type EntryNameIds, ZelEntryNameTemplate, provideEntryNameTemplate } from '../../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament, tournamentServiceOf } from '../testing/tree-fixtures';
import { boxColumn, boxSides, showsCourts } from './tree-boxes';
import { EliminationTreeComponent } from './elimination-tree.component';
import { EliminationTreeOptions, type EliminationTreeOptionsInit } from './tree-options';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

/** Shows the entry's name as text, as the window's entry-name component does. */
@Component({ selector: 'test-entry-name', template: '{{ name() }}' })
class TextEntryName {
  readonly entryId = input<EntryNameIds>();
  private readonly reader = TestBed.inject(TournamentServiceBase).reader;
  protected name() {
    const id = this.entryId();
    const entry = typeof id === 'string' ? this.reader.entryOrNullById(id) : null;
    return entry ? `${entry.firstName} ${entry.lastName}` : '';
  }
}

@Component({
  imports: [TextEntryName, ZelEntryNameTemplate],
  template: `<ng-template zelEntryNameTemplate let-name><test-entry-name [entryId]="name.entryId()" /></ng-template>`,
})
class TextEntryNames {
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
}

@Component({
  imports: [EliminationTreeComponent],
  template: `
    <div (click)="outerClicks.set(outerClicks() + 1)">
      <zel-elimination-tree [matches]="matches()" [options]="options()" (matchClicked)="clicked.push($event)" />
    </div>
  `,
})
class TreeHost {
  readonly matches = signal<Match[][]>([]);
  readonly options = signal<EliminationTreeOptions | EliminationTreeOptionsInit>({});
  readonly outerClicks = signal(0);
  readonly clicked: string[] = [];
}

const match = (fields: Partial<Match>): Match =>
  ({ _id: 'm', state: 'planned', entries: ['a', 'b'], ...fields }) as Match;

describe('match box content', () => {
  it.each([
    ['played, points', match({ state: 'played', winner: 1, points: [3, 7] }), false, ['3', '7'], ['loser', 'winner']],
    [
      'played, one point missing',
      match({ state: 'played', winner: 0, points: [7] as never }),
      false,
      ['7', '-'],
      ['winner', 'loser'],
    ],
    ['played, quick entry', match({ state: 'played', winner: 1 }), true, ['L', 'W'], ['loser', 'winner']],
    ['bye, quick entry', match({ state: 'bye', entries: ['a'] }), true, ['W', 'L'], [null, null]],
    ['bye', match({ state: 'bye', entries: ['a'] }), false, [null, null], [null, null]],
    ['running', match({ state: 'running' }), true, [null, null], [null, null]],
  ])('%s', (_, m, quickEntry, scores, results) => {
    const sides = boxSides(m, quickEntry);
    expect(sides.map((s) => s.score)).toEqual(scores);
    expect(sides.map((s) => s.result)).toEqual(results);
  });

  it.each([
    ['running', match({ state: 'running' }), false, true],
    ['planned, courts shown', match({ state: 'planned' }), true, true],
    ['planned, courts not shown', match({ state: 'planned' }), false, false],
    ['played on a court', match({ state: 'played', courts: ['c1'] }), true, false],
    ['open', match({ state: 'open' }), true, false],
  ])('looks up the courts of a %s match only when it names them', (_, m, showCourts, looksUp) => {
    expect(showsCourts(m, showCourts)).toBe(looksUp);
  });

  it('marks the empty side of a bye, and only of a bye', () => {
    expect(boxSides(match({ state: 'bye', entries: ['a'] }), false).map((s) => s.bye)).toEqual([false, true]);
    expect(boxSides(match({ state: 'open', entries: ['a', null] }), false).map((s) => s.bye)).toEqual([false, false]);
  });

  it.each([
    ['played', match({ state: 'played' }), false, '1,2', { kind: 'sides' }],
    [
      'running on courts',
      match({ state: 'running' }),
      false,
      '1,2',
      { kind: 'text', text: '1,2', translate: false, primary: true },
    ],
    [
      'running without courts',
      match({ state: 'running' }),
      false,
      '',
      { kind: 'text', text: '', translate: false, primary: true },
    ],
    [
      'planned on courts, courts shown',
      match({ state: 'planned' }),
      true,
      '1,2',
      { kind: 'text', text: '1,2', translate: false, primary: false },
    ],
    [
      'planned without courts, courts shown',
      match({ state: 'planned' }),
      true,
      '',
      { kind: 'text', text: 'COMMON-VS', translate: true, primary: false },
    ],
    [
      'planned on courts, courts not shown',
      match({ state: 'planned' }),
      false,
      '1,2',
      { kind: 'text', text: 'COMMON-VS', translate: true, primary: false },
    ],
    ['bye', match({ state: 'bye' }), false, '', { kind: 'empty' }],
    ['skipped', match({ state: 'skipped' }), false, '', { kind: 'empty' }],
    ['incomplete', match({ state: 'incomplete' }), false, '', { kind: 'empty' }],
    ['open', match({ state: 'open' }), false, '', { kind: 'text', text: 'vs', translate: false, primary: false }],
  ])('right column of a %s match', (_, m, showCourts, courtNames, column) => {
    expect(boxColumn(m, false, courtNames, showCourts)).toEqual(column);
  });
});

describe('zel-elimination-tree', () => {
  let tournament: EngineTournament;
  let service: ReturnType<typeof tournamentServiceOf>;

  /** The tree with its rounds and options, not drawn yet. */
  function mount(rounds: Match[][], options: EliminationTreeOptionsInit) {
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        provideEntryNameTemplate(TextEntryNames),
      ],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(TreeHost);
    fixture.componentInstance.matches.set(rounds);
    fixture.componentInstance.options.set(options);
    return { fixture, root: fixture.nativeElement as HTMLElement };
  }

  async function render(rounds: Match[][], options: EliminationTreeOptionsInit) {
    const mounted = mount(rounds, options);
    await mounted.fixture.whenStable();
    return mounted;
  }

  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  it('draws an 8-entry tree: boxes where the layout puts them, lines, translated labels, names as text', async () => {
    tournament = await new EngineTournament('zel:tree8', true).create();
    const group = await tournament.startDiscipline('Singles', 'elimination', 8, { eliminationThirdPlace: true }, (i) =>
      i === 1 ? '<b>Bold</b>' : `${i}`,
    );
    const rounds = tournament.rounds(group.groupId);
    const { root } = await render(rounds, {
      boxWidth: 248,
      boxHeight: 94,
      columnGap: 81,
      rowGap: 8,
      labelGap: 10,
      labelHeight: 32,
      paddingTopBottom: 250,
      paddingLeftRight: 10,
      labelTopPosition: false,
      thirdPlaceMatch: true,
      fixedWidth: true,
    });
    const tree = root.querySelector<HTMLElement>('zel-elimination-tree')!;
    expect(tree.classList).toContain('label-bottom');
    expect(tree.classList).not.toContain('centered');
    expect([tree.style.width, tree.style.height]).toEqual(['916px', '708px']);
    const boxes = Array.from(root.querySelectorAll<HTMLElement>('zel-elimination-tree-box'));
    expect(boxes.map((b) => [b.style.left, b.style.top])).toEqual([
      ['5px', '167px'],
      ['5px', '269px'],
      ['5px', '387px'],
      ['5px', '489px'],
      ['334px', '218px'],
      ['334px', '438px'],
      ['663px', '328px'],
      ['663px', '481px'],
    ]);
    // every line in one path: a connector per pair of boxes
    const lines = root.querySelectorAll('svg path');
    expect(lines).toHaveLength(1);
    const connectors = lines[0].getAttribute('d')!.split(/ (?=M )/);
    expect(connectors).toHaveLength(6);
    expect(connectors[0]).toBe('M 253 214 H 285.5 A 8 8 0 0 1 293.5 222 V 265 H 334');
    expect(Array.from(root.querySelectorAll('.label')).map((l) => l.textContent?.trim())).toEqual([
      '1/4 Finals',
      '1/2 Finals',
      'Final',
      'Third Place',
    ]);
    // the first match of the engine's seeding is seed 1 against seed 8; markup in a name stays text
    const first = boxes[0];
    expect(first.querySelector('.names')?.textContent).toContain('Player <b>Bold</b>');
    expect(first.querySelector('b')).toBeNull();
    // the first round runs (its column in the primary colour); later matches wait for their entries
    expect(boxes.map((b) => b.dataset['state'])).toEqual([...Array(4).fill('running'), ...Array(4).fill('incomplete')]);
    expect(first.querySelector('.right')?.classList).toContain('primary');
    expect(boxes[6].querySelector('.right')?.textContent?.trim()).toBe('');
    expect(boxes[6].classList).not.toContain('clickable');
  });

  it('names the courts of running matches, and drops them once the match is played', async () => {
    tournament = await new EngineTournament('zel:tree-courts', true).create();
    const group = await tournament.startDiscipline('Singles', 'elimination', 8);
    const { fixture, root } = await render(tournament.rounds(group.groupId), { boxWidth: 100, boxHeight: 94 });
    const [first] = tournament.rounds(group.groupId)[0];
    const box = (id: string) => root.querySelector<HTMLElement>(`zel-elimination-tree-box[data-match-id="${id}"]`)!;
    const courtTexts = () =>
      Array.from(root.querySelectorAll('zel-elimination-tree-box[data-state="running"] .right .text'))
        .map((text) => text.textContent?.trim())
        .sort();
    // four courts, four running matches of the first round
    expect(courtTexts()).toEqual(['1', '2', '3', '4']);

    await tournament.manager.saveMatchResult(first._id, [[[7, 4]]], true);
    fixture.componentInstance.matches.set(tournament.rounds(group.groupId));
    await fixture.whenStable();
    expect(box(first._id).dataset['state']).toBe('played');
    expect(box(first._id).querySelector('.right .text')).toBeNull();
    expect(Array.from(box(first._id).querySelectorAll('.score')).map((s) => s.textContent?.trim())).toEqual(['7', '4']);
  });

  it('emits clicks of clickable boxes only and keeps them from the page around', async () => {
    tournament = await new EngineTournament('zel:tree5', true).create();
    // 5 entries: 1 (bye), 5-4, 3 (bye), 2 (bye)
    const group = await tournament.startDiscipline('Singles', 'elimination', 5);
    const rounds = tournament.rounds(group.groupId);
    const { fixture, root } = await render(rounds, { boxWidth: 100, boxHeight: 94, columnGap: 20, rowGap: 8 });
    const box = (id: string) => root.querySelector<HTMLElement>(`zel-elimination-tree-box[data-match-id="${id}"]`)!;
    box(rounds[0][0]._id).click();
    box(rounds[0][1]._id).click();
    expect(fixture.componentInstance.clicked).toEqual([rounds[0][1]._id]);
    expect(fixture.componentInstance.outerClicks()).toBe(0);
    expect(box(rounds[0][0]._id).textContent).toContain('Bye');
  });

  it('writes its own texts again in a new language, and drops the boxes a smaller tree has not', async () => {
    tournament = await new EngineTournament('zel:tree5-texts', true).create();
    const group = await tournament.startDiscipline('Singles', 'elimination', 5);
    const rounds = tournament.rounds(group.groupId);
    const { fixture, root } = await render(rounds, { boxWidth: 100, boxHeight: 94 });
    const boxes = () => Array.from(root.querySelectorAll<HTMLElement>('zel-elimination-tree-box'));
    const byes = () => Array.from(root.querySelectorAll('.side > .bye')).map((bye) => bye.textContent);
    expect(byes()).toEqual(['Bye', 'Bye', 'Bye']);
    const count = boxes().length;
    TestBed.inject(TranslateService).use('de');
    await fixture.whenStable();
    expect(byes()).toEqual(['Freilos', 'Freilos', 'Freilos']);

    fixture.componentInstance.matches.set(rounds.slice(0, 1));
    await fixture.whenStable();
    expect(boxes().map((b) => b.dataset['matchId'])).toEqual(rounds[0].map((m) => m._id));
    expect(count).toBeGreaterThan(rounds[0].length);
    expect(boxes()[1].querySelector('.names')?.textContent).toContain('Player 5');
  });

  it('draws the boxes near the window inside at once, and lets them be skipped out of sight after that', async () => {
    tournament = await new EngineTournament('zel:tree16-in-view', true).create();
    const group = await tournament.startDiscipline('Singles', 'elimination', 16);
    const { fixture, root } = mount(tournament.rounds(group.groupId), {
      boxWidth: 100,
      boxHeight: 400,
      rowGap: 100,
      pairGap: 100,
    });
    // drawn in one pass, before the mark can have been taken off
    fixture.detectChanges();
    const boxes = Array.from(root.querySelectorAll<HTMLElement>('zel-elimination-tree-box'));
    // jsdom puts the tree at the window's corner: the window and one and a half times its size around it
    const near = boxes.filter((b) => parseFloat(b.style.top) < 2.5 * window.innerHeight);
    expect(near.length).toBeGreaterThan(0);
    expect(near.length).toBeLessThan(boxes.length);
    expect(boxes.filter((b) => b.classList.contains('in-view'))).toEqual(near);
    await vi.waitFor(() => expect(root.querySelectorAll('.in-view')).toHaveLength(0));
  });

  it('shows the rounds it is given: a new result once the rounds hold it, without reading the match again', async () => {
    tournament = await new EngineTournament('zel:tree4', true).create();
    const group = await tournament.startDiscipline('Singles', 'elimination', 4);
    const { fixture, root } = await render(tournament.rounds(group.groupId), { boxWidth: 100, boxHeight: 94 });
    const [first, second] = tournament.rounds(group.groupId)[0];
    const box = (id: string) => root.querySelector<HTMLElement>(`zel-elimination-tree-box[data-match-id="${id}"]`)!;
    const scores = (id: string) => Array.from(box(id).querySelectorAll('.score')).map((s) => s.textContent?.trim());

    await tournament.manager.saveMatchResult(first._id, [[[7, 4]]], true);
    await fixture.whenStable();
    // the stored match changed, the tree's rounds did not: the box shows what it was given
    expect(box(first._id).dataset['state']).toBe('running');
    fixture.componentInstance.matches.set(tournament.rounds(group.groupId));
    await fixture.whenStable();
    expect(box(first._id).dataset['state']).toBe('played');
    expect(scores(first._id)).toEqual(['7', '4']);
    expect(box(first._id).querySelector('.side.winner')?.textContent).toContain('Player 1');
    expect(box(second._id).dataset['state']).toBe('running');
  });

  it('labels direct playoffs with their places', async () => {
    tournament = await new EngineTournament('zel:dp', true).create();
    const group = await tournament.startDiscipline('Singles', 'direct_playoffs', 5);
    const { root } = await render(tournament.rounds(group.groupId), {
      boxWidth: 100,
      boxHeight: 94,
      directPlayoffs: true,
    });
    expect(Array.from(root.querySelectorAll('.label')).map((l) => l.textContent?.trim())).toEqual([
      'Place 1 (Bye)',
      'Match for Place 3/4',
      'Place 5 (Bye)',
      'Place 7 (Bye)',
    ]);
  });

  it('starts a scrolling double-elimination tree at its base round', async () => {
    tournament = await new EngineTournament('zel:de', true).create();
    const group = await tournament.startDiscipline('Singles', 'double_elimination', 8);
    const { root } = await render(tournament.rounds(group.groupId), {
      boxWidth: 100,
      boxHeight: 94,
      columnGap: 20,
      rowGap: 8,
      doubleElimination: true,
    });
    const tree = root.querySelector<HTMLElement>('zel-elimination-tree')!;
    expect(tree.dataset['layout']).toBe('double');
    // jsdom does not lay out: the scroll position is what the tree asked for (580 - 50)
    expect(tree.scrollLeft).toBe(530);
    expect(Array.from(root.querySelectorAll('.label')).map((l) => l.textContent?.trim())).toContain('Base Round');
  });
});
