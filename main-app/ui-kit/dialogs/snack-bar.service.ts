import { Injectable, inject } from '@angular/core';
import { MatSnackBar, MatSnackBarRef, TextOnlySnackBar } from '@angular/material/snack-bar';
import { TranslateService } from '@ngx-translate/core';

import { safeInstant } from '../forms/self-binding';

/** The action button of an error toast. */
export interface SnackBarAction {
  /** Translation key of the button label. */
  label: string;
  onAction: () => void;
}

export interface ErrToastOptions {
  action?: SnackBarAction;
  duration?: number;
}

export const TOAST_DURATION_MS = 4000;
export const ERROR_TOAST_WITH_ACTION_MS = 15000;
export const ERROR_TOAST_WITHOUT_ACTION_MS = 100000;

/** Short toasts at the bottom of the window; one at a time, a new one replaces the shown one. */
@Injectable({ providedIn: 'root' })
export class SnackBarService {
  private readonly snackBar = inject(MatSnackBar);
  private readonly translate = inject(TranslateService);

  toast(key: string, params: object = {}, duration = TOAST_DURATION_MS): MatSnackBarRef<TextOnlySnackBar> {
    return this.snackBar.open(safeInstant(this.translate, key, params), undefined, {
      duration,
      panelClass: ['zel-snackbar', 'ok'],
    });
  }

  errToast(key: string, detail?: string, options: ErrToastOptions = {}): MatSnackBarRef<TextOnlySnackBar> {
    const { action } = options;
    const duration = options.duration ?? (action ? ERROR_TOAST_WITH_ACTION_MS : ERROR_TOAST_WITHOUT_ACTION_MS);
    let text = safeInstant(this.translate, key);
    if (detail !== undefined && detail !== null) {
      text += ': ' + detail;
      console.error(detail);
    }
    const actionLabel = safeInstant(this.translate, action ? action.label : 'COMMON-BTN-CLOSE');
    const ref = this.snackBar.open(text, actionLabel, { duration, panelClass: ['zel-snackbar', 'error'] });
    if (action) ref.onAction().subscribe(() => action.onAction());
    return ref;
  }
}
