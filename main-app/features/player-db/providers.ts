// The player database's face for the composition root's start-up: the debug dialog's port and the
// pages' loader.
// No page, component or dialog comes through here: what the root imports at start is in the
// first download, and the pages and dialogs are reached through the loaders and the full face.
export { PlayerDbDebugDialogPort } from './pages/player-db-debug-dialog.port';
export type { PlayerDbMigrationChoice } from './dialogs/player-db-migration-modal.component';

/** The player database pages, loaded on first use from their own module. */
export const loadPlayerDbRoutes = () => import('./pages/player-db.component').then((m) => m.PLAYER_DB_ROUTES);
