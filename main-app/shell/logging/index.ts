// Logging: the set-up the root component runs, the log store and its transport.
export { setupLogging, startBanner, type LoggingSetupOptions } from './logging-setup';
export {
  LogStorageService,
  DEFAULT_LOG_STORAGE_CONFIG,
  FAILED_LOGS_KEY,
  LOG_DATABASE,
  berlinTime,
  type LogEntry,
  type LogStorageConfig,
} from './log-storage.service';
export { DatabaseLogTransport } from './database-log-transport';
export { formatLogMessage, logText } from './log-format';
export { toLoggableValue, REDACTED } from './redact';
