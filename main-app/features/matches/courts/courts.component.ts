import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  ErrorHandler,
  computed,
  forwardRef,
  inject,
  viewChild,
} from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe } from '@ngx-translate/core';
import { skip } from 'rxjs';

import { AppLogger, type CourtId } from '@zel/engine';

import { ZelHeaderComponent } from '../../../shell';
import { TournamentService } from '../../../storage';
import {
  SnackBarService,
  ZelButton,
  ZelCheckbox,
  ZelHeaderActions,
  ZelIconButton,
  ZelNumberDropdownButton,
  ZelSlideToggle,
} from '../../../ui-kit';
import { TournamentOverflowMenuComponent } from '../tournament-overflow-menu.component';
import { loadCourtsData } from './courts-data';
import { CourtsFormModel, type CourtColumn } from './courts-form.model';

/** The courts page: the venue's courts and which disciplines and groups each serves. */
@Component({
  selector: 'app-courts',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    TournamentOverflowMenuComponent,
    ZelButton,
    ZelCheckbox,
    ZelHeaderActions,
    // The shell's face reaches this feature through the print feature: resolved when first drawn.
    forwardRef(() => ZelHeaderComponent),
    ZelIconButton,
    ZelNumberDropdownButton,
    ZelSlideToggle,
  ],
  template: `
    <zel-header headline="TOURNAMENT-HEADER-MANAGE_COURTS">
      <zel-header-actions>
        <app-tournament-overflow-menu />
        <zel-button label="COMMON-BTN-RESET" icon="undo" data-testid="courts-reset" (click)="reset()" />
        <zel-button
          label="COMMON-BTN-SAVE"
          appearance="primary"
          color="primary"
          data-testid="courts-save"
          (click)="save()"
        />
      </zel-header-actions>
      <div class="courts-page">
        <div class="left">
          <h3>{{ 'TOURNAMENT-HEADLINE-ADD_COURTS' | translate }}</h3>
          <zel-number-dropdown-button
            icon="add"
            color="tertiary"
            label="COMMON-BTN-ADD_COURT"
            optionLabel="TOURNAMENT-SELECT_OPTION-ADD_NUM_COURTS"
            [min]="1"
            [max]="100"
            data-testid="courts-add"
            (click)="addCourt($event)"
          />
          <h3>{{ 'TOURNAMENT-HEADLINE-COURTS_SETTINGS' | translate }}</h3>
          <zel-button label="COMMON-BTN-ACTIVATE_ALL_COURTS" icon="play_circle" (click)="activateAll()" />
          <zel-button label="COMMON-BTN-DEACTIVATE_ALL_COURTS" icon="highlight_off" (click)="deactivateAll()" />
          <hr />
          <zel-button
            label="TOURNAMENT-BUTTON-DISTRIBUTE_ALL_COURTS"
            icon="auto_awesome"
            data-testid="courts-distribute"
            (click)="autoDistribute()"
          />
          <zel-button label="TOURNAMENT-BUTTON-ASSIGN_ALL_COURTS" icon="done_all" (click)="assignAllCourts()" />
          <zel-button label="TOURNAMENT-BUTTON-UNASSIGN_ALL_COURTS" icon="remove_done" (click)="unassignAllCourts()" />
          @if (form.hasGroups) {
            <hr />
            <zel-checkbox
              label="TOURNAMENT-FORM_LABEL-SHOW_GROUPS"
              data-testid="courts-group-switch"
              [formControl]="groupSwitch"
            />
          }
        </div>
        <div class="card" #card>
          <h3>{{ 'TOURNAMENT-HEADLINE-COURTS' | translate }}</h3>
          <table class="courts">
            <thead>
              @if (form.multiDiscipline && form.groupView()) {
                <tr class="discipline-line">
                  <th></th>
                  <th></th>
                  <th></th>
                  @for (column of columns(); track $index) {
                    <th>{{ disciplineOver(column) }}</th>
                  }
                  <th></th>
                </tr>
              }
              <tr>
                <th>#</th>
                <th>{{ 'TOURNAMENT-TABLE_HEADER-COURT_ACTIVE' | translate }}</th>
                <th></th>
                @for (column of columns(); track $index) {
                  <th>{{ columnLabel(column) }}</th>
                }
                <th></th>
              </tr>
              @if (showSelectAll()) {
                <tr class="select-all">
                  <th></th>
                  <th></th>
                  <th>
                    <zel-button label="COMMON-BTN-SELECT_ALL" size="small" (click)="selectAll()" />
                  </th>
                  @for (column of columns(); track $index) {
                    <th>
                      <zel-icon-button
                        icon="done_all"
                        size="small"
                        label="COMMON-BTN-SELECT_ALL"
                        (click)="selectColumn(column)"
                      />
                    </th>
                  }
                  <th></th>
                </tr>
              }
            </thead>
            <tbody>
              @for (row of form.rows(); track row._id; let i = $index) {
                <tr class="court-row" data-testid="court-row">
                  <td class="number">{{ row.number }}</td>
                  <td><zel-slide-toggle [formControl]="activeControl(row._id, row.active)" /></td>
                  <td>
                    @if (showBoxes()) {
                      <zel-icon-button
                        icon="done_all"
                        size="small"
                        label="COMMON-BTN-SELECT_ALL"
                        (click)="selectRow(i)"
                      />
                    }
                  </td>
                  @for (column of boxColumns(); track $index) {
                    <td>
                      <input
                        #courtBox
                        type="checkbox"
                        class="court-box"
                        [checked]="form.columnChecked(row, column)"
                        (change)="setBox(i, column, courtBox.checked)"
                      />
                    </td>
                  }
                  <td>
                    <zel-icon-button
                      icon="delete"
                      size="small"
                      label="COMMON-BTN-REMOVE"
                      data-testid="court-remove"
                      (click)="removeCourt(i)"
                    />
                  </td>
                </tr>
              }
            </tbody>
          </table>
        </div>
      </div>
    </zel-header>
  `,
  styles: `
    .courts-page {
      display: flex;
      gap: 24px;
      padding: 0 24px 24px;
      align-items: flex-start;
    }
    .left {
      width: 255px;
      flex: none;
      display: flex;
      flex-direction: column;
      gap: 8px;
    }
    .card {
      flex: 1;
      background: var(--background-bg-cards);
      border-radius: 12px;
      padding: 16px;
      max-height: calc(100vh - 160px);
      overflow: auto;
    }
    .courts {
      border-collapse: collapse;
      width: 100%;
    }
    .court-row {
      height: 48px;
      border-top: 1px solid var(--foreground-fg-muted-light);
    }
    th,
    td {
      text-align: center;
      padding: 0 4px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CourtsComponent {
  private readonly logger = AppLogger.get('CourtsComponent');
  private readonly tournament = inject(TournamentService);
  private readonly toasts = inject(SnackBarService);
  private readonly errors = inject(ErrorHandler);
  private readonly card = viewChild<ElementRef<HTMLElement>>('card');
  readonly form = new CourtsFormModel();
  readonly groupSwitch = new FormControl(false, { nonNullable: true });
  private readonly activeControls = new Map<CourtId, FormControl<boolean>>();

  protected readonly columns = computed(() => {
    this.form.groupView();
    this.form.rows();
    return this.form.columns();
  });
  /** A single-discipline tournament without the group view has no boxes. */
  protected readonly showBoxes = computed(() => this.form.groupView() || this.form.multiDiscipline);
  protected readonly boxColumns = computed(() => (this.showBoxes() ? this.columns() : []));
  protected readonly showSelectAll = computed(
    () => this.form.groupView() || (this.form.multiDiscipline && this.form.rows().length > 0),
  );

  constructor() {
    const subscription = this.groupSwitch.valueChanges.subscribe((on) => this.form.setGroupView(on));
    // Courts that reach the tournament later (a batch replayed after loading, another tab)
    // show up while nothing is edited; edits in progress are never overwritten.
    const courts = this.tournament.streams
      .courtsByTournament(this.tournament.tournamentId)
      .pipe(skip(1))
      .subscribe(() => {
        if (!this.form.isDirty()) this.initForm();
      });
    inject(DestroyRef).onDestroy(() => {
      subscription.unsubscribe();
      courts.unsubscribe();
    });
    this.initForm();
  }

  isDirty(): boolean {
    return this.form.isDirty();
  }

  initForm(): void {
    this.logger.info('initForm()');
    this.form.load(loadCourtsData(this.tournament.reader, this.tournament.tournamentId));
    this.syncGroupSwitch();
  }

  addCourt(count: number): void {
    // The split button's own click event also reaches this host listener: only counts add.
    if (typeof count !== 'number') return;
    this.logger.info(`addCourt(${count})`);
    this.form.addCourts(count);
    setTimeout(() => {
      const card = this.card()?.nativeElement;
      if (card) card.scrollTop = card.scrollHeight;
    }, 10);
  }

  activateAll(): void {
    this.logger.info('activateAll()');
    this.form.activateAll();
  }

  deactivateAll(): void {
    this.logger.info('deactivateAll()');
    this.form.deactivateAll();
  }

  autoDistribute(): void {
    this.logger.info('autoDistribute()');
    this.form.distribute();
  }

  assignAllCourts(): void {
    this.logger.info('assignAllCourts()');
    this.form.assignAll();
  }

  unassignAllCourts(): void {
    this.logger.info('unassignAllCourts()');
    this.form.unassignAll();
  }

  selectRow(rowIndex: number): void {
    this.logger.info(`selectRow(${rowIndex})`);
    this.form.toggleRow(rowIndex);
  }

  selectColumn(column: CourtColumn): void {
    this.logger.info(`selectColumn(${column.discipline}, ${column.group})`);
    this.form.toggleColumn(column.discipline, column.group);
  }

  selectAll(): void {
    this.logger.info('selectAll()');
    this.form.toggleAll();
  }

  removeCourt(rowIndex: number): void {
    this.logger.info(`removeCourt(${rowIndex})`);
    this.form.removeCourt(rowIndex);
  }

  setBox(rowIndex: number, column: CourtColumn, checked: boolean): void {
    this.form.setColumnBox(rowIndex, column, checked);
  }

  /**
   * Writes the changed courts, the changed assignments and the removed courts, in that order,
   * each call once; a failing call stops there (the earlier ones stay) and keeps the form.
   */
  async save(): Promise<boolean> {
    this.logger.info('save()');
    const plan = this.form.savePlan();
    const manager = this.tournament.manager;
    try {
      await manager.saveCourts(plan.courts);
      await manager.saveCourtAssignments(plan.assignments);
      await manager.removeCourts(plan.removedCourtIds);
    } catch (error) {
      this.errors.handleError(error);
      return false;
    }
    this.initForm();
    this.toasts.toast('TOURNAMENT-SNACKBAR-COURTS_SAVED');
    return true;
  }

  reset(): void {
    this.logger.info('reset()');
    this.form.reset();
    this.syncGroupSwitch();
  }

  /** The header of a column: a group's number, or "[short name]" for a discipline column. */
  protected columnLabel(column: CourtColumn): string {
    const d = this.form.disciplines[column.discipline];
    if (this.form.groupView() && column.group !== undefined && d.groups.length > 1) {
      return String(d.groups[column.group].order + 1);
    }
    return this.form.groupView() || this.form.multiDiscipline ? `[${d.shortName}]` : '';
  }

  /** Above the first group column of a discipline with several groups: its short name. */
  protected disciplineOver(column: CourtColumn): string {
    const d = this.form.disciplines[column.discipline];
    return d.groups.length > 1 && column.group === 0 ? `[${d.shortName}]` : '';
  }

  protected activeControl(courtId: CourtId, active: boolean): FormControl<boolean> {
    let control = this.activeControls.get(courtId);
    if (!control) {
      const created = new FormControl(active, { nonNullable: true });
      created.valueChanges.subscribe((value) => {
        const index = this.form.rows().findIndex((row) => row._id === courtId);
        if (index >= 0) this.form.setActive(index, value);
      });
      this.activeControls.set(courtId, created);
      control = created;
    }
    if (control.value !== active) control.setValue(active, { emitEvent: false });
    return control;
  }

  private syncGroupSwitch(): void {
    this.groupSwitch.setValue(this.form.groupView(), { emitEvent: false });
  }
}
