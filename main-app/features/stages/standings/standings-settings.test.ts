import { ChangeDetectionStrategy, Component, input, viewChild } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { StandingsCalculator, loadEngine, type StandingsConfig } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { AppConfigService } from '../../../shell';
import { TournamentService, TournamentServiceBase } from '../../../storage';
import { type EntryNameIds, ZelEntryNameTemplate, provideEntryNameTemplate } from '../../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { EngineTournament } from '../../display/testing';
import { stageServiceOf, type StageService } from '../testing/stage-fixtures';
import { StandingsSettingDialogComponent } from './standings-setting-dialog.component';
import { StandingsTableComponent } from './standings-table.component';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

/** Stands for the entry name: the entry id as text. */
@Component({
  selector: 'test-entry-name',
  template: '{{ entryId() }}',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class TestEntryName {
  readonly entryId = input<EntryNameIds>('');
}

@Component({
  imports: [TestEntryName, ZelEntryNameTemplate],
  template: `<ng-template zelEntryNameTemplate let-name><test-entry-name [entryId]="name.entryId()" /></ng-template>`,
})
class TestEntryNames {
  readonly nameTemplate = viewChild.required(ZelEntryNameTemplate);
}

const EDITION_DEFAULT: StandingsConfig = {
  columns: [
    { _id: 'matchesWon', visible: true, sort: true },
    { _id: 'goalsDiff', visible: true, sort: true },
  ],
  direction: 'ltr',
  hidePaused: true,
  hideRemoved: false,
};

describe('standings settings', () => {
  let tournament: EngineTournament;
  let service: StageService;
  let stageId: string;
  let close: ReturnType<typeof vi.fn>;

  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  /** Four players, one swiss round: the first side of each match wins. */
  async function setUp(saved: Partial<StandingsConfig>) {
    tournament = await new EngineTournament('zel:standings', true).create();
    const stage = await tournament.startDiscipline('Singles', 'swiss', 4);
    stageId = stage.stageId;
    await tournament.manager.updateStandingsConfig(stageId, saved);
    const [first, second] = tournament.rounds(stage.groupId)[0];
    await tournament.manager.saveMatchResult(first._id, [[[7, 3]]], true);
    await tournament.manager.saveMatchResult(second._id, [[[7, 5]]], true);
    // the results' transaction recalculates the standings
    tournament.persistence.createTransaction();
    service = stageServiceOf(tournament);
    close = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
        { provide: AppConfigService, useValue: { getStandingsConfig: () => structuredClone(EDITION_DEFAULT) } },
        { provide: MAT_DIALOG_DATA, useValue: { stageId } },
        { provide: MatDialogRef, useValue: { close } },
        provideEntryNameTemplate(TestEntryNames),
      ],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(StandingsSettingDialogComponent);
    await fixture.whenStable();
    const dialog = fixture.componentInstance;
    const value = () => dialog.current$.value!;
    const previewOrder = () =>
      Array.from((fixture.nativeElement as HTMLElement).querySelectorAll('app-standings-table test-entry-name')).map(
        (e) => e.textContent,
      );
    const [w1, l1] = first.entries as string[];
    const [w2, l2] = second.entries as string[];
    return { fixture, dialog, value, previewOrder, results: { w1, l1, w2, l2 } };
  }

  it('opens with the configured available columns in their order, then adds the first missing catalogue column', async () => {
    const { dialog, value } = await setUp({
      columns: [
        { _id: 'goalsDiff', visible: true, sort: true },
        { _id: 'lmsLives' as never, visible: true, sort: true },
        { _id: 'points', visible: false, sort: false },
      ],
      direction: 'ltr',
      hidePaused: true,
      hideRemoved: false,
    });
    expect(value()).toEqual({
      direction: 'ltr',
      hidePaused: true,
      hideRemoved: false,
      columns: [
        { _id: 'goalsDiff', visible: true, sort: true },
        { _id: 'points', visible: false, sort: false },
      ],
    });
    dialog.addColumn();
    expect(value().columns.at(-1)).toEqual({ _id: 'rank', visible: true, sort: false });
  });

  it('adds nothing once every column is configured', async () => {
    const { dialog, value } = await setUp({});
    for (let i = 0; i < 40; i++) dialog.addColumn();
    const ids = value().columns.map((c) => c._id);
    expect(new Set(ids).size).toBe(ids.length);
    const count = ids.length;
    dialog.addColumn();
    expect(value().columns).toHaveLength(count);
  });

  it('re-sorts the preview at once when rows move or a sort flag changes, before saving', async () => {
    const {
      fixture,
      dialog,
      value,
      previewOrder,
      results: r,
    } = await setUp({
      columns: [
        { _id: 'matchesLost', visible: true, sort: true },
        { _id: 'matchesWon', visible: true, sort: true },
      ],
    });
    const save = vi.spyOn(service.manager, 'updateStandingsConfig');
    const top = () => new Set(previewOrder().slice(0, 2));
    const losers = new Set([r.l1, r.l2]);
    const winners = new Set([r.w1, r.w2]);
    expect(top()).toEqual(losers);
    dialog.drop({ previousIndex: 0, currentIndex: 1 });
    await fixture.whenStable();
    expect(value().columns.map((c) => c._id)).toEqual(['matchesWon', 'matchesLost']);
    expect(top()).toEqual(winners);
    // switching the sort of the first row off lets the lost matches decide again
    (fixture.nativeElement as HTMLElement)
      .querySelector<HTMLElement>('[data-testid="column-sort"] .zel-checkbox-label')!
      .click();
    await fixture.whenStable();
    expect(value().columns[0]).toEqual({ _id: 'matchesWon', visible: true, sort: false });
    expect(top()).toEqual(losers);
    expect(save).not.toHaveBeenCalled();
  });

  it('resets to the edition default; cancel then changes nothing, save stores once', async () => {
    const saved = {
      columns: [{ _id: 'points' as const, visible: true, sort: true }],
      direction: 'rtl' as const,
      hidePaused: false,
      hideRemoved: true,
    };
    const { dialog, value } = await setUp(saved);
    const save = vi.spyOn(service.manager, 'updateStandingsConfig');
    dialog.reset();
    expect(value()).toEqual(EDITION_DEFAULT);
    dialog.cancel();
    expect(close).toHaveBeenCalledWith();
    expect(save).not.toHaveBeenCalled();
    expect(tournament.reader.standingsConfigByStage(stageId)).toEqual(saved);
    dialog.removeRow(1);
    await dialog.save();
    expect(save).toHaveBeenCalledTimes(1);
    expect(save).toHaveBeenCalledWith(stageId, { ...EDITION_DEFAULT, columns: [EDITION_DEFAULT.columns[0]] });
    expect(tournament.reader.standingsConfigByStage(stageId)?.columns).toEqual([EDITION_DEFAULT.columns[0]]);
  });
});

describe('standings card', () => {
  let tournament: EngineTournament;
  let service: StageService;
  afterEach(() => {
    service?.destroy();
    tournament?.destroy();
  });

  it('shows tabs only with more than one group', async () => {
    tournament = await new EngineTournament('zel:standings-card', true).create();
    const single = await tournament.startDiscipline('Singles', 'swiss', 4);
    const poules = await tournament.startPoule('Poules', 4);
    await tournament.manager.addGroup(poules.disciplineId, poules.stageId, 'B', {}, 'poules');
    service = stageServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
      ],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(StandingsTableComponent);
    fixture.componentRef.setInput('stageId', single.stageId);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    expect(root.querySelector('zel-tabs')).toBeNull();
    expect(root.querySelectorAll('zel-tournament-standings-table')).toHaveLength(1);
    fixture.componentRef.setInput('stageId', poules.stageId);
    await fixture.whenStable();
    expect(Array.from(root.querySelectorAll('zel-tab')).map((t) => t.textContent?.trim())).toEqual(['1', '2']);
  });

  it('builds the table once for a standings change that also recalculates the standings', async () => {
    tournament = await new EngineTournament('zel:standings-once', true).create();
    const stage = await tournament.startDiscipline('Singles', 'swiss', 4);
    const [first, second] = tournament.rounds(stage.groupId)[0];
    await tournament.manager.saveMatchResult(first._id, [[[7, 3]]], true);
    await tournament.manager.saveMatchResult(second._id, [[[7, 5]]], true);
    tournament.persistence.createTransaction();
    service = stageServiceOf(tournament);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: TournamentServiceBase, useValue: service },
        { provide: TournamentService, useValue: service },
        provideEntryNameTemplate(TestEntryNames),
      ],
    });
    useKitTexts();
    const fixture = TestBed.createComponent(StandingsTableComponent);
    fixture.componentRef.setInput('stageId', stage.stageId);
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const header = () => root.querySelector('zel-tournament-standings-table')?.textContent ?? '';
    const before = header();
    const builds = vi.spyOn(StandingsCalculator, 'getSelectedColumns');
    try {
      await tournament.manager.updateStandingsConfig(stage.stageId, {
        columns: [
          { _id: 'matchesLost', visible: true, sort: true },
          { _id: 'points', visible: true, sort: true },
        ],
        direction: 'ltr',
        hidePaused: false,
        hideRemoved: true,
      });
      tournament.persistence.createTransaction();
      await fixture.whenStable();
      expect(header()).not.toBe(before);
      expect(builds).toHaveBeenCalledTimes(1);
    } finally {
      builds.mockRestore();
    }
  });
});
