import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { TournamentServiceBase } from '../../../storage';
import { ZelButton, ZelCheckbox, ZelDialog, ZelDialogActions, ZelDialogContent, ZelIcon } from '../../../ui-kit';
import { disciplineLabel } from './discipline-label';
import { ENTRY_NAME_SEPARATOR, EntryNameService, type NamedEntry } from '../../../players';
import type { LiveTournament } from './live-tournament';
import { type RemoveEntryRow, removeEntryRows, saveRemoveEntry } from './remove-entry';

/** Asks in which disciplines an entry leaves the tournament. */
@Component({
  imports: [
    ReactiveFormsModule,
    TranslatePipe,
    ZelButton,
    ZelCheckbox,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelIcon,
  ],
  template: `
    <zel-dialog data-testid="remove-entry-dialog">
      <zel-dialog-content>
        <div class="remove-head">
          <zel-icon icon="warning" class="warning" />
          <h2 data-testid="remove-headline">
            {{ 'TOURNAMENT-DIALOG_HEADLINE-REMOVE_ENTRY' | translate: { name: name } }}
          </h2>
          <p>{{ 'TOURNAMENT-DIALOG_MESSAGE-REMOVE_ENTRY' | translate }}</p>
        </div>
        @for (row of rows; track row.relation._id; let i = $index) {
          <div class="remove-row" data-testid="remove-row" [attr.data-locked]="row.locked">
            <zel-checkbox [formControl]="controls[i]" />
            <span class="discipline">{{ label(row) }}</span>
            <span class="entry">{{ names.getEntryNameString(row.relation.entryId) }}</span>
          </div>
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button
          label="COMMON-BTN-CANCEL"
          appearance="tertiary"
          color="tertiary"
          data-testid="remove-cancel"
          (click)="dialogRef.close()"
        />
        <zel-button
          label="COMMON-BTN-REMOVE"
          appearance="primary"
          color="error"
          data-testid="remove-save"
          (click)="save()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  styles: `
    .remove-head {
      display: flex;
      flex-direction: column;
      align-items: center;
      text-align: center;
      gap: 8px;
    }
    .warning {
      color: rgb(var(--modi-orange));
      font-size: 40px;
    }
    .remove-row {
      display: grid;
      grid-template-columns: auto 1fr 2fr;
      align-items: center;
      gap: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RemoveEntryDialogComponent {
  private readonly entry = inject<NamedEntry>(MAT_DIALOG_DATA);
  protected readonly dialogRef = inject<MatDialogRef<RemoveEntryDialogComponent>>(MatDialogRef);
  private readonly tournament = inject(TournamentServiceBase) as LiveTournament;
  protected readonly names = inject(EntryNameService);

  protected readonly name = this.entry.names.join(ENTRY_NAME_SEPARATOR);
  readonly rows: RemoveEntryRow[] = removeEntryRows(this.tournament.reader, this.entry);
  readonly controls = this.rows.map(
    (row) => new FormControl({ value: row.locked, disabled: row.locked }, { nonNullable: true }),
  );

  protected label(row: RemoveEntryRow): string {
    return disciplineLabel(row.discipline);
  }

  async save(): Promise<void> {
    await saveRemoveEntry(
      this.tournament.manager,
      this.rows.map((row, i) => ({ row, checked: this.controls[i].value })),
    );
    this.dialogRef.close(true);
  }
}
