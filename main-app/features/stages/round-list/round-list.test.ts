import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { QualificationSeeder, buildDefaultStageOptions, loadEngine, type GroupSeed } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentService, TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament } from '../../display/testing';
import { playedSwiss, stageServiceOf, type StageService } from '../testing/stage-fixtures';
import { MatchResultDialogPort } from './match-result-dialog.port';
import { MatchRowComponent, matchRowActions, matchRowCentre } from './match-row.component';
import { RoundListComponent } from './round-list.component';
import { groupRoundEntries, interleaveMatchIds, lastEntryIndex, stageRoundEntries } from './round-list-model';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const TEXTS = {
  en: {
    'COMMON-BTN-ENTER_RESULT': 'Enter result',
    'COMMON-BTN-DEACTIVATE': 'Deactivate',
    'COMMON-BTN-ACTIVATE': 'Activate',
    'COMMON-BTN-RESET_MATCH': 'Reset Match',
  },
};

@Component({
  imports: [RoundListComponent, MatchRowComponent],
  template: `
    @if (matchId()) {
      <app-match-row [matchId]="matchId()" />
    } @else {
      <app-round-list [stageId]="stageId()" [groupId]="groupId()" />
    }
  `,
})
class Host {
  readonly stageId = signal('');
  readonly groupId = signal<string | undefined>(undefined);
  readonly matchId = signal('');
}

describe('round list rules', () => {
  it('drops a group third-place round only inside its own column', () => {
    // tree 1 (rounds a1..a3) hides its third place; tree 2 (b1..b3) and the double tree (c1..c4) keep theirs
    const columns = [['a1', 'b1', 'c1'], ['c2'], ['a2', 'b2', 'c3'], ['a3', 'b3', 'c4']];
    const groups = [
      { roundIds: ['a1', 'a2', 'a3'], hideThirdPlace: true },
      { roundIds: ['b1', 'b2', 'b3'], hideThirdPlace: false },
      { roundIds: ['c1', 'c2', 'c3', 'c4'], hideThirdPlace: false },
    ];
    expect(stageRoundEntries(columns, groups)).toEqual([['a1', 'b1', 'c1'], ['c2'], ['b2', 'c3'], ['a3', 'b3', 'c4']]);
    // a column holding only the hidden round goes away
    expect(stageRoundEntries([['a1'], ['a2'], ['a3']], groups.slice(0, 1))).toEqual([['a1'], ['a3']]);
    expect(groupRoundEntries(['a1', 'a2', 'a3'], true)).toEqual([['a1'], ['a3']]);
    expect(groupRoundEntries(['a1'], true)).toEqual([['a1']]);
  });

  it('interleaves parallel rounds and finds the newest entry', () => {
    expect(interleaveMatchIds([['a1', 'a2', 'a3'], ['b1'], ['c1', 'c2']])).toEqual([
      'a1',
      'b1',
      'c1',
      'a2',
      'c2',
      'a3',
    ]);
    expect([lastEntryIndex(3, true), lastEntryIndex(3, false), lastEntryIndex(0, false)]).toEqual([0, 2, -1]);
  });

  it.each([
    ['played', 'result', ['reset']],
    ['running', 'enter-result', ['deactivate', 'reset']],
    ['bye', 'dash', ['reset']],
    ['paused', 'vs', ['activate', 'reset']],
    ['skipped', 'none', ['deactivate', 'reset']],
    ['incomplete', 'none', ['deactivate', 'reset']],
    ['open', 'vs', ['deactivate', 'reset']],
  ])('a %s match shows %s and offers %j', (state, centre, actions) => {
    expect(matchRowCentre(state)).toBe(centre);
    expect(matchRowActions(state)).toEqual(actions);
  });
});

describe('round list', () => {
  let tournament: EngineTournament;
  let service: StageService;
  let opened: string[];

  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  async function render(set: (host: Host) => void) {
    service = stageServiceOf(tournament);
    opened = [];
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
        { provide: MatchResultDialogPort, useValue: { open: (id: string) => opened.push(id) } },
      ],
    });
    useKitTexts(TEXTS);
    const fixture = TestBed.createComponent(Host);
    set(fixture.componentInstance);
    await fixture.whenStable();
    return { fixture, root: fixture.nativeElement as HTMLElement };
  }

  const cards = (root: HTMLElement) => Array.from(root.querySelectorAll<HTMLElement>('app-round-list-item'));

  it('lists a swiss stage newest first with the delete button on the newest card only', async () => {
    tournament = await new EngineTournament('zel:rl-swiss', true).create();
    const stage = await playedSwiss(tournament, 8, 2);
    const { fixture, root } = await render((h) => h.stageId.set(stage.stageId));
    expect(cards(root).map((c) => c.querySelector('zel-round-name')?.textContent?.trim())).toEqual([
      'Round 2',
      'Round 1',
    ]);
    expect(cards(root).map((c) => !!c.querySelector('[data-testid="remove-last-round"]'))).toEqual([true, false]);
    expect(cards(root)[0].querySelectorAll('app-match-row')).toHaveLength(4);
    const remove = vi.spyOn(service.manager, 'removeLastRound');
    cards(root)[0].querySelector<HTMLElement>('[data-testid="remove-last-round"] button')!.click();
    await vi.waitFor(() => expect(remove).toHaveBeenCalledWith(stage.stageId));
    await fixture.whenStable();
    expect(cards(root)).toHaveLength(1);
  });

  it('offers no delete button for a round robin stage', async () => {
    tournament = await new EngineTournament('zel:rl-rr', true).create();
    const m = tournament.manager;
    const discipline = await m.addDisciplineWithStage(
      'RR',
      'R',
      'RR',
      'single',
      'round_robin',
      buildDefaultStageOptions(),
      {},
    );
    const players = ['a', 'b', 'c', 'd'].map((id) => ({
      _id: id,
      type: 'player' as const,
      firstName: 'P',
      lastName: id,
    }));
    await m.addEntriesToDiscipline(players, discipline._id);
    const stageId = tournament.reader.stagesByDiscipline(discipline._id)[0]._id;
    const group = await m.addGroup(discipline._id, stageId, '', buildDefaultStageOptions(), 'round_robin');
    await m.assignEntriesToGroup(['a', 'b', 'c', 'd'], stageId, group._id);
    await m.startStages([stageId], { skipGroupCreation: true });
    const { root } = await render((h) => h.stageId.set(stageId));
    expect(cards(root)).toHaveLength(3);
    expect(root.querySelector('[data-testid="remove-last-round"]')).toBeNull();
  });

  it('keeps the third-place match of a later tree and the loser final of a double tree', async () => {
    tournament = await new EngineTournament('zel:rl-trees', true).create();
    const swiss = await playedSwiss(tournament, 24, 1);
    const seeder = new QualificationSeeder(tournament.reader, swiss.stageId);
    const tree = (
      name: string,
      mode: 'elimination' | 'double_elimination',
      from: number,
      thirdPlace: boolean,
    ): GroupSeed => {
      const options = { ...buildDefaultStageOptions(), eliminationThirdPlace: thirdPlace };
      const seed = seeder.getSeed({
        name,
        mode,
        options,
        createTeams: false,
        entrySeedingMode: 'elimination',
        source: { disciplineId: swiss.disciplineId },
        fromPlace: from,
        toPlace: from + 7,
      });
      return { ...seed, name, options, tournamentMode: mode };
    };
    const stage = await tournament.manager.createStageFromSeeds(swiss.disciplineId, 'KO', {}, [
      tree('Profi', 'elimination', 1, false),
      tree('Amateur', 'elimination', 9, true),
      tree('Hobby', 'double_elimination', 17, false),
    ]);
    await tournament.manager.startStages([stage._id]);
    const groups = tournament.reader.groupsByStage(stage._id);
    const { root } = await render((h) => h.stageId.set(stage._id));
    const listed = new Set(
      Array.from(root.querySelectorAll<HTMLElement>('app-match-row')).map((r) => r.dataset['matchId']),
    );
    const [profi, amateur, hobby] = groups.map((g) => tournament.reader.roundIdsByGroup(g._id));
    const matchesOf = (roundId: string) =>
      tournament.reader.matchesByRound(roundId).filter((m) => m.state !== 'skipped');
    // the first tree hides its own third-place round, the others show every round
    const hidden = profi[profi.length - 2];
    for (const roundId of [...profi, ...amateur, ...hobby])
      for (const match of matchesOf(roundId)) expect(listed.has(match._id), roundId).toBe(roundId !== hidden);
    expect(matchesOf(amateur[amateur.length - 2]).length).toBeGreaterThan(0);

    // the group's own list applies the same rule
    service.destroy();
    TestBed.resetTestingModule();
    const one = await render((h) => {
      h.stageId.set(stage._id);
      h.groupId.set(groups[0]._id);
    });
    expect(cards(one.root)).toHaveLength(profi.length - 1);
  });

  it('shows a bye as "-" and "Bye", a paused match muted with Activate, a played one with its result', async () => {
    tournament = await new EngineTournament('zel:rl-rows', true).create();
    const stage = await tournament.startDiscipline('Singles', 'swiss', 7);
    const [round] = tournament.rounds(stage.groupId);
    const bye = round.find((m) => m.state === 'bye')!;
    const [played, paused] = round.filter((m) => m.state !== 'bye');
    await tournament.manager.saveMatchResult(played._id, [[[7, 4]]], true);
    await tournament.manager.pauseMatch(paused._id);

    const byeRow = await render((h) => h.matchId.set(bye._id));
    const centre = byeRow.root.querySelector<HTMLButtonElement>('[data-testid="match-centre"]')!;
    expect([centre.textContent?.trim(), centre.disabled]).toEqual(['-', true]);
    expect(byeRow.root.querySelector('[data-testid="bye-text"]')?.textContent).toBe('Bye');
    centre.click();
    expect(opened).toEqual([]);

    service.destroy();
    TestBed.resetTestingModule();
    const pausedRow = await render((h) => h.matchId.set(paused._id));
    expect(pausedRow.root.querySelector('app-match-row')!.className).toContain('match-row paused');
    pausedRow.root.querySelector<HTMLElement>('[data-testid="match-more"] button')!.click();
    await pausedRow.fixture.whenStable();
    const menu = pausedRow.root.querySelector('[data-testid="match-menu"]')!;
    expect(menu.querySelector('[data-testid="menu-deactivate"]')).toBeNull();
    expect(menu.querySelector('[data-testid="menu-activate"]')?.textContent).toContain('Activate');
    expect(menu.querySelector('[data-testid="menu-reset"]')?.textContent).toContain('Reset Match');
    const resume = vi.spyOn(service.manager, 'resumeMatch');
    pausedRow.root.querySelector<HTMLElement>('[data-testid="menu-activate"]')!.click();
    await vi.waitFor(() => expect(resume).toHaveBeenCalledWith(paused._id));

    service.destroy();
    TestBed.resetTestingModule();
    const playedRow = await render((h) => h.matchId.set(played._id));
    expect(playedRow.root.querySelector('[data-testid="match-result"]')?.textContent).toBe('7 : 4');
    playedRow.root.querySelector<HTMLElement>('[data-testid="match-centre"]')!.click();
    expect(opened).toEqual([played._id]);
    playedRow.root.querySelector<HTMLElement>('[data-testid="match-more"] button')!.click();
    await playedRow.fixture.whenStable();
    expect(playedRow.root.querySelector('[data-testid="menu-deactivate"]')).toBeNull();
    expect(playedRow.root.querySelector('[data-testid="menu-activate"]')).toBeNull();
    expect(playedRow.root.querySelector('[data-testid="menu-reset"]')).not.toBeNull();
  });
});
