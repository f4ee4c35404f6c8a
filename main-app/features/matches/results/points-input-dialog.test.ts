import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef, MatDialogState } from '@angular/material/dialog';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions, type Match } from '@zel/engine';

import { TournamentService, TournamentServiceBase } from '../../../storage';
import { EntryNameService } from '../../../players';
import {
  addDiscipline,
  closeTestTournament,
  loadTestEngine,
  openTestTournament,
  startDiscipline,
  until,
  type LiveDiscipline,
} from '../testing/live-tournament';
import { DIALOG_LEFT_CLASS } from '../../../ui-kit';
import { PointsInputDialogComponent, openPointsInputDialog } from './points-input-dialog.component';
import { ResultEntryNames } from './result-entry-names.port';

let service: TournamentService;
let close: ReturnType<typeof vi.fn>;
let handleError: ReturnType<typeof vi.fn>;

beforeAll(loadTestEngine);
afterEach(async () => {
  if (service) await closeTestTournament(service);
});

async function open(id = 'zel:pointsDialog01', matchId: string | null = null) {
  close = vi.fn();
  handleError = vi.fn();
  service = await openTestTournament(id, [
    { provide: MatDialogRef, useValue: { close } },
    { provide: ErrorHandler, useValue: { handleError } },
    { provide: MAT_DIALOG_DATA, useFactory: () => matchData.id },
    { provide: TournamentServiceBase, useExisting: TournamentService },
    { provide: ResultEntryNames, useExisting: EntryNameService },
  ]);
  matchData.id = matchId;
  return service;
}
const matchData: { id: string | null } = { id: null };

/** A started swiss of four players whose sets are `config`; gives the first match. */
async function firstMatch(stageOptions: Record<string, unknown> = {}): Promise<{ match: Match; d: LiveDiscipline }> {
  await service.manager.prepareForCheckIn(2);
  const d = await startDiscipline(service, await addDiscipline(service, 'Singles', 4, { stageOptions }));
  const roundId = service.reader.roundIdsByGroup(d.groupId)[0];
  return { match: service.reader.matchesByRound(roundId)[0], d };
}

function create(matchId: string | null) {
  matchData.id = matchId;
  const fixture = TestBed.createComponent(PointsInputDialogComponent);
  fixture.detectChanges();
  return fixture;
}

const sets = (config: Record<string, unknown>) => ({
  matchConfigurations: [{ name: 'Match', numPoints: 7, numSets: 1, draw: false, twoAhead: false, ...config }],
});

/** The dialog over the first match of a one-set swiss, with the set 7:2 entered and not saved. */
async function dialogWithInput(id: string) {
  await open(id);
  const { match } = await firstMatch(sets({}));
  const dialog = create(match._id).componentInstance;
  await until(() => dialog.encounters().length === 1, 'the match');
  dialog.onSetChanged(0, 0, [7, 2]);
  return { match, dialog };
}

describe('result dialog', () => {
  it('fails without a match id and closes', async () => {
    await open();
    expect(() => create(null)).toThrow('No match id given');
    expect(close).toHaveBeenCalled();
  });

  it('shows the padded rows of the group options, saves the entered sets with confirmation and closes', async () => {
    await open('zel:pointsDialog02');
    const m = service.manager;
    await m.prepareForCheckIn(2);
    // the stage plays one set, its group two: the group's options win
    const d = await addDiscipline(service, 'Poules', 4, { mode: 'poules', stageOptions: sets({ numSets: 1 }) });
    const group = await m.addGroup(
      d.disciplineId,
      d.stageId,
      'A',
      { ...buildDefaultStageOptions(), ...sets({ numSets: 2 }) },
      'poules',
    );
    await m.assignEntriesToGroup(['p1', 'p2', 'p3', 'p4'], d.stageId, group._id);
    await m.startStages([d.stageId], { skipGroupCreation: true });
    const roundId = service.reader.roundIdsByGroup(group._id)[0];
    const match = service.reader.matchesByRound(roundId).find((candidate) => candidate.entries.length === 2)!;

    const fixture = create(match._id);
    const dialog = fixture.componentInstance;
    await until(() => dialog.encounters().length === 1, 'the match');
    expect(dialog.encounters()[0]).toEqual([
      [null, null],
      [null, null],
    ]);
    expect(dialog.result()).toEqual([null, null]);

    const save = vi.spyOn(service.manager, 'saveMatchResult');
    dialog.onSetChanged(0, 0, [7, 3]);
    dialog.onSetChanged(0, 1, [7, 5]);
    fixture.detectChanges();
    const host = fixture.nativeElement as HTMLElement;
    expect(host.querySelector('[data-testid="running-result"]')!.textContent).toBe('2 : 0');
    expect(host.querySelectorAll('[data-testid="set-row"]')).toHaveLength(2);
    // neither button is reached with the Tab key
    for (const id of ['save', 'cancel'])
      expect(host.querySelector(`[data-testid="${id}"] button`)!.getAttribute('tabindex')).toBe('-1');
    await dialog.save();
    expect(save).toHaveBeenCalledExactlyOnceWith(
      match._id,
      [
        [
          [7, 3],
          [7, 5],
        ],
      ],
      true,
    );
    expect(close).toHaveBeenCalledTimes(1);
    expect(service.reader.matchById(match._id).state).toBe('played');
  });

  it('keeps the dialog and its input when the save is refused', async () => {
    const { dialog } = await dialogWithInput('zel:pointsDialog03');
    const refusal = new Error('Cannot save result: group is not running');
    vi.spyOn(service.manager, 'saveMatchResult').mockRejectedValueOnce(refusal);
    await dialog.save();
    expect(close).not.toHaveBeenCalled();
    expect(handleError).toHaveBeenCalledWith(refusal);
    expect(dialog.workingCopy).toEqual([[[7, 2]]]);
  });

  it('a dialog closing after its save does not draw the saved match again', async () => {
    const { match, dialog } = await dialogWithInput('zel:pointsDialog10');
    const shown = dialog.encounters();
    await dialog.save();
    expect(close).toHaveBeenCalledTimes(1);
    expect(service.reader.matchById(match._id).encounters).toEqual([[[7, 2]]]);
    expect(dialog.encounters()).toBe(shown);
  });

  it('shows a change that came while its save ran once the save is refused', async () => {
    const { match, dialog } = await dialogWithInput('zel:pointsDialog11');
    const refusal = new Error('Cannot save result: group is not running');
    vi.spyOn(service.manager, 'saveMatchResult').mockImplementationOnce(async () => {
      await service.persistence.writer.updateMatch(match._id, { encounters: [[[4, 7]]] });
      // the input stays while the save runs
      expect(dialog.result()[0]).toBe(7);
      throw refusal;
    });
    await dialog.save();
    expect(close).not.toHaveBeenCalled();
    expect(handleError).toHaveBeenCalledWith(refusal);
    expect(dialog.result()[0]).toBe(4);
    expect(dialog.workingCopy).toEqual([[[4, 7]]]);
  });

  it('closes unsaved when the match loses a side while it is open', async () => {
    const { match, dialog } = await dialogWithInput('zel:pointsDialog06');
    const save = vi.spyOn(service.manager, 'saveMatchResult');
    await service.persistence.writer.updateMatch(match._id, { entries: [match.entries[0], null] });
    await until(() => close.mock.calls.length === 1, 'the dialog to close');
    await dialog.save();
    expect(save).not.toHaveBeenCalled();
    expect(service.reader.matchById(match._id).encounters ?? []).toEqual(match.encounters ?? []);
  });

  it('shows a change made elsewhere in place of unsaved input', async () => {
    const { match, dialog } = await dialogWithInput('zel:pointsDialog04');
    await service.manager.saveMatchResult(match._id, [[[4, 7]]], true);
    await until(() => dialog.result()[0] === 4, 'the stored result');
    expect(dialog.workingCopy).toEqual([[[4, 7]]]);
  });

  it('fails for a set of an encounter without configuration', async () => {
    await open('zel:pointsDialog05');
    const { match } = await firstMatch(sets({}));
    const fixture = create(match._id);
    const dialog = fixture.componentInstance;
    await until(() => dialog.encounters().length === 1, 'the match');
    expect(() => dialog.onSetChanged(2, 0, [7, 3])).toThrow('No config found for encounter 2');
  });

  it('names both sides in the header and follows a rename while it is open', async () => {
    await open('zel:pointsDialog07');
    const { match, d } = await firstMatch(sets({}));
    const fixture = create(match._id);
    const dialog = fixture.componentInstance;
    await until(() => dialog.names()[0] !== '' && dialog.names()[1] !== '', 'the names', 15_000);
    const [leftId, rightId] = match.entries as string[];
    const nameOf = (id: string) =>
      service.reader.entryDisplayName(service.reader.entryOrNullById(id)).replace(/\s/g, '\u00a0');
    expect(dialog.names()).toEqual([nameOf(leftId), nameOf(rightId)]);
    // an edit of the name replaces the entry in its discipline, the match included
    await service.manager.replaceEntryInDiscipline(d.disciplineId, leftId, {
      _id: 'renamed1',
      type: 'player',
      firstName: 'Renamed',
      lastName: 'Player',
    } as never);
    await until(() => dialog.names()[0] === 'Renamed\u00a0Player', 'the new name', 15_000);
    fixture.detectChanges();
    const host = fixture.nativeElement as HTMLElement;
    expect(host.querySelector('[data-testid="left-names"]')!.textContent).toBe('Renamed\u00a0Player');
    expect(host.querySelector('[data-testid="right-names"]')!.textContent).toBe(nameOf(rightId));
  });

  it('heads each of two encounters with its name and counts encounters won', async () => {
    await open('zel:pointsDialog08');
    const { match } = await firstMatch({
      matchConfigurations: [
        { name: 'Singles', numPoints: 7, numSets: 1, draw: false, twoAhead: false },
        { name: 'Doubles', numPoints: 7, numSets: 2, draw: false, twoAhead: false },
      ],
    });
    const fixture = create(match._id);
    const dialog = fixture.componentInstance;
    await until(() => dialog.encounters().length === 2, 'the match');
    fixture.detectChanges();
    const host = fixture.nativeElement as HTMLElement;
    const headings = () =>
      Array.from(host.querySelectorAll('[data-testid="encounter-name"]')).map((h) => h.textContent);
    expect(headings()).toEqual(['Singles', 'Doubles']);
    dialog.onSetChanged(0, 0, [7, 3]);
    dialog.onSetChanged(1, 0, [2, 7]);
    dialog.onSetChanged(1, 1, [5, 7]);
    fixture.detectChanges();
    // one encounter each: the running result counts encounters, not sets or points
    expect(host.querySelector('[data-testid="running-result"]')!.textContent).toBe('1 : 1');
    expect(dialog.workingCopy).toEqual([
      [[7, 3]],
      [
        [2, 7],
        [5, 7],
      ],
    ]);
  });
});

describe('result dialog over the page', () => {
  it('is out of sight as soon as it starts to close, before it is removed', async () => {
    service = await openTestTournament('zel:pointsDialog09', [
      { provide: ErrorHandler, useValue: { handleError: vi.fn() } },
      { provide: TournamentServiceBase, useExisting: TournamentService },
      { provide: ResultEntryNames, useExisting: EntryNameService },
    ]);
    const { match } = await firstMatch(sets({}));
    const ref = openPointsInputDialog(TestBed.inject(MatDialog), match._id);
    const pane = () => document.querySelector('.cdk-overlay-pane');
    await until(() => !!pane()?.querySelector('app-points-input-dialog'), 'the dialog');
    expect(pane()!.classList.contains(DIALOG_LEFT_CLASS)).toBe(false);

    ref.close();
    expect(ref.getState()).toBe(MatDialogState.CLOSING);
    expect(pane()!.classList.contains(DIALOG_LEFT_CLASS)).toBe(true);
    await until(() => ref.getState() === MatDialogState.CLOSED && !pane(), 'the dialog to be removed');
  });
});
