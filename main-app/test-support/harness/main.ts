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
import { bootstrapApplication } from '@angular/platform-browser';
import { provideRouter } from '@angular/router';
import { BehaviorSubject } from 'rxjs';

import { loadEngine, type Transaction } from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import {
  AppReloader,
  ConfirmationPort,
  StorageAppConfig,
  StorageAuth,
  TabMasterElectionService,
  TournamentDbService,
  TournamentLoaderService,
  TournamentService,
  type ConfirmationDialogData,
  type StorageUser,
  type StoredTransaction,
} from '../../storage';

const query = new URLSearchParams(location.search);
const user$ = new BehaviorSubject<StorageUser | null>(query.get('user') ? { _id: query.get('user')! } : null);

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

/** What the browser tests call. */
function driver() {
  const service = inject(TournamentService);
  const db = inject(TournamentDbService);
  const loader = inject(TournamentLoaderService);
  const election = inject(TabMasterElectionService);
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
        getBackendUrl: () => location.origin,
        getAppVersion: () => '0.0.0+harness',
      },
    },
    { provide: StorageAuth, useValue: { user$ } },
    { provide: ConfirmationPort, useExisting: HarnessConfirmation },
    { provide: AppReloader, useValue: { reload: () => window.__zelHarness && window.__zelHarness.reloads.count++ } },
    provideAppInitializer(async () => {
      const injector = inject(Injector);
      await loadEngine(engineModuleFactory, { wasmUrl: 'engine/zel-engine.wasm' });
      window.__zelHarness = runInInjectionContext(injector, driver);
    }),
  ],
}).catch((error) => console.error(error));
