import type { Routes } from '@angular/router';

import { loadCheckInPage, loadEntriesPage, loadMessagesPage } from '../../check-in';
import { loadManageDisplaysPage } from '../../display';
import { courtsUnsavedChangesGuard, loadActiveMatchesPage, loadCourtsPage } from '../../matches';
import { expertSettingsGuard } from '../settings/expert-settings.guard';
import { TournamentComponent } from './tournament.component';

/** The pages inside one tournament, below its address. */
export const TOURNAMENT_ROUTES: Routes = [
  {
    path: '',
    component: TournamentComponent,
    children: [
      {
        path: 'entries',
        loadComponent: loadEntriesPage,
        children: [
          // The bare address: the page goes on to the view of the tournament's state.
          { path: '', pathMatch: 'full', children: [] },
          { path: 'pre-registration', loadComponent: loadCheckInPage },
          { path: 'check-in', loadComponent: loadCheckInPage },
        ],
      },
      {
        path: 'courts',
        loadComponent: loadCourtsPage,
        canDeactivate: [courtsUnsavedChangesGuard],
      },
      { path: 'messages', loadComponent: loadMessagesPage },
      { path: 'active', loadComponent: loadActiveMatchesPage },
      { path: 'displays', loadComponent: loadManageDisplaysPage },
      {
        path: 'settings',
        loadComponent: () =>
          import('../settings/tournament-settings.component').then((m) => m.TournamentSettingsComponent),
        children: [
          { path: '', pathMatch: 'full', redirectTo: 'info' },
          { path: 'info', loadComponent: () => import('../settings/info.component').then((m) => m.InfoComponent) },
          {
            path: 'settings',
            loadComponent: () =>
              import('../settings/discipline-settings.component').then((m) => m.DisciplineSettingsComponent),
          },
          {
            path: 'expert',
            canActivate: [expertSettingsGuard],
            loadComponent: () => import('../settings/expert.component').then((m) => m.ExpertComponent),
          },
        ],
      },
      {
        path: 'wizard/ravk-challenger/settings',
        loadComponent: () =>
          import('../wizzard/ravk-challenger-settings.component').then((m) => m.RavkChallengerSettingsComponent),
      },
      {
        path: ':disciplineId',
        children: [
          {
            path: ':stageId',
            children: [
              {
                path: ':view',
                loadComponent: () => import('../discipline/discipline.component').then((m) => m.DisciplineComponent),
              },
            ],
          },
        ],
      },
    ],
  },
];
