// Opens the debug dialogs (their code loads on first use). The tournament pages bind
// Alt+Shift+D to `openTournamentDbDialog`, the tournament list to `openTournamentListDebugDialog`,
// the player database frame to `openPlayerDbDebugDialog`.
import type { Injector } from '@angular/core';

import { loadDialogService } from '../../../ui-kit/providers';

export const TOURNAMENT_DB_DIALOG_ID = 'app-tournament-db-dialog';
export const TOURNAMENT_LIST_DEBUG_DIALOG_ID = 'app-tournament-list-debug-dialog';
export const PLAYER_DB_DEBUG_DIALOG_ID = 'app-player-db-debug-dialog';

/** The open tournament's debug dialog, 80 % of the window wide and 90 % high; one at a time. */
export async function openTournamentDbDialog(injector: Injector): Promise<void> {
  const dialogs = await loadDialogService(injector);
  if (dialogs.getDialogById(TOURNAMENT_DB_DIALOG_ID)) return;
  const { DebugToolsDialogComponent } = await import('./debug-tools-dialog.component');
  if (dialogs.getDialogById(TOURNAMENT_DB_DIALOG_ID)) return;
  dialogs.open(DebugToolsDialogComponent, {
    id: TOURNAMENT_DB_DIALOG_ID,
    width: '80vw',
    maxWidth: '80vw',
    height: '90vh',
    panelClass: 'zel',
    backdropClass: 'zel',
    injector,
  });
}

/** The tournament list's debug dialog; one at a time. */
export async function openTournamentListDebugDialog(injector: Injector): Promise<void> {
  const dialogs = await loadDialogService(injector);
  if (dialogs.getDialogById(TOURNAMENT_LIST_DEBUG_DIALOG_ID)) return;
  const { TournamentListDebugDialogComponent } = await import('./tournament-list-debug-dialog.component');
  if (dialogs.getDialogById(TOURNAMENT_LIST_DEBUG_DIALOG_ID)) return;
  dialogs.open(TournamentListDebugDialogComponent, {
    id: TOURNAMENT_LIST_DEBUG_DIALOG_ID,
    panelClass: 'zel',
    backdropClass: 'zel',
    injector,
  });
}

/** The player database's debug dialog; one at a time. */
export async function openPlayerDbDebugDialog(injector: Injector): Promise<void> {
  const dialogs = await loadDialogService(injector);
  if (dialogs.getDialogById(PLAYER_DB_DEBUG_DIALOG_ID)) return;
  const { PlayerDbDebugDialogComponent } = await import('./player-db-debug-dialog.component');
  if (dialogs.getDialogById(PLAYER_DB_DEBUG_DIALOG_ID)) return;
  dialogs.open(PlayerDbDebugDialogComponent, {
    id: PLAYER_DB_DEBUG_DIALOG_ID,
    panelClass: 'zel',
    backdropClass: 'zel',
    injector,
  });
}
