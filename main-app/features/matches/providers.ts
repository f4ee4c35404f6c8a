// The match pages' face for the composition root's start-up: the ports the root binds.
// No page, component or dialog comes through here: what the root imports at start is in the
// first download, and the pages and dialogs are reached through the loaders and the full face.
export { ResultEntryNames } from './results/result-entry-names.port';
export { TournamentPrintDialogPort } from './tournament-print-dialog.port';
