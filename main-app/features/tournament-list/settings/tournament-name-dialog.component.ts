import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelButton, ZelIcon, ZelTextField } from '../../../ui-kit';

export interface TournamentNameDialogData {
  /** The formatted date, shown as the placeholder and used for a blank name. */
  datePlaceholder: string;
}

/** The trimmed name, or the date text when the name is left blank. */
export function chosenTournamentName(name: string | null | undefined, datePlaceholder: string): string {
  const trimmed = (name ?? '').trim();
  return trimmed || datePlaceholder;
}

/** Asks for the name of a tournament that has none before its participants are added. */
@Component({
  selector: 'app-tournament-name-dialog',
  imports: [ReactiveFormsModule, TranslatePipe, ZelButton, ZelIcon, ZelTextField],
  template: `
    <div class="name-dialog" data-testid="tournament-name-dialog">
      <zel-icon icon="edit" class="icon" />
      <h2>{{ 'TOURNAMENT_SETUP-NAME_DIALOG-TITLE' | translate }}</h2>
      <p>{{ 'TOURNAMENT_SETUP-NAME_DIALOG-MESSAGE' | translate }}</p>
      <zel-text-field [formControl]="name" [placeholder]="data.datePlaceholder" (keydown.enter)="confirm()" />
      <div class="actions">
        <zel-button label="COMMON-BTN-CANCEL" data-testid="name-cancel" (click)="dialogRef.close()" />
        <zel-button
          label="TOURNAMENT_SETUP-HEADER_BTN-ADD_PARTICIPANTS"
          appearance="primary"
          color="primary"
          data-testid="name-confirm"
          (click)="confirm()"
        />
      </div>
    </div>
  `,
  styles: `
    .name-dialog {
      display: flex;
      flex-direction: column;
      align-items: center;
      text-align: center;
      gap: 8px;
      padding: 24px;
      min-width: 360px;
    }
    .actions {
      display: flex;
      gap: 8px;
      margin-top: 8px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentNameDialogComponent {
  protected readonly data = inject<TournamentNameDialogData>(MAT_DIALOG_DATA);
  protected readonly dialogRef = inject<MatDialogRef<TournamentNameDialogComponent, string>>(MatDialogRef);
  protected readonly name = new FormControl('', { nonNullable: true });

  protected confirm(): void {
    this.dialogRef.close(chosenTournamentName(this.name.value, this.data.datePlaceholder));
  }
}
