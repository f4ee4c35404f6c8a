// The match operations feature's public face.
export { BrowserFullscreenService } from './browser-fullscreen.service';
export { TournamentOverflowMenuComponent, TournamentPrintDialogPort } from './tournament-overflow-menu.component';
export { SnackbarTournamentFinishedComponent } from './snackbar-tournament-finished.component';
export { ZelMatchResult, resultWinner } from './results/match-result.component';
export { PointsInputDialogComponent, openPointsInputDialog } from './results/points-input-dialog.component';
