// The live display's face for the composition root's start-up: the display windows' loader.
// No page, component or dialog comes through here: what the root imports at start is in the
// first download, and the pages and dialogs are reached through the loaders and the full face.
/** The display windows' pages, loaded on first use. */
export const loadScreenRoutes = () => import('./display.routes').then((m) => m.SCREEN_ROUTES);
