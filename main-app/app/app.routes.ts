import type { Routes } from '@angular/router';

import { loadAccountRoutes, loadLoginRoutes } from '../features/account';
import { loadScreenRoutes } from '../features/display';
import { loadPlayerDbRoutes } from '../features/player-db';
import { loadTournamentListPage, loadTournamentRoutes } from '../features/tournament-list';
import { LoggedInGuard, appReadyGuard, forcedLoginGuard, mainTabGuard, notMainTabGuard } from './guards';
import { NotMainTabPage } from './not-main-tab';

const protectedRoute = [mainTabGuard, appReadyGuard, forcedLoginGuard];

/**
 * The tournament pages with the live display's bindings (the master of the display windows and the
 * displays page), both loaded on first use: the display feature stays out of the first download.
 */
const loadTournamentPages = () =>
  Promise.all([loadTournamentRoutes(), import('./display-bindings')]).then(([routes, { provideDisplayBindings }]) =>
    routes.map((route) => ({ ...route, providers: [...(route.providers ?? []), ...provideDisplayBindings()] })),
  );

/** The root routes; any other single segment is a tournament id. */
export const appRoutes: Routes = [
  { path: '', pathMatch: 'full', redirectTo: 'list' },
  { path: 'not-main-tab', component: NotMainTabPage, canActivate: [notMainTabGuard] },
  { path: 'login', loadChildren: loadLoginRoutes, canActivate: [mainTabGuard] },
  {
    path: 'list',
    loadComponent: loadTournamentListPage,
    canActivate: protectedRoute,
  },
  { path: 'display', loadChildren: loadScreenRoutes },
  {
    path: 'account',
    canActivate: protectedRoute,
    // The account frame passes the signed-in guard too.
    loadChildren: () =>
      loadAccountRoutes().then((routes) =>
        routes.map((route) => (route.path === '' ? { ...route, canActivate: [LoggedInGuard] } : route)),
      ),
  },
  {
    path: 'player-db',
    loadChildren: loadPlayerDbRoutes,
    canActivate: protectedRoute,
  },
  // Before the tournament id, which would match this segment too.
  {
    path: 'zel-components',
    loadComponent: () => import('../features/zel-components').then((m) => m.ZelComponentsPage),
  },
  {
    path: ':tournamentId',
    loadChildren: loadTournamentPages,
    canActivate: protectedRoute,
  },
];
