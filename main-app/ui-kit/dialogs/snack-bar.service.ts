import { Injectable, Injector, inject } from '@angular/core';
import type { MatSnackBar, MatSnackBarRef, TextOnlySnackBar } from '@angular/material/snack-bar';
import { TranslateService } from '@ngx-translate/core';

import { safeInstant } from '../forms/safe-instant';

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

/** A toast on screen. */
export type ShownToast = MatSnackBarRef<TextOnlySnackBar>;

export const TOAST_DURATION_MS = 4000;
export const ERROR_TOAST_WITH_ACTION_MS = 15000;
export const ERROR_TOAST_WITHOUT_ACTION_MS = 100000;

/**
 * Short toasts at the bottom of the window; one at a time, a new one replaces the shown one. The
 * toast code loads with the first toast (it stays out of the first download); a toast whose code
 * cannot be loaded is written to the console instead, and the next toast tries the load again.
 */
@Injectable({ providedIn: 'root' })
export class SnackBarService {
  private readonly injector = inject(Injector);
  private readonly translate = inject(TranslateService);
  private snackBar: Promise<MatSnackBar> | undefined;

  /** The shown toast; nothing when the toast code could not be loaded. */
  toast(key: string, params: object = {}, duration = TOAST_DURATION_MS): Promise<ShownToast | undefined> {
    const text = safeInstant(this.translate, key, params);
    return this.show(text, (snackBar) =>
      snackBar.open(text, undefined, { duration, panelClass: ['zel-snackbar', 'ok'] }),
    );
  }

  /** The shown error toast; nothing when the toast code could not be loaded. */
  errToast(key: string, detail?: string, options: ErrToastOptions = {}): Promise<ShownToast | undefined> {
    const { action } = options;
    const duration = options.duration ?? (action ? ERROR_TOAST_WITH_ACTION_MS : ERROR_TOAST_WITHOUT_ACTION_MS);
    let text = safeInstant(this.translate, key);
    if (detail !== undefined && detail !== null) {
      text += ': ' + detail;
      console.error(detail);
    }
    const actionLabel = safeInstant(this.translate, action ? action.label : 'COMMON-BTN-CLOSE');
    return this.show(text, (snackBar) => {
      const ref = snackBar.open(text, actionLabel, { duration, panelClass: ['zel-snackbar', 'error'] });
      if (action) ref.onAction().subscribe(() => action.onAction());
      return ref;
    });
  }

  private async show(text: string, open: (snackBar: MatSnackBar) => ShownToast): Promise<ShownToast | undefined> {
    this.snackBar ??= import('@angular/material/snack-bar').then((m) => this.injector.get(m.MatSnackBar));
    let snackBar: MatSnackBar;
    try {
      snackBar = await this.snackBar;
    } catch (error) {
      this.snackBar = undefined;
      // Never a rejection: the error handler would answer it with another toast.
      console.error('The toast could not be shown:', text, error);
      return undefined;
    }
    return open(snackBar);
  }
}
