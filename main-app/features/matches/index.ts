// The match operations feature's public face.
export { BrowserFullscreenService } from './browser-fullscreen.service';
export { TournamentOverflowMenuComponent, TournamentPrintDialogPort } from './tournament-overflow-menu.component';
export { SnackbarTournamentFinishedComponent } from './snackbar-tournament-finished.component';
