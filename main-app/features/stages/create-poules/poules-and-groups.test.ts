import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { AppConfigService } from '../../../shell';
import { TournamentService, TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament } from '../../display/testing';
import { EditGroupsComponent } from '../edit-groups/edit-groups.component';
import { listsToSave, nextGroupLetter } from '../edit-groups/edit-groups-model';
import { playedSwiss, stageServiceOf, type StageService } from '../testing/stage-fixtures';
import { CreatePoulesComponent } from './create-poules.component';
import { mergeGroupRankings, pouleSizes, validPouleCounts } from './poule-ranking';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const TEXTS = {
  en: {
    'TOURNAMENT_SETUP-FORM_SUMMARY-POULES_STRUCTURE': 'Groups: {sizes}',
    'ZEL_CORE-ERROR-INVALID_POULES_ENTRY_COUNT':
      '{count, plural, one {1 entry cannot} other {# entries cannot}} be split into poules of 3 or 4 entries.',
  },
};

describe('poule rules', () => {
  it('offers every count that splits into poules of three and four', () => {
    expect(validPouleCounts(14)).toEqual([3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14]);
    expect(validPouleCounts(2)).toEqual([]);
    expect(
      pouleSizes([
        [1, 2, 3],
        [1, 2, 3],
        [1, 2, 3, 4],
        [1, 2, 3, 4],
      ]),
    ).toBe('2 × 4, 2 × 3');
    expect(pouleSizes([[1, 2, 3]])).toBe('1 × 3');
  });

  it('ranks several groups by place: all first places, then all second places', () => {
    const row = (entryId: string, matchesWon: number) => ({ entryId, matchesWon }) as never;
    const columns = [{ _id: 'matchesWon', sort: true, visible: true, reversed: false, renderer: 'int' }] as never;
    const merged = mergeGroupRankings(
      [
        [row('a1', 2), row('a2', 1)],
        [row('b1', 3), row('b2', 0), row('b3', 0)],
      ],
      columns,
    );
    expect(merged.map((r) => r.entryId)).toEqual(['b1', 'a1', 'a2', 'b2', 'b3']);
  });

  it('names a new poule by the first free letter and saves the source list before the target', () => {
    expect(nextGroupLetter(['A', 'C'])).toBe('B');
    expect(nextGroupLetter([])).toBe('A');
    const a = { source: 'A', list: ['x', 'y', 'z'] };
    const b = { source: 'B', list: ['u'] };
    expect(listsToSave({ previous: a, current: b, previousIndex: 1, currentIndex: 0 })).toEqual([
      { source: 'A', list: ['x', 'z'] },
      { source: 'B', list: ['y', 'u'] },
    ]);
    expect(listsToSave({ previous: a, current: a, previousIndex: 0, currentIndex: 2 })).toEqual([
      { source: 'A', list: ['y', 'z', 'x'] },
    ]);
  });
});

describe('poule and group pages', () => {
  let tournament: EngineTournament;
  let service: StageService;
  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  function configure() {
    service = stageServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
        {
          provide: AppConfigService,
          useValue: {
            getStandingsConfig: () => ({
              columns: [{ _id: 'points', visible: true, sort: true }],
              direction: 'rtl',
              hidePaused: false,
              hideRemoved: true,
            }),
            getFeatureFlags: () => ({}),
          },
        },
      ],
    });
    useKitTexts(TEXTS);
  }

  it('draws 14 ranked entries into poules, refuses to start after a bad move, and starts the poule stage', async () => {
    tournament = await new EngineTournament('zel:create-poules', true).create();
    const swiss = await playedSwiss(tournament, 14, 1);
    configure();
    const fixture = TestBed.createComponent(CreatePoulesComponent);
    fixture.componentRef.setInput('stageId', swiss.stageId);
    await fixture.whenStable();
    const page = fixture.componentInstance;
    const root = fixture.nativeElement as HTMLElement;
    expect(page.validCounts()).toEqual([3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14]);
    expect(page.count()).toBe(14);
    expect(root.querySelector('[data-testid="poule-structure"]')?.textContent?.trim()).toBe('Groups: 2 × 4, 2 × 3');
    expect(page.poules().map((p) => p.length)).toEqual([3, 3, 4, 4]);
    expect(
      page
        .poules()
        .flat()
        .map((e) => e.rank)
        .sort((a, b) => a - b),
    ).toEqual(Array.from({ length: 14 }, (_, i) => i + 1));

    const start = () => root.querySelector<HTMLButtonElement>('[data-testid="start-poules"] button')!;
    page.drop({ previousContainer: { data: 0 }, container: { data: 1 }, previousIndex: 0, currentIndex: 0 });
    await fixture.whenStable();
    expect(page.poules().map((p) => p.length)).toEqual([2, 4, 4, 4]);
    expect(start().disabled).toBe(true);
    expect(root.querySelector('[data-testid="poules-warning"]')).not.toBeNull();

    page.resetDistribution();
    page.setCount(7);
    await fixture.whenStable();
    expect(page.poules().map((p) => p.length)).toEqual([3, 4]);
    expect(start().disabled).toBe(false);
    const create = vi.spyOn(service.manager, 'createStageFromSeeds');
    await page.start();
    expect(create).toHaveBeenCalledTimes(1);
    const [disciplineId, , standings, seeds] = create.mock.calls[0];
    expect(disciplineId).toBe(swiss.disciplineId);
    expect(standings.columns).toEqual([{ _id: 'points', visible: true, sort: true }]);
    expect(seeds.map((s) => [s.name, s.tournamentMode])).toEqual([
      ['A', 'poules'],
      ['B', 'poules'],
    ]);
    const stages = tournament.reader.stagesByDiscipline(swiss.disciplineId);
    expect(stages).toHaveLength(2);
    expect(service.startStages).toHaveBeenCalledWith([stages[1]._id], { skipGroupCreation: true });
    expect(stages[1].state).toBe('running');
    expect(service.navigate.toDisciplineMain).toHaveBeenCalledWith(swiss.disciplineId, stages[1]._id);
  });

  async function pouleStage(count: number, groupNames: string[], mode: 'poules' | 'round_robin' = 'poules') {
    const m = tournament.manager;
    const d = await m.addDisciplineWithStage('P', 'P', 'Poules', 'single', mode, buildDefaultStageOptions(), {});
    const ids = Array.from({ length: count }, (_, i) => `e${i + 1}`);
    await m.addEntriesToDiscipline(
      ids.map((id) => ({ _id: id, type: 'player' as const, firstName: 'P', lastName: id })),
      d._id,
    );
    const stageId = tournament.reader.stagesByDiscipline(d._id)[0]._id;
    for (const name of groupNames) await m.addGroup(d._id, stageId, name, buildDefaultStageOptions(), mode);
    return { disciplineId: d._id, stageId, ids };
  }

  async function renderGroups(disciplineId: string, stageId: string) {
    configure();
    const fixture = TestBed.createComponent(EditGroupsComponent);
    fixture.componentRef.setInput('disciplineId', disciplineId);
    fixture.componentRef.setInput('stageId', stageId);
    await fixture.whenStable();
    return { fixture, page: fixture.componentInstance, root: fixture.nativeElement as HTMLElement };
  }

  it('adds poule B between A and C to the edited stage and refuses to distribute 5 entries', async () => {
    tournament = await new EngineTournament('zel:edit-groups', true).create();
    const { disciplineId, stageId } = await pouleStage(5, ['A', 'C']);
    const { fixture, page, root } = await renderGroups(disciplineId, stageId);
    await page.addGroup();
    expect(tournament.reader.groupsByStage(stageId).map((g) => g.name)).toEqual(['A', 'C', 'B']);
    await page.distribute();
    await fixture.whenStable();
    expect(root.querySelector('[data-testid="groups-error"] .zel-info-box-message')?.textContent?.trim()).toBe(
      '5 entries cannot be split into poules of 3 or 4 entries.',
    );
    expect(tournament.reader.groupsByStage(stageId)).toHaveLength(3);
    expect(tournament.reader.entriesWithoutGroup([disciplineId])).toHaveLength(5);
  });

  it('distributes 7 entries into poules by snake draw and saves a drag source first', async () => {
    tournament = await new EngineTournament('zel:edit-poules', true).create();
    const { disciplineId, stageId } = await pouleStage(7, ['A']);
    const { page } = await renderGroups(disciplineId, stageId);
    await page.distribute();
    const groups = tournament.reader.groupsByStage(stageId);
    expect(groups.map((g) => g.name)).toEqual(['A', 'B']);
    const lists = groups.map((g) => tournament.reader.entryIdsByGroup(g._id));
    expect(lists.map((l) => l.length).sort()).toEqual([3, 4]);
    const assign = vi.spyOn(service.manager, 'assignEntriesToGroup');
    const [from, to] = groups.map((g, i) => ({ source: g._id, list: lists[i] }));
    await page.drop({
      previousContainer: { data: from },
      container: { data: to },
      previousIndex: 0,
      currentIndex: 0,
    } as never);
    expect(assign.mock.calls.map((c) => c[2])).toEqual([groups[0]._id, groups[1]._id]);
    expect(tournament.reader.entryIdsByGroup(groups[1]._id)[0]).toBe(lists[0][0]);
  });

  it('drags an entry back to the participants, reorders them, distributes what is left and clears the groups', async () => {
    tournament = await new EngineTournament('zel:edit-groups-back', true).create();
    const { disciplineId, stageId, ids } = await pouleStage(6, ['A', 'B'], 'round_robin');
    const [a, b] = tournament.reader.groupsByStage(stageId).map((g) => g._id);
    await tournament.manager.assignEntriesToGroup(['e1', 'e2', 'e3'], stageId, a);
    const { fixture, page, root } = await renderGroups(disciplineId, stageId);
    const participants = () => page.substitutes();
    expect(participants()).toEqual(['e4', 'e5', 'e6']);

    // Group A's second entry dropped at the top of the participants: group A is saved first.
    const assign = vi.spyOn(service.manager, 'assignEntriesToGroup');
    await page.drop({
      previousContainer: { data: { source: a, list: ['e1', 'e2', 'e3'] } },
      container: { data: { source: 'substitutes', list: participants() } },
      previousIndex: 1,
      currentIndex: 0,
    } as never);
    expect(assign.mock.calls).toEqual([
      [['e1', 'e3'], stageId, a],
      [['e2', 'e4', 'e5', 'e6'], stageId],
    ]);
    await fixture.whenStable();
    expect(participants()).toEqual(['e2', 'e4', 'e5', 'e6']);
    expect(tournament.reader.entryIdsByGroup(a)).toEqual(['e1', 'e3']);

    // Within the participants only their order changes.
    assign.mockClear();
    await page.drop({
      previousContainer: { data: { source: 'substitutes', list: participants() } },
      container: { data: { source: 'substitutes', list: participants() } },
      previousIndex: 3,
      currentIndex: 0,
    } as never);
    expect(assign).toHaveBeenCalledTimes(1);
    await fixture.whenStable();
    expect(participants()).toEqual(['e6', 'e2', 'e4', 'e5']);

    // Distribution fills the smaller group first, in the participants' order.
    await page.distribute();
    await fixture.whenStable();
    expect(participants()).toEqual([]);
    expect(tournament.reader.entryIdsByGroup(b).length + tournament.reader.entryIdsByGroup(a).length).toBe(6);
    expect(tournament.reader.entryIdsByGroup(b)[0]).toBe('e6');

    const clear = root.querySelector<HTMLElement>('[data-testid="clear-groups"] button');
    expect(clear?.hasAttribute('disabled')).toBe(false);
    // Clearing keeps the discipline's entry order as the drags and the distribution left it.
    const order = tournament.reader.entryIdsByDiscipline(disciplineId);
    expect([...order].sort()).toEqual(ids);
    expect(order).not.toEqual(ids);
    await page.clear();
    await fixture.whenStable();
    expect(participants()).toEqual(order);
    expect(tournament.reader.allGroupsEmpty(disciplineId)).toBe(true);
    expect(root.querySelector('[data-testid="clear-groups"] button')?.hasAttribute('disabled')).toBe(true);

    // in a series wizard's tournament the start goes through the service's start of chosen stages
    await page.distribute();
    await tournament.manager.updateTournament({ wizzard: 'ravk-challenger' });
    await page.start();
    expect(page.error()).toBe('');
    expect(service.startChosenStages).toHaveBeenCalledWith([stageId]);
    expect(service.finishGroupCreation).not.toHaveBeenCalled();
    expect(service.navigate.toDisciplineMain).toHaveBeenCalledWith(disciplineId, stageId);
  });
});
