import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { AppLogger, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { AppConfigService } from '../../../shell';
import { TournamentService, TournamentServiceBase } from '../../../storage';
import { SnackBarService } from '../../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament } from '../../display/testing';
import { playedSwiss, stageServiceOf, type StageService } from '../testing/stage-fixtures';
import { CreateEliminationComponent, PREVIEW_DEBOUNCE_MS } from './create-elimination.component';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const TEXTS = { en: { 'TOURNAMENT_SETUP-FORM_ELIMINATION-NAME_DEFAULT': 'Profi,Amateur,Hobby,Newbie' } };

describe('create elimination', () => {
  let tournament: EngineTournament;
  let service: StageService;
  let errToast: ReturnType<typeof vi.fn>;
  afterEach(() => {
    vi.useRealTimers();
    service?.destroy();
    tournament?.destroy();
  });

  async function render(stageId: string) {
    service = stageServiceOf(tournament);
    errToast = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
        { provide: SnackBarService, useValue: { errToast, toast: vi.fn() } },
        {
          provide: AppConfigService,
          useValue: {
            getStandingsConfig: () => ({
              columns: [{ _id: 'rank', visible: true, sort: false }],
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
    const fixture = TestBed.createComponent(CreateEliminationComponent);
    fixture.componentRef.setInput('stageId', stageId);
    await fixture.whenStable();
    return { fixture, page: fixture.componentInstance };
  }

  it('previews the selected tree and starts one stage with both trees', async () => {
    tournament = await new EngineTournament('zel:ce-start', true).create();
    const swiss = await playedSwiss(tournament, 16, 1);
    const { fixture, page } = await render(swiss.stageId);
    const form = page.forms()[0];
    expect(page.seeds().map((s) => s.name)).toEqual(['Profi']);
    form.main.controls.numberOfTrees.setValue(2);
    await new Promise((resolve) => setTimeout(resolve, PREVIEW_DEBOUNCE_MS + 50));
    await fixture.whenStable();
    expect(page.seeds().map((s) => s.name)).toEqual(['Profi', 'Amateur']);
    page.selectTree(1);
    await fixture.whenStable();
    expect(
      (fixture.nativeElement as HTMLElement).querySelectorAll('app-elimination-tree-box-preview').length,
    ).toBeGreaterThan(0);

    const create = vi.spyOn(service.manager, 'createStageFromSeeds');
    await page.startElimination();
    expect(create).toHaveBeenCalledTimes(1);
    expect(create.mock.calls[0][3].map((s) => [s.name, s.tournamentMode])).toEqual([
      ['Profi', 'elimination'],
      ['Amateur', 'elimination'],
    ]);
    const stages = tournament.reader.stagesByDiscipline(swiss.disciplineId);
    expect(service.startStages).toHaveBeenCalledTimes(1);
    expect(service.startStages).toHaveBeenCalledWith([stages[1]._id], {});
    expect(tournament.reader.groupsByStage(stages[1]._id).map((g) => g.name)).toEqual(['Profi', 'Amateur']);
    expect(service.navigate.toDisciplineMain).toHaveBeenCalledWith(swiss.disciplineId, stages[1]._id);
  });

  it('creates nothing when a tree lies beyond the ranking', async () => {
    tournament = await new EngineTournament('zel:ce-fail', true).create();
    const swiss = await playedSwiss(tournament, 25, 1);
    const { page } = await render(swiss.stageId);
    const form = page.forms()[0];
    form.main.controls.numberOfTrees.setValue(2);
    // tree 1 to the last place pushes tree 2 to places 26-27
    form.trees.at(0).controls.toPlace.setValue(25);
    expect([form.trees.at(1).controls.fromPlace.value, form.trees.at(1).controls.toPlace.value]).toEqual([26, 27]);
    const errors: unknown[][] = [];
    const logger = AppLogger.get('CreateEliminationComponent');
    const error = vi.spyOn(logger, 'error').mockImplementation((...args: unknown[]) => void errors.push(args));
    const create = vi.spyOn(service.manager, 'createStageFromSeeds');
    await page.startElimination();
    expect(errors[0]?.[0]).toBe('startElimination() seeding failed');
    expect(create).not.toHaveBeenCalled();
    expect(service.startStages).not.toHaveBeenCalled();
    expect(errToast).toHaveBeenCalledTimes(1);
    expect(tournament.reader.stagesByDiscipline(swiss.disciplineId)).toHaveLength(1);
    expect(form.trees.length).toBe(2);
    error.mockRestore();
  });
});
