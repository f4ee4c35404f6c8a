// The page the tournament list benchmark runs in Chromium: 1,000 tournament summaries stored in
// IndexedDB through the local database, read back as the list's rows, and shown in the
// tournament table; rendering, a re-sort and a filter are timed to the end of the tick, the
// rows' quiet time and the database read apart. Built ahead of time by the CLI (configuration
// bench-tournament-list), as the app is.
import { ApplicationRef, createComponent, provideZonelessChangeDetection } from '@angular/core';
import { createApplication } from '@angular/platform-browser';
import { TranslateCompiler, TranslateService, provideTranslateService } from '@ngx-translate/core';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';
import { BehaviorSubject, firstValueFrom, skip } from 'rxjs';

import { PersistenceService, TournamentManager, TournamentRepos, loadEngine } from '@zel/engine';

import { engineModuleFactory } from '../engine/ts/src/module';
import { TournamentListRows } from '../features/tournament-list/tournament-list-rows';
import { TournamentTableComponent } from '../features/tournament-list/table/tournament-table.component';
import { MESSAGE_FORMAT_OPTIONS } from '../shell/i18n/options';
import { StorageAppConfig, TournamentDbService, type StoredTournamentMeta } from '../storage';
import { AppConfigPort, DateFormatPort, ThemePort } from '../ui-kit/setup';

declare global {
  interface Window {
    benchInput: { en: Record<string, string>; tournaments: number; runs: number };
    benchResult?: unknown;
  }
}

const MODES = ['swiss', 'round_robin', 'elimination', 'last_one_standing', 'double_elimination'];
const STATES = ['planned', 'check-in', 'running', 'finished'];

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** The summary the engine computes for one tournament, with varied fields. */
async function summary(i: number) {
  const id = `zel:bench${String(i).padStart(8, '0')}`;
  const store = new TournamentRepos(id, false);
  const persistence = new PersistenceService(store, { manualMode: true });
  try {
    const manager = new TournamentManager(id, persistence);
    await manager.createTournament('table_soccer', {
      name: `Tournament ${(i * 7919) % 1000} ${String.fromCharCode(65 + (i % 26))}`,
      startTime: new Date(Date.UTC(2026, 0, 1) + ((i * 37) % 365) * 86400000).toISOString(),
    });
    const meta = manager.getMeta('table_soccer');
    const count = 1 + (i % 3);
    return {
      ...meta,
      state: STATES[i % STATES.length],
      numPlayers: (i * 13) % 97,
      numTeams: (i * 5) % 41,
      disciplines: Array.from({ length: count }, (_, d) => ({
        name: `Discipline ${d + 1}`,
        shortName: `D${d + 1}`,
        modes: [MODES[(i + d) % MODES.length]],
        entryType: d % 2 ? 'byp' : 'single',
      })),
    } as unknown as Parameters<TournamentDbService['saveTournamentMeta']>[0];
  } finally {
    persistence.destroy();
    store.destroy();
  }
}

async function run(): Promise<void> {
  const { en, tournaments, runs } = window.benchInput;
  await loadEngine(engineModuleFactory, { wasmUrl: 'zel-engine.wasm' });
  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      provideTranslateService({ compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler } }),
      { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
      {
        provide: StorageAppConfig,
        useValue: {
          getSport: () => 'table_soccer',
          getBackendUrl: () => location.origin,
          getAppVersion: () => '0.0.0+0',
        },
      },
      { provide: ThemePort, useValue: { darkMode$: new BehaviorSubject(false), setDarkMode() {} } },
      { provide: DateFormatPort, useValue: { format: (v: unknown) => (v ? new Date(String(v)).toDateString() : '') } },
      {
        provide: AppConfigPort,
        useValue: {
          getModeConfig: (name: string) => ({ name, icon: '', color: 'modi-green' }),
          getImage: () => undefined,
          getImageUrl: () => '',
        },
      },
    ],
  });
  const translate = app.injector.get(TranslateService);
  translate.setTranslation('en', en);
  translate.use('en');
  const db = app.injector.get(TournamentDbService);
  await db.initializeDatabases();

  const storeStart = performance.now();
  for (let i = 0; i < tournaments; i++) {
    const meta = await summary(i);
    await db.saveTournamentMeta(meta, 1, 'bench-' + i);
  }
  const storeMs = performance.now() - storeStart;

  // The database read alone.
  const reads: number[] = [];
  let rows: StoredTournamentMeta[] = [];
  for (let r = 0; r < runs; r++) {
    const start = performance.now();
    rows = await db.listTournamentMeta();
    reads.push(performance.now() - start);
  }

  // The rows after a change: the quiet time plus the read.
  const listRows = app.injector.get(TournamentListRows);
  const subscription = listRows.rows$.subscribe();
  await firstValueFrom(listRows.rows$);
  const afterChange: number[] = [];
  for (let r = 0; r < Math.min(runs, 7); r++) {
    const next = firstValueFrom(listRows.rows$.pipe(skip(1)));
    const start = performance.now();
    await db.saveTournamentMeta({ ...rows[r], hash: 'changed-' + r } as never, 2, 'bench-change-' + r);
    await next;
    afterChange.push(performance.now() - start);
  }
  subscription.unsubscribe();

  const appRef = app.injector.get(ApplicationRef);
  const data = new BehaviorSubject<StoredTournamentMeta[]>([]);
  const query = new BehaviorSubject('');
  performance.mark('zel-table');
  const host = document.createElement('div');
  document.body.appendChild(host);
  const ref = createComponent(TournamentTableComponent, { environmentInjector: app.injector, hostElement: host });
  ref.setInput('data', data);
  ref.setInput('searchQuery', query);
  appRef.attachView(ref.hostView);
  appRef.tick();

  const layout = () => document.body.offsetHeight;
  const rowCount = () => host.querySelectorAll('[data-testid="tournament-row"]').length;
  /**
   * Runs change detection until the table shows what `done` asks for. The virtual viewport
   * updates its rendered range in microtasks after a data change, so the wait spans no frame.
   */
  const settle = async (done: () => boolean) => {
    appRef.tick();
    for (let i = 0; i < 20 && !done(); i++) {
      await Promise.resolve();
      appRef.tick();
    }
    layout();
  };
  const firstName = () => host.querySelector('[data-testid="row-name"]')?.textContent ?? '';
  const renders: number[] = [];
  for (let r = 0; r < runs; r++) {
    data.next([]);
    await settle(() => rowCount() === 0);
    const start = performance.now();
    data.next(rows);
    await settle(() => rowCount() > 0);
    renders.push(performance.now() - start);
  }
  const shown = rowCount();

  const sorts: number[] = [];
  const header = (column: string) => host.querySelector<HTMLButtonElement>(`th[data-column="${column}"] button`)!;
  for (let r = 0; r < runs; r++) {
    const before = firstName();
    const start = performance.now();
    header(r % 2 ? 'date' : 'name').click();
    await settle(() => firstName() !== before);
    sorts.push(performance.now() - start);
  }

  const filters: number[] = [];
  let filtered = 0;
  for (let r = 0; r < runs; r++) {
    const before = firstName();
    const start = performance.now();
    query.next(r % 2 ? '' : 'tournament 1');
    await settle(() => firstName() !== before);
    filters.push(performance.now() - start);
    if (r % 2 === 0) filtered = rowCount();
  }

  window.benchResult = {
    rows: rows.length,
    shown,
    filtered,
    storeMs,
    read: { median: median(reads), max: Math.max(...reads) },
    afterChange: { median: median(afterChange), max: Math.max(...afterChange) },
    render: { median: median(renders), max: Math.max(...renders) },
    sort: { median: median(sorts), max: Math.max(...sorts) },
    filter: { median: median(filters), max: Math.max(...filters) },
  };
}

run().catch((error) => {
  window.benchResult = { error: String(error?.stack ?? error) };
});
