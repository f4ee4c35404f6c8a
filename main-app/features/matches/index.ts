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
export { TransactionTimelineComponent } from './conflicts/transaction-timeline.component';
export { TransactionTooltipComponent } from './conflicts/transaction-tooltip.component';
export { TransactionInfoComponent } from './conflicts/transaction-info.component';
export { ChangeInfoComponent } from './conflicts/change-info.component';
export {
  ConflictResulutionDialogComponent,
  openConflictResulutionDialog,
  type ConflictResulutionDialogData,
} from './conflicts/conflict-resulution-dialog.component';
export { layoutTimeline, pathThrough, type TimelineLayout, type TimelineNode } from './conflicts/timeline-layout';
