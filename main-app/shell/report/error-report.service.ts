// The problem report: collects the description, the environment, the log store
// and optionally the open tournament's stored log into a zip, and uploads it to
// the online service, or, signed out or when the upload fails, shares or saves it.
import { HttpClient, HttpHeaders } from '@angular/common/http';
import { Injectable, Injector, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { Router } from '@angular/router';
import { TranslateService } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import { AppLogger, type TournamentId } from '@zel/engine';
import { AppStateService, SyncState, TournamentService, type TournamentDump } from '../../storage';
import { loadDialogService } from '../../ui-kit/providers';
import { AppConfigService } from '../config/app-config.service';
import { DEPLOYMENT } from '../config/deployment';
import { saveFile } from '../desktop/desktop';
import type { ErrorReportHandler } from '../errors/error-report-handler';
import { LastErrorService, type LastErrorRecord } from '../errors/last-error.service';
import { LogStorageService } from '../logging/log-storage.service';
import { probeDatabases, type ProbedDatabase } from './database-probe';
import { detectOperatingSystem, type OperatingSystem } from './operating-system';
import {
  BACKEND_MARKER_HEADER,
  ReportSession,
  ReportTournamentExport,
  ReportUserSettings,
  type ReportUser,
} from './ports';

export const ERROR_REPORT_DIALOG_ID = 'error-report-dialog';
export const REPORT_SIZE_LIMIT = 52428800;

export interface ErrorReportEnvironment {
  appName: string;
  appVersion: string;
  buildNumber: number;
  buildTime: string;
  sport: string;
  featureFlags: unknown;
  devMode: boolean;
  language: string;
  url: string;
  fullUrl: string;
  userAgent: string;
  os: OperatingSystem;
  platform: string;
  screen: { width: number; height: number; viewportWidth: number; viewportHeight: number; devicePixelRatio: number };
  online: boolean;
  displayMode: 'standalone' | 'browser';
  storageEstimate?: { usage: number; quota: number };
  machineId: string | undefined;
  user?: ReportUser;
  sync: { isSyncing: boolean; lastFullSync: string | null };
  userSettings: { loaded: boolean; settings: unknown };
  indexedDb?: ProbedDatabase[];
  tournamentId?: string;
  hasTournamentDump: boolean;
  lastError?: LastErrorRecord;
  timestamp: string;
  timezone: string;
}

export interface CollectedReport {
  environment: ErrorReportEnvironment;
  logsText: string;
  tournamentDump?: TournamentDump;
}

export interface ErrorReportUploadResult {
  reportId: string;
  ticketNumber?: string | number;
}

export interface ErrorReportOutcome {
  kind: 'uploaded' | 'shared' | 'downloaded';
  result?: ErrorReportUploadResult;
  uploadFailed?: boolean;
}

export class ErrorReportTooLargeError extends Error {
  constructor(
    readonly size: number,
    readonly limit: number,
  ) {
    super(`Report of ${size} bytes exceeds the limit of ${limit} bytes`);
    this.name = 'ErrorReportTooLargeError';
  }
}

/** "yyyy-mm-dd-<app name>-report.zip" from the collection time and the application name. */
export function reportFileName(timestamp: string, appName: string): string {
  const app = appName.replace(/[^A-Za-z0-9]/g, '_').toLowerCase() || 'tournament';
  return `${timestamp.slice(0, 10)}-${app}-report.zip`;
}

/** The report zip (DEFLATE). */
export async function buildReportZip(description: string, collected: CollectedReport): Promise<Uint8Array> {
  const { zipSync, strToU8 } = await import('fflate');
  const files: Record<string, Uint8Array> = {
    'description.txt': strToU8(description),
    'environment.json': strToU8(JSON.stringify(collected.environment, null, 2)),
    'logs.txt': strToU8(collected.logsText),
  };
  if (collected.tournamentDump) files['tournament-dump.json'] = strToU8(JSON.stringify(collected.tournamentDump));
  return zipSync(files, { level: 6 });
}

async function storageEstimate(): Promise<{ usage: number; quota: number } | undefined> {
  const storage = globalThis.navigator?.storage;
  if (!storage || typeof storage.estimate !== 'function') return undefined;
  try {
    const estimate = await storage.estimate();
    return { usage: estimate.usage ?? 0, quota: estimate.quota ?? 0 };
  } catch {
    return undefined;
  }
}

@Injectable({ providedIn: 'root' })
export class ErrorReportService implements ErrorReportHandler {
  private readonly logger = AppLogger.get('ErrorReportService');
  private readonly injector = inject(Injector);
  private readonly config = inject(AppConfigService);
  private readonly translate = inject(TranslateService);
  private readonly router = inject(Router);
  private readonly http = inject(HttpClient);
  private readonly appState = inject(AppStateService);
  private readonly syncState = inject(SyncState);
  private readonly userSettings = inject(ReportUserSettings);
  private readonly logs = inject(LogStorageService);
  private readonly lastErrors = inject(LastErrorService);
  private readonly user = toSignal(inject(ReportSession).user$, { initialValue: null });

  /** Saves a file (the browser's download, or the host's save dialog); replaced in tests. */
  saveFile: (blob: Blob, fileName: string) => Promise<void> = saveFile;

  async openReport(): Promise<void> {
    const dialogs = await loadDialogService(this.injector);
    if (dialogs.getDialogById(ERROR_REPORT_DIALOG_ID)) return;
    const { ErrorReportDialogComponent } = await import('./error-report-dialog.component');
    if (dialogs.getDialogById(ERROR_REPORT_DIALOG_ID)) return;
    dialogs.open(ErrorReportDialogComponent, {
      id: ERROR_REPORT_DIALOG_ID,
      panelClass: 'zel',
      backdropClass: 'zel',
      maxWidth: '520px',
      width: '100%',
    });
  }

  currentTournamentId(): TournamentId | undefined {
    const id = this.injector.get(TournamentService, null)?.tournamentId;
    return id ? id : undefined;
  }

  isLoggedIn(): boolean {
    return !!this.user();
  }

  supportEmail(): string {
    return DEPLOYMENT.supportEmail;
  }

  async collect(includeTournament: boolean): Promise<CollectedReport> {
    const tournamentId = includeTournament ? this.currentTournamentId() : undefined;
    const [estimate, databases] = await Promise.all([storageEstimate(), probeDatabases()]);
    const environment = this.environment(estimate, databases, tournamentId);
    const [logsText, tournamentDump] = await Promise.all([
      this.logs.exportLogsAsText(),
      tournamentId ? this.injector.get(ReportTournamentExport).exportDatabaseDump(tournamentId) : undefined,
    ]);
    return tournamentDump ? { environment, logsText, tournamentDump } : { environment, logsText };
  }

  async submit(description: string, includeTournament: boolean): Promise<ErrorReportOutcome> {
    this.logger.info('submit()');
    const collected = await this.collect(includeTournament);
    const zip = await this.zip(description, collected);
    if (zip.byteLength > REPORT_SIZE_LIMIT) throw new ErrorReportTooLargeError(zip.byteLength, REPORT_SIZE_LIMIT);
    const fileName = reportFileName(collected.environment.timestamp, this.config.getAppName());
    const user = this.user();
    if (!user) return this.shareOrSave(zip, fileName);
    try {
      const result = await this.upload(description, user, collected, zip);
      this.logger.info(`submit() done: report ${result.reportId}, ticket ${result.ticketNumber ?? '-'}`);
      return { kind: 'uploaded', result };
    } catch (error) {
      this.logger.warn('submit() upload failed, saving locally: ' + AppLogger.errorToText(error));
      const outcome = await this.shareOrSave(zip, fileName);
      return { ...outcome, uploadFailed: true };
    }
  }

  /** The report zip of the collected data. */
  zip(description: string, collected: CollectedReport): Promise<Uint8Array> {
    return buildReportZip(description, collected);
  }

  private environment(
    estimate: { usage: number; quota: number } | undefined,
    databases: ProbedDatabase[] | undefined,
    tournamentId: string | undefined,
  ): ErrorReportEnvironment {
    const nav = globalThis.navigator;
    const win = globalThis.window;
    const lastFullSync = this.syncState.lastFullSync();
    const tree = this.router.parseUrl(this.router.url);
    const segments = tree.root.children['primary']?.segments.map((s) => s.path) ?? [];
    const standalone = typeof win?.matchMedia === 'function' && win.matchMedia('(display-mode: standalone)').matches;
    const user = this.user();
    const lastError = this.lastErrors.lastError();
    // Fields in the order of the file; optional ones are left out where they have no value.
    return {
      appName: this.config.getAppName(),
      appVersion: this.config.getAppVersion(),
      buildNumber: this.config.getBuildNumber(),
      buildTime: this.config.getBuildTime(),
      sport: this.config.getSport(),
      featureFlags: this.config.getFeatureFlags(),
      devMode: this.config.isDevMode(),
      language: this.translate.currentLang() || 'en',
      url: '/' + segments.join('/'),
      fullUrl: globalThis.location?.href ?? '',
      userAgent: nav?.userAgent ?? '',
      os: detectOperatingSystem(nav?.userAgent ?? '', nav?.platform ?? ''),
      platform: nav?.platform ?? '',
      screen: {
        width: win?.screen?.width ?? 0,
        height: win?.screen?.height ?? 0,
        viewportWidth: win?.innerWidth ?? 0,
        viewportHeight: win?.innerHeight ?? 0,
        devicePixelRatio: win?.devicePixelRatio ?? 1,
      },
      online: nav?.onLine ?? true,
      displayMode: standalone ? 'standalone' : 'browser',
      ...(estimate ? { storageEstimate: estimate } : {}),
      machineId: this.appState.machineId(),
      ...(user ? { user } : {}),
      sync: { isSyncing: this.syncState.isSyncing(), lastFullSync: lastFullSync ? lastFullSync.toISOString() : null },
      userSettings: { loaded: this.userSettings.loaded(), settings: this.userSettings.settings() },
      ...(databases ? { indexedDb: databases } : {}),
      ...(tournamentId ? { tournamentId } : {}),
      hasTournamentDump: tournamentId !== undefined,
      ...(lastError ? { lastError } : {}),
      timestamp: new Date().toISOString(),
      timezone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    };
  }

  private async upload(
    description: string,
    user: ReportUser,
    collected: CollectedReport,
    zip: Uint8Array,
  ): Promise<ErrorReportUploadResult> {
    const env = collected.environment;
    const form = new FormData();
    form.append('description', description);
    form.append('email', String(user.email ?? ''));
    form.append('language', env.language);
    form.append('sport', env.sport);
    form.append('appVersion', env.appVersion);
    if (env.tournamentId) form.append('tournamentId', env.tournamentId);
    form.append('environment', JSON.stringify(env));
    form.append('file', new Blob([zip as BlobPart], { type: 'application/zip' }), 'report.zip');
    const answer = await firstValueFrom(
      this.http.post<Partial<ErrorReportUploadResult> | null>(`${this.config.getBackendUrl()}/bug-reports`, form, {
        headers: new HttpHeaders({ [BACKEND_MARKER_HEADER]: 'true' }),
      }),
    );
    if (!answer || typeof answer.reportId !== 'string' || answer.reportId === '') {
      throw new Error('The service answered without a report id');
    }
    const result: ErrorReportUploadResult = { reportId: answer.reportId };
    if (answer.ticketNumber !== undefined && answer.ticketNumber !== null) result.ticketNumber = answer.ticketNumber;
    return result;
  }

  private async shareOrSave(zip: Uint8Array, fileName: string): Promise<ErrorReportOutcome> {
    const file = new File([zip as BlobPart], fileName, { type: 'application/zip' });
    const nav = globalThis.navigator as Navigator | undefined;
    if (nav && typeof nav.share === 'function' && typeof nav.canShare === 'function') {
      try {
        if (nav.canShare({ files: [file] })) {
          await nav.share({ files: [file], title: this.translate.instant('ERROR_REPORT-DIALOG_TITLE') });
          return { kind: 'shared' };
        }
      } catch (error) {
        this.logger.info('Sharing the report did not happen: ' + AppLogger.errorToText(error));
      }
    }
    await this.saveFile(file, fileName);
    return { kind: 'downloaded' };
  }
}
