import { Injectable, inject } from '@angular/core';

import { SnackBarService } from '../../../ui-kit/providers';

/** The message of a failed request: the answer's `error.message`, else the error's own. */
export function feedbackErrorMessage(error: unknown): string {
  const e = error as { error?: { message?: unknown }; message?: unknown } | null;
  if (e && typeof e.error?.message === 'string') return e.error.message;
  if (e && typeof e.message === 'string') return e.message;
  return String(error);
}

/** The toasts of account operations: "MESSAGE-" + operation + "_SUCCESS" or "_ERROR". */
@Injectable({ providedIn: 'root' })
export class FeedbackService {
  private readonly snackBar = inject(SnackBarService);

  success(operation: string): void {
    this.snackBar.toast('MESSAGE-' + operation + '_SUCCESS');
  }

  /** Shows the failure and throws it on to the caller. */
  failure(operation: string, error: unknown): never {
    console.error(operation + '_ERROR', feedbackErrorMessage(error));
    this.snackBar.errToast('MESSAGE-' + operation + '_ERROR');
    throw error;
  }
}
