// The dialog shown when a player could not be stored: it offers to reload the application.
import { Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { firstValueFrom } from 'rxjs';

import { AppLogger } from '@zel/engine';

import type { ConfirmationDialogData } from '../../ui-kit';

export function playerSaveErrorDialogData(error: unknown): ConfirmationDialogData {
  return {
    headline: 'TOURNAMENT-DIALOG_HEADLINE-PLAYER_SAVE_ERROR',
    message: 'TOURNAMENT-DIALOG_MESSAGE-PLAYER_SAVE_ERROR',
    messageParams: { error: AppLogger.errorToText(error) },
    mainButtonLabel: 'TOURNAMENT-DIALOG_BTN-PLAYER_SAVE_ERROR',
    cancelButtonLabel: 'COMMON-BTN-CLOSE',
  };
}

@Injectable({ providedIn: 'root' })
export class PlayerSaveErrorDialog {
  private readonly dialog = inject(MatDialog);

  /** Shows the failure; the main button reloads the application window. The dialog loads on first use. */
  async open(error: unknown): Promise<void> {
    const { ZelConfirmationDialog } = await import('../../ui-kit');
    const reload = await firstValueFrom(
      this.dialog
        .open<InstanceType<typeof ZelConfirmationDialog>, ConfirmationDialogData, boolean>(ZelConfirmationDialog, {
          data: playerSaveErrorDialogData(error),
        })
        .afterClosed(),
    );
    if (reload === true) location.reload();
  }
}
