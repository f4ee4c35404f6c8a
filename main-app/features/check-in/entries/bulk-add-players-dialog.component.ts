// Asks how many random players to add to each discipline.
import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import type { Discipline, DisciplineId } from '@zel/engine';

import {
  ZelButton,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  ZelNumberSelect,
} from '../../../ui-kit';

export interface BulkAddPlayersDialogData {
  disciplines: Pick<Discipline, '_id' | 'name' | 'shortName'>[];
}

export interface BulkAddAmount {
  disciplineId: DisciplineId;
  amount: number;
}

export const MAX_RANDOM_PLAYERS = 100;

@Component({
  selector: 'app-bulk-add-players-dialog',
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
    ZelNumberSelect,
  ],
  template: `
    <zel-dialog data-testid="bulk-add-dialog">
      <zel-dialog-header title="CHECK_IN-DIALOG_HEADLINE-ADD_PLAYERS" (close)="dialogRef.close()" />
      <zel-dialog-content>
        @for (row of rows; track row.disciplineId) {
          <div class="amount-row" [attr.data-discipline-id]="row.disciplineId">
            <span class="amount-label">{{
              'CHECK_IN-FORM_LABEL-NUMBER_OF_PLAYERS_FOR_DISCIPLINE' | translate: { discipline: row.name }
            }}</span>
            <zel-number-select [min]="0" [max]="max" [formControl]="row.control" />
          </div>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button label="COMMON-BTN-CANCEL" data-testid="bulk-cancel" (click)="dialogRef.close()" />
        <zel-button
          label="COMMON-BTN-SAVE"
          appearance="primary"
          color="primary"
          data-testid="bulk-save"
          (click)="save()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .amount-row {
      display: flex;
      align-items: center;
      justify-content: space-between;
      gap: 16px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BulkAddPlayersDialogComponent {
  private readonly data = inject<BulkAddPlayersDialogData>(MAT_DIALOG_DATA);
  protected readonly dialogRef = inject<MatDialogRef<BulkAddPlayersDialogComponent, BulkAddAmount[]>>(MatDialogRef);
  protected readonly max = MAX_RANDOM_PLAYERS;

  readonly rows = this.data.disciplines.map((d) => ({
    disciplineId: d._id,
    name: d.name || d.shortName || '',
    control: new FormControl<number>(0, { nonNullable: true }),
  }));

  save(): void {
    this.dialogRef.close(this.rows.map((r) => ({ disciplineId: r.disciplineId, amount: r.control.value })));
  }
}
