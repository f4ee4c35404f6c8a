import { ChangeDetectionStrategy, Component, inject, viewChild } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import {
  ZelButton,
  ZelConfirmationDialog,
  ZelDialog,
  ZelDialogActions,
  ZelDialogContent,
  ZelDialogHeader,
  type ConfirmationDialogData,
} from '../../../ui-kit';
import { LocalDBPlayer, UserSettingsService } from '../../../players';
import { EditPlayerFormComponent } from './edit-player-form.component';

/** What the edit dialog closes with when the player is to be deleted. */
export const DELETE_PLAYER_RESULT = '<delete>';

export function deletePlayerConfirmation(player: LocalDBPlayer): ConfirmationDialogData {
  return {
    headline: 'PLAYER_DB-DELETE_PLAYER_DIALOG_HEADLINE',
    headlineParams: { name: LocalDBPlayer.getDisplayName(player) },
    message: 'PLAYER_DB-DELETE_PLAYER_DIALOG_MESSAGE',
    mainButtonLabel: 'PLAYER_DB-DELETE_PLAYER_DIALOG_MAIN_BUTTON_LABEL',
  };
}

/** Edits one local player; closes with the edited player, with "<delete>", or with nothing. */
@Component({
  selector: 'app-edit-local-player-dialog',
  imports: [
    EditPlayerFormComponent,
    TranslatePipe,
    ZelButton,
    ZelDialog,
    ZelDialogActions,
    ZelDialogContent,
    ZelDialogHeader,
  ],
  template: `
    <zel-dialog>
      <zel-dialog-header title="PLAYER_DB-EDIT_DIALOG_TITLE" (close)="dialogRef.close()" />
      <zel-dialog-content>
        @if (settings(); as s) {
          <app-edit-player-form #form [player]="player" [settings]="s" (playerSaved)="dialogRef.close($event)" />
        }
      </zel-dialog-content>
      <zel-dialog-actions>
        <zel-button
          data-testid="delete-player"
          [label]="'PLAYER_DB-DELETE_PLAYER_BTN_LABEL' | translate"
          (click)="askDelete()"
        />
        <zel-button class="cancel" [label]="'COMMON-BTN-CANCEL' | translate" (click)="dialogRef.close()" />
        <zel-button
          class="primary"
          appearance="primary"
          color="primary"
          data-testid="edit-dialog-save"
          [disabled]="!!form()?.form?.invalid"
          [label]="'COMMON-BTN-SAVE' | translate"
          (click)="form()?.save()"
        />
      </zel-dialog-actions>
    </zel-dialog>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EditLocalPlayerDialogComponent {
  protected readonly dialogRef = inject(MatDialogRef<EditLocalPlayerDialogComponent>);
  protected readonly player = inject<LocalDBPlayer>(MAT_DIALOG_DATA);
  protected readonly settings = inject(UserSettingsService).localPlayerDBSettings;
  private readonly dialog = inject(MatDialog);
  protected readonly form = viewChild<EditPlayerFormComponent>('form');

  protected async askDelete(): Promise<void> {
    const confirmed = await firstValueFrom(
      this.dialog
        .open<ZelConfirmationDialog, ConfirmationDialogData, boolean>(ZelConfirmationDialog, {
          data: deletePlayerConfirmation(this.player),
        })
        .afterClosed(),
    );
    if (confirmed === true) this.dialogRef.close(DELETE_PLAYER_RESULT);
  }
}
