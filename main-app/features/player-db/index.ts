// The player database feature's public face.
export * from './pages';
export * from './dialogs';

/** The player database pages, loaded on first use from their own module. */
export const loadPlayerDbRoutes = () => import('./pages/player-db.component').then((m) => m.PLAYER_DB_ROUTES);
