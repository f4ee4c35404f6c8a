import { InjectionToken } from '@angular/core';

/** What the error toast's report action calls: opens the problem report. */
export interface ErrorReportHandler {
  openReport(): Promise<void> | void;
}

export const ZEL_ERROR_REPORT_HANDLER = new InjectionToken<ErrorReportHandler>('ZEL_ERROR_REPORT_HANDLER');
