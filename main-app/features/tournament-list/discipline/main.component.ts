import { ChangeDetectionStrategy, Component, computed, effect, inject, input, signal, untracked } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe } from '@ngx-translate/core';
import { catchError, combineLatest, map, of, switchMap } from 'rxjs';

import { AppLogger, QualificationSeeder, lookupModeConfig, type Group, type Stage, type StageId } from '@zel/engine';

import { AppConfigService, ZelHeaderComponent } from '../../../shell';
import { ConfirmationPort, TournamentService } from '../../../storage';
import {
  ZelButton,
  ZelDropdownButton,
  ZelHeaderActions,
  ZelIcon,
  ZelIconButton,
  ZelSnackBar,
  ZelTab,
  ZelTabs,
  ZelViewSwitcher,
  disciplineDisplayName,
  type DropdownItem,
} from '../../../ui-kit';
import {
  CmdKButtonComponent,
  CmdKShortcutDirective,
  SnackbarTournamentFinishedComponent,
  TournamentOverflowMenuComponent,
} from '../../matches';
import {
  EliminationViewComponent,
  MatchResultDialogPort,
  PouleViewComponent,
  RoundListComponent,
  StandingsSettingDialogComponent,
  StandingsTableComponent,
} from '../../stages';
import { ViewStateStore, type TreeViewState } from '../tournament/view-state.store';
import {
  deletedStageKinds,
  lastStageLabels,
  newRoundButtonEnabled,
  previousStageLabel,
  stageKind,
  stageNotice,
  type StageNotice,
} from './discipline-views';

/** Width limits of the standings column. */
export const STANDINGS_WIDTH = { initial: 440, min: 285, max: 700 };

interface MainData {
  tick: number;
  stage: Stage | null;
  groups: Group[];
}

/** The main page of a stage: rounds and standings or its brackets, and the stage flow. */
@Component({
  selector: 'app-main',
  imports: [
    CmdKButtonComponent,
    EliminationViewComponent,
    MatMenuModule,
    PouleViewComponent,
    RoundListComponent,
    SnackbarTournamentFinishedComponent,
    StandingsTableComponent,
    TournamentOverflowMenuComponent,
    TranslatePipe,
    ZelButton,
    ZelDropdownButton,
    ZelHeaderActions,
    ZelHeaderComponent,
    ZelIcon,
    ZelIconButton,
    ZelSnackBar,
    ZelTab,
    ZelTabs,
    ZelViewSwitcher,
  ],
  host: { class: 'app-main', '[attr.data-stage-id]': 'stageId()', '[attr.data-view]': 'currentView()' },
  hostDirectives: [CmdKShortcutDirective],
  template: `
    <zel-header
      [headline]="tournamentName()"
      [subHeadline]="disciplineName()"
      [disableTranslation]="true"
      [showHeadline]="!groupSelectorVisible()"
    >
      @if (groupSelectorVisible()) {
        <zel-tabs
          [selectedIndex]="currentTreeIndex()"
          (selectedIndexChange)="changeTreeIndex($event)"
          data-testid="group-tabs"
        >
          @for (group of groups(); track group._id) {
            <zel-tab>{{ group.name }}</zel-tab>
          }
        </zel-tabs>
      }
      <zel-header-actions>
        @if (kind() === 'elimination') {
          <app-cmd-k-button />
          <zel-view-switcher
            [items]="viewItems"
            [value]="currentView()"
            (valueChange)="changeView($event)"
            data-testid="view-switcher"
          />
          <app-tournament-overflow-menu>
            @for (link of previousStageLinks(); track link.stage._id) {
              <button mat-menu-item (click)="navigateToStage(link.stage._id)">
                <zel-icon icon="undo" />{{ link.label | translate }}
              </button>
            }
            @if (canFinishDiscipline()) {
              <button mat-menu-item endMenuItem data-testid="menu-end-discipline" (click)="finishDiscipline()">
                <zel-icon icon="tab_close_inactive" />{{ 'TOURNAMENT-MENU-END_DISCIPLINE' | translate }}
              </button>
            }
          </app-tournament-overflow-menu>
        } @else {
          @if (stageState() === 'running') {
            @if (kind() === 'poules') {
              <zel-view-switcher
                [items]="viewItems"
                [value]="currentView()"
                (valueChange)="changeView($event)"
                data-testid="view-switcher"
              />
            }
            <app-tournament-overflow-menu>
              @if (lastStageLink(); as link) {
                <button mat-menu-item (click)="navigateToStage(link.stage._id)">
                  <zel-icon icon="redo" />{{ link.menu | translate }}
                </button>
              }
              @for (link of previousStageLinks(); track link.stage._id) {
                <button mat-menu-item (click)="navigateToStage(link.stage._id)">
                  <zel-icon icon="undo" />{{ link.label | translate }}
                </button>
              }
              @if (canFinishDiscipline()) {
                <button mat-menu-item endMenuItem data-testid="menu-end-discipline" (click)="finishDiscipline()">
                  <zel-icon icon="tab_close_inactive" />{{ 'TOURNAMENT-MENU-END_DISCIPLINE' | translate }}
                </button>
              }
            </app-tournament-overflow-menu>
          }
          @if (lastStage()) {
            @if (kind() === 'poules') {
              <zel-button
                appearance="primary"
                color="primary"
                label="TOURNAMENT-HEADER_BTN-START_ELIMINATION"
                data-testid="create-elimination"
                (click)="createElimination()"
              />
            } @else if (poulesAvailable()) {
              <zel-dropdown-button
                appearance="primary"
                color="primary"
                [items]="nextStageItems"
                data-testid="create-next-stage"
                (buttonClicked)="createNextStage($event)"
              />
            } @else {
              <zel-button
                appearance="primary"
                color="primary"
                label="TOURNAMENT-HEADER_BTN-CREATE_ELIMINATION"
                data-testid="create-elimination"
                (click)="createElimination()"
              />
            }
          }
        }
      </zel-header-actions>
      <div class="body">
        @if (currentView() === 'tree' && currentGroupId(); as groupId) {
          <div class="tree" data-testid="tree-view">
            @if (kind() === 'poules') {
              <app-poule-view [groupId]="groupId" (matchClicked)="openResult($event)" />
            } @else {
              <app-elimination
                [disciplineId]="disciplineId()"
                [groupId]="groupId"
                (matchClicked)="openResult($event)"
              />
            }
          </div>
        } @else {
          <div class="list" data-testid="list-view">
            <section class="matches">
              <div class="section-header">
                <h2>{{ 'TOURNAMENT-HEADLINE-MATCHES' | translate }}</h2>
                @if (newRoundButtonEnabled()) {
                  <zel-button
                    icon="add"
                    label="TOURNAMENT-BUTTON-NEW_ROUND"
                    data-testid="new-round"
                    (click)="newRound()"
                  />
                }
              </div>
              <app-round-list [stageId]="stageId()" />
            </section>
            <div class="gutter" (pointerdown)="startResize($event)"></div>
            <section class="standings" [style.width.px]="standingsWidth()">
              <div class="section-header">
                <h2>{{ 'TOURNAMENT-HEADLINE-STANDINGS' | translate }}</h2>
                <zel-icon-button
                  icon="tune"
                  size="small"
                  data-testid="standings-settings"
                  (click)="openStandingsSettings()"
                />
              </div>
              <app-standings-table [stageId]="stageId()" />
            </section>
          </div>
        }
        @switch (notice()?.kind) {
          @case ('tournament-finished') {
            <app-snackbar-tournament-finished />
          }
          @case ('discipline-finished') {
            <zel-snack-bar
              icon="visibility"
              headline="TOURNAMENT-SNACKBAR_HEADLINE-DISCIPLINE_FINISHED"
              primaryAction="TOURNAMENT-SNACKBAR_BTN-RESUME_DISCIPLINE"
              data-testid="notice"
              (primaryActionClick)="resumeDiscipline()"
            />
          }
          @case ('discipline-preview') {
            <zel-snack-bar
              icon="visibility"
              headline="TOURNAMENT-SNACKBAR_HEADLINE-DISCIPLINE_PREVIEW"
              [primaryActions]="disciplinePreviewActions()"
              data-testid="notice"
              (primaryActionClick)="startStage($event)"
            />
          }
          @case ('tournament-preview') {
            <zel-snack-bar
              icon="visibility"
              headline="TOURNAMENT-SNACKBAR_HEADLINE-TOURNAMENT_PREVIEW"
              primaryAction="TOURNAMENT-SNACKBAR_BTN-START_TOURNAMENT"
              secondaryAction="TOURNAMENT-SNACKBAR_BTN-CANCEL"
              data-testid="notice"
              (primaryActionClick)="startStage('start-stage')"
              (secondaryActionClick)="backToEntryInput()"
            />
          }
          @case ('elimination-preview') {
            <zel-snack-bar
              icon="visibility"
              headline="TOURNAMENT-SNACKBAR_HEADLINE-ELIMINATION_PREVIEW"
              primaryAction="TOURNAMENT-SNACKBAR_BTN-START_ELIMINATION"
              secondaryAction="TOURNAMENT-SNACKBAR_BTN-CANCEL_ELIMINATION"
              data-testid="notice"
              (primaryActionClick)="startStage('start-stage')"
              (secondaryActionClick)="cancelElimination()"
            />
          }
          @case ('read-only') {
            <zel-snack-bar
              icon="visibility"
              headline="TOURNAMENT-SNACKBAR_HEADLINE-READ_ONLY"
              [primaryAction]="readOnlyNotice()!.notice"
              [secondaryAction]="readOnlyNotice()!.resume"
              data-testid="notice"
              (primaryActionClick)="navigateToLastStage()"
              (secondaryActionClick)="resumeCurrentStage()"
            />
          }
        }
      </div>
    </zel-header>
  `,
  styles: `
    :host {
      display: block;
      height: 100%;
    }
    .body {
      display: flex;
      flex-direction: column;
      height: 100%;
      min-height: 0;
    }
    .list {
      display: flex;
      flex: 1;
      min-height: 0;
      padding: 16px;
    }
    .matches {
      flex: 1;
      min-width: 300px;
      overflow: auto;
    }
    .standings {
      flex: none;
      overflow: auto;
    }
    .gutter {
      flex: 0 0 16px;
      cursor: col-resize;
    }
    .tree {
      flex: 1;
      min-height: 0;
      overflow: auto;
    }
    .section-header {
      display: flex;
      align-items: center;
      justify-content: space-between;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MainComponent {
  readonly tournamentId = input<string>('');
  readonly disciplineId = input.required<string>();
  readonly stageId = input.required<StageId>();

  private readonly logger = AppLogger.get('MainComponent');
  private readonly tournament = inject(TournamentService);
  private readonly viewState = inject(ViewStateStore);
  private readonly confirmation = inject(ConfirmationPort);
  private readonly dialog = inject(MatDialog);
  private readonly config = inject(AppConfigService);
  private readonly resultDialog = inject(MatchResultDialogPort);

  readonly currentView = signal<TreeViewState>('list');
  readonly currentGroupId = signal<string | undefined>(undefined);
  readonly currentTreeIndex = signal(0);
  readonly standingsWidth = signal(STANDINGS_WIDTH.initial);

  protected readonly viewItems = [
    { value: 'tree', icon: 'elimination' },
    { value: 'list', icon: 'list_view' },
  ];
  protected readonly nextStageItems: DropdownItem<string>[] = [
    { label: 'TOURNAMENT-HEADER_BTN-CREATE_ELIMINATION', value: 'elimination' },
    { label: 'TOURNAMENT-MENU-NEXT_STAGE_POULES', value: 'poules' },
  ];

  private readonly data = toSignal(
    combineLatest([toObservable(this.stageId), toObservable(this.disciplineId)]).pipe(
      switchMap(([stageId, disciplineId]) => {
        const streams = this.tournament.streams;
        const tournamentId = this.tournament.reader.tournamentId();
        return combineLatest([
          streams.stageById(stageId).pipe(catchError(() => of(null))),
          streams.groupsByStage(stageId).pipe(catchError(() => of([] as Group[]))),
          streams.stagesByDiscipline(disciplineId).pipe(catchError(() => of([] as Stage[]))),
          streams.tournament(tournamentId),
          streams.disciplines(tournamentId),
          streams.roundIdsByStage(stageId).pipe(catchError(() => of([] as string[][]))),
        ]).pipe(map(([stage, groups], i) => ({ tick: i, stage, groups }) as MainData));
      }),
    ),
    { initialValue: { tick: -1, stage: null, groups: [] } as MainData },
  );

  // The reader is one object whose answers change with every transaction: each emission of the
  // page's streams counts as a new value, so what is read through it is read again.
  private readonly reader = computed(
    () => {
      this.data();
      return this.tournament.reader;
    },
    { equal: () => false },
  );
  protected readonly groups = computed(() => this.data().groups);
  private readonly stage = computed(() => this.data().stage);
  readonly kind = computed(() => stageKind(this.stage()));
  readonly stageState = computed(() => this.stage()?.state ?? 'running');
  private readonly tournamentRecord = computed(() => {
    const reader = this.reader();
    return reader.tournamentById(reader.tournamentId());
  });
  protected readonly tournamentName = computed(() => this.tournamentRecord().name ?? '');
  private readonly multiDiscipline = computed(
    () => this.reader().disciplinesByTournament(this.reader().tournamentId()).length > 1,
  );
  private readonly discipline = computed(() => this.reader().disciplineOrNullById(this.disciplineId()));
  readonly disciplineName = computed(() => (this.multiDiscipline() ? disciplineDisplayName(this.discipline()) : ''));
  readonly canFinishDiscipline = computed(
    () => this.multiDiscipline() && this.tournamentRecord().state === 'running' && !this.discipline()?.finished,
  );
  readonly stages = computed(() => this.reader().stagesByDiscipline(this.disciplineId()));
  private readonly stageIndex = computed(() => this.stages().findIndex((s) => s._id === this.stageId()));
  readonly lastStage = computed(() => {
    const stages = this.stages();
    return stages.length > 0 && stages[stages.length - 1]._id === this.stageId();
  });
  readonly previousStageLinks = computed(() =>
    this.stages()
      .slice(0, Math.max(0, this.stageIndex()))
      .reverse()
      .map((stage) => ({ stage, label: previousStageLabel(stage) })),
  );
  readonly lastStageLink = computed(() => {
    const stages = this.stages();
    if (this.lastStage() || stages.length === 0) return null;
    const stage = stages[stages.length - 1];
    return { stage, ...lastStageLabels(stage) };
  });
  readonly poulesAvailable = computed(() => this.config.getAvailableModes().some((m) => m.name === 'poules'));
  readonly newRoundButtonEnabled = computed(() => {
    const stage = this.stage();
    if (!stage) return false;
    return newRoundButtonEnabled(stage, this.reader().roundIdsByStage(stage._id).length);
  });
  readonly groupSelectorVisible = computed(
    () => this.kind() !== 'qualifying' && this.groups().length > 1 && this.currentView() === 'tree',
  );
  readonly notice = computed<StageNotice>(() => {
    const stages = this.stages();
    return stageNotice({
      tournamentFinished: this.tournamentRecord().state === 'finished',
      disciplineFinished: !!this.discipline()?.finished,
      stageState: this.stageState(),
      stageCount: stages.length,
      multiDiscipline: this.multiDiscipline(),
      kind: this.kind(),
      lastStage: stages.at(-1) ?? null,
      isLastStage: this.lastStage(),
    });
  });
  protected readonly readOnlyNotice = computed(() => {
    const notice = this.notice();
    return notice?.kind === 'read-only' ? notice : null;
  });
  protected readonly disciplinePreviewActions = computed<DropdownItem<string>[]>(() => [
    { label: 'TOURNAMENT-SNACKBAR_BTN-START_DISCIPLINE', value: 'start-stage' },
    { label: 'TOURNAMENT-SNACKBAR_BTN-START_ALL_DISCIPLINES', value: 'start-all' },
  ]);

  constructor() {
    // a new stage: the stored group and view of this tab
    effect(() => {
      const disciplineId = this.disciplineId();
      const stageId = this.stageId();
      if (!disciplineId || !stageId) return;
      untracked(() => {
        const stage = this.tournament.reader.stageOrNullById(stageId);
        const flags = stage ? lookupModeConfig(stage.tournamentMode) : {};
        const bracket =
          !!(flags as { elimination?: boolean }).elimination || !!(flags as { pouleBracket?: boolean }).pouleBracket;
        this.currentGroupId.set(this.viewState.getLastSelectedGroup(disciplineId, stageId));
        this.currentView.set(this.viewState.getTreeViewState(disciplineId, stageId, bracket));
      });
    });
    // the stage's groups changed: keep the current group when it is still there
    effect(() => {
      const groups = this.groups();
      untracked(() => {
        if (groups.length === 0) {
          this.currentGroupId.set(undefined);
          return;
        }
        const index = groups.findIndex((g) => g._id === this.currentGroupId());
        const current = index >= 0 ? index : 0;
        this.currentTreeIndex.set(current);
        this.currentGroupId.set(groups[current]._id);
      });
    });
  }

  private log(operation: string, ...args: unknown[]): void {
    this.logger.info(operation, ...args);
  }

  async newRound(): Promise<void> {
    this.log('newRound');
    await this.tournament.manager.newRound(this.stageId());
  }

  openStandingsSettings(): void {
    this.log('openStandingsSettings');
    this.dialog.open(StandingsSettingDialogComponent, { data: { stageId: this.stageId() }, maxWidth: '90vw' });
  }

  async createElimination(): Promise<void> {
    this.log('createElimination');
    const stage = this.stage();
    if (stage && this.kind() === 'poules') {
      const seeder = new QualificationSeeder(this.tournament.reader, stage._id);
      if (!seeder.poulesFinished({ disciplineId: this.disciplineId() })) {
        await this.confirmation.confirm({
          headline: 'TOURNAMENT-DIALOG_HEADLINE-POULES_NOT_FINISHED',
          message: 'TOURNAMENT-DIALOG_MESSAGE-POULES_NOT_FINISHED',
          mainButtonLabel: 'COMMON-BTN-OK',
          hideCancelButton: true,
        });
        return;
      }
    }
    await this.tournament.navigate.toCreateElimination(this.disciplineId(), this.stageId());
  }

  async createPoules(): Promise<void> {
    this.log('createPoules');
    await this.tournament.navigate.toCreatePoules(this.disciplineId(), this.stageId());
  }

  async createNextStage(value: string): Promise<void> {
    this.log('createNextStage', value);
    if (value === 'elimination') return this.createElimination();
    if (value === 'poules') return this.createPoules();
    throw new Error('Unknown next stage: ' + value);
  }

  changeView(view: string): void {
    this.log('changeView', view);
    if (view !== 'tree' && view !== 'list') return;
    this.currentView.set(view);
    this.viewState.saveTreeViewState(this.disciplineId(), this.stageId(), view);
  }

  changeTreeIndex(index: number): void {
    this.log('changeTreeIndex', index);
    const group = this.groups()[index];
    if (!group) return;
    this.currentGroupId.set(group._id);
    this.viewState.saveLastSelectedGroup(this.disciplineId(), this.stageId(), group._id);
    this.currentTreeIndex.set(index);
  }

  /** Starts this stage or every discipline's; with a series wizard each goes through the check-in finish. */
  async startStage(value: string | undefined): Promise<void> {
    this.log('startStage', value);
    if (value !== 'start-stage' && value !== 'start-all') throw new Error('Unknown start: ' + value);
    await this.tournament.startChosenStages(value === 'start-stage' ? [this.stageId()] : 'all');
  }

  async backToEntryInput(): Promise<void> {
    this.log('backToEntryInput');
    const confirmed = await this.confirmation.confirm({
      headline: 'TOURNAMENT-DIALOG_HEADLINE-CONFIRM_BACK_TO_ENTRY_INPUT',
      message: 'TOURNAMENT-DIALOG_MESSAGE-CONFIRM_BACK_TO_ENTRY_INPUT',
      mainButtonLabel: 'TOURNAMENT-DIALOG_BTN-CONFIRM_BACK_TO_ENTRY_INPUT',
      cancelButtonLabel: 'COMMON-BTN-CANCEL',
    });
    if (!confirmed) return;
    await this.tournament.manager.resetDisciplineToCheckIn(this.disciplineId());
    await this.tournament.navigate.toCheckIn();
  }

  async navigateToStage(stageId: StageId): Promise<void> {
    this.log('navigateToStage', stageId);
    await this.tournament.navigate.toDisciplineMain(this.disciplineId(), stageId);
  }

  protected navigateToLastStage(): Promise<void> {
    const link = this.lastStageLink();
    return link ? this.navigateToStage(link.stage._id) : Promise.resolve();
  }

  async finishDiscipline(): Promise<void> {
    this.log('finishDiscipline');
    await this.tournament.finishDiscipline(this.disciplineId());
  }

  async resumeDiscipline(): Promise<void> {
    this.log('resumeDiscipline');
    await this.tournament.resumeDiscipline(this.disciplineId());
  }

  async resumeCurrentStage(): Promise<void> {
    this.log('resumeCurrentStage');
    await this.confirmAndForceStage(this.stageId());
  }

  async cancelElimination(): Promise<void> {
    this.log('cancelElimination');
    const previous = this.tournament.reader.previousStageOrNull(this.stageId());
    if (previous) await this.confirmAndForceStage(previous._id);
  }

  /** Returns to an earlier stage after confirmation, deleting the stages after it. */
  async confirmAndForceStage(stageId: StageId): Promise<void> {
    this.log('confirmAndForceStage', stageId);
    const stages = this.tournament.reader.stagesByDiscipline(this.disciplineId());
    const index = stages.findIndex((s) => s._id === stageId);
    if (index < 0 || index === stages.length - 1) return;
    const deleted = deletedStageKinds(stages, index);
    const resume = stageKind(stages[index]);
    const confirmed = await this.confirmation.confirm({
      headline: 'TOURNAMENT-DIALOG_HEADLINE-CONFIRM_FORCE_STAGE',
      headlineParams: { deleted },
      message: 'TOURNAMENT-DIALOG_MESSAGE-CONFIRM_FORCE_STAGE',
      messageParams: { deleted, resume },
      mainButtonLabel:
        resume === 'poules'
          ? 'TOURNAMENT-DIALOG_BTN-CONFIRM_FORCE_STAGE_POULES'
          : 'TOURNAMENT-DIALOG_BTN-CONFIRM_FORCE_STAGE_QUALIFYING',
      cancelButtonLabel: 'COMMON-BTN-CANCEL',
    });
    if (!confirmed) return;
    await this.tournament.manager.forceStage(stageId, true);
    await this.tournament.navigate.toDisciplineMain(this.disciplineId(), stageId);
  }

  protected openResult(matchId: string): void {
    this.resultDialog.open(matchId);
  }

  protected startResize(event: PointerEvent): void {
    const startX = event.clientX;
    const startWidth = this.standingsWidth();
    const move = (e: PointerEvent) => {
      const width = startWidth - (e.clientX - startX);
      this.standingsWidth.set(Math.min(STANDINGS_WIDTH.max, Math.max(STANDINGS_WIDTH.min, width)));
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  }
}
