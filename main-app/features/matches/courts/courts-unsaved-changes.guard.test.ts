import { TestBed } from '@angular/core/testing';
import type { ActivatedRouteSnapshot, RouterStateSnapshot } from '@angular/router';
import { describe, expect, it, vi } from 'vitest';

import { ConfirmationPort } from '../../../storage';
import {
  UNSAVED_CHANGES_DIALOG,
  courtsUnsavedChangesGuard,
  type UnsavedChangesPage,
} from './courts-unsaved-changes.guard';

function runGuard(page: UnsavedChangesPage, answer: boolean | undefined) {
  const confirm = vi.fn(async () => answer);
  TestBed.configureTestingModule({ providers: [{ provide: ConfirmationPort, useValue: { confirm } }] });
  const result = TestBed.runInInjectionContext(() =>
    courtsUnsavedChangesGuard(page, {} as ActivatedRouteSnapshot, {} as RouterStateSnapshot, {} as RouterStateSnapshot),
  );
  return { result: Promise.resolve(result), confirm };
}

describe('courtsUnsavedChangesGuard', () => {
  it('lets the navigation go on at once without unsaved changes', async () => {
    const save = vi.fn();
    const { result, confirm } = runGuard({ isDirty: () => false, save }, true);
    expect(await result).toBe(true);
    expect(confirm).not.toHaveBeenCalled();
    expect(save).not.toHaveBeenCalled();
  });

  it.each([
    ['closed without a choice', undefined, false, 0],
    ['save', true, 'saved', 1],
    ['leave without saving', false, true, 0],
  ] as const)('with unsaved changes, %s', async (_name, answer, expected, saves) => {
    const save = vi.fn(async () => 'saved' as unknown as boolean);
    const { result, confirm } = runGuard({ isDirty: () => true, save }, answer);
    expect(await result).toBe(expected);
    expect(confirm).toHaveBeenCalledWith(UNSAVED_CHANGES_DIALOG);
    expect(save).toHaveBeenCalledTimes(saves);
  });
});
