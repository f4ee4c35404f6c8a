import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { readFileSync } from 'node:fs';
import { BehaviorSubject } from 'rxjs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions, loadEngine, type Stage } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { AppConfigService } from '../../../shell';
import { ConfirmationPort, RouterStateService, TournamentService, TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament } from '../../display/testing';
import { playedSwiss, stageServiceOf, type StageService } from '../../stages/testing';
import { DisciplineComponent } from './discipline.component';
import { MainComponent } from './main.component';
import {
  deletedStageKinds,
  getViewFromStage,
  newRoundButtonEnabled,
  stageNotice,
  windowTabName,
} from './discipline-views';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const stage = (fields: Partial<Stage>) =>
  ({ state: 'running', tournamentMode: 'swiss', options: {}, ...fields }) as Stage;

describe('discipline page rules', () => {
  it.each([
    ['group-creation', 'main', 'edit-groups'],
    ['group-creation', undefined, 'edit-groups'],
    ['running', 'edit-groups', 'main'],
    ['running', 'create-elimination', 'create-elimination'],
    ['finished', 'create-poules', 'create-poules'],
    ['running', undefined, 'main'],
    ['ready', undefined, 'main'],
    ['planned', undefined, 'edit-groups'],
    ['finished', undefined, 'edit-groups'],
  ])('a %s stage asked for %s shows %s', (state, requested, view) => {
    expect(getViewFromStage({ state } as Stage, requested)).toBe(view);
  });

  it('names the distinct kinds of the later stages in order', () => {
    const stages = [
      stage({ tournamentMode: 'swiss' }),
      stage({ tournamentMode: 'poules' }),
      stage({ tournamentMode: 'elimination' }),
      stage({ tournamentMode: 'double_elimination' }),
    ];
    expect(deletedStageKinds(stages, 0)).toBe('poules_elimination');
    expect(deletedStageKinds(stages, 1)).toBe('elimination');
    expect(deletedStageKinds(stages, 3)).toBe('');
  });

  it.each([
    ['a running swiss stage without rounds', stage({ options: { preDrawMatches: true } }), 0, true],
    ['a swiss stage with pre-drawn rounds', stage({ options: { preDrawMatches: true } }), 1, false],
    ['a swiss stage without pre-draw', stage({ options: { preDrawMatches: false } }), 3, true],
    ['a finished stage', stage({ state: 'finished' }), 1, false],
    ['a ready stage', stage({ state: 'ready' }), 0, true],
    ['a knock-out stage managing its rounds', stage({ tournamentMode: 'elimination' }), 0, false],
  ])('the new-round button for %s: %s', (_, s, rounds, enabled) => {
    expect(newRoundButtonEnabled(s, rounds)).toBe(enabled);
  });

  it('picks the first notice that applies', () => {
    const base = {
      tournamentFinished: false,
      disciplineFinished: false,
      stageState: 'running',
      stageCount: 2,
      multiDiscipline: false,
      kind: 'qualifying' as const,
      lastStage: stage({ tournamentMode: 'elimination' }),
      isLastStage: false,
    };
    expect(stageNotice({ ...base, tournamentFinished: true, disciplineFinished: true })?.kind).toBe(
      'tournament-finished',
    );
    expect(stageNotice({ ...base, disciplineFinished: true, stageState: 'ready' })?.kind).toBe('discipline-finished');
    expect(stageNotice({ ...base, stageState: 'ready', stageCount: 1, multiDiscipline: true })?.kind).toBe(
      'discipline-preview',
    );
    expect(stageNotice({ ...base, stageState: 'ready', stageCount: 1 })?.kind).toBe('tournament-preview');
    expect(stageNotice({ ...base, stageState: 'ready', kind: 'elimination' })?.kind).toBe('elimination-preview');
    expect(stageNotice({ ...base, stageState: 'finished' })).toEqual({
      kind: 'read-only',
      notice: 'TOURNAMENT-SNACKBAR_BTN-START_TO_ELIMINATION',
      resume: 'TOURNAMENT-SNACKBAR_BTN-RESUME_QUALIFICATION',
    });
    expect(stageNotice({ ...base, stageState: 'finished', isLastStage: true })).toBeNull();
    expect(stageNotice(base)).toBeNull();
  });

  it('names a tab by the display name of one discipline, else by the short names', () => {
    const display = (d: { name?: string }) => `<${d.name}>`;
    expect(windowTabName([{ name: 'Open', shortName: 'O' }], display)).toBe('<Open>');
    expect(
      windowTabName(
        [
          { name: 'Open', shortName: 'O' },
          { name: 'Women', shortName: 'W' },
        ],
        display,
      ),
    ).toBe('O,W');
  });
});

describe('discipline page', () => {
  let tournament: EngineTournament;
  let service: StageService;
  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  async function render(params: Record<string, string>) {
    service = stageServiceOf(tournament);
    const state$ = new BehaviorSubject({ url: [], params, queryParams: {} });
    const handleError = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
        { provide: RouterStateService, useValue: { state$ } },
        { provide: ErrorHandler, useValue: { handleError } },
      ],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(DisciplineComponent);
    await fixture.whenStable();
    return { fixture, state$, handleError };
  }

  it('hands an address naming a missing stage to the global error handler', async () => {
    tournament = await new EngineTournament('zel:dp-missing', true).create();
    const swiss = await playedSwiss(tournament, 4, 1);
    const { handleError } = await render({ disciplineId: swiss.disciplineId, stageId: 'zel:gone', view: 'main' });
    await vi.waitFor(() => expect(handleError).toHaveBeenCalled());
    expect(String(handleError.mock.calls[0][0].message ?? handleError.mock.calls[0][0])).toContain(
      'Stage not found: zel:gone',
    );
  });

  it('redirects a stage in group creation to the group page and shows an earlier stage without a tab', async () => {
    tournament = await new EngineTournament('zel:dp-redirect', true).create();
    const m = tournament.manager;
    const d = await m.addDisciplineWithStage('RR', 'R', 'RR', 'single', 'round_robin', buildDefaultStageOptions(), {});
    await m.addEntriesToDiscipline(
      ['a', 'b', 'c', 'd'].map((id) => ({ _id: id, type: 'player' as const, firstName: 'P', lastName: id })),
      d._id,
    );
    const stageId = tournament.reader.stagesByDiscipline(d._id)[0]._id;
    await m.startStages([stageId]);
    expect(tournament.reader.stageById(stageId).state).toBe('group-creation');
    const { fixture } = await render({ disciplineId: d._id, stageId, view: 'main' });
    await vi.waitFor(() =>
      expect(service.navigate.toDisciplineView).toHaveBeenCalledWith(d._id, stageId, 'edit-groups'),
    );
    const page = fixture.componentInstance;
    expect(page.disciplineState()[stageId]).toEqual({ disciplineId: d._id, stageId, view: 'edit-groups' });
    expect(page.activeStages()).toHaveLength(1);
    expect((fixture.nativeElement as HTMLElement).querySelector('zel-window-tabs')).toBeNull();
  });
});

describe('stage main page', () => {
  let tournament: EngineTournament;
  let service: StageService;
  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  async function render(disciplineId: string, stageId: string, confirm = vi.fn(async () => true)) {
    service = stageServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        provideRouter([]),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
        { provide: ConfirmationPort, useValue: { confirm } },
        { provide: AppConfigService, useValue: { getAvailableModes: () => [{ name: 'swiss' }, { name: 'poules' }] } },
      ],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(MainComponent);
    fixture.componentRef.setInput('disciplineId', disciplineId);
    fixture.componentRef.setInput('stageId', stageId);
    await fixture.whenStable();
    return { fixture, main: fixture.componentInstance, root: fixture.nativeElement as HTMLElement, confirm };
  }

  it('lists a running swiss stage with its rounds and standings and draws a new round', async () => {
    tournament = await new EngineTournament('zel:main-swiss', true).create();
    const swiss = await playedSwiss(tournament, 8, 1);
    const { fixture, main, root } = await render(swiss.disciplineId, swiss.stageId);
    expect(main.currentView()).toBe('list');
    expect(root.querySelectorAll('app-round-list-item')).toHaveLength(1);
    expect(root.querySelector('app-standings-table zel-tournament-standings-table')).not.toBeNull();
    expect(root.querySelector('[data-testid="create-next-stage"]')).not.toBeNull();
    expect(main.newRoundButtonEnabled()).toBe(true);
    await main.newRound();
    await fixture.whenStable();
    expect(root.querySelectorAll('app-round-list-item')).toHaveLength(2);
    await expect(main.createNextStage('other')).rejects.toThrow();
    await expect(main.startStage('other')).rejects.toThrow();
  });

  it('shows the finished bar once the tournament ends while the page is open, and hides it on resume', async () => {
    tournament = await new EngineTournament('zel:main-end', true).create();
    const swiss = await playedSwiss(tournament, 8, 1);
    const { fixture, main, root } = await render(swiss.disciplineId, swiss.stageId);
    expect(main.notice()).toBeNull();
    await tournament.manager.endTournament();
    await fixture.whenStable();
    expect(main.notice()).toEqual({ kind: 'tournament-finished' });
    expect(root.querySelector('app-snackbar-tournament-finished')).not.toBeNull();
    await tournament.manager.resumeTournament();
    await fixture.whenStable();
    expect(root.querySelector('app-snackbar-tournament-finished')).toBeNull();
  });

  it('goes back to the qualification after confirming that poules and knock-out are deleted', async () => {
    tournament = await new EngineTournament('zel:main-force', true).create();
    const swiss = await playedSwiss(tournament, 8, 1);
    const m = tournament.manager;
    const seed = (mode: 'poules' | 'elimination', name: string) => ({
      name,
      tournamentMode: mode,
      options: buildDefaultStageOptions(),
      seed: [
        ['p1', 'p2'],
        ['p3', 'p4'],
      ],
      newEntries: [],
    });
    await m.createStageFromSeeds(swiss.disciplineId, 'Poules', {}, [seed('poules', 'A')]);
    await m.createStageFromSeeds(swiss.disciplineId, 'KO', {}, [seed('elimination', 'Profi')]);
    const { main, confirm } = await render(swiss.disciplineId, swiss.stageId);
    await main.confirmAndForceStage(swiss.stageId);
    expect(confirm).toHaveBeenCalledWith(
      expect.objectContaining({
        headlineParams: { deleted: 'poules_elimination' },
        messageParams: { deleted: 'poules_elimination', resume: 'qualifying' },
        mainButtonLabel: 'TOURNAMENT-DIALOG_BTN-CONFIRM_FORCE_STAGE_QUALIFYING',
      }),
    );
    expect(tournament.reader.stagesByDiscipline(swiss.disciplineId)).toHaveLength(1);
    expect(service.navigate.toDisciplineMain).toHaveBeenCalledWith(swiss.disciplineId, swiss.stageId);
  });
});
