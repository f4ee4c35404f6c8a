// The stage pages' face for the composition root's start-up: the ports the root binds.
// No page, component or dialog comes through here: what the root imports at start is in the
// first download, and the pages and dialogs are reached through the loaders and the full face.
export * from './round-list/match-result-dialog.port';
export * from './round-list/match-result-view.port';
