import { Routes } from '@angular/router';

export const routes: Routes = [
  {
    path: '',
    loadComponent: () => import('../features/tournament-list/start-page').then((m) => m.StartPage),
  },
  {
    path: 'zel-components',
    loadComponent: () => import('../features/zel-components/zel-components-page').then((m) => m.ZelComponentsPage),
  },
  { path: '**', redirectTo: '' },
];
