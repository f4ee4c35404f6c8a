import { Routes } from '@angular/router';

export const routes: Routes = [
  {
    path: '',
    loadComponent: () => import('../features/tournament-list/start-page').then((m) => m.StartPage),
  },
  { path: '**', redirectTo: '' },
];
