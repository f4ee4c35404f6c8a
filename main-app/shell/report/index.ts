// Problem reports: the service bound to the error toast's report action and its dialog (loaded lazily).
export {
  ErrorReportService,
  ErrorReportTooLargeError,
  ERROR_REPORT_DIALOG_ID,
  REPORT_SIZE_LIMIT,
  buildReportZip,
  reportFileName,
  type CollectedReport,
  type ErrorReportEnvironment,
  type ErrorReportOutcome,
  type ErrorReportUploadResult,
} from './error-report.service';
export { detectOperatingSystem, type OperatingSystem } from './operating-system';
export { probeDatabases, PROBE_TIMEOUT_MS, type ProbedDatabase } from './database-probe';
export {
  BACKEND_MARKER_HEADER,
  ReportSession,
  ReportTournamentExport,
  ReportUserSettings,
  type ReportUser,
} from './ports';
export { provideErrorHandling } from './provide-error-handling';
