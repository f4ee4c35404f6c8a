// The dialog shown when a player could not be stored: it offers to reload the application.
import { Injectable, Injector, inject } from '@angular/core';
import { firstValueFrom } from 'rxjs';

import { AppLogger } from '@zel/engine';

import type { ConfirmationDialogData } from '../../ui-kit';
import { loadDialogService } from '../../ui-kit/providers';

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
  private readonly injector = inject(Injector);

  /** Shows the failure; the main button reloads the application window. The dialog loads on first use. */
  async open(error: unknown): Promise<void> {
    const [{ ZelConfirmationDialog }, dialog] = await Promise.all([
      import('../../ui-kit'),
      loadDialogService(this.injector),
    ]);
    const reload = await firstValueFrom(
      dialog
        .open<InstanceType<typeof ZelConfirmationDialog>, ConfirmationDialogData, boolean>(ZelConfirmationDialog, {
          data: playerSaveErrorDialogData(error),
        })
        .afterClosed(),
    );
    if (reload === true) location.reload();
  }
}
