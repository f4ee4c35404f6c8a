// The one place every uncaught error arrives: errors of the component
// framework, of event handlers and rejected promises. It records, logs and
// toasts each error once; a failure while handling goes to the console only.
import { DestroyRef, ErrorHandler, Injectable, Injector, inject } from '@angular/core';
import { Router } from '@angular/router';
import { TranslateService } from '@ngx-translate/core';

import { AppLogger, CoreError } from '@zel/engine';
import { SnackBarService } from '../../ui-kit/providers';
import { ZEL_ERROR_REPORT_HANDLER } from './error-report-handler';
import { LastErrorService } from './last-error.service';

export const UNKNOWN_ERROR_MESSAGE = 'An unknown error occurred';

/** The text shown for an uncaught error. */
export function uncaughtErrorMessage(error: unknown, translate?: Pick<TranslateService, 'instant'>): string {
  if (error instanceof CoreError && translate) return error.translatedMessage(translate);
  if (error instanceof Error) return error.message || UNKNOWN_ERROR_MESSAGE;
  if (typeof ErrorEvent !== 'undefined' && error instanceof ErrorEvent) return error.message || UNKNOWN_ERROR_MESSAGE;
  if (typeof error === 'string' && error.length > 0) return error;
  return UNKNOWN_ERROR_MESSAGE;
}

/** Display windows (the screen and its remote form) show no toasts; their editors do. */
export function isDisplayScreenRoute(url: string): boolean {
  const path = url.split(/[?#]/)[0];
  const segments = path.split('/').filter((s) => s.length > 0);
  return segments[0] === 'display' && (segments.length === 1 || segments.length === 3);
}

@Injectable()
export class GlobalErrorHandler implements ErrorHandler {
  private readonly logger = AppLogger.get('GlobalErrorHandler');
  private readonly injector = inject(Injector);
  private readonly lastErrors = inject(LastErrorService);

  constructor() {
    const onError = (event: ErrorEvent) => {
      event.preventDefault();
      this.handleError(event.error ?? event);
    };
    const onRejection = (event: PromiseRejectionEvent) => {
      event.preventDefault();
      this.handleError('reason' in event ? event.reason : event);
    };
    window.addEventListener('error', onError);
    window.addEventListener('unhandledrejection', onRejection);
    inject(DestroyRef).onDestroy(() => {
      window.removeEventListener('error', onError);
      window.removeEventListener('unhandledrejection', onRejection);
    });
  }

  handleError(error: unknown): void {
    try {
      const translate = this.injector.get(TranslateService, null);
      const message = uncaughtErrorMessage(error, translate ?? undefined);
      const record = this.lastErrors.record(error, message);
      this.logger.error(message, record.stack ?? record.name);
      const router = this.injector.get(Router, null);
      if (router && isDisplayScreenRoute(router.url)) return;
      this.toast(message);
    } catch (failure) {
      console.error('GlobalErrorHandler failed while handling an error:', failure, error);
    }
  }

  private toast(message: string): void {
    const toasts = this.injector.get(SnackBarService);
    let handler;
    try {
      handler = this.injector.get(ZEL_ERROR_REPORT_HANDLER, null);
    } catch (failure) {
      this.logger.warn('Could not resolve the error report handler: ' + AppLogger.errorToText(failure));
      handler = null;
    }
    if (!handler) {
      toasts.errToast(message);
      return;
    }
    const report = handler;
    toasts.errToast(message, undefined, {
      action: {
        label: 'COMMON-BTN-REPORT_ERROR',
        onAction: () => {
          Promise.resolve()
            .then(() => report.openReport())
            .catch((failure) => console.error('Opening the problem report failed:', failure));
        },
      },
    });
  }
}
