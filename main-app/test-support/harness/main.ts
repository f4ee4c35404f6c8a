// Test-only page: boots the storage services of the application with harness bindings and
// gives browser tests a small driver on `window.__zelHarness`. Never part of the application's
// build output.
import {
  ChangeDetectionStrategy,
  Component,
  Injectable,
  Injector,
  inject,
  provideAppInitializer,
  provideZonelessChangeDetection,
  runInInjectionContext,
  signal,
} from '@angular/core';
import { provideHttpClient, withInterceptors, type HttpInterceptorFn } from '@angular/common/http';
import { bootstrapApplication } from '@angular/platform-browser';
import { provideRouter } from '@angular/router';
import { BehaviorSubject, from, switchMap } from 'rxjs';

import { loadEngine, type Transaction } from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import {
  AppReloader,
  AppStateService,
  ConfirmationPort,
  ConflictResolutionPort,
  ConflictResolutionService,
  FullSyncService,
  OnlineStateService,
  StorageAppConfig,
  StorageAuth,
  SyncSession,
  SyncState,
  TabMasterElectionService,
  TimeSyncService,
  provideStorageSync,
  type ConflictResolutionResult,
  TournamentDbService,
  TournamentLoaderService,
  TournamentService,
  type ConfirmationDialogData,
  type StorageUser,
  type StoredTransaction,
} from '../../storage';

const query = new URLSearchParams(location.search);
const user$ = new BehaviorSubject<StorageUser | null>(query.get('user') ? { _id: query.get('user')! } : null);
/** The online service the page synchronises with (`?backend=`); none: synchronisation is off. */
const backend = query.get('backend');
/** `?socket=off`: no fast synchronisation (no socket, so no full run on connecting); requests still work. */
const socketOff = query.get('socket') === 'off';

/** The session as the tests set it: a token the online service issued, and the override flag. */
@Injectable({ providedIn: 'root' })
class HarnessSession extends SyncSession {
  token: string | null = null;
  overridden = false;
  async getAccessToken(): Promise<string> {
    if (!this.token) throw new Error('Not logged in');
    return this.token;
  }
  userIdOverriden(): boolean {
    return this.overridden;
  }
}

/** Puts the session's token in place of the backend marker, as the application's interceptor does. */
const tokenInterceptor: HttpInterceptorFn = (request, next) => {
  if (!request.headers.has('auth')) return next(request);
  const session = inject(HarnessSession);
  return from(session.getAccessToken()).pipe(
    switchMap((token) => {
      let headers = request.headers.delete('auth').set('Authorization', token);
      if (session.overridden && user$.value) headers = headers.set('x-zel-user-id-override', user$.value._id);
      return next(request.clone({ headers }));
    }),
  );
};

/** The conflict dialog's stand-in: waits until the test names the path to keep. */
@Injectable({ providedIn: 'root' })
class HarnessConflicts extends ConflictResolutionPort {
  private readonly resolution = inject(ConflictResolutionService);
  pending: { tournamentId: string; done: (result: ConflictResolutionResult) => void } | undefined;
  resolveConflict(error: { tournamentId: string }): Promise<ConflictResolutionResult> {
    return new Promise((done) => (this.pending = { tournamentId: error.tournamentId, done }));
  }
  async keep(internalIds: string[]): Promise<boolean> {
    const pending = this.pending;
    if (!pending) throw new Error('No conflict is waiting');
    const result = await this.resolution.resolve(pending.tournamentId, internalIds);
    if (!result) return false;
    this.pending = undefined;
    pending.done(result);
    return true;
  }
}

/** Shows the question with its keys and parameters (translations are not part of the harness). */
@Injectable({ providedIn: 'root' })
class HarnessConfirmation extends ConfirmationPort {
  readonly open = signal<{ data: ConfirmationDialogData; answer: (value: boolean) => void } | undefined>(undefined);
  confirm(data: ConfirmationDialogData): Promise<boolean> {
    return new Promise((resolve) =>
      this.open.set({
        data,
        answer: (value) => {
          this.open.set(undefined);
          resolve(value);
        },
      }),
    );
  }
}

@Component({
  selector: 'zel-harness',
  template: `
    <p>Storage harness</p>
    @if (dialog.open(); as open) {
      <div class="backdrop">
        <section class="dialog" role="dialog" data-testid="confirmation-dialog">
          <h2>{{ open.data.headline }}</h2>
          <p class="message">{{ open.data.message }}</p>
          <pre class="params">{{ params(open.data) }}</pre>
          <div class="actions">
            <button type="button" (click)="open.answer(false)">{{ open.data.cancelButtonLabel }}</button>
            <button type="button" class="primary" (click)="open.answer(true)">{{ open.data.mainButtonLabel }}</button>
          </div>
        </section>
      </div>
    }
  `,
  styles: `
    .backdrop {
      position: fixed;
      inset: 0;
      background: rgb(0 0 0 / 40%);
      display: grid;
      place-items: center;
    }
    .dialog {
      background: white;
      padding: 24px 32px;
      border-radius: 12px;
      width: 520px;
      font-family: sans-serif;
    }
    .actions {
      display: flex;
      gap: 12px;
      justify-content: flex-end;
    }
    .primary {
      background: #c62828;
      color: white;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class HarnessRoot {
  readonly dialog = inject(HarnessConfirmation);
  params(data: ConfirmationDialogData): string {
    return JSON.stringify(data.messageParams ?? {});
  }
}

/**
 * Keeps the summary rows current as the tournament list's processor will: 100 ms after the
 * last stored change of a tournament, its log is loaded (also when it forks) and its summary
 * written with the chain error; a tournament without live rows loses its summary.
 */
function keepSummaries(injector: Injector): void {
  const db = injector.get(TournamentDbService);
  const loader = injector.get(TournamentLoaderService);
  const config = injector.get(StorageAppConfig);
  const waiting = new Set<string>();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = async () => {
    const ids = [...waiting];
    waiting.clear();
    for (const id of ids) {
      try {
        const latest = await db.getLatestTransaction(id);
        if (!latest) {
          if (await db.getTournamentMeta(id)) await db.deleteTournamentMeta(id);
          continue;
        }
        const loaded = await loader.loadTournament(id, { forceLoad: true });
        try {
          const meta = loaded.manager.getMeta(config.getSport());
          await db.saveTournamentMeta(meta, latest.number, latest.internalId, loaded.error ?? null);
        } finally {
          loaded.destroy();
        }
      } catch (error) {
        console.warn('Summary of ' + id + ' failed', error);
      }
    }
  };
  db.transactionsUpdated$.subscribe((id) => {
    waiting.add(id);
    clearTimeout(timer);
    timer = setTimeout(() => void run(), 100);
  });
}

/** What the browser tests call. */
function driver() {
  const service = inject(TournamentService);
  const db = inject(TournamentDbService);
  const loader = inject(TournamentLoaderService);
  const election = inject(TabMasterElectionService);
  const session = inject(HarnessSession);
  const conflicts = inject(HarnessConflicts);
  const fullSync = inject(FullSyncService);
  const syncState = inject(SyncState);
  const online = inject(OnlineStateService);
  const appState = inject(AppStateService);
  const clock = inject(TimeSyncService);
  const reloads = { count: 0 };
  let failures = 0;
  const save = db.saveTournament.bind(db);
  db.saveTournament = (id, list) =>
    failures-- > 0 ? Promise.reject(new Error('Simulated write failure')) : save(id, list);

  const state = () => {
    const id = service.tournamentId;
    const tournament = service.reader.tournamentById(id) as { name?: string };
    return {
      id,
      name: tournament.name,
      courts: (service.reader.courtsByTournament(id) as unknown[]).length,
      lastNumber: service.persistence.changeHandler.lastTransactionNumber,
    };
  };

  return {
    reloads,
    userId: () => db.currentUserId,
    async setUser(id: string | null) {
      user$.next(id ? { _id: id } : null);
      const expected = id ?? 'anonymous';
      while (db.currentUserId !== expected) await new Promise((r) => setTimeout(r, 10));
      await db.listTournamentMeta();
    },
    async newTournament(id: string) {
      await service.newTournament({ id });
      service.enableAutosave();
      return state();
    },
    async load(id: string) {
      await service.loadTournament(id);
      service.enableAutosave();
      return state();
    },
    async rename(name: string) {
      await service.manager.updateTournament({ name });
      return state();
    },
    async addCourts(count: number) {
      await service.manager.addCourts(count);
      return state();
    },
    state,
    async destroy() {
      service.disableAutosave();
      await service.destroy();
    },
    async stored(id: string) {
      return (await db.getTransactions(id)).map((row) => ({
        number: row.number,
        name: row.name,
        user: row.sync.userId,
      }));
    },
    failSaves(count: number) {
      failures = count;
    },
    isMainTab: () => election.isMainTab(),

    // Synchronisation (pages opened with ?backend=).
    machineId: () => appState.machineId() ?? '',
    /** Signs in with a token of the online service (null signs out). */
    async signIn(id: string | null, token: string | null, overridden = false) {
      session.token = token;
      session.overridden = overridden;
      await this.setUser(id);
    },
    syncState: () => ({
      isSyncing: syncState.isSyncing(),
      lastFullSync: syncState.lastFullSync()?.getTime() ?? null,
      lastFastSync: syncState.lastFastSync()?.getTime() ?? null,
      online: online.isOnline(),
      timeDelta: clock.timeDelta,
    }),
    /** Runs a synchronisation; answers the failure's name and text instead of failing. */
    async performSync(tournamentId?: string) {
      try {
        await (tournamentId ? fullSync.syncTournament(tournamentId) : fullSync.performSync());
        return null;
      } catch (error) {
        const e = error as { name?: string; message?: string; status?: number };
        return { name: e.name, message: e.message, status: e.status ?? null };
      }
    },
    /** Every stored row of the tournament, deleted ones too, in index order. */
    async allRows(id: string) {
      return (await db.getTransactions(id, { includeDeleted: true })).map((row) => ({
        _id: row._id,
        number: row.number,
        internalId: row.internalId,
        basedOn: row.basedOn,
        deleted: row.sync.deleted,
        machineId: row.sync.machineId,
        timestamp: row.timestamp,
      }));
    },
    tournamentIds: async () => (await db.listTournamentMeta()).map((meta) => meta._id),
    pendingConflict: () => conflicts.pending?.tournamentId ?? null,
    keepPath: (internalIds: string[]) => conflicts.keep(internalIds),
    /** Deletes the tournament as the tournament list does, which then asks for its synchronisation. */
    async deleteTournament(id: string) {
      await db.deleteAllTransactions(id);
      await db.deleteTournamentMeta(id);
      syncState.triggerFullTournamentSync(id);
    },
    /** Stores a benchmark log (handed over by the benchmark script) as this user's tournament `id`. */
    async seedBenchLog(id: string, transactions: Transaction[]) {
      const rows: StoredTransaction[] = transactions.map((t) => ({
        ...t,
        tournamentId: id,
        _id: `${id}:${String(t.number).padStart(10, '0')}:${t.internalId}`,
        changes: t.changes.map((c) => JSON.parse(JSON.stringify(c).split(t.tournamentId).join(id))),
        _rev: TournamentDbService.createRevision(),
        sync: { timestamp: Date.now(), deleted: 0, userId: db.currentUserId, machineId: appState.machineId() ?? '' },
      }));
      await db.saveAllTransactionsFromSync(rows);
      return rows.length;
    },
    /** Times one synchronisation inside the page. */
    async timedSync(tournamentId?: string) {
      const started = performance.now();
      const error = await this.performSync(tournamentId);
      return { ms: performance.now() - started, error };
    },
    transactionCount: (id: string) => db.getTransactionCount(id),
    isMain: () => election.isMain() ?? null,
    tabId: () => election.tabId,

    /**
     * Stores a benchmark log (the transactions the engine's native log generator wrote, handed
     * over by the benchmark script) and opens it `runs` times with the loader.
     */
    async bench(transactions: Transaction[], runs: number) {
      const id = 'zel:benchOpenLog01';
      const rows: StoredTransaction[] = transactions.map((t) => ({
        ...t,
        tournamentId: id,
        _id: `${id}:${String(t.number).padStart(10, '0')}:${t.internalId}`,
        changes: t.changes.map((c) => JSON.parse(JSON.stringify(c).split(t.tournamentId).join(id))),
        _rev: TournamentDbService.createRevision(),
        sync: { timestamp: Date.now(), deleted: 0, userId: db.currentUserId, machineId: 'bench' },
      }));
      const storeStarted = performance.now();
      await db.saveAllTransactionsFromSync(rows);
      const storeMs = performance.now() - storeStarted;
      const results = [];
      for (let i = 0; i < runs + 1; ++i) {
        const started = performance.now();
        const loaded = await loader.loadTournament(id);
        const total = performance.now() - started;
        const lastNumber = loaded.persistence.changeHandler.lastTransactionNumber;
        loaded.destroy();
        if (i > 0) results.push({ total, ...loader.lastLoadTimings!, lastNumber });
      }
      return { count: rows.length, storeMs, results };
    },
  };
}

declare global {
  interface Window {
    __zelHarness?: ReturnType<typeof driver>;
  }
}

bootstrapApplication(HarnessRoot, {
  providers: [
    provideZonelessChangeDetection(),
    provideRouter([{ path: '**', children: [] }]),
    {
      provide: StorageAppConfig,
      useValue: {
        getSport: () => query.get('sport') ?? 'table_soccer',
        getBackendUrl: () => backend ?? location.origin,
        getAppVersion: () => '0.0.0+harness',
        getFeatureFlags: () => ({ syncEnabled: backend !== null && !socketOff }),
      },
    },
    { provide: StorageAuth, useValue: { user$ } },
    provideHttpClient(withInterceptors([tokenInterceptor])),
    { provide: SyncSession, useExisting: HarnessSession },
    { provide: ConflictResolutionPort, useExisting: HarnessConflicts },
    ...provideStorageSync(),
    { provide: ConfirmationPort, useExisting: HarnessConfirmation },
    { provide: AppReloader, useValue: { reload: () => window.__zelHarness && window.__zelHarness.reloads.count++ } },
    provideAppInitializer(async () => {
      const injector = inject(Injector);
      await loadEngine(engineModuleFactory, { wasmUrl: 'engine/zel-engine.wasm' });
      // A page that synchronises is one machine: it has its machine id from the start.
      if (backend !== null) {
        injector.get(AppStateService).markApplicationReady();
        keepSummaries(injector);
      }
      window.__zelHarness = runInInjectionContext(injector, driver);
    }),
  ],
}).catch((error) => console.error(error));
