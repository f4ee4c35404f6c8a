// Test page of the create-elimination page: a finished 32-player swiss stage built in the page
// over the engine, the page drawn with the kit's providers. Bundled by the browser test (no CLI
// build); `window.stagesNavigated` collects where the page sent the organiser, and
// `window.stagesGroups` reads the groups of the discipline's stages.
import '@angular/compiler';
import { provideHttpClient } from '@angular/common/http';
import { ChangeDetectionStrategy, Component, provideZonelessChangeDetection, signal } from '@angular/core';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { createApplication } from '@angular/platform-browser';
import { provideRouter } from '@angular/router';
import { TranslateCompiler, TranslateService, provideTranslateService } from '@ngx-translate/core';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';
import { BehaviorSubject, Subject } from 'rxjs';

import {
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  engineTournamentStreams,
  loadEngine,
  type TournamentStreams,
} from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import { CreateEliminationComponent, StageSetupPort } from '../../features/stages';
import { MatchSettingsSummaryComponent } from '../../features/tournament-list/match-settings/match-settings-summary.component';
import { AppConfigService, MESSAGE_FORMAT_OPTIONS } from '../../shell';
import { TournamentService, TournamentServiceBase } from '../../storage';
import { provideEntryNameTemplate } from '../../ui-kit';
import { PageEntryNames } from './page-entry-names';
import { pageKitPorts } from './page-kit-ports';

declare global {
  interface Window {
    stagesNavigated?: string[][];
    stagesGroups?: () => string[][];
    __stagesPageError?: string;
  }
}

const TOURNAMENT = 'zel:stages-page';

/** The page's own tournament with the parts of the tournament service the stage pages call. */
class StagesTournament extends TournamentServiceBase {
  readonly currentTournamentId$ = new BehaviorSubject(TOURNAMENT);
  readonly tournamentDestroyed$ = new Subject<string>();
  readonly store = new TournamentRepos(TOURNAMENT, true);
  readonly persistence = new PersistenceService(this.store, { manualMode: true });
  readonly manager = new TournamentManager(TOURNAMENT, this.persistence);
  readonly reader = this.persistence.reader;
  readonly streams: TournamentStreams = engineTournamentStreams(this.store.handle, this.reader);
  readonly navigate = {
    toDisciplineMain: async (disciplineId: string, stageId: string) => {
      (window.stagesNavigated ??= []).push([disciplineId, stageId]);
      return true;
    },
  };
  /** The service's start of chosen stages, for a tournament without a series wizard. */
  async startChosenStages(stageIds: string[], options: { skipGroupCreation?: boolean } = {}) {
    await this.startStages(stageIds, options);
  }
  async startStages(stageIds: string[], options: { skipGroupCreation?: boolean } = {}) {
    await this.manager.startStages(stageIds, { skipGroupCreation: options.skipGroupCreation ?? false });
  }
  checkPrerequisitesForNextStage(stageId: string) {
    return this.manager.checkPrerequisitesForNextStage(stageId);
  }
  async finishCheckInForStage(stageId: string) {
    await this.manager.startStages([stageId]);
  }
}

/** Made once the engine is loaded. */
let tournament: StagesTournament;

const STANDINGS = {
  columns: [{ _id: 'matchesWon', visible: true, sort: true }],
  direction: 'rtl',
  hidePaused: false,
  hideRemoved: true,
};

@Component({
  selector: 'zel-stages-page',
  imports: [CreateEliminationComponent],
  providers: [
    { provide: TournamentServiceBase, useFactory: () => tournament },
    { provide: TournamentService, useFactory: () => tournament },
    provideEntryNameTemplate(PageEntryNames),
    // As on the discipline page: the trees' match settings summary opens the match settings dialog.
    {
      provide: StageSetupPort,
      useValue: { matchSettingsSummary: MatchSettingsSummaryComponent, getBeforeEliminationHook: () => undefined },
    },
  ],
  template: `
    @if (stageId(); as id) {
      <app-create-elimination data-testid="create-elimination-page" [stageId]="id" />
    }
  `,
  styles: `
    :host {
      display: block;
      height: 100vh;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class StagesPage {
  protected readonly stageId = signal('');

  constructor() {
    void this.build();
  }

  /** A 32-player swiss of three played rounds. */
  private async build(): Promise<void> {
    const m = tournament.manager;
    await m.createTournament('table_soccer', { name: 'Stages' });
    await m.prepareForCheckIn(8);
    const d = await m.addDisciplineWithStage('Open', 'O', 'Swiss', 'single', 'swiss', buildDefaultStageOptions(), {});
    const players = Array.from({ length: 32 }, (_, i) => ({
      _id: `p${i + 1}`,
      type: 'player' as const,
      firstName: 'Player',
      lastName: `${i + 1}`,
    }));
    await m.addEntriesToDiscipline(players, d._id);
    const stageId = tournament.reader.stagesByDiscipline(d._id)[0]._id;
    await m.startStages([stageId]);
    const groupId = tournament.reader.groupsByStage(stageId)[0]._id;
    for (let round = 0; round < 3; round++) {
      if (round > 0) await m.newRound(stageId);
      const roundIds = tournament.reader.roundIdsByGroup(groupId);
      const latest = tournament.reader.roundById(roundIds[roundIds.length - 1]);
      for (const match of tournament.reader.matchesByRound(latest._id))
        if (match.entries.length === 2) await m.saveMatchResult(match._id, [[[7, (match.order % 6) + 1]]], true);
    }
    tournament.persistence.createTransaction();
    window.stagesGroups = () =>
      tournament.reader
        .stagesByDiscipline(d._id)
        .map((stage) => tournament.reader.groupsByStage(stage._id).map((g) => `${stage.state}:${g.name}`));
    this.stageId.set(stageId);
  }
}

async function start(): Promise<void> {
  const wasmBinary = new Uint8Array(await (await fetch('/zel-engine.wasm')).arrayBuffer());
  await loadEngine(engineModuleFactory, { wasmBinary } as never);
  tournament = new StagesTournament();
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
      // In the root injector, as in the app: dialogs are created there.
      {
        provide: AppConfigService,
        useValue: { getStandingsConfig: () => structuredClone(STANDINGS), getFeatureFlags: () => ({}) },
      },
      provideRouter([]),
      provideHttpClient(),
    ],
  });
  const translate = app.injector.get(TranslateService);
  const texts = await Promise.all(
    ['shared', 'tournament-setup'].map(async (ns) => (await fetch(`/${ns}-en.json`)).json()),
  );
  translate.setTranslation('en', Object.assign({}, ...texts));
  translate.use('en');
  app.bootstrap(StagesPage);
}

start().catch((error) => (window.__stagesPageError = String(error?.stack ?? error)));
