// Printing's face for the composition root's start-up: the services and ports the root binds, and the
// openers that load their dialogs on first use.
// No page, component or dialog comes through here: what the root imports at start is in the
// first download, and the pages and dialogs are reached through the loaders and the full face.
export { TournamentExportService } from './tournament-export.service';
export { SportXMLPlayerSource } from './sportxml/player-map';
export { PrintEntryNames, type PrintNamedEntry } from './pdf/print-entry-names';
export { PrintDialogOpener } from './pdf/print-dialog-opener';
export {
  openPlayerDbDebugDialog,
  openTournamentDbDialog,
  openTournamentListDebugDialog,
} from './debug/open-debug-dialogs';
export { DebugPlayerDatabase, DebugSummaryProcessor } from './debug/app-debug.service';
