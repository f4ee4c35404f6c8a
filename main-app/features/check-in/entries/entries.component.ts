// The entries page frame: header with the view tabs and actions, the pre-registration notice,
// and the view of the address (pre-registration or check-in) below.
import { NgComponentOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, DestroyRef, OnInit, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';
import { NavigationEnd, Router, RouterOutlet } from '@angular/router';
import { TranslatePipe } from '@ngx-translate/core';
import { filter, firstValueFrom } from 'rxjs';

import { AppLogger, type Stage, type StageId, type Tournament } from '@zel/engine';

import { ZelHeaderComponent } from '../../../shell';
import { TournamentService, urlParts } from '../../../storage';
import {
  ZelButton,
  ZelHeaderActions,
  ZelHeaderCenter,
  ZelHiddenDevContainer,
  ZelIconButton,
  ZelSnackBar,
  ZelTab,
  ZelTabs,
} from '../../../ui-kit';
import { EntryImportDialogLauncher } from '../import';
import {
  ImportRegistrationsDialogComponent,
  type ImportRegistrationsDialogData,
  type RegistrationImport,
} from '../registrations';
import { EntriesPagePort } from './entries-page.port';
import { tournamentStream } from './live';
import {
  type StartDisciplinesDialogData,
  StartDisciplinesDialogComponent,
  startOptionLabel,
} from './start-disciplines-dialog.component';

/** 0 = pre-registration, 1 = check-in, -1 = neither. */
export type EntriesViewState = 0 | 1 | -1;

/** The view of an address, by its last segment. */
export function viewStateOf(url: string): EntriesViewState {
  const last = urlParts(url).at(-1);
  return last === 'pre-registration' ? 0 : last === 'check-in' ? 1 : -1;
}

@Component({
  selector: 'app-check-in',
  imports: [
    NgComponentOutlet,
    RouterOutlet,
    TranslatePipe,
    ZelButton,
    ZelHeaderActions,
    ZelHeaderCenter,
    ZelHeaderComponent,
    ZelHiddenDevContainer,
    ZelIconButton,
    ZelSnackBar,
    ZelTab,
    ZelTabs,
  ],
  template: `
    <zel-header
      [headline]="tournament()?.name ?? ''"
      [disableTranslation]="true"
      [subHeadline]="subHeadline | translate"
    >
      @if (preRegistrationEnabled()) {
        <zel-header-center>
          <zel-tabs
            alignment="center"
            data-testid="view-tabs"
            [selectedIndex]="viewState()"
            (selectedIndexChange)="chooseView($event)"
          >
            <zel-tab data-testid="view-tab-pre-registration">{{ tabLabels[0] | translate }}</zel-tab>
            <zel-tab data-testid="view-tab-check-in">{{ tabLabels[1] | translate }}</zel-tab>
          </zel-tabs>
        </zel-header-center>
      }
      <zel-header-actions>
        <zel-hidden-dev-container>
          <zel-icon-button
            icon="auto_transmission"
            size="medium"
            label="COMMON-BTN-CONFLICTS"
            data-testid="dev-conflicts"
            (click)="openConflicts()"
          />
        </zel-hidden-dev-container>
        <zel-icon-button
          icon="input"
          size="medium"
          label="CHECK_IN-HEADER_BTN-IMPORT"
          data-testid="import-entries"
          (click)="importEntries()"
        />
        @if (qvr()) {
          <zel-icon-button
            icon="cloud_download"
            size="medium"
            label="CHECK_IN-BUTTON-IMPORT_REGISTRATIONS"
            data-testid="import-registrations"
            (click)="importRegistrations()"
          />
        }
        @if (menu; as m) {
          <ng-container *ngComponentOutlet="m; inputs: { backToPreRegistration: backItem() }" />
        }
        <zel-button label="COMMON-BTN-CLOSE" data-testid="entries-close" (click)="close()" />
        @if (startLabel(); as label) {
          <zel-button
            appearance="primary"
            color="primary"
            data-testid="start-disciplines"
            [label]="label"
            (click)="openStartDisciplines()"
          />
        }
      </zel-header-actions>
      <div class="entries-page">
        @if (state() === 'pre-registration') {
          <zel-snack-bar
            class="pre-registration-bar"
            data-testid="pre-registration-bar"
            icon="contact_mail"
            headline="TOURNAMENT_SETUP-SNACKBAR_HEADLINE-TOURNAMENT_IN_PRE_REGISTRATION"
            primaryAction="TOURNAMENT_SETUP-SNACKBAR_BTN-START_CHECK_IN"
            (primaryActionClick)="gotoCheckIn()"
          />
        }
        <router-outlet />
      </div>
    </zel-header>
  `,
  styles: `
    :host {
      display: block;
      height: 100%;
    }
    .entries-page {
      display: flex;
      flex-direction: column;
      gap: 8px;
      height: 100%;
      min-height: 0;
      padding: 16px;
      box-sizing: border-box;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EntriesComponent implements OnInit {
  private readonly logger = AppLogger.get('EntriesComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly router = inject(Router);
  private readonly dialog = inject(MatDialog);
  private readonly importer = inject(EntryImportDialogLauncher);
  private readonly port = inject(EntriesPagePort);
  /** The registration import is offered to users with the flag `qvr` only. */
  protected readonly qvr = this.port.registrationImport;

  protected readonly subHeadline = 'CHECK_IN-HEADER-ADD_ENTRIES';
  protected readonly tabLabels = ['COMMON-TOURNAMENT_STATE-pre-registration', 'COMMON-TOURNAMENT_STATE-check-in'];
  protected readonly menu = this.port.overflowMenu;

  readonly viewState = signal<EntriesViewState>(viewStateOf(this.router.url));
  protected readonly tournament = toSignal(
    tournamentStream<Tournament | null>(this.tournaments, (id) => this.tournaments.streams.tournament(id), null),
    { initialValue: null },
  );
  protected readonly state = computed(() => this.tournament()?.state);
  protected readonly preRegistrationEnabled = computed(() => !!this.tournament()?.options?.preRegistration);
  private readonly plannedStages = toSignal(
    tournamentStream<Stage[]>(this.tournaments, (id) => this.tournaments.streams.plannedStages(id), []),
    { initialValue: [] as Stage[] },
  );
  /** The start button's label: none in pre-registration or without a planned stage. */
  protected readonly startLabel = computed(() => {
    const planned = this.plannedStages().length;
    if (this.state() === 'pre-registration' || planned === 0) return undefined;
    return planned === 1 ? 'CHECK_IN-HEADER_BTN-START_DISCIPLINE' : 'CHECK_IN-HEADER_BTN-START_DISCIPLINES';
  });
  protected readonly backItem = computed(() =>
    this.state() === 'check-in' && this.preRegistrationEnabled() ? () => void this.backToPreRegistration() : null,
  );

  constructor() {
    const subscription = this.router.events
      .pipe(filter((event) => event instanceof NavigationEnd))
      .subscribe(() => this.viewState.set(viewStateOf(this.router.url)));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  ngOnInit(): void {
    if (urlParts(this.router.url).at(-1) !== 'entries') return;
    const pre = this.readState() === 'pre-registration';
    this.viewState.set(pre ? 0 : 1);
    void (pre ? this.tournaments.navigate.toPreRegistration() : this.tournaments.navigate.toCheckIn());
  }

  protected chooseView(index: number): void {
    if (index === this.viewState()) return;
    void (index === 0 ? this.tournaments.navigate.toPreRegistration() : this.tournaments.navigate.toCheckIn());
  }

  async backToPreRegistration(): Promise<void> {
    this.logger.info('backToPreRegistration');
    await this.tournaments.manager.switchToPreRegistration();
    this.viewState.set(0);
    await this.tournaments.navigate.toPreRegistration();
  }

  async gotoCheckIn(): Promise<void> {
    this.logger.info('gotoCheckIn');
    await this.tournaments.manager.switchToCheckIn();
    this.viewState.set(1);
    await this.tournaments.navigate.toCheckIn();
  }

  /** The import dialog for the list of the view; it stores what it returns. */
  importEntries(): Promise<boolean> {
    return this.importer.open(this.viewState() === 0 ? 'pre-registration' : 'check-in');
  }

  /** The registration service's new participants, added to the discipline chosen for each group. */
  async importRegistrations(): Promise<void> {
    const ref = this.dialog.open<
      ImportRegistrationsDialogComponent,
      ImportRegistrationsDialogData,
      RegistrationImport[]
    >(ImportRegistrationsDialogComponent, {
      data: { tournamentId: this.tournaments.tournamentId },
      width: '560px',
      maxWidth: '95vw',
    });
    const items = await firstValueFrom(ref.afterClosed());
    for (const item of items ?? []) {
      if (!item.disciplineId || item.entries.length === 0) continue;
      try {
        await this.tournaments.manager.addEntriesToDiscipline(item.entries, item.disciplineId);
      } catch (error) {
        this.logger.error('Adding the registrations failed', error);
      }
    }
  }

  /** Starts the planned stages: one at once, several after the choice in the start dialog. */
  async openStartDisciplines(): Promise<void> {
    const reader = this.tournaments.reader;
    const planned = reader.plannedStagesByTournament(this.tournaments.tournamentId);
    if (planned.length === 0) return;
    let chosen: StageId[] | undefined;
    if (planned.length === 1) {
      chosen = [planned[0]._id];
    } else {
      const data: StartDisciplinesDialogData = {
        stages: planned.map((stage) => ({
          stageId: stage._id,
          label: startOptionLabel(reader.disciplineById(stage.disciplineIds[0])),
        })),
      };
      chosen = await firstValueFrom(
        this.dialog
          .open<StartDisciplinesDialogComponent, StartDisciplinesDialogData, StageId[]>(
            StartDisciplinesDialogComponent,
            {
              data,
              width: '480px',
            },
          )
          .afterClosed(),
      );
    }
    if (!chosen || chosen.length === 0) return;
    await this.startStages(chosen);
  }

  private async startStages(stageIds: StageId[]): Promise<void> {
    this.logger.info('startStages', stageIds);
    // Every chosen stage is checked before the first one starts: one without enough entries
    // stops the start with the engine's error, and no stage is started.
    for (const stageId of stageIds) this.tournaments.checkPrerequisitesForNextStage(stageId);
    await this.tournaments.startChosenStages(stageIds);
    const first = this.tournaments.reader.stageById(stageIds[0]);
    await this.tournaments.navigate.toDisciplineMain(first.disciplineIds[0], first._id);
  }

  async openConflicts(): Promise<void> {
    await this.port.openConflictDialog(this.tournaments.tournamentId);
    await this.tournaments.reloadTournament();
  }

  close(): void {
    void this.router.navigate(['/']);
  }

  private readState(): string | undefined {
    try {
      return this.tournaments.reader.tournamentById(this.tournaments.tournamentId).state;
    } catch {
      return undefined;
    }
  }
}
