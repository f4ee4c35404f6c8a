// The page the logging benchmark runs in Chromium: the log calls' cost on the main
// thread while nothing is written, one flush of 1,000 entries into the log store, and
// collecting and zipping a problem report over 5,000 stored log entries and a stored
// log of 10,000 transactions. Angular compiles the services at run time (no CLI build).
import '@angular/compiler';
import { provideHttpClient } from '@angular/common/http';
import { provideZonelessChangeDetection } from '@angular/core';
import { createApplication } from '@angular/platform-browser';
import { provideRouter } from '@angular/router';
import { provideTranslateService } from '@ngx-translate/core';

import { AppLogger, type Transaction } from '@zel/engine';
import { AppConfigService } from '../shell/config/app-config.service';
import { DatabaseLogTransport } from '../shell/logging/database-log-transport';
import { LogStorageService } from '../shell/logging/log-storage.service';
import { ErrorReportService, buildReportZip } from '../shell/report/error-report.service';
import { ReportTournamentExport } from '../shell/report/ports';
import { TournamentExportService } from '../features/print';
import {
  StorageAppConfig,
  StorageAuth,
  TournamentDbService,
  TournamentService,
  type StoredTransaction,
} from '../storage';
import { BehaviorSubject } from 'rxjs';

declare global {
  interface Window {
    benchInput: { calls: number; flushEntries: number; storedEntries: number; runs: number; reportRuns: number };
    benchTransactions?: Transaction[];
    benchResult?: unknown;
  }
}

const TOURNAMENT = 'zel:benchReport001';

// A stored row's revision; the engine (which derives real ones) is not loaded on this page.
const revision = () =>
  '1-' + Array.from(crypto.getRandomValues(new Uint8Array(32)), (b) => b.toString(16).padStart(2, '0')).join('');

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const stats = (values: number[]) => ({ medianMs: median(values), maxMs: Math.max(...values) });

async function run(): Promise<void> {
  const { calls, flushEntries, storedEntries, runs, reportRuns } = window.benchInput;
  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      provideRouter([]),
      provideHttpClient(),
      provideTranslateService(),
      {
        provide: AppConfigService,
        useValue: {
          getAppName: () => 'Morvalen',
          getAppVersion: () => '3.0.0+9',
          getBuildNumber: () => 9,
          getBuildTime: () => '2026-10-28T08:00:00Z',
          getSport: () => 'table_soccer',
          getFeatureFlags: () => ({}),
          isDevMode: () => false,
          getBackendUrl: () => location.origin,
        },
      },
      {
        provide: StorageAppConfig,
        useValue: { getSport: () => 'table_soccer', getBackendUrl: () => location.origin, getAppVersion: () => '3' },
      },
      { provide: StorageAuth, useValue: { user$: new BehaviorSubject(null) } },
      { provide: TournamentService, useValue: { tournamentId: TOURNAMENT } },
      // As the application binds it: the report's dump is the print feature's tournament export.
      { provide: ReportTournamentExport, useExisting: TournamentExportService },
    ],
  });
  const store = app.injector.get(LogStorageService);
  await store.ready;
  // No timed batch runs during the measurements: every write is an explicit flush.
  store.configure({ maxLogEntries: storedEntries, batchIntervalMs: 24 * 3600 * 1000 });
  AppLogger.setLogLevel('info');
  AppLogger.attachTransport(new DatabaseLogTransport(store).transport);
  const logger = AppLogger.get('MatchService');
  const logCalls = (n: number, round: number) => {
    for (let i = 0; i < n; i++)
      logger.info('saveMatchResult %s in round %d', `m${i}`, round, { court: i % 12, sets: [7, 5] });
  };

  // Log calls: the logger and the store's transport with the browser console silenced, then
  // with the console as the page has it. The entries stay pending (nothing is written).
  const consoleLog = console.log;
  const silent: number[] = [];
  const withConsole: number[] = [];
  try {
    console.log = () => undefined;
    logCalls(calls, 0);
    await store.flush();
    for (let r = 0; r < runs; r++) {
      const start = performance.now();
      logCalls(calls, r);
      silent.push(performance.now() - start);
      await store.flush();
    }
  } finally {
    console.log = consoleLog;
  }
  for (let r = 0; r < Math.min(runs, 3); r++) {
    const start = performance.now();
    logCalls(calls, r);
    withConsole.push(performance.now() - start);
    await store.flush();
  }

  // Flushes of 1,000 pending entries into a table already at its limit (the limit check deletes).
  const flushes: number[] = [];
  console.log = () => undefined;
  try {
    for (let r = 0; r < runs; r++) {
      logCalls(flushEntries, r);
      const start = performance.now();
      await store.flush();
      flushes.push(performance.now() - start);
    }
    // The report's log: exactly the newest `storedEntries`, in distinct milliseconds' batches.
    await store.clearAllLogs();
    for (let i = 0; i < storedEntries; i += 500) {
      logCalls(500, i);
      await store.flush();
      await new Promise((r) => setTimeout(r, 2));
    }
  } finally {
    console.log = consoleLog;
  }
  const storedCount = await store.getLogCount();

  // The stored tournament log the report's dump reads.
  const transactions = window.benchTransactions!;
  const db = app.injector.get(TournamentDbService);
  await db.initializeDatabases();
  const rows: StoredTransaction[] = transactions.map((t) => ({
    ...t,
    tournamentId: TOURNAMENT,
    _id: `${TOURNAMENT}:${String(t.number).padStart(10, '0')}:${t.internalId}`,
    changes: t.changes.map((c) => JSON.parse(JSON.stringify(c).split(t.tournamentId).join(TOURNAMENT))),
    _rev: revision(),
    sync: { timestamp: Date.now(), deleted: 0, userId: db.currentUserId, machineId: 'bench' },
  }));
  await db.saveAllTransactionsFromSync(rows);

  const reports = app.injector.get(ErrorReportService);
  const collects: number[] = [];
  const zips: number[] = [];
  const totals: number[] = [];
  let zipBytes = 0;
  let dumpTransactions = 0;
  let logLines = 0;
  for (let r = 0; r < reportRuns + 1; r++) {
    const start = performance.now();
    const collected = await reports.collect(true);
    const collectedAt = performance.now();
    const zip = await buildReportZip('The bench report', collected);
    const end = performance.now();
    if (r === 0) continue; // the first run loads fflate
    collects.push(collectedAt - start);
    zips.push(end - collectedAt);
    totals.push(end - start);
    zipBytes = zip.byteLength;
    dumpTransactions = collected.tournamentDump?.transactions.length ?? 0;
    logLines = collected.logsText.split('\n').length;
  }

  window.benchResult = {
    silent: stats(silent),
    withConsole: stats(withConsole),
    flush: stats(flushes),
    collect: stats(collects),
    zip: stats(zips),
    report: stats(totals),
    storedCount,
    zipBytes,
    dumpTransactions,
    logLines,
  };
}

run().catch((error) => {
  window.benchResult = { error: String(error?.stack ?? error) };
});
