import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import { PouleBracket, PouleDraw, type Group, type Stage, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import { TournamentServiceBase } from '../../storage';
import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { EngineTournament, bracketRecords, tournamentServiceOf } from '../display/testing';
import { EliminationViewComponent, groupTreeOptions } from './elimination/elimination-view.component';
import { layoutPouleBracket } from './poule-bracket/poule-bracket-layout';
import { PouleViewComponent } from './poule-bracket/poule-view.component';
import { EliminationTreePreviewComponent } from './tree-preview/elimination-tree-preview.component';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

/** The engine's three poule rounds of these entries, as match-like records. */
const poule = (entries: string[]) => bracketRecords(PouleBracket.updateBracket(PouleDraw.createPouleSeed(entries)));

describe('poule bracket layout', () => {
  const four = () => poule(['a', 'b', 'c', 'd']);
  it.each([
    ['no rounds', () => []],
    ['two rounds', () => four().slice(0, 2)],
    ['one first-round match', () => [four()[0].slice(0, 1), ...four().slice(1)]],
    ['one second-round match', () => [four()[0], four()[1].slice(0, 1), four()[2]]],
    ['no barrage', () => [...four().slice(0, 2), []]],
  ])('%s: nothing to draw', (_, rounds) => {
    expect(layoutPouleBracket(rounds())).toEqual({ boxes: [], headers: [], linePaths: [], width: 0, height: 0 });
  });

  it('lays out a poule of four with headers, badges and both sections joined', () => {
    const rounds = poule(['a', 'b', 'c', 'd']);
    const layout = layoutPouleBracket(rounds);
    expect(layout.boxes.map((b) => [b.match._id, b.x, b.y, b.numberBadge, b.sourceBadges])).toEqual([
      ['m0-0', 96, 54, '1', undefined],
      ['m0-1', 96, 164, '2', undefined],
      ['m1-0', 425, 109, undefined, ['W1', 'W2']],
      ['m1-1', 96, 342, undefined, ['L1', 'L2']],
      ['m2-0', 425, 342, undefined, ['WL', 'LW']],
    ]);
    expect([layout.width, layout.height]).toEqual([769, 446]);
    expect(layout.headers.map((h) => [h.label, h.params, h.x, h.y])).toEqual([
      ['POULE_ROUND', { index: 1 }, 96, 10],
      ['POULE_ROUND_WINNERS', undefined, 425, 10],
      ['POULE_BARRAGE', undefined, 425, 298],
      ['POULE_ROUND_LOSERS', undefined, 96, 298],
    ]);
    expect(layout.linePaths).toEqual([
      'M 344 101 H 376.5 A 8 8 0 0 1 384.5 109 V 156 H 425',
      'M 344 211 H 376.5 A 8 8 0 0 0 384.5 203 V 156',
      'M 96 101 H 72 A 8 8 0 0 0 64 109 V 203 A 8 8 0 0 0 72 211 H 96',
      'M 64 156 H 40 A 8 8 0 0 0 32 164 V 381 A 8 8 0 0 0 40 389 H 96',
      'M 344 389 L 425 389',
    ]);
    // the first round is complete; later matches still miss their sides
    expect(layout.boxes.map((b) => b.clickable)).toEqual([true, true, false, false, false]);
    expect(layoutPouleBracket(rounds, { clickEnabled: false }).boxes.some((b) => b.clickable)).toBe(false);
  });

  it('lays out a poule of three without the losers match', () => {
    const rounds = poule(['a', 'b', 'c']);
    const layout = layoutPouleBracket(rounds);
    const byeFirst = rounds[0][0].entries.length < 2;
    expect(layout.boxes.map((b) => [b.x, b.y, b.numberBadge, b.sourceBadges])).toEqual([
      [96, 54, '1', undefined],
      [96, 164, '2', undefined],
      [425, 109, '3', undefined],
      [425, 342, undefined, ['L3', byeFirst ? 'L2' : 'L1']],
    ]);
    expect(layout.headers.map((h) => [h.label, h.params])).toEqual([
      ['POULE_ROUND', { index: 1 }],
      ['POULE_ROUND', { index: 2 }],
      ['POULE_BARRAGE', undefined],
    ]);
    expect(layout.linePaths).toHaveLength(2);
    expect([layout.width, layout.height]).toEqual([769, 446]);
  });
});

describe('group tree options', () => {
  const group = (fields: Partial<Group>) =>
    ({ _id: 'g', stageId: 's', order: 0, state: 'running', ...fields }) as Group;
  const stage = (fields: Partial<Stage>) => ({ _id: 's', tournamentMode: 'elimination', ...fields }) as Stage;

  it.each([
    ['the group is double, its stage single', group({ tournamentMode: 'double_elimination' }), stage({}), true, false],
    ['the group takes its stage mode', group({}), stage({ tournamentMode: 'double_elimination' }), true, false],
    ['direct playoffs', group({ tournamentMode: 'direct_playoffs' }), stage({}), false, true],
    ['single', group({ tournamentMode: 'elimination' }), stage({ tournamentMode: 'double_elimination' }), false, false],
  ])('%s', (_, g, s, double, direct) => {
    const options = groupTreeOptions(g, s);
    expect([options.doubleElimination, options.directPlayoffs]).toEqual([double, direct]);
  });

  it('takes the third place and the box height from the group, else the stage', () => {
    const own = groupTreeOptions(
      group({ options: { eliminationThirdPlace: false, numPlayersPerTeam: 2 } }),
      stage({ options: { eliminationThirdPlace: true } }),
    );
    expect([own.thirdPlaceMatch, own.boxHeight]).toEqual([false, 111]);
    const inherited = groupTreeOptions(group({}), stage({ options: { eliminationThirdPlace: true } }));
    expect([inherited.thirdPlaceMatch, inherited.boxHeight]).toEqual([true, 94]);
    expect(inherited).toMatchObject({
      labelHeight: 24,
      paddingLeftRight: 64,
      labelTopPosition: true,
      showUnannouncedCourts: true,
      fixedWidth: false,
    });
  });
});

@Component({
  imports: [EliminationViewComponent, PouleViewComponent],
  template: `
    @if (mode() === 'tree') {
      <app-elimination [groupId]="groupId()" (matchClicked)="clicked.push($event)" />
    } @else {
      <app-poule-view [groupId]="groupId()" (matchClicked)="clicked.push($event)" />
    }
  `,
})
class ViewHost {
  readonly mode = signal<'tree' | 'poule'>('tree');
  readonly groupId = signal('');
  readonly clicked: string[] = [];
}

describe('group views', () => {
  let tournament: EngineTournament;
  let service: ReturnType<typeof tournamentServiceOf>;

  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  async function render(mode: 'tree' | 'poule', groupId: string) {
    service = tournamentServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), { provide: TournamentServiceBase, useValue: service }],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(ViewHost);
    fixture.componentInstance.mode.set(mode);
    fixture.componentInstance.groupId.set(groupId);
    await fixture.whenStable();
    return { fixture, root: fixture.nativeElement as HTMLElement };
  }

  it('draws a double-elimination group as a double tree and passes clicks on', async () => {
    tournament = await new EngineTournament('zel:view-de', true).create();
    const group = await tournament.startDiscipline('Singles', 'double_elimination', 8);
    const { fixture, root } = await render('tree', group.groupId);
    const tree = root.querySelector<HTMLElement>('zel-elimination-tree')!;
    expect(tree.dataset['layout']).toBe('double');
    // 8 winner-bracket boxes and 7 loser-bracket boxes, the grand final on both sides
    expect(root.querySelectorAll('zel-elimination-tree-box')).toHaveLength(15);
    const firstMatch = tournament.rounds(group.groupId)[0][0]._id;
    root.querySelector<HTMLElement>(`zel-elimination-tree-box[data-match-id="${firstMatch}"]`)!.click();
    expect(fixture.componentInstance.clicked).toEqual([firstMatch]);
  });

  it('draws the poules of a poule stage and nothing for a missing group', async () => {
    tournament = await new EngineTournament('zel:view-poule', true).create();
    const stage = await tournament.startPoule('Singles', 4);
    const { fixture, root } = await render('poule', stage.groupId);
    expect(root.querySelectorAll('zel-poule-bracket zel-elimination-tree-box')).toHaveLength(5);
    expect(Array.from(root.querySelectorAll('.header')).map((h) => h.textContent?.trim())).toContain('Round 1');
    fixture.componentInstance.groupId.set('zel:missing');
    await fixture.whenStable();
    expect(root.querySelector('zel-poule-bracket')).toBeNull();
  });
});

@Component({
  imports: [EliminationTreePreviewComponent],
  template: `<app-elimination-tree-preview [matches]="matches()" [options]="options()" />`,
})
class PreviewHost {
  readonly matches = signal(bracketRecords([]));
  readonly options = signal<Record<string, unknown>>({});
}

describe('tree preview', () => {
  let tournament: EngineTournament;
  afterEach(() => tournament?.destroy());

  it('shifts a fixed double tree to its base round, hides labels and shows byes and "vs"', async () => {
    tournament = await new EngineTournament('zel:preview').create();
    const group = await tournament.startDiscipline('Singles', 'double_elimination', 7);
    const rounds = tournament
      .rounds(group.groupId)
      .map((round) =>
        round.map((m) => ({ _id: m._id, state: m.state === 'bye' ? 'bye' : 'open', entries: m.entries })),
      );
    TestBed.configureTestingModule({ providers: [...provideKitTesting()] });
    useKitTexts();
    const fixture = TestBed.createComponent(PreviewHost);
    fixture.componentInstance.matches.set(rounds);
    fixture.componentInstance.options.set({
      boxWidth: 248,
      boxHeight: 94,
      columnGap: 81,
      rowGap: 8,
      labelGap: 0,
      labelHeight: 0,
      paddingTopBottom: 10,
      paddingLeftRight: 1,
      showLabels: false,
      fixedWidth: true,
      doubleElimination: true,
    });
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    // 5 loser columns: base round at 5 x 329 - 81 + 1 = 1565, shifted by it less half a box
    expect(root.querySelector<HTMLElement>('.canvas')!.style.marginLeft).toBe('-1441px');
    expect(root.querySelectorAll('.label')).toHaveLength(0);
    const texts = Array.from(root.querySelectorAll('app-elimination-tree-box-preview')).map((b) => b.textContent);
    expect(texts.some((t) => t?.includes('Bye'))).toBe(true);
    expect(texts.some((t) => t?.includes('vs'))).toBe(true);
  });
});
