import { CdkDrag, CdkDragDrop, CdkDragHandle, CdkDropList, moveItemInArray } from '@angular/cdk/drag-drop';
import { ChangeDetectionStrategy, Component, DestroyRef, inject, signal } from '@angular/core';
import { FormArray, FormControl, FormGroup, ReactiveFormsModule } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { BehaviorSubject } from 'rxjs';

import {
  AppLogger,
  StandingsCalculator,
  type StandingsColumnConfig,
  type StandingsColumnId,
  type StandingsConfig,
  type Stage,
} from '@zel/engine';

import { AppConfigService } from '../../../shell';
import { TournamentService } from '../../../storage';
import {
  ZelButton,
  ZelCheckbox,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelIcon,
  ZelIconButton,
  ZelSelect,
  ZelSwitcher,
  ZelTab,
  ZelTabs,
  type SelectOption,
} from '../../../ui-kit';
import { nextColumnRow, settingsFromConfig } from './standings-settings-model';
import { StandingsTableComponent } from './standings-table.component';

export interface StandingsSettingDialogData {
  stageId: string;
}

type ColumnRow = FormGroup<{
  _id: FormControl<StandingsColumnId>;
  visible: FormControl<boolean>;
  sort: FormControl<boolean>;
}>;

const columnRow = (c: StandingsColumnConfig): ColumnRow =>
  new FormGroup({
    _id: new FormControl(c._id, { nonNullable: true }),
    visible: new FormControl(c.visible, { nonNullable: true }),
    sort: new FormControl(c.sort, { nonNullable: true }),
  });

/** Chooses a stage's standings columns, their order, the reading direction and hidden entries, with a live preview. */
@Component({
  selector: 'app-standings-setting-dialog',
  imports: [
    CdkDrag,
    CdkDragHandle,
    CdkDropList,
    ReactiveFormsModule,
    StandingsTableComponent,
    TranslatePipe,
    ZelButton,
    ZelCheckbox,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelIcon,
    ZelIconButton,
    ZelSelect,
    ZelSwitcher,
    ZelTab,
    ZelTabs,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="TOURNAMENT-DIALOG_TITLE-STANDINGS" (close)="cancel()" />
      <zel-dialog-content>
        <div class="layout" [formGroup]="form">
          <div class="settings">
            <zel-tabs [selectedIndex]="tab()" (selectedIndexChange)="tab.set($event)">
              <zel-tab>{{ 'TOURNAMENT-DIALOG_HEADER-COLUMN_CONFIG' | translate }}</zel-tab>
              <zel-tab>{{ 'TOURNAMENT-DIALOG_HEADER-STANDINGS_SETTINGS' | translate }}</zel-tab>
            </zel-tabs>
            @if (tab() === 0) {
              <table class="columns">
                <thead>
                  <tr>
                    <th></th>
                    <th>{{ 'TOURNAMENT-STANDINGS_SETTINGS_HEADER-COLUMNS' | translate }}</th>
                    <th>{{ 'TOURNAMENT-STANDINGS_SETTINGS_HEADER-VISIBLE' | translate }}</th>
                    <th>{{ 'TOURNAMENT-STANDINGS_SETTINGS_HEADER-SORT' | translate }}</th>
                    <th></th>
                  </tr>
                </thead>
                <tbody cdkDropList (cdkDropListDropped)="drop($event)">
                  @for (row of rows(); track row; let i = $index) {
                    <tr cdkDrag [formGroup]="row" data-testid="column-row">
                      <td><zel-icon cdkDragHandle icon="drag_indicator" /></td>
                      <td><zel-select formControlName="_id" [options]="columnOptions" /></td>
                      <td><zel-checkbox formControlName="visible" data-testid="column-visible" /></td>
                      <td><zel-checkbox formControlName="sort" data-testid="column-sort" /></td>
                      <td>
                        <zel-icon-button
                          icon="delete"
                          size="small"
                          data-testid="column-delete"
                          (click)="removeRow(i)"
                        />
                      </td>
                    </tr>
                  }
                </tbody>
              </table>
              <zel-button
                label="TOURNAMENT-STANDINGS_SETTINGS-ADD_COLUMN_BTN"
                icon="add"
                data-testid="add-column"
                (click)="addColumn()"
              />
            } @else {
              <zel-checkbox formControlName="hideRemoved" label="TOURNAMENT-FORM_LABEL-HIDE_REMOVED_ENTRIES" />
              <zel-checkbox formControlName="hidePaused" label="TOURNAMENT-FORM_LABEL-HIDE_PAUSED_ENTRIES" />
            }
          </div>
          <div class="preview">
            <div class="preview-header">
              <h3>{{ 'TOURNAMENT-HEADLINE-STANDINGS' | translate }}</h3>
              <zel-switcher formControlName="direction" [items]="directionItems" />
            </div>
            <app-standings-table [stageId]="data.stageId" [config]="current$" [sort]="true" />
          </div>
        </div>
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button label="COMMON-BTN-RESET" data-testid="standings-reset" (click)="reset()" />
        <zel-button label="COMMON-BTN-CANCEL" data-testid="standings-cancel" (click)="cancel()" />
        <zel-button
          label="COMMON-BTN-SAVE"
          appearance="primary"
          color="primary"
          data-testid="standings-save"
          (click)="save()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .layout {
      display: flex;
      gap: 24px;
    }
    .settings {
      flex: 1 1 50%;
      min-width: 360px;
    }
    .preview {
      flex: 1 1 50%;
      min-width: 300px;
    }
    .preview-header {
      display: flex;
      align-items: center;
      justify-content: space-between;
    }
    table.columns {
      width: 100%;
      border-collapse: collapse;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class StandingsSettingDialogComponent {
  protected readonly data = inject<StandingsSettingDialogData>(MAT_DIALOG_DATA);
  private readonly dialogRef = inject(MatDialogRef<StandingsSettingDialogComponent>);
  private readonly tournament = inject(TournamentService);
  private readonly config = inject(AppConfigService);
  private readonly logger = AppLogger.get('StandingsSettingDialogComponent');

  private readonly stage: Stage = this.tournament.reader.stageById(this.data.stageId);
  private readonly saved: Partial<StandingsConfig> =
    this.tournament.reader.standingsConfigByStage(this.data.stageId) ?? {};

  protected readonly tab = signal(0);
  protected readonly columns = new FormArray<ColumnRow>([]);
  /** The rows as shown, following every change of the form. */
  protected readonly rows = signal<ColumnRow[]>([]);
  protected readonly form = new FormGroup({
    direction: new FormControl<'ltr' | 'rtl'>('rtl', { nonNullable: true }),
    hidePaused: new FormControl(false, { nonNullable: true }),
    hideRemoved: new FormControl(true, { nonNullable: true }),
    columns: this.columns,
  });
  /** The configuration as the form shows it, rows in displayed order. */
  readonly current$ = new BehaviorSubject<StandingsConfig | null>(null);

  protected readonly columnOptions: SelectOption[] = StandingsCalculator.listAllColumns(
    this.stage.tournamentMode,
    this.stage.options ?? {},
    this.saved.columns ?? [],
  ).map((c) => ({ value: c._id, label: 'STANDINGS-LONG_' + c._id, description: 'STANDINGS-EXPLANATION_' + c._id }));
  protected readonly directionItems = [
    { value: 'ltr', icon: 'format_textdirection_l_to_r' },
    { value: 'rtl', icon: 'format_textdirection_r_to_l' },
  ];

  constructor() {
    this.fill(this.saved);
    const subscription = this.form.valueChanges.subscribe(() => this.publish());
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  addColumn(): void {
    const row = nextColumnRow(
      this.stage.tournamentMode,
      this.stage.options ?? {},
      this.saved.columns ?? [],
      this.columns.getRawValue(),
    );
    if (row) this.columns.push(columnRow(row));
  }

  removeRow(index: number): void {
    this.columns.removeAt(index);
  }

  drop(event: Pick<CdkDragDrop<unknown>, 'previousIndex' | 'currentIndex'>): void {
    const rows = [...this.columns.controls];
    moveItemInArray(rows, event.previousIndex, event.currentIndex);
    this.columns.clear({ emitEvent: false });
    for (const row of rows) this.columns.push(row, { emitEvent: false });
    this.columns.updateValueAndValidity();
  }

  /** Refills the form from the edition's default configuration of the stage's mode. */
  reset(): void {
    this.fill(this.config.getStandingsConfig(this.stage.tournamentMode));
  }

  cancel(): void {
    this.dialogRef.close();
  }

  async save(): Promise<void> {
    const config = this.value();
    try {
      await this.tournament.manager.updateStandingsConfig(this.data.stageId, config);
      this.dialogRef.close(config);
    } catch (error) {
      this.logger.error('updateStandingsConfig failed', error);
    }
  }

  private fill(config: Partial<StandingsConfig>): void {
    const value = settingsFromConfig(this.stage.tournamentMode, this.stage.options ?? {}, config);
    this.columns.clear({ emitEvent: false });
    for (const c of value.columns) this.columns.push(columnRow(c), { emitEvent: false });
    this.form.patchValue(
      { direction: value.direction, hidePaused: value.hidePaused, hideRemoved: value.hideRemoved },
      { emitEvent: false },
    );
    this.publish();
  }

  private value(): StandingsConfig {
    const raw = this.form.getRawValue();
    return { direction: raw.direction, hidePaused: raw.hidePaused, hideRemoved: raw.hideRemoved, columns: raw.columns };
  }

  private publish(): void {
    this.rows.set([...this.columns.controls]);
    this.current$.next(this.value());
  }
}
