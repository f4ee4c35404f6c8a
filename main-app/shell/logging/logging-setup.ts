// The logging set-up the root component runs once at start: levels, the log
// store's limits, the store transport on every logger, and the start banner.
import { inject, isDevMode } from '@angular/core';

import { AppLogger } from '@zel/engine';
import { AppConfigService } from '../config/app-config.service';
import { DatabaseLogTransport } from './database-log-transport';
import { LogStorageService } from './log-storage.service';

const RULE = '='.repeat(25);

/** What the banner shows (the running edition's answers). */
export type BannerSource = Pick<
  AppConfigService,
  | 'getAppName'
  | 'getAppVersion'
  | 'getBuildTime'
  | 'isDevMode'
  | 'getSport'
  | 'getPlatform'
  | 'getBackendUrl'
  | 'getCouchDb'
  | 'getLiveResultsUrl'
  | 'getFeatureFlags'
>;

export function startBanner(config: BannerSource): string {
  const lines = [
    '',
    RULE,
    `${config.getAppName()} Started!`,
    RULE,
    `Version: ${config.getAppVersion()}`,
    `Build Time: ${config.getBuildTime()}`,
    `Dev Mode: ${config.isDevMode()}`,
    `Sport: ${config.getSport()}`,
    `Platform: ${config.getPlatform()}`,
    `Backend URL: ${config.getBackendUrl()}`,
    `CouchDB URL: ${config.getCouchDb()}`,
    `Live Page: ${config.getLiveResultsUrl()}`,
    'Feature Flags:',
    ...Object.entries(config.getFeatureFlags() ?? {}).map(([flag, value]) => `  ${flag}: ${String(value)}`),
  ];
  return lines.join('\n');
}

export interface LoggingSetupOptions {
  production?: boolean;
  store?: LogStorageService;
  config?: BannerSource;
}

/**
 * Runs the logging set-up. Call it once from the root component's constructor
 * (an injection context): `setupLogging()`; tests pass their own parts.
 */
export function setupLogging(options: LoggingSetupOptions = {}): DatabaseLogTransport {
  const production = options.production ?? !isDevMode();
  const store = options.store ?? inject(LogStorageService);
  const config = options.config ?? inject(AppConfigService);
  AppLogger.setLogLevel(production ? 'info' : 'debug');
  const maxLogEntries = production ? 5000 : 300;
  store.configure({ maxLogEntries, batchIntervalMs: 1000, maxLocalStorageEntries: 1000 });
  const transport = new DatabaseLogTransport(store);
  AppLogger.attachTransport(transport.transport);
  const logger = AppLogger.get('AppComponent');
  logger.info(startBanner(config));
  logger.info('Database logging initialized', { production, maxLogEntries });
  return transport;
}
