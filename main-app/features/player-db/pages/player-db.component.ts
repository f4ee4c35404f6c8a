import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { Router, RouterOutlet, type Routes } from '@angular/router';

import { SidebarComponent, SidebarItemComponent } from '../../../shell';

/** The player database's frame: the sidebar with the list, this page and the account. */
@Component({
  selector: 'app-player-db',
  imports: [RouterOutlet, SidebarComponent, SidebarItemComponent],
  template: `
    <app-sidebar (logoClicked)="go('/list')">
      <app-sidebar-item sidebar-item icon="trophy" [active]="false" (click)="go('/list')" />
      <app-sidebar-item sidebar-item icon="badge" [active]="true" />
      <app-sidebar-item sidebar-item icon="tune" [active]="false" (click)="go('/account')" />
      <router-outlet />
    </app-sidebar>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlayerDbComponent {
  private readonly router = inject(Router);
  protected go(path: string): void {
    void this.router.navigateByUrl(path);
  }
}

/** The child routes of `/player-db`, loaded on demand. */
export const PLAYER_DB_ROUTES: Routes = [
  {
    path: '',
    component: PlayerDbComponent,
    children: [
      { path: '', loadComponent: () => import('./player-db-main.component').then((m) => m.PlayerDbMainComponent) },
      {
        path: 'settings',
        loadComponent: () => import('./player-db-settings.component').then((m) => m.PlayerDbSettingsComponent),
      },
    ],
  },
];
