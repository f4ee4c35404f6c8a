import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ErrorHandler,
  Injectable,
  computed,
  inject,
  signal,
} from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';

import { AppLogger, type Stage, type StageId } from '@zel/engine';

import { RouterStateService, TournamentService, type DisciplineView, type RouterState } from '../../../storage';
import { ZelWindowTab, ZelWindowTabs, disciplineDisplayName } from '../../../ui-kit';
import { CreateEliminationComponent, CreatePoulesComponent, EditGroupsComponent, StageSetupPort } from '../../stages';
import { MatchSettingsSummaryComponent } from '../match-settings/match-settings-summary.component';
import { WizzardService } from '../wizzard/wizzard.service';
import { getViewFromStage, windowTabName } from './discipline-views';
import { MainComponent } from './main.component';

export interface DisciplineStageState {
  disciplineId: string;
  stageId: StageId;
  view: DisciplineView;
}

/**
 * The tournament setup's side of the stage preparation pages: the wizards' hook and the match
 * settings summary. Its own factory: without it the port's root factory (no summary) is used.
 */
@Injectable()
class TournamentStageSetup extends StageSetupPort {
  private readonly wizzards = inject(WizzardService);
  readonly matchSettingsSummary = MatchSettingsSummaryComponent;
  getBeforeEliminationHook(name: string | undefined | null) {
    return this.wizzards.getBeforeEliminationHook(name);
  }
}

/** The running stages of a tournament, one window tab each, and the chosen stage's view. */
@Component({
  selector: 'app-discipline',
  imports: [
    CreateEliminationComponent,
    CreatePoulesComponent,
    EditGroupsComponent,
    MainComponent,
    ZelWindowTab,
    ZelWindowTabs,
  ],
  providers: [{ provide: StageSetupPort, useClass: TournamentStageSetup }],
  host: { class: 'app-discipline' },
  template: `
    @if (activeStages().length > 1) {
      <zel-window-tabs
        [selectedIndex]="selectedTab()"
        (selectedIndexChange)="onDisciplineClick($event)"
        data-testid="window-tabs"
      >
        @for (tab of tabs(); track tab.stage._id) {
          @if (tab.separator) {
            <span class="separator"></span>
          }
          <zel-window-tab [class.finished]="tab.finished" [attr.data-stage-id]="tab.stage._id">{{
            tab.name
          }}</zel-window-tab>
        }
      </zel-window-tabs>
    }
    @for (stage of shownStages(); track stage._id) {
      @if (disciplineState()[stage._id]; as state) {
        <div class="content" [hidden]="stage._id !== currentStageId()" [attr.data-content-stage]="stage._id">
          @switch (state.view) {
            @case ('main') {
              <app-main [tournamentId]="tournamentId" [disciplineId]="state.disciplineId" [stageId]="stage._id" />
            }
            @case ('create-elimination') {
              <app-create-elimination [tournamentId]="tournamentId" [stageId]="stage._id" />
            }
            @case ('create-poules') {
              <app-create-poules [tournamentId]="tournamentId" [stageId]="stage._id" />
            }
            @case ('edit-groups') {
              <app-edit-groups
                [tournamentId]="tournamentId"
                [disciplineId]="state.disciplineId"
                [stageId]="stage._id"
              />
            }
          }
        </div>
      }
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      height: 100%;
      min-height: 0;
    }
    .content {
      flex: 1;
      min-height: 0;
    }
    .content[hidden] {
      display: none;
    }
    .separator {
      width: 1px;
      align-self: stretch;
      margin: 8px 4px;
      background: var(--foreground-fg-lines-darker, #ccc);
    }
    zel-window-tab.finished {
      opacity: 0.6;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisciplineComponent {
  private readonly logger = AppLogger.get('DisciplineComponent');
  private readonly tournament = inject(TournamentService);
  private readonly errors = inject(ErrorHandler);
  protected readonly tournamentId = this.tournament.reader.tournamentId();

  private readonly tournamentRecord = toSignal(this.tournament.streams.tournament(this.tournamentId), {
    initialValue: this.tournament.reader.tournamentById(this.tournamentId),
  });
  private readonly finishedTournament = computed(() => this.tournamentRecord().state === 'finished');
  readonly activeStages = toSignal(
    this.tournament.streams.activeStages(this.tournamentId, { finishedDisciplinesLast: true }),
    { initialValue: [] as Stage[] },
  );
  readonly additionalStage = signal<Stage | null>(null);
  readonly allStages = computed(() => {
    const extra = this.additionalStage();
    const active = this.orderedActive();
    return extra && !active.some((s) => s._id === extra._id) ? [...active, extra] : active;
  });
  readonly disciplineState = signal<Record<StageId, DisciplineStageState>>({});
  readonly currentStageId = signal<StageId | undefined>(undefined);
  readonly currentDisciplineId = signal<string | undefined>(undefined);
  /** Stages whose content was shown once: kept alive while hidden. */
  private readonly visited = signal<ReadonlySet<StageId>>(new Set());

  /** Finished disciplines' stages last, unless the tournament itself is finished. */
  private readonly orderedActive = computed(() => {
    this.activeStages();
    return this.tournament.reader.runningStagesByTournament(this.tournamentId, {
      finishedDisciplinesLast: !this.finishedTournament(),
    });
  });

  protected readonly tabs = computed(() => {
    const reader = this.tournament.reader;
    const finishedTournament = this.finishedTournament();
    let separated = false;
    return this.orderedActive().map((stage, i) => {
      const disciplines = reader.disciplinesByIds(stage.disciplineIds);
      const finished = !finishedTournament && disciplines.length > 0 && disciplines.every((d) => d.finished);
      const separator = finished && !separated && i > 0 && !finishedTournament;
      if (finished) separated = true;
      return { stage, finished, separator, name: windowTabName(disciplines, disciplineDisplayName) };
    });
  });

  readonly selectedTab = computed(() => {
    const stages = this.orderedActive();
    const byStage = stages.findIndex((s) => s._id === this.currentStageId());
    if (byStage >= 0) return byStage;
    const byDiscipline = stages.findIndex((s) => s.disciplineIds.includes(this.currentDisciplineId() ?? ''));
    return Math.max(0, byDiscipline);
  });

  protected readonly shownStages = computed(() => {
    const visited = this.visited();
    return this.allStages().filter((s) => visited.has(s._id));
  });

  constructor() {
    this.init();
    // a failure (an address naming a missing stage) goes to the global error handler
    const subscription = inject(RouterStateService).state$.subscribe((state) =>
      this.updateDisciplineState(state).catch((error: unknown) => this.errors.handleError(error)),
    );
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  /** Records each running discipline's latest stage with the view it shows. */
  init(): void {
    const reader = this.tournament.reader;
    const records: Record<StageId, DisciplineStageState> = {};
    for (const discipline of reader.runningDisciplinesByTournament(this.tournamentId)) {
      const stage = reader.latestStageOrNullByDiscipline(discipline._id);
      if (stage)
        records[stage._id] = { disciplineId: discipline._id, stageId: stage._id, view: getViewFromStage(stage) };
    }
    this.disciplineState.set(records);
  }

  /** Follows the address: corrects the view for the stage, remembers it, and redirects when corrected. */
  async updateDisciplineState(state: Pick<RouterState, 'params'>): Promise<void> {
    const disciplineId: string | undefined = state.params['disciplineId'];
    const stageId: string | undefined = state.params['stageId'];
    const requested: string | undefined = state.params['view'];
    if (!disciplineId) return;
    let view = requested as DisciplineView;
    if (stageId) {
      const stage = this.tournament.reader.stageById(stageId);
      view = getViewFromStage(stage, requested);
      if (!this.tournament.reader.runningStagesByTournament(this.tournamentId).some((s) => s._id === stageId))
        this.additionalStage.set(stage);
      this.disciplineState.update((records) => ({ ...records, [stageId]: { disciplineId, stageId, view } }));
    }
    if (stageId && view !== requested) {
      this.logger.info('redirect', stageId, requested, '->', view);
      await this.tournament.navigate.toDisciplineView(disciplineId, stageId, view);
      return;
    }
    this.currentStageId.set(stageId);
    this.currentDisciplineId.set(disciplineId);
    if (stageId) this.visited.update((set) => new Set([...set, stageId]));
  }

  /** Opens the tab's stage in the view last shown for it. */
  async onDisciplineClick(index: number): Promise<void> {
    const stage = this.orderedActive()[index];
    if (!stage) return;
    let record = this.disciplineState()[stage._id];
    if (!record) {
      record = { disciplineId: stage.disciplineIds[0], stageId: stage._id, view: getViewFromStage(stage) };
      this.disciplineState.update((records) => ({ ...records, [stage._id]: record! }));
    }
    await this.tournament.navigate.toDisciplineView(record.disciplineId, record.stageId, record.view);
  }
}
