// The match operations feature's public face.
export { BrowserFullscreenService } from './browser-fullscreen.service';
export { TournamentOverflowMenuComponent, TournamentPrintDialogPort } from './tournament-overflow-menu.component';
export { SnackbarTournamentFinishedComponent } from './snackbar-tournament-finished.component';
export { TournamentSearchService } from './search/tournament-search.service';
export { CmdKShortcutDirective } from './search/cmd-k-shortcut.directive';
export { CmdKButtonComponent, cmdKLabel } from './search/cmd-k-button.component';
export { SearchEntryDialogComponent } from './search/search-entry-dialog.component';
export { courtDistribution } from './courts/court-distribution';
export { CourtsFormModel } from './courts/courts-form.model';
export { CourtsComponent } from './courts/courts.component';
