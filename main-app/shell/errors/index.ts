// Global error handling: the handler that takes every uncaught error, the last error, and the
// token through which the error toast opens the problem report.
export {
  GlobalErrorHandler,
  UNKNOWN_ERROR_MESSAGE,
  isDisplayScreenRoute,
  uncaughtErrorMessage,
} from './global-error-handler';
export { LastErrorService, type LastErrorRecord } from './last-error.service';
export { ZEL_ERROR_REPORT_HANDLER, type ErrorReportHandler } from './error-report-handler';
