import { ErrorHandler, type Provider } from '@angular/core';

import { GlobalErrorHandler } from '../errors/global-error-handler';
import { ZEL_ERROR_REPORT_HANDLER } from '../errors/error-report-handler';
import { ErrorReportService } from './error-report.service';

/** The framework's error handler replaced by the global one, whose toasts open the problem report. */
export function provideErrorHandling(): Provider[] {
  return [
    { provide: ErrorHandler, useClass: GlobalErrorHandler },
    { provide: ZEL_ERROR_REPORT_HANDLER, useExisting: ErrorReportService },
  ];
}
