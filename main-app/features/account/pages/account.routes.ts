import type { Routes } from '@angular/router';

import { AccountComponent } from './account.component';

/** The account pages below `/account`; the app puts its signed-in guard on the frame. */
export const ACCOUNT_ROUTES: Routes = [
  {
    path: '',
    component: AccountComponent,
    children: [
      { path: '', pathMatch: 'full', redirectTo: 'info' },
      { path: 'info', loadComponent: () => import('./account-info.component').then((m) => m.AccountInfoComponent) },
      {
        path: 'results-page',
        loadComponent: () => import('./result-page.component').then((m) => m.ResultPageComponent),
      },
      { path: 'api', loadComponent: () => import('./api.component').then((m) => m.ApiComponent) },
      {
        path: 'organizations',
        loadComponent: () => import('./organizations.component').then((m) => m.OrganizationsComponent),
      },
      {
        path: 'preferences',
        loadComponent: () => import('./preferences.component').then((m) => m.PreferencesComponent),
      },
    ],
  },
];
