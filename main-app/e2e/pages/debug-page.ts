// Test page of the debug dialogs: the storage services over the browser's IndexedDB and the
// engine, a swiss tournament played through the tournament service, and a driver on
// `window.__debugPage` that opens the dialogs. Bundled by the browser test (no CLI build).
import '@angular/compiler';
import { Component, provideZonelessChangeDetection } from '@angular/core';
import { provideHttpClient } from '@angular/common/http';
import { createApplication } from '@angular/platform-browser';
import { provideRouter } from '@angular/router';
import { BehaviorSubject } from 'rxjs';

import { buildDefaultStageOptions, loadEngine, type TournamentId } from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import { AppDebugService, openTournamentDbDialog, openTournamentListDebugDialog } from '../../features/print';
import { StorageAppConfig, StorageAuth, TournamentDbService, TournamentService } from '../../storage';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { TranslateService, provideTranslateService } from '@ngx-translate/core';
import { pageKitPorts } from './page-kit-ports';

@Component({ selector: 'debug-empty', template: '' })
class EmptyPage {}

declare global {
  interface Window {
    __debugPage?: Awaited<ReturnType<typeof start>>;
    __debugPageError?: string;
  }
}

async function start() {
  const wasmBinary = new Uint8Array(await (await fetch('/zel-engine.wasm')).arrayBuffer());
  await loadEngine(engineModuleFactory, { wasmBinary } as never);
  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      provideTranslateService({ fallbackLang: 'en' }),
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      ...pageKitPorts(),
      provideRouter([{ path: '**', component: EmptyPage }]),
      provideHttpClient(),
      {
        provide: StorageAppConfig,
        useValue: {
          getSport: () => 'table_soccer',
          getBackendUrl: () => location.origin,
          getAppVersion: () => '3.0.0+9',
        },
      },
      { provide: StorageAuth, useValue: { user$: new BehaviorSubject(null) } },
    ],
  });
  const injector = app.injector;
  const translate = injector.get(TranslateService);
  translate.setTranslation('en', await (await fetch('/shared-en.json')).json());
  translate.use('en');
  const tournaments = injector.get(TournamentService);
  const db = injector.get(TournamentDbService);
  await db.initializeDatabases();

  return {
    /** A swiss tournament of `players` entries on `courts` courts, its first round on the courts. */
    async seedSwiss(id: string, players: number, courts: number): Promise<void> {
      await tournaments.newTournament({ id });
      tournaments.enableAutosave();
      const m = tournaments.manager;
      await m.updateTournament({ name: 'Debug Cup' });
      await m.prepareForCheckIn(courts);
      const discipline = (await m.addDisciplineWithStage(
        'Open Singles',
        'OS',
        'Swiss',
        'single',
        'swiss',
        buildDefaultStageOptions({}),
        {},
      )) as { _id: string };
      const stageId = tournaments.reader.stagesByDiscipline(discipline._id)[0]._id;
      const entries = Array.from({ length: players }, (_, i) => ({
        _id: `pl${String(i).padStart(2, '0')}`,
        type: 'player' as const,
        firstName: `Player${String(i).padStart(2, '0')}`,
        lastName: 'Test',
      }));
      await m.addEntriesToDiscipline(entries, discipline._id);
      await m.startStages([stageId], { skipGroupCreation: true });
      await tournaments.persistTournament();
    },
    async open(id: TournamentId): Promise<void> {
      await tournaments.loadTournament(id);
      tournaments.enableAutosave();
    },
    openDbDialog: () => openTournamentDbDialog(injector),
    openListDialog: () => openTournamentListDebugDialog(injector),
    async persist(): Promise<void> {
      await tournaments.persistTournament();
    },
    async state() {
      const reader = tournaments.reader;
      const id = reader.tournamentId();
      await tournaments.persistTournament();
      const stored = await db.getTransactions(id);
      return {
        /** The number of the newest stored transaction. */
        lastNumber: stored[stored.length - 1]?.number ?? -1,
        active: reader.activeMatchesByTournament(id).length,
        /** Matches with a saved result. */
        withResult: reader
          .stagesByTournament(id)
          .flatMap((s) => reader.matchesByStage(s._id))
          .filter((match) => (match.encounters?.length ?? 0) > 0).length,
      };
    },
    storedCount: async (id: TournamentId) => (await db.getTransactions(id)).length,
    async deleteTournament(id: TournamentId): Promise<void> {
      await db.deleteAllTransactions(id);
      await db.deleteTournamentMeta(id).catch(() => undefined);
    },
    removed: async () => (await injector.get(AppDebugService).getRemovedTournaments()).map((t) => t.tournamentId),
  };
}

start()
  .then((driver) => (window.__debugPage = driver))
  .catch((error) => (window.__debugPageError = String(error?.stack ?? error)));
