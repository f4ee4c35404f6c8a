import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { IDBFactory } from 'fake-indexeddb';
import 'fake-indexeddb/auto';
import { strFromU8, unzipSync } from 'fflate';
import { BehaviorSubject } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { TournamentService, type TournamentDump } from '../../storage';
import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import { AppConfigService } from '../config/app-config.service';
import { LastErrorService } from '../errors/last-error.service';
import { LogStorageService } from '../logging/log-storage.service';
import { probeDatabases } from './database-probe';
import {
  ErrorReportService,
  ErrorReportTooLargeError,
  REPORT_SIZE_LIMIT,
  buildReportZip,
  reportFileName,
} from './error-report.service';
import { detectOperatingSystem } from './operating-system';
import { ReportSession, ReportTournamentExport, ReportUserSettings, type ReportUser } from './ports';

describe('detectOperatingSystem', () => {
  it.each([
    {
      agent:
        'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36',
      platform: 'Win32',
      os: { name: 'Windows', family: 'Windows', version: '10/11' },
    },
    {
      agent: 'Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko',
      platform: 'Win32',
      os: { name: 'Windows', family: 'Windows', version: '7' },
    },
    {
      agent:
        'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Safari/605.1.15',
      platform: 'MacIntel',
      os: { name: 'macOS', family: 'Unix', version: '10.15' },
    },
    {
      agent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36',
      platform: 'Linux x86_64',
      os: { name: 'Linux', family: 'Unix', version: 'Unknown' },
    },
    {
      agent:
        'Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1',
      platform: 'iPhone',
      os: { name: 'iOS', family: 'Unix', version: 'Mobile' },
    },
    {
      agent:
        'Mozilla/5.0 (iPad; CPU OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1',
      platform: 'iPad',
      os: { name: 'iOS', family: 'Unix', version: 'Mobile' },
    },
    {
      agent:
        'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
      platform: 'Linux armv8l',
      os: { name: 'Android', family: 'Linux', version: 'Mobile' },
    },
    { agent: 'SomeBot/1.0', platform: '', os: { name: 'Unknown', family: 'Unknown', version: 'Unknown' } },
  ])('$os.name $os.version from $platform', ({ agent, platform, os }) => {
    expect(detectOperatingSystem(agent, platform)).toEqual(os);
  });
});

describe('reportFileName', () => {
  it.each([
    ['2026-10-28T09:15:00.000Z', 'Morvalen 3', '2026-10-28-morvalen_3-report.zip'],
    ['2026-01-02T00:00:00.000Z', 'Boulvia', '2026-01-02-boulvia-report.zip'],
    ['2026-01-02T00:00:00.000Z', '', '2026-01-02-tournament-report.zip'],
  ])('%s, %j: %s', (timestamp, app, name) => expect(reportFileName(timestamp, app)).toBe(name));
});

describe('probeDatabases', () => {
  beforeEach(() => {
    globalThis.indexedDB = new IDBFactory();
  });
  afterEach(() => vi.useRealTimers());

  async function makeDb(name: string, stores: Record<string, number>): Promise<void> {
    await new Promise<void>((resolve, reject) => {
      const req = indexedDB.open(name, 3);
      req.onupgradeneeded = () => {
        for (const [store, count] of Object.entries(stores)) {
          const os = req.result.createObjectStore(store, { autoIncrement: true });
          for (let i = 0; i < count; i++) os.add({ i });
        }
      };
      req.onsuccess = () => {
        req.result.close();
        resolve();
      };
      req.onerror = () => reject(req.error);
    });
  }

  it('lists every database with its stores counted; a silent one times out after 3000 ms', async () => {
    await makeDb('zel-logs', { logs: 2 });
    await makeDb('silent', { a: 1 });
    await makeDb('zel-database-anonymous', { tournamentTransactions: 3, tournamentMeta: 1 });
    const real = globalThis.indexedDB;
    const factory = {
      databases: () => real.databases(),
      // An opening that never answers, as with an upgrade that never ends.
      open: (name: string) =>
        name === 'silent' ? ({ addEventListener: () => undefined } as unknown as IDBOpenDBRequest) : real.open(name),
    } as unknown as IDBFactory;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const probing = probeDatabases(factory);
    // The fake database answers on real macrotasks; the clock moves on between them.
    for (let elapsed = 0; elapsed < 3000; elapsed += 100) {
      await new Promise((resolve) => setImmediate(resolve));
      await vi.advanceTimersByTimeAsync(100);
    }
    const result = await probing;
    expect(result).toEqual(
      expect.arrayContaining([
        { name: 'zel-logs', version: 3, stores: [{ name: 'logs', count: 2 }] },
        { name: 'silent', version: 3, stores: [], error: 'timed out after 3000ms' },
        {
          name: 'zel-database-anonymous',
          version: 3,
          stores: [
            { name: 'tournamentMeta', count: 1 },
            { name: 'tournamentTransactions', count: 3 },
          ],
        },
      ]),
    );
    expect(result).toHaveLength(3);
  });

  it('is absent when the browser cannot list its databases', async () => {
    expect(await probeDatabases({ open: () => ({}) } as unknown as IDBFactory)).toBeUndefined();
  });
});

describe('ErrorReportService', () => {
  const user: ReportUser = { _id: 'u1', username: 'anna', email: 'anna@example.org', groups: [] };
  let user$: BehaviorSubject<ReportUser | null>;
  let openTournament: string;
  let saved: { blob: Blob; name: string }[];
  const dump: TournamentDump = { name: 'Cup', transactions: [] };

  function service(): ErrorReportService {
    const s = TestBed.inject(ErrorReportService);
    s.saveFile = async (blob, name) => {
      saved.push({ blob, name });
    };
    return s;
  }

  beforeEach(() => {
    globalThis.indexedDB = new IDBFactory();
    user$ = new BehaviorSubject<ReportUser | null>(null);
    openTournament = '';
    saved = [];
    TestBed.configureTestingModule({
      providers: [
        provideKitTesting(),
        provideRouter([]),
        provideHttpClient(),
        provideHttpClientTesting(),
        {
          provide: AppConfigService,
          useValue: {
            getAppName: () => 'Morvalen 3',
            getAppVersion: () => '3.0.0+9',
            getBuildNumber: () => 9,
            getBuildTime: () => '2026-10-28T08:00:00Z',
            getSport: () => 'table_soccer',
            getFeatureFlags: () => ({ forcedLogin: true }),
            isDevMode: () => false,
            getBackendUrl: () => 'http://backend.test',
          },
        },
        { provide: ReportSession, useValue: { user$ } },
        { provide: ReportUserSettings, useValue: { loaded: () => true, settings: () => ({ theme: 'dark' }) } },
        { provide: LogStorageService, useValue: { exportLogsAsText: async () => 'line 1\nline 2' } },
        {
          provide: TournamentService,
          useValue: {
            get tournamentId() {
              return openTournament;
            },
          },
        },
        { provide: ReportTournamentExport, useValue: { exportDatabaseDump: async () => dump } },
      ],
    });
    useKitTexts();
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
  });
  afterEach(() => {
    TestBed.inject(HttpTestingController).verify();
    vi.restoreAllMocks();
  });

  it('collects the environment with its fields in order, the log text and the open tournament', async () => {
    openTournament = 'zel:t1';
    user$.next(user);
    TestBed.inject(LastErrorService).record(new Error('x'), 'x');
    const collected = await service().collect(true);
    expect(Object.keys(collected.environment)).toEqual([
      'appName',
      'appVersion',
      'buildNumber',
      'buildTime',
      'sport',
      'featureFlags',
      'devMode',
      'language',
      'url',
      'fullUrl',
      'userAgent',
      'os',
      'platform',
      'screen',
      'online',
      'displayMode',
      'machineId',
      'user',
      'sync',
      'userSettings',
      'indexedDb',
      'tournamentId',
      'hasTournamentDump',
      'lastError',
      'timestamp',
      'timezone',
    ]);
    expect(collected.environment).toMatchObject({
      appName: 'Morvalen 3',
      language: 'en',
      url: '/',
      user,
      sync: { isSyncing: false, lastFullSync: null },
      userSettings: { loaded: true, settings: { theme: 'dark' } },
      tournamentId: 'zel:t1',
      hasTournamentDump: true,
      lastError: { name: 'Error', message: 'x' },
    });
    expect(collected.logsText).toBe('line 1\nline 2');
    expect(collected.tournamentDump).toBe(dump);

    const without = await service().collect(false);
    expect(without.environment.hasTournamentDump).toBe(false);
    expect('tournamentId' in without.environment).toBe(false);
    expect(without.tournamentDump).toBeUndefined();
  });

  it('zips description, environment, log and dump (DEFLATE) that read back unchanged', async () => {
    const collected = { environment: { appName: 'A' } as never, logsText: 'l1\nl2', tournamentDump: dump };
    const files = unzipSync(await buildReportZip('It broke when I clicked', collected));
    expect(Object.keys(files)).toEqual(['description.txt', 'environment.json', 'logs.txt', 'tournament-dump.json']);
    expect(strFromU8(files['description.txt'])).toBe('It broke when I clicked');
    expect(strFromU8(files['environment.json'])).toBe('{\n  "appName": "A"\n}');
    expect(strFromU8(files['logs.txt'])).toBe('l1\nl2');
    expect(JSON.parse(strFromU8(files['tournament-dump.json']))).toEqual(dump);
  });

  it('signed out, saves the zip named by date and application', async () => {
    const outcome = await service().submit('Something broke', false);
    expect(outcome).toEqual({ kind: 'downloaded' });
    expect(saved).toHaveLength(1);
    expect(saved[0].name).toMatch(/^\d{4}-\d\d-\d\d-morvalen_3-report\.zip$/);
    expect(saved[0].blob.type).toBe('application/zip');
  });

  it('shares the zip when the browser can share files, and saves it when the user cancels', async () => {
    const share = vi.fn().mockResolvedValue(undefined);
    Object.assign(navigator, { share, canShare: () => true });
    try {
      expect(await service().submit('Something broke', false)).toEqual({ kind: 'shared' });
      expect(share.mock.calls[0][0].title).toBe('ERROR_REPORT-DIALOG_TITLE');
      share.mockRejectedValueOnce(new DOMException('cancelled', 'AbortError'));
      expect(await service().submit('Something broke', false)).toEqual({ kind: 'downloaded' });
      expect(saved).toHaveLength(1);
    } finally {
      delete (navigator as { share?: unknown }).share;
      delete (navigator as { canShare?: unknown }).canShare;
    }
  });

  it('signed in, uploads every field with the backend marker and returns the answer', async () => {
    openTournament = 'zel:t1';
    user$.next(user);
    const submitting = service().submit('Something broke', true);
    const http = TestBed.inject(HttpTestingController);
    await vi
      .waitFor(() => http.expectOne('http://backend.test/bug-reports', 'upload'), { timeout: 5000 })
      .then((req) => {
        expect(req.request.method).toBe('POST');
        expect(req.request.headers.get('auth')).toBe('true');
        const body = req.request.body as FormData;
        expect([...(body as unknown as { keys(): Iterable<string> }).keys()]).toEqual([
          'description',
          'email',
          'language',
          'sport',
          'appVersion',
          'tournamentId',
          'environment',
          'file',
        ]);
        expect(body.get('description')).toBe('Something broke');
        expect(body.get('email')).toBe('anna@example.org');
        expect(body.get('tournamentId')).toBe('zel:t1');
        expect(JSON.parse(body.get('environment') as string).hasTournamentDump).toBe(true);
        expect((body.get('file') as File).name).toBe('report.zip');
        req.flush({ reportId: 'r-1', ticketNumber: 42 });
      });
    expect(await submitting).toEqual({ kind: 'uploaded', result: { reportId: 'r-1', ticketNumber: 42 } });
    expect(saved).toHaveLength(0);
  });

  it.each([
    {
      name: 'an error status',
      answer: (req: { flush(body: unknown, options?: { status: number; statusText: string }): void }) =>
        req.flush('no', { status: 500, statusText: 'Server Error' }),
    },
    {
      name: 'no report id',
      answer: (req: { flush(body: unknown, options?: { status: number; statusText: string }): void }) =>
        req.flush({ ticketNumber: 3 }),
    },
    {
      name: 'an empty answer',
      answer: (req: { flush(body: unknown, options?: { status: number; statusText: string }): void }) =>
        req.flush(null),
    },
  ])('an upload with $name saves locally and says the upload failed', async ({ answer }) => {
    user$.next(user);
    const submitting = service().submit('Something broke', false);
    const http = TestBed.inject(HttpTestingController);
    answer(await vi.waitFor(() => http.expectOne('http://backend.test/bug-reports'), { timeout: 5000 }));
    expect(await submitting).toEqual({ kind: 'downloaded', uploadFailed: true });
    expect(saved).toHaveLength(1);
  });

  it('a zip over the limit fails with the size error; nothing is sent or saved', async () => {
    user$.next(user);
    const s = service();
    vi.spyOn(s, 'zip').mockResolvedValue(new Uint8Array(REPORT_SIZE_LIMIT + 1));
    const failure = await s.submit('Something broke', false).catch((e) => e);
    expect(failure).toBeInstanceOf(ErrorReportTooLargeError);
    expect(failure.message).toBe('Report of 52428801 bytes exceeds the limit of 52428800 bytes');
    expect(saved).toHaveLength(0);
  });
});
