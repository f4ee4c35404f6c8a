// The match operations feature's public face (the ports the root binds at start also in the
// start-up face, providers.ts).
export { BrowserFullscreenService } from './browser-fullscreen.service';
export * from './providers';
export { TournamentOverflowMenuComponent } from './tournament-overflow-menu.component';
export { SnackbarTournamentFinishedComponent } from './snackbar-tournament-finished.component';
export { TournamentSearchService } from './search/tournament-search.service';
export { CmdKShortcutDirective } from './search/cmd-k-shortcut.directive';
export { CmdKButtonComponent, cmdKLabel } from './search/cmd-k-button.component';
export { SearchEntryDialogComponent } from './search/search-entry-dialog.component';
export { courtDistribution } from './courts/court-distribution';
export { CourtsFormModel } from './courts/courts-form.model';
export { CourtsComponent } from './courts/courts.component';
export { courtsUnsavedChangesGuard, type UnsavedChangesPage } from './courts/courts-unsaved-changes.guard';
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
export { ZelMatchResult, resultWinner } from './results/match-result.component';
export { PointsInputDialogComponent, openPointsInputDialog } from './results/points-input-dialog.component';
export { ZelLongMatchIndicator, longMatchAlpha } from './active/long-match-indicator.directive';
export { ActiveMatchRowComponent, type ActiveMatchSize } from './active/active-match-row.component';
export { ActiveMatchListComponent } from './active/active-match-list.component';
export {
  ActiveMatchContextMenuContentComponent,
  type ActiveMatchMenuData,
} from './active/active-match-context-menu.component';
export { ChangeMatchModalComponent, type ChangeMatchData } from './active/change-match-modal.component';
export { PassiveMatchRowComponent } from './active/passive-match-row.component';
export {
  MatchesHeaderComponent,
  MatchRowCellsComponent,
  MatchesListComponent,
  NextMatchesRowComponent,
  PreviousMatchesRowComponent,
} from './active/match-lists.component';
export { ActiveMatchesComponent } from './active/active-matches.component';
export {
  ActiveMatchesSettingsComponent,
  activeMatchesSettings,
  type ActiveMatchesSettings,
} from './active/active-matches-settings.component';
export { readLayout, writeLayout, type ActiveMatchesLayout } from './active/active-matches-layout';

// The pages, loaded on first use from their own modules (see check-in's loaders).
/** The courts page. */
export const loadCourtsPage = () => import('./courts/courts.component').then((m) => m.CourtsComponent);
/** The active matches page. */
export const loadActiveMatchesPage = () =>
  import('./active/active-matches.component').then((m) => m.ActiveMatchesComponent);
