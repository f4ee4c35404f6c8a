import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions, type Match } from '@zel/engine';

import type { TournamentService } from '../../../storage';
import {
  addDiscipline,
  closeTestTournament,
  loadTestEngine,
  openTestTournament,
  startDiscipline,
  until,
  type LiveDiscipline,
} from '../testing/live-tournament';
import { PointsInputDialogComponent } from './points-input-dialog.component';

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
    await open('zel:pointsDialog03');
    const { match } = await firstMatch(sets({}));
    const fixture = create(match._id);
    const dialog = fixture.componentInstance;
    await until(() => dialog.encounters().length === 1, 'the match');
    dialog.onSetChanged(0, 0, [7, 2]);
    const refusal = new Error('Cannot save result: group is not running');
    vi.spyOn(service.manager, 'saveMatchResult').mockRejectedValueOnce(refusal);
    await dialog.save();
    expect(close).not.toHaveBeenCalled();
    expect(handleError).toHaveBeenCalledWith(refusal);
    expect(dialog.workingCopy).toEqual([[[7, 2]]]);
  });

  it('closes unsaved when the match loses a side while it is open', async () => {
    await open('zel:pointsDialog06');
    const { match } = await firstMatch(sets({}));
    const fixture = create(match._id);
    const dialog = fixture.componentInstance;
    await until(() => dialog.encounters().length === 1, 'the match');
    dialog.onSetChanged(0, 0, [7, 2]);
    const save = vi.spyOn(service.manager, 'saveMatchResult');
    await service.persistence.writer.updateMatch(match._id, { entries: [match.entries[0], null] });
    await until(() => close.mock.calls.length === 1, 'the dialog to close');
    await dialog.save();
    expect(save).not.toHaveBeenCalled();
    expect(service.reader.matchById(match._id).encounters ?? []).toEqual(match.encounters ?? []);
  });

  it('shows a change made elsewhere in place of unsaved input', async () => {
    await open('zel:pointsDialog04');
    const { match } = await firstMatch(sets({}));
    const fixture = create(match._id);
    const dialog = fixture.componentInstance;
    await until(() => dialog.encounters().length === 1, 'the match');
    dialog.onSetChanged(0, 0, [7, 2]);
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
});
