import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef } from '@angular/material/dialog';
import { Router, provideRouter } from '@angular/router';
import { readFileSync } from 'node:fs';
import { of } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { type Entry, type StageId, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentService, TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { provideEntryNames } from '../entry-name';
import { EntryImportDialogLauncher } from '../import';
import { CheckInTournament, player } from '../testing';
import { EntriesComponent } from './entries.component';
import { StartDisciplinesDialogComponent, startOptionLabel } from './start-disciplines-dialog.component';

const texts = {
  ...(JSON.parse(readFileSync('../i18n/check-in/en.json', 'utf8')) as Record<string, string>),
  ...(JSON.parse(readFileSync('../i18n/tournament-setup/en.json', 'utf8')) as Record<string, string>),
};

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const players = (prefix: string, count: number): Entry[] =>
  Array.from({ length: count }, (_, i) => player(`${prefix}${i + 1}`, `First${i + 1}`, `${prefix}${i + 1}`));

@Component({ template: '' })
class Blank {}

describe('app-check-in', () => {
  let tournament: CheckInTournament;
  let navigate: Record<'toPreRegistration' | 'toCheckIn' | 'toDisciplineMain', ReturnType<typeof vi.fn>>;
  let startChosenStages: ReturnType<typeof vi.fn>;
  let dialogResult: StageId[] | undefined;
  let dialogOpen: ReturnType<typeof vi.fn>;

  beforeEach(async () => {
    tournament = await new CheckInTournament().create();
    const window = tournament.windowService();
    navigate = { toPreRegistration: vi.fn(), toCheckIn: vi.fn(), toDisciplineMain: vi.fn() };
    startChosenStages = vi.fn(async () => {});
    dialogResult = undefined;
    dialogOpen = vi.fn(() => ({ afterClosed: () => of(dialogResult) }));
    const service = Object.assign(Object.create(window) as object, window, {
      navigate,
      startChosenStages,
      checkPrerequisitesForNextStage: (stageId: StageId) => window.manager.checkPrerequisitesForNextStage(stageId),
      reloadTournament: vi.fn(async () => {}),
    });
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        ...provideEntryNames(),
        provideRouter([
          { path: 't/entries', component: Blank },
          { path: 't/entries/check-in', component: Blank },
        ]),
        { provide: TournamentService, useValue: service },
        { provide: TournamentServiceBase, useValue: service },
        { provide: MatDialog, useValue: { open: dialogOpen } },
        { provide: EntryImportDialogLauncher, useValue: { open: vi.fn(async () => false) } },
      ],
    });
    useKitTexts({ en: texts });
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    tournament.destroy();
  });

  async function render(url: string) {
    await TestBed.inject(Router).navigateByUrl(url);
    const fixture = TestBed.createComponent(EntriesComponent);
    await new Promise((resolve) => setTimeout(resolve, 30));
    await fixture.whenStable();
    return { fixture, component: fixture.componentInstance, root: fixture.nativeElement as HTMLElement };
  }

  it.each([
    ['pre-registration', 0, 'toPreRegistration'],
    ['check-in', 1, 'toCheckIn'],
  ] as const)('opens the bare entries address of a tournament in %s on its view', async (state, view, go) => {
    if (state === 'pre-registration') await tournament.manager.switchToPreRegistration();
    const { component, root } = await render('/t/entries');
    expect(component.viewState()).toBe(view);
    expect(navigate[go]).toHaveBeenCalledTimes(1);
    expect(Object.values(navigate).filter((fn) => fn.mock.calls.length > 0)).toHaveLength(1);
    expect(!!root.querySelector('[data-testid="pre-registration-bar"]')).toBe(state === 'pre-registration');
  });

  it('stays on a view address', async () => {
    const { component } = await render('/t/entries/check-in');
    expect(component.viewState()).toBe(1);
    expect(navigate.toCheckIn).not.toHaveBeenCalled();
  });

  it('starts the only planned stage without the dialog and opens its main view', async () => {
    const singles = await tournament.discipline('Singles', 'single', players('s', 4));
    const stageId = tournament.reader.latestStageOrNullByDiscipline(singles._id)!._id;
    const { component, root } = await render('/t/entries/check-in');
    expect(root.querySelector('[data-testid="start-disciplines"]')?.textContent).toContain('Start Discipline');
    await component.openStartDisciplines();
    expect(dialogOpen).not.toHaveBeenCalled();
    expect(startChosenStages).toHaveBeenCalledWith([stageId]);
    expect(navigate.toDisciplineMain).toHaveBeenCalledWith(singles._id, stageId);
  });

  it('lets the dialog choose among several planned stages and starts only the chosen ones', async () => {
    const singles = await tournament.discipline('Singles', 'single', players('s', 4));
    const open = await tournament.discipline('Open', 'single', players('o', 4));
    await tournament.manager.updateDiscipline(open._id, { name: '' });
    const openStage = tournament.reader.latestStageOrNullByDiscipline(open._id)!._id;
    const { component, root } = await render('/t/entries/check-in');
    expect(root.querySelector('[data-testid="start-disciplines"]')?.textContent).toContain('Start Disciplines');

    await component.openStartDisciplines();
    expect(startChosenStages).not.toHaveBeenCalled();
    expect(dialogOpen.mock.calls[0][1].data.stages).toEqual([
      { stageId: tournament.reader.latestStageOrNullByDiscipline(singles._id)!._id, label: '[S] Singles' },
      { stageId: openStage, label: '[O]' },
    ]);

    dialogResult = [openStage];
    await component.openStartDisciplines();
    expect(startChosenStages).toHaveBeenCalledWith([openStage]);
    expect(navigate.toDisciplineMain).toHaveBeenCalledWith(open._id, openStage);
  });

  it('starts nothing when a chosen stage lacks entries', async () => {
    await tournament.discipline('Singles', 'single', players('s', 4));
    await tournament.discipline('Empty', 'single');
    dialogResult = tournament.reader.plannedStagesByTournament(tournament.tournamentId).map((s) => s._id);
    const { component } = await render('/t/entries/check-in');
    await expect(component.openStartDisciplines()).rejects.toMatchObject({ name: 'NotEnoughEntriesError' });
    expect(startChosenStages).not.toHaveBeenCalled();
  });

  it('shows no start button without planned stages or in pre-registration', async () => {
    const { component, root, fixture } = await render('/t/entries/check-in');
    expect(root.querySelector('[data-testid="start-disciplines"]')).toBeNull();
    await component.openStartDisciplines();
    expect(startChosenStages).not.toHaveBeenCalled();
    expect(dialogOpen).not.toHaveBeenCalled();

    await tournament.discipline('Singles', 'single', players('s', 4));
    await tournament.manager.switchToPreRegistration();
    await new Promise((resolve) => setTimeout(resolve, 30));
    await fixture.whenStable();
    expect(root.querySelector('[data-testid="start-disciplines"]')).toBeNull();
  });

  it('switches the tournament back to pre-registration and on to check-in', async () => {
    const { component } = await render('/t/entries/check-in');
    await component.backToPreRegistration();
    expect(tournament.reader.tournamentById(tournament.tournamentId).state).toBe('pre-registration');
    expect(component.viewState()).toBe(0);
    expect(navigate.toPreRegistration).toHaveBeenCalled();
    await component.gotoCheckIn();
    expect(tournament.reader.tournamentById(tournament.tournamentId).state).toBe('check-in');
    expect(component.viewState()).toBe(1);
    expect(navigate.toCheckIn).toHaveBeenCalled();
  });
});

describe('app-start-disciplines-dialog', () => {
  let close: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    close = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        {
          provide: MAT_DIALOG_DATA,
          useValue: {
            stages: [
              { stageId: 's1', label: '[A] Alpha' },
              { stageId: 's2', label: '[B] Beta' },
            ],
          },
        },
        { provide: MatDialogRef, useValue: { close } },
      ],
    });
    useKitTexts({ en: texts });
  });
  afterEach(() => TestBed.resetTestingModule());

  async function render() {
    const fixture = TestBed.createComponent(StartDisciplinesDialogComponent);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const startButton = () => root.querySelector<HTMLButtonElement>('[data-testid="start-confirm"] button')!;
    const ticked = () =>
      Array.from(root.querySelectorAll('[data-testid="start-row"] input[type="checkbox"]')).map(
        (input) => (input as HTMLInputElement).checked,
      );
    const click = async (selector: string) => {
      root.querySelector<HTMLElement>(selector)!.click();
      await fixture.whenStable();
    };
    return { root, startButton, ticked, click };
  }

  it('starts unticked with Start disabled; rows toggle; Start closes with the chosen ids', async () => {
    const { root, startButton, ticked, click } = await render();
    expect(root.textContent).toContain('Start Disciplines');
    expect(ticked()).toEqual([false, false]);
    expect(startButton().disabled).toBe(true);
    await click('[data-stage-id="s2"]');
    expect(ticked()).toEqual([false, true]);
    expect(startButton().disabled).toBe(false);
    await click('[data-stage-id="s2"]');
    expect(startButton().disabled).toBe(true);
    await click('[data-stage-id="s2"]');
    startButton().click();
    expect(close).toHaveBeenCalledWith(['s2']);
  });

  it('ticks and unticks all with the header checkbox; Cancel closes with nothing', async () => {
    const { ticked, click, startButton } = await render();
    await click('[data-testid="start-all"] input');
    expect(ticked()).toEqual([true, true]);
    await click('[data-testid="start-all"] input');
    expect(ticked()).toEqual([false, false]);
    await click('[data-testid="start-all"] input');
    startButton().click();
    expect(close).toHaveBeenLastCalledWith(['s1', 's2']);
    await click('[data-testid="start-cancel"] button');
    expect(close).toHaveBeenLastCalledWith();
  });

  it('names a stage by its discipline, only the short name without a name', () => {
    expect([
      startOptionLabel({ shortName: 'D', name: 'Doubles' }),
      startOptionLabel({ shortName: 'D', name: '' }),
    ]).toEqual(['[D] Doubles', '[D]']);
  });
});
