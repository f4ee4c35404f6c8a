import type { Routes } from '@angular/router';

import { loadAccountRoutes, loadLoginRoutes } from '../features/account/providers';
import { loadScreenRoutes } from '../features/display/providers';
import { loadPlayerDbRoutes } from '../features/player-db/providers';
import { loadTournamentListPage, loadTournamentRoutes } from '../features/tournament-list/providers';
import { LoggedInGuard, appReadyGuard, forcedLoginGuard, mainTabGuard, notMainTabGuard } from './guards';

const protectedRoute = [mainTabGuard, appReadyGuard, forcedLoginGuard];

/**
 * The tournament pages with the bindings only they take (the entries page's, the result badge's and
 * the live display's), both loaded on first use: the match, stage and display pages stay out of the
 * first download.
 */
const loadTournamentPages = () =>
  Promise.all([loadTournamentRoutes(), import('./tournament-page-bindings')]).then(
    ([routes, { provideTournamentPageBindings }]) =>
      routes.map((route) => ({
        ...route,
        providers: [...(route.providers ?? []), ...provideTournamentPageBindings()],
      })),
  );

/** The root routes; any other single segment is a tournament id. */
export const appRoutes: Routes = [
  { path: '', pathMatch: 'full', redirectTo: 'list' },
  {
    path: 'not-main-tab',
    loadComponent: () => import('./not-main-tab').then((m) => m.NotMainTabPage),
    canActivate: [notMainTabGuard],
  },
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
