// Benchmark page of the stage views: a 128-entry knock-out tree shown after selecting its group,
// and a 256-row standings table redrawn after a standings change, over a tournament built in the
// page with the engine and drawn with the window's own entry names. Bundled by
// bench/stages.bench.mjs; `window.benchTree` and `window.benchStandings` give one timing each in
// milliseconds, from the change to the painted frame that shows all of its result (the standings
// also from the first frame after the change).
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
import { engineModuleFactory } from '../engine/ts/src/module';
import { provideEntryNames } from '../features/check-in';
import { EliminationViewComponent, StandingsTableComponent } from '../features/stages';
import { MESSAGE_FORMAT_OPTIONS } from '../shell';
import { TournamentService, TournamentServiceBase } from '../storage';
import { pageKitPorts } from '../e2e/pages/page-kit-ports';

declare global {
  interface Window {
    benchTree?: () => Promise<number>;
    benchStandings?: () => Promise<{ fromChange: number; fromFrame: number }>;
    benchReady?: boolean;
    __stagesBenchError?: string;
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

@Component({
  selector: 'zel-stages-page',
  imports: [EliminationViewComponent, StandingsTableComponent],
  template: `
    @if (treeGroup()) {
      <app-elimination [groupId]="treeGroup()" />
    }
    @if (standingsStage()) {
      <app-standings-table [stageId]="standingsStage()" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
class StagesBenchPage {
  protected readonly treeGroup = signal('');
  protected readonly standingsStage = signal('');

  constructor() {
    void this.build();
  }

  private async build(): Promise<void> {
    const m = tournament.manager;
    await m.createTournament('table_soccer', { name: 'Bench' });
    await m.prepareForCheckIn(8);
    const knockOut = await this.discipline('KO', 'elimination', 128, 0);
    const swiss = await this.discipline('Swiss', 'swiss', 256, 128);
    const swissGroup = tournament.reader.groupsByStage(swiss)[0]._id;
    for (const match of tournament.reader.matchesByGroup(swissGroup))
      if (match.entries.length === 2) await m.saveMatchResult(match._id, [[[7, (match.order % 6) + 1]]], true);
    tournament.persistence.createTransaction();
    const treeGroup = tournament.reader.groupsByStage(knockOut)[0]._id;
    // What each view shows once it has settled, recorded before the timed runs: a run ends on the
    // first painted frame that shows all of it (every box, name and label; every row and cell).
    // Each case draws its view at the top of the page, as the stage page shows it: in view, so its
    // paint counts. Each is measured alone: the tree's runs are made without the standings table,
    // the table's without the tree.
    const treeText = () => document.querySelector('app-elimination')?.textContent ?? '';
    const treeBoxes = () => document.querySelectorAll('app-elimination zel-elimination-tree-box').length;
    const standingsText = () => document.querySelector('app-standings-table')?.textContent ?? '';
    this.treeGroup.set(treeGroup);
    await until(() => treeBoxes() >= 64);
    const tree = await settled(() => `${treeBoxes()}|${treeText()}`);
    window.benchTree = async () => {
      this.treeGroup.set('');
      this.standingsStage.set('');
      await until(() => treeBoxes() === 0 && standingsText() === '');
      await startPoint();
      const t0 = performance.now();
      performance.mark('tree-start');
      this.treeGroup.set(treeGroup);
      await until(() => `${treeBoxes()}|${treeText()}` === tree);
      performance.mark('tree-end');
      return performance.now() - t0;
    };

    const configs = [
      [
        { _id: 'matchesWon' as const, visible: true, sort: true },
        { _id: 'points' as const, visible: true, sort: true },
      ],
      [
        { _id: 'points' as const, visible: true, sort: true },
        { _id: 'matchesLost' as const, visible: true, sort: true },
      ],
    ];
    const change = async (index: number) => {
      await m.updateStandingsConfig(swiss, {
        columns: configs[index],
        direction: 'ltr',
        hidePaused: false,
        hideRemoved: true,
      });
      tournament.persistence.createTransaction();
    };
    const standingsAlone = async () => {
      if (!this.treeGroup() && this.standingsStage()) return;
      this.treeGroup.set('');
      this.standingsStage.set(swiss);
      await until(() => treeBoxes() === 0 && standingsText() !== '');
      await settled(standingsText);
    };
    await standingsAlone();
    const shown: string[] = [];
    for (const index of [0, 1]) {
      const before = standingsText();
      await change(index);
      await until(() => standingsText() !== before);
      shown.push(await settled(standingsText));
    }
    if (shown[0] === shown[1]) throw new Error('The two standings configurations look the same');
    let current = 1;
    window.benchStandings = async () => {
      await standingsAlone();
      await startPoint();
      current = 1 - current;
      // The first frame after the change begins at the next vsync, whatever the page does: its
      // time is what the frame callback is given, even when the callback runs late.
      let boundary: number | undefined;
      requestAnimationFrame((time) => (boundary = time));
      const t0 = performance.now();
      performance.mark('standings-start');
      await change(current);
      performance.mark('standings-changed');
      await until(() => standingsText() === shown[current]);
      performance.mark('standings-end');
      const end = performance.now();
      return { fromChange: end - t0, fromFrame: end - (boundary ?? t0) };
    };
    window.benchReady = true;
  }

  private async discipline(
    name: string,
    mode: 'elimination' | 'swiss',
    count: number,
    offset: number,
  ): Promise<string> {
    const m = tournament.manager;
    const d = await m.addDisciplineWithStage(name, name[0], name, 'single', mode, buildDefaultStageOptions(), {});
    const players = Array.from({ length: count }, (_, i) => ({
      _id: `p${offset + i + 1}`,
      type: 'player' as const,
      firstName: 'Player',
      lastName: `${offset + i + 1}`,
    }));
    await m.addEntriesToDiscipline(players, d._id);
    const stageId = tournament.reader.stagesByDiscipline(d._id)[0]._id;
    await m.startStages([stageId]);
    return stageId;
  }
}

/** After the next painted frame: a timeout queued in the frame's callback runs once the frame is drawn. */
const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve)));

/**
 * Where a timed run starts: once the page has drawn a few frames with nothing new (what the last
 * step left is done), at a random point of a frame, as a change made by the organiser comes.
 */
async function startPoint(): Promise<void> {
  for (let i = 0; i < 5; i++) await frame();
  await new Promise((resolve) => setTimeout(resolve, Math.random() * 16.7));
}

/** Resolves after the first painted frame in which the condition holds. */
async function until(condition: () => boolean): Promise<void> {
  for (let i = 0; !condition(); i++) {
    if (i === 2000) throw new Error('The page never showed what the bench waits for');
    await frame();
  }
}

/** The reading once it has stayed the same for ten painted frames. */
async function settled(read: () => string): Promise<string> {
  let last = read();
  for (let same = 0, i = 0; same < 10; i++) {
    if (i === 2000) throw new Error('The page never settled');
    await frame();
    const now = read();
    same = now === last ? same + 1 : 0;
    last = now;
  }
  return last;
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
      // The window's own entry names, as the organiser's window draws them.
      { provide: TournamentServiceBase, useFactory: () => tournament },
      { provide: TournamentService, useFactory: () => tournament },
      ...provideEntryNames(),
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
  app.bootstrap(StagesBenchPage);
}

start().catch((error) => (window.__stagesBenchError = String(error?.stack ?? error)));
