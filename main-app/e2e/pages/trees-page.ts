// Test page of the knock-out trees: knock-out trees and a poule bracket of a tournament built
// in the page over the engine, drawn with the kit's providers. Bundled by the browser test (no
// CLI build); `window.treesClicked` collects the matches clicked, `window.treesColors` paints the
// page in an edition's colours as the app's theme does.
import '@angular/compiler';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  inject,
  provideZonelessChangeDetection,
  signal,
} from '@angular/core';
import { provideHttpClient } from '@angular/common/http';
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
  type Match,
  type TournamentModeId,
  type TournamentStreams,
} from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';
import { EliminationTreeComponent, EliminationTreeOptions } from '../../features/display';
import { EliminationViewComponent, PouleViewComponent } from '../../features/stages';
import { MESSAGE_FORMAT_OPTIONS, ThemeService, type AppThemeColors } from '../../shell';
import { TournamentServiceBase } from '../../storage';
import { provideEntryNameTemplate } from '../../ui-kit';
import { PageEntryNames } from './page-entry-names';
import { pageKitPorts } from './page-kit-ports';

declare global {
  interface Window {
    treesClicked?: string[];
    treesColors?: (colors: AppThemeColors) => void;
    __treesPageError?: string;
  }
}

/** The theme follows the `zel-dark` class of the document element, which the test switches. */

const TOURNAMENT = 'zel:trees-page';
/** The page's own tournament, built once when the page opens. */
class TreesTournament extends TournamentServiceBase {
  readonly currentTournamentId$ = new BehaviorSubject(TOURNAMENT);
  readonly tournamentDestroyed$ = new Subject<string>();
  readonly store = new TournamentRepos(TOURNAMENT, true);
  readonly persistence = new PersistenceService(this.store, { manualMode: true });
  readonly manager = new TournamentManager(TOURNAMENT, this.persistence);
  readonly reader = this.persistence.reader;
  readonly streams: TournamentStreams = engineTournamentStreams(this.store.handle, this.reader);
  private players = 0;

  async discipline(name: string, mode: TournamentModeId, count: number) {
    const d = await this.manager.addDisciplineWithStage(
      name,
      name.slice(0, 1),
      'Knock-out',
      'single',
      mode,
      { ...buildDefaultStageOptions(), eliminationThirdPlace: true },
      {},
    );
    const first = this.players;
    this.players += count;
    const list = Array.from({ length: count }, (_, i) => ({
      _id: `p${first + i + 1}`,
      type: 'player' as const,
      firstName: ['Anna', 'Ben', 'Cleo', 'Dan', 'Eva', 'Finn', 'Gina', 'Hugo'][(first + i) % 8],
      lastName: `Player ${first + i + 1}`,
    }));
    await this.manager.addEntriesToDiscipline(list, d._id);
    const stageId = this.reader.stagesByDiscipline(d._id)[0]._id;
    return { disciplineId: d._id, stageId, players: list };
  }

  /** A started knock-out stage whose first two matches are played. */
  async knockOut(name: string, mode: TournamentModeId, count: number): Promise<string> {
    const { stageId } = await this.discipline(name, mode, count);
    await this.manager.startStages([stageId]);
    const groupId = this.reader.groupsByStage(stageId)[0]._id;
    const first = this.reader.matchesByRound(this.reader.roundIdsByGroup(groupId)[0]).slice(0, 2);
    for (const match of first) {
      if (match.state === 'running') await this.manager.saveMatchResult(match._id, [[[7, 4]]], true);
    }
    return groupId;
  }

  async poule(): Promise<string> {
    const { disciplineId, stageId, players } = await this.discipline('Poules', 'poules', 4);
    const group = await this.manager.addGroup(disciplineId, stageId, 'A', buildDefaultStageOptions(), 'poules');
    await this.manager.assignEntriesToGroup(
      players.map((p) => p._id),
      stageId,
      group._id,
    );
    await this.manager.startStages([stageId], { skipGroupCreation: true });
    return group._id;
  }

  destroy(): void {
    this.streams.destroy();
    this.persistence.destroy();
    this.store.destroy();
  }
}

@Component({
  selector: 'zel-trees-page',
  imports: [EliminationTreeComponent, EliminationViewComponent, PouleViewComponent],
  providers: [
    { provide: TreesTournament, useFactory: () => new TreesTournament() },
    { provide: TournamentServiceBase, useExisting: TreesTournament },
    provideEntryNameTemplate(PageEntryNames),
  ],
  host: { 'data-testid': 'zel-trees' },
  template: `
    @if (groups(); as g) {
      <section data-testid="single">
        <app-elimination [groupId]="g.single" (matchClicked)="clicked($event)" />
      </section>
      <section data-testid="centered">
        <zel-elimination-tree [matches]="g.centered" [options]="centeredOptions" />
      </section>
      <section data-testid="double">
        <app-elimination [groupId]="g.double" (matchClicked)="clicked($event)" />
      </section>
      <section data-testid="poule">
        <app-poule-view [groupId]="g.poule" (matchClicked)="clicked($event)" />
      </section>
    }
  `,
  styles: `
    :host {
      display: block;
      padding: 16px;
      background: var(--background-bg-default);
    }
    section {
      display: block;
      width: fit-content;
      max-width: 100%;
      margin-bottom: 24px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class TreesPage {
  protected readonly groups = signal<{ single: string; centered: Match[][]; double: string; poule: string } | null>(
    null,
  );
  protected readonly centeredOptions = new EliminationTreeOptions({
    boxWidth: 248,
    boxHeight: 94,
    columnGap: 81,
    rowGap: 8,
    labelGap: 10,
    labelHeight: 32,
    paddingTopBottom: 10,
    paddingLeftRight: 10,
    labelTopPosition: false,
    fixedWidth: true,
    centered: true,
    thirdPlaceMatch: true,
  });

  constructor() {
    const tournament = inject(TreesTournament);
    inject(DestroyRef).onDestroy(() => tournament.destroy());
    void this.build(tournament);
  }

  private async build(t: TreesTournament): Promise<void> {
    await t.manager.createTournament('table_soccer', { name: 'Trees' });
    await t.manager.prepareForCheckIn(8);
    const single = await t.knockOut('Open', 'elimination', 8);
    const centred = await t.knockOut('Juniors', 'elimination', 16);
    const double = await t.knockOut('Doubles', 'double_elimination', 8);
    const poule = await t.poule();
    const centered = t.reader.roundIdsByGroup(centred).map((id) => t.reader.matchesByRound(id));
    this.groups.set({ single, centered, double, poule });
  }

  protected clicked(matchId: string): void {
    (window.treesClicked ??= []).push(matchId);
  }
}

async function start(): Promise<void> {
  const wasmBinary = new Uint8Array(await (await fetch('/zel-engine.wasm')).arrayBuffer());
  await loadEngine(engineModuleFactory, { wasmBinary } as never);
  const app = await createApplication({
    providers: [
      provideZonelessChangeDetection(),
      // The application's ICU compiler: the texts hold plural and select forms.
      provideTranslateService({
        fallbackLang: 'en',
        compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler },
      }),
      { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
      { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
      ...pageKitPorts(),
      provideRouter([]),
      provideHttpClient(),
    ],
  });
  const translate = app.injector.get(TranslateService);
  translate.setTranslation('en', await (await fetch('/shared-en.json')).json());
  translate.use('en');
  const theme = app.injector.get(ThemeService);
  window.treesColors = (colors) => theme.setPrimaryColors(colors);
  app.bootstrap(TreesPage);
}

start().catch((error) => (window.__treesPageError = String(error?.stack ?? error)));
