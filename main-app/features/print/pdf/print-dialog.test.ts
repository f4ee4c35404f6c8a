import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef } from '@angular/material/dialog';
import type { TranslateService } from '@ngx-translate/core';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { TournamentService } from '../../../storage';
import { loadTestEngine } from '../../../storage/testing';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { PrintDialogOpener } from './print-dialog-opener';
import { ALL_GROUPS, ALL_ROUNDS, PrintDialogComponent, PrintTab } from './print-dialog.component';
import { PdfGeneratorService } from './pdf-generator.service';
import { TournamentPrintService } from './tournament-print.service';
import { stagePrintName } from './print-data';
import { playMatches, twoDisciplines, twoTreeElimination } from './testing/print-fixtures';

beforeAll(loadTestEngine);
vi.setConfig({ testTimeout: 60_000 });

type Fixture = Awaited<ReturnType<typeof twoDisciplines>>;

describe('print dialog', () => {
  let fixture: Fixture;
  let printer: Record<'generateScoreSheets' | 'generateMatches' | 'generateStandings', ReturnType<typeof vi.fn>>;
  let close: ReturnType<typeof vi.fn>;
  let preload: ReturnType<typeof vi.fn>;

  beforeEach(async () => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    fixture = await twoDisciplines();
    printer = {
      generateScoreSheets: vi.fn(async () => undefined),
      generateMatches: vi.fn(async () => undefined),
      generateStandings: vi.fn(async () => undefined),
    };
    close = vi.fn();
    preload = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        provideKitTesting(),
        { provide: MAT_DIALOG_DATA, useValue: { tournamentId: fixture.tournamentId } },
        { provide: MatDialogRef, useValue: { close } },
        { provide: TournamentService, useValue: { reader: fixture.reader, tournamentId: fixture.tournamentId } },
        { provide: TournamentPrintService, useValue: printer },
        { provide: PdfGeneratorService, useValue: { preload } },
      ],
    });
    useKitTexts();
  });
  afterEach(() => {
    fixture.destroy();
    vi.restoreAllMocks();
  });

  async function open() {
    const component = TestBed.createComponent(PrintDialogComponent);
    await component.whenStable();
    const shown = (id: string) => component.nativeElement.querySelector(`[data-testid="${id}"]`) !== null;
    return { dialog: component.componentInstance, component, shown };
  }

  const trees = () => [...fixture.reader.groupsByStage(fixture.stageIds[0])].sort((a, b) => a.order - b.order);

  it('starts loading the PDF generator once it is drawn, before anything is generated', async () => {
    await open();
    expect(preload).toHaveBeenCalledTimes(1);
    expect(Object.values(printer).every((generate) => generate.mock.calls.length === 0)).toBe(true);
  });

  it('starts on the first discipline and its first printable stage, all groups and rounds, only active on', async () => {
    const { dialog, shown } = await open();
    expect(dialog.discipline.value).toBe(fixture.disciplineIds[0]);
    expect(dialog.disciplineOptions().map((o) => o.label)).toEqual(['Open', 'Mixed']);
    expect(dialog.stage.value).toBe(fixture.stageIds[0]);
    expect(dialog.stageOptions().map((o) => o.label)).toEqual(['KO']);
    expect(dialog.group.value).toBe(ALL_GROUPS);
    expect(dialog.groupOptions().map((o) => o.label)).toEqual(['TOURNAMENT-PRINT_OPTION-ALL_GROUPS', 'A', 'B']);
    expect(dialog.round.value).toBe(ALL_ROUNDS);
    expect(dialog.roundOptions()[0]).toEqual({ value: ALL_ROUNDS, label: 'TOURNAMENT-PRINT_OPTION-ALL_ROUNDS' });
    expect(dialog.onlyActive.value).toBe(true);
    expect(dialog.includeFinished.value).toBe(false);
    expect(['print-discipline', 'print-stage', 'print-group', 'print-round', 'print-only-active'].map(shown)).toEqual([
      true,
      true,
      true,
      true,
      true,
    ]);
    expect(shown('print-include-finished')).toBe(false);
  });

  it('resets: a discipline picks its first stage and all groups and rounds; a stage resets group and round; a group the round', async () => {
    const { dialog } = await open();
    const [a] = trees();
    dialog.group.setValue(a._id);
    dialog.round.setValue(0);
    dialog.stage.setValue(fixture.stageIds[0]);
    expect([dialog.group.value, dialog.round.value]).toEqual([ALL_GROUPS, ALL_ROUNDS]);

    dialog.group.setValue(a._id);
    dialog.round.setValue(0);
    dialog.group.setValue(trees()[1]._id);
    expect([dialog.group.value, dialog.round.value]).toEqual([trees()[1]._id, ALL_ROUNDS]);

    dialog.round.setValue(0);
    dialog.discipline.setValue(fixture.disciplineIds[1]);
    expect([dialog.stage.value, dialog.group.value, dialog.round.value]).toEqual([
      fixture.stageIds[1],
      ALL_GROUPS,
      ALL_ROUNDS,
    ]);
    expect(dialog.stageOptions().map((o) => o.label)).toEqual(['Swiss']);
  });

  it('offers the round indices of the chosen group, labelled by the first round found', async () => {
    await playMatches({ ...fixture, stageId: fixture.stageIds[0] });
    const { dialog } = await open();
    const indices = (groupId: string) =>
      fixture.reader
        .roundsByGroup(groupId)
        .map((r) => r.index)
        .sort((x, y) => x - y);
    const [a, b] = trees();
    expect(dialog.roundOptions().map((o) => o.value)).toEqual([
      ALL_ROUNDS,
      ...[...new Set([...indices(a._id), ...indices(b._id)])].sort((x, y) => x - y),
    ]);
    dialog.group.setValue(b._id);
    expect(dialog.roundOptions().map((o) => o.value)).toEqual([ALL_ROUNDS, ...indices(b._id)]);
  });

  it('hides group and round on the standings tab of an elimination and prints the whole stage', async () => {
    const { dialog, component, shown } = await open();
    dialog.group.setValue(trees()[1]._id);
    dialog.tab.set(PrintTab.Standings);
    await component.whenStable();
    expect([shown('print-group'), shown('print-round'), shown('print-only-active')]).toEqual([false, false, false]);
    dialog.print();
    expect(printer.generateStandings).toHaveBeenCalledWith(fixture.stageIds[0], undefined);
    expect(close).not.toHaveBeenCalled();
  });

  it('passes group, round and the flags of the score-sheet and match tabs', async () => {
    const { dialog, component, shown } = await open();
    const [a] = trees();
    dialog.group.setValue(a._id);
    dialog.round.setValue(0);
    dialog.onlyActive.setValue(false);
    dialog.print();
    expect(printer.generateScoreSheets).toHaveBeenCalledWith(fixture.stageIds[0], a._id, 0, false);

    dialog.tab.set(PrintTab.Matches);
    await component.whenStable();
    expect(shown('print-include-finished')).toBe(true);
    dialog.includeFinished.setValue(true);
    dialog.group.setValue(ALL_GROUPS);
    dialog.print();
    expect(printer.generateMatches).toHaveBeenCalledWith(fixture.stageIds[0], undefined, undefined, false, true);

    dialog.discipline.setValue(fixture.disciplineIds[1]);
    dialog.tab.set(PrintTab.Standings);
    dialog.print();
    expect(printer.generateStandings).toHaveBeenLastCalledWith(fixture.stageIds[1], undefined);
    expect(close).not.toHaveBeenCalled();
  });

  it('does nothing without a printable stage, and Cancel closes', async () => {
    const { dialog } = await open();
    dialog.stage.setValue(null);
    dialog.print();
    expect(Object.values(printer).map((fn) => fn.mock.calls.length)).toEqual([0, 0, 0]);
    dialog.close();
    expect(close).toHaveBeenCalledOnce();
  });

  it('hides the group select for a stage of one group', async () => {
    const { dialog, component, shown } = await open();
    dialog.discipline.setValue(fixture.disciplineIds[1]);
    await component.whenStable();
    expect(shown('print-group')).toBe(false);
    expect(shown('print-round')).toBe(true);
  });
});

describe("the print dialog's opener", () => {
  it('opens the print dialog with the tournament id', async () => {
    const open = vi.fn();
    TestBed.configureTestingModule({ providers: [{ provide: MatDialog, useValue: { open } }] });
    TestBed.inject(PrintDialogOpener).open({ tournamentId: 'zel:cup' });
    await vi.waitFor(() => expect(open).toHaveBeenCalledOnce());
    expect(open.mock.calls[0][0]).toBe(PrintDialogComponent);
    expect(open.mock.calls[0][1]).toMatchObject({ data: { tournamentId: 'zel:cup' } });
  });
});

describe('multi-discipline tournaments: the option decides, not the number of disciplines', () => {
  const translate = { instant: (key: string) => key } as unknown as TranslateService;

  it.each([
    [false, 'KO', 'KO'],
    [true, '[O] KO', 'O - KO'],
  ])('one discipline, option %s: stage option %j, print name %j', async (multi, option, printName) => {
    const fixture = await twoTreeElimination('Single Cup', 2);
    try {
      await fixture.manager.updateTournamentSettings({ multiDisciplineTournament: multi });
      TestBed.configureTestingModule({
        providers: [
          provideKitTesting(),
          { provide: MAT_DIALOG_DATA, useValue: { tournamentId: fixture.tournamentId } },
          { provide: MatDialogRef, useValue: { close: vi.fn() } },
          { provide: TournamentService, useValue: { reader: fixture.reader, tournamentId: fixture.tournamentId } },
          { provide: TournamentPrintService, useValue: {} },
          { provide: PdfGeneratorService, useValue: { preload: vi.fn() } },
        ],
      });
      useKitTexts();
      const component = TestBed.createComponent(PrintDialogComponent);
      await component.whenStable();
      expect(component.componentInstance.showDisciplineSelect()).toBe(false);
      expect(component.componentInstance.stageOptions().map((o) => o.label)).toEqual([option]);
      const source = { reader: fixture.reader, tournamentId: fixture.tournamentId, translate, names: {} as never };
      expect(stagePrintName(source, fixture.reader.stageById(fixture.stageId))).toBe(printName);
    } finally {
      fixture.destroy();
    }
  });

  it('two disciplines without the option print the stage name alone', async () => {
    const fixture = await twoDisciplines();
    try {
      expect(fixture.reader.tournamentById(fixture.tournamentId).options?.multiDisciplineTournament).not.toBe(true);
      const source = { reader: fixture.reader, tournamentId: fixture.tournamentId, translate, names: {} as never };
      expect(stagePrintName(source, fixture.reader.stageById(fixture.stageIds[1]))).toBe('Swiss');
      await fixture.manager.updateTournamentSettings({ multiDisciplineTournament: true });
      expect(stagePrintName(source, fixture.reader.stageById(fixture.stageIds[1]))).toBe('M - Swiss');
    } finally {
      fixture.destroy();
    }
  });
});
