// Test page of the entry list import: a tournament with one singles discipline built in the
// page over the engine, the player databases given by /input.json, and a button that opens the
// import dialog through its launcher; the discipline's entries are listed with the reader once
// the launcher has stored them. Bundled by the browser test and the benchmark (no CLI build).
import '@angular/compiler';
import { ChangeDetectionStrategy, Component, inject, provideZonelessChangeDetection, signal } from '@angular/core';
import { provideHttpClient } from '@angular/common/http';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { createApplication } from '@angular/platform-browser';
import { provideRouter } from '@angular/router';
import { TranslateCompiler, TranslateService, provideTranslateService } from '@ngx-translate/core';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';
import { BehaviorSubject, Subject } from 'rxjs';

import {
  AppLogger,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  loadEngine,
} from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import { EntryImportDialogLauncher } from '../../features/check-in/import';
import {
  CommandSearchItem,
  DbPlayerSearchService,
  createSearchSource,
  PlayerDbLoaderService,
  UserSettingsService,
  type DBPlayer,
  type SearchPlayer,
} from '../../players';
import { MESSAGE_FORMAT_OPTIONS } from '../../shell';
import { TournamentService } from '../../storage';
import { pageKitPorts } from './page-kit-ports';

export interface ImportPageInput {
  /** The federation database's players, with their national ids. */
  players: Array<{ _id: string; firstName: string; lastName: string; nationalId?: string }>;
}

declare global {
  interface Window {
    __importPageError?: string;
    __importPageReady?: boolean;
    /** Set when the launcher has finished: whether it stored entries. */
    __importStored?: boolean;
  }
}

const FED = 'playerdb-table_soccer-ravk';
const TOURNAMENT = 'zel:import-page';

/** The open tournament as the dialog and the launcher see it. */
class PageTournament {
  readonly store = new TournamentRepos(TOURNAMENT, false);
  readonly persistence = new PersistenceService(this.store, { manualMode: true });
  readonly manager = new TournamentManager(TOURNAMENT, this.persistence);
  readonly reader = this.persistence.reader;
  readonly tournamentId = TOURNAMENT;
  readonly currentTournamentId$ = new BehaviorSubject(TOURNAMENT);
  readonly tournamentDestroyed$ = new Subject<string>();
  disciplineId = '';

  async build(): Promise<void> {
    await this.manager.createTournament('table_soccer', { name: 'Import' });
    await this.manager.prepareForCheckIn(4);
    const d = await this.manager.addDisciplineWithStage(
      'Singles',
      'S',
      'Round 1',
      'single',
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    this.disciplineId = d._id;
  }
}

@Component({
  selector: 'zel-import-page',
  template: `
    <button type="button" data-testid="open-import" (click)="open()">Import</button>
    <ol data-testid="listed-entries">
      @for (name of listed(); track $index) {
        <li>{{ name }}</li>
      }
    </ol>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class ImportPage {
  private readonly launcher = inject(EntryImportDialogLauncher);
  private readonly tournament = inject(TournamentService) as unknown as PageTournament;
  protected readonly listed = signal<string[]>([]);

  protected async open(): Promise<void> {
    const stored = await this.launcher.open('check-in');
    const { reader, disciplineId } = this.tournament;
    this.listed.set(
      reader
        .entriesByDiscipline(disciplineId)
        .map((e) => (e.type === 'player' ? `${e.firstName} ${e.lastName}` : String(e.name ?? ''))),
    );
    window.__importStored = stored;
  }
}

async function start(): Promise<void> {
  AppLogger.setLogLevel('warn');
  const wasmBinary = new Uint8Array(await (await fetch('/zel-engine.wasm')).arrayBuffer());
  await loadEngine(engineModuleFactory, { wasmBinary } as never);
  const input = (await (await fetch('/input.json')).json()) as ImportPageInput;
  const records = new Map<string, DBPlayer>(input.players.map((p) => [p._id, { ...p, source: FED }]));
  const players: SearchPlayer[] = input.players.map((p) => ({
    _id: p._id,
    firstName: p.firstName,
    lastName: p.lastName,
    categories: [],
    type: 'player',
    source: FED,
  }));
  const tournament = new PageTournament();
  await tournament.build();

  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      provideTranslateService({
        fallbackLang: 'en',
        compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler },
      }),
      { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      ...pageKitPorts(),
      { provide: TournamentService, useValue: tournament },
      { provide: UserSettingsService, useValue: { enabledPlayerDBs: signal([FED]) } },
      {
        provide: PlayerDbLoaderService,
        useValue: {
          players$: new BehaviorSubject(players),
          load: async () => players,
          getPlayer: (_source: string, id: string) => records.get(id),
        },
      },
      {
        provide: DbPlayerSearchService,
        useValue: {
          source: signal(createSearchSource({ id: 'db-players', items: [] })),
          loaded: signal(true),
          noDatabaseCommand: CommandSearchItem.fromData('no-database', 'link_off', 'Without Database', 'muted'),
        },
      },
      provideRouter([]),
      provideHttpClient(),
    ],
  });
  const translate = app.injector.get(TranslateService);
  const texts = await Promise.all(['shared', 'check-in'].map(async (ns) => (await fetch(`/${ns}-en.json`)).json()));
  translate.setTranslation('en', Object.assign({}, ...texts));
  translate.use('en');
  app.bootstrap(ImportPage);
  window.__importPageReady = true;
}

start().catch((error) => (window.__importPageError = String(error?.stack ?? error)));
