import { inject } from '@angular/core';
import type { CanDeactivateFn } from '@angular/router';

import { ConfirmationPort } from '../../../storage';

/** What the courts page tells the guard. */
export interface UnsavedChangesPage {
  isDirty?(): boolean;
  save?(): Promise<boolean> | boolean;
}

export const UNSAVED_CHANGES_DIALOG = {
  headline: 'TOURNAMENT-DIALOG_HEADLINE-UNSAVED_CHANGES',
  message: 'TOURNAMENT-DIALOG_MESSAGE-UNSAVED_CHANGES',
  mainButtonLabel: 'TOURNAMENT-DIALOG_BTN-SAVE_UNSAVED_CHANGES',
  cancelButtonLabel: 'TOURNAMENT-DIALOG_BTN-CANCEL_UNSAVED_CHANGES',
} as const;

/**
 * Leaving the courts page with unsaved changes asks first: save (the navigation goes on with
 * the save's answer), leave without saving, or stay when the dialog closes without a choice.
 */
export const courtsUnsavedChangesGuard: CanDeactivateFn<UnsavedChangesPage> = async (page) => {
  if (!page?.isDirty?.()) return true;
  const answer = await inject(ConfirmationPort).confirm({ ...UNSAVED_CHANGES_DIALOG });
  if (answer === undefined || answer === null) return false;
  if (answer === false) return true;
  return page.save ? await page.save() : true;
};
