import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router, type ActivatedRouteSnapshot, type RouterStateSnapshot } from '@angular/router';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions } from '@zel/engine';

import { ConfirmationPort, TournamentDbService, TournamentService } from '../../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../../storage/testing';
import { provideKitTesting } from '../../../ui-kit/testing';
// The page first: the tournament list's face reaches it through the matches face.
import { CourtsComponent } from './courts.component';
import { courtsUnsavedChangesGuard } from './courts-unsaved-changes.guard';

const T = 'zel:courtsPage01';
let service: TournamentService;
let confirm: ReturnType<typeof vi.fn>;
let handleError: ReturnType<typeof vi.fn>;

beforeAll(loadTestEngine);
beforeEach(async () => {
  freshIndexedDb();
  storageProviders();
  confirm = vi.fn();
  handleError = vi.fn();
  TestBed.configureTestingModule({
    providers: [
      provideKitTesting(),
      { provide: Router, useValue: { url: '/', events: new Subject(), navigate: vi.fn(), navigateByUrl: vi.fn() } },
      { provide: ConfirmationPort, useValue: { confirm } },
      { provide: ErrorHandler, useValue: { handleError } },
    ],
  });
  service = TestBed.inject(TournamentService);
  await service.newTournament({ id: T });
  const d = await service.manager.addDisciplineWithStage(
    'Singles',
    'S',
    'Prelim',
    'single',
    'swiss',
    buildDefaultStageOptions(),
    {},
  );
  await service.manager.prepareForCheckIn(2);
  await service.manager.addEntriesToDiscipline(
    [1, 2, 3, 4].map((i) => ({ _id: `p${i}`, type: 'player', firstName: 'P', lastName: `${i}` })),
    d._id as string,
  );
  const [stage] = service.reader.stagesByDiscipline(d._id as string);
  await service.manager.startStages([stage._id]);
});
afterEach(async () => {
  await service.destroy();
  await TestBed.inject(TournamentDbService).close();
});

function page(): CourtsComponent {
  return TestBed.createComponent(CourtsComponent).componentInstance;
}

const numbers = () => service.reader.courtsByTournament(T).map((court) => court.number);

function leave(component: CourtsComponent) {
  return TestBed.runInInjectionContext(() =>
    courtsUnsavedChangesGuard(
      component,
      {} as ActivatedRouteSnapshot,
      {} as RouterStateSnapshot,
      {} as RouterStateSnapshot,
    ),
  );
}

describe('CourtsComponent', () => {
  // The tournament was prepared with courts 1 and 2.
  it('saves courts, assignments and removals in that order, each once, then reloads clean', async () => {
    const component = page();
    component.addCourt(3);
    const calls: string[] = [];
    const m = service.manager;
    for (const name of ['saveCourts', 'saveCourtAssignments', 'removeCourts'] as const) {
      const original = m[name].bind(m) as (arg: unknown) => Promise<void>;
      vi.spyOn(m, name).mockImplementation(async (arg: unknown) => {
        calls.push(`${name}:${(arg as unknown[]).length}`);
        return original(arg);
      });
    }
    expect(await component.save()).toBe(true);
    expect(calls).toEqual(['saveCourts:3', 'saveCourtAssignments:3', 'removeCourts:0']);
    expect(numbers()).toEqual([1, 2, 3, 4, 5]);
    expect(component.isDirty()).toBe(false);

    component.removeCourt(1);
    calls.length = 0;
    expect(await component.save()).toBe(true);
    expect(calls).toEqual(['saveCourts:0', 'saveCourtAssignments:0', 'removeCourts:1']);
    expect(numbers()).toEqual([1, 3, 4, 5]);
  });

  it('stops a failing save at that call, keeps the earlier one and the form, and reports the error', async () => {
    const component = page();
    component.addCourt(2);
    const failure = new Error('refused');
    vi.spyOn(service.manager, 'saveCourtAssignments').mockRejectedValue(failure);
    const remove = vi.spyOn(service.manager, 'removeCourts');
    expect(await component.save()).toBe(false);
    expect(numbers()).toEqual([1, 2, 3, 4]);
    expect(remove).not.toHaveBeenCalled();
    expect(handleError).toHaveBeenCalledWith(failure);
    expect(component.isDirty()).toBe(true);
    expect(component.form.rows()).toHaveLength(4);
  });

  it.each([
    ['the main button saves and leaves', true, true, [1, 2, 3]],
    ['continue without saving leaves and drops the edits', false, true, [1, 2]],
    ['a dismissed dialog stays with the edits', undefined, false, [1, 2]],
  ])('on leaving with edits, %s', async (_name, answer, leaves, stored) => {
    const component = page();
    component.addCourt(1);
    confirm.mockResolvedValue(answer);
    expect(await leave(component)).toBe(leaves);
    expect(numbers()).toEqual(stored);
    expect(component.isDirty()).toBe(answer !== true);
  });

  it('shows no boxes in a single-discipline tournament until the group view, then one "[S]" column', async () => {
    const fixture = TestBed.createComponent(CourtsComponent);
    fixture.detectChanges();
    await fixture.whenStable();
    const element = fixture.nativeElement as HTMLElement;
    expect(element.querySelectorAll('[data-testid="court-row"]')).toHaveLength(2);
    expect(element.querySelectorAll('.court-box')).toHaveLength(0);
    fixture.componentInstance.groupSwitch.setValue(true);
    fixture.detectChanges();
    await fixture.whenStable();
    expect(element.querySelectorAll('.court-box')).toHaveLength(2);
    expect(element.querySelector('thead tr:not(.select-all)')!.textContent).toContain('[S]');
    const box = element.querySelector<HTMLInputElement>('.court-box')!;
    box.click();
    expect(fixture.componentInstance.form.savePlan().assignments).toEqual([
      expect.objectContaining({ courtId: service.reader.courtsByTournament(T)[0]._id, disciplineIds: [] }),
      expect.objectContaining({ courtId: service.reader.courtsByTournament(T)[1]._id }),
    ]);
  });

  it('leaves without asking when nothing changed', async () => {
    expect(await leave(page())).toBe(true);
    expect(confirm).not.toHaveBeenCalled();
  });
});
