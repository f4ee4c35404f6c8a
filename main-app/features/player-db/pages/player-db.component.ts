import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { Router, RouterOutlet, type Routes } from '@angular/router';

import { AppLogger } from '@zel/engine';

import { SidebarComponent, SidebarItemComponent } from '../../../shell';
import { PlayerDbDebugDialogPort } from './player-db-debug-dialog.port';

/** The player database's frame: the sidebar with the list, this page and the account. */
@Component({
  selector: 'app-player-db',
  imports: [RouterOutlet, SidebarComponent, SidebarItemComponent],
  host: { '(document:keydown)': 'onKeydown($event)' },
  template: `
    <app-sidebar (logoClicked)="go('/list')">
      <app-sidebar-item
        sidebar-item
        icon="trophy"
        label="COMMON-NAV-TOURNAMENTS"
        [active]="false"
        (click)="go('/list')"
      />
      <app-sidebar-item sidebar-item icon="badge" label="COMMON-NAV-PLAYER_DB" [active]="true" />
      <app-sidebar-item sidebar-item icon="tune" label="COMMON-NAV-ACCOUNT" [active]="false" (click)="go('/account')" />
      <router-outlet />
    </app-sidebar>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlayerDbComponent {
  private readonly router = inject(Router);
  private readonly debugDialog = inject(PlayerDbDebugDialogPort, { optional: true });

  protected go(path: string): void {
    void this.router.navigateByUrl(path);
  }

  /** Alt+Shift+D opens the debug dialog. */
  protected onKeydown(event: KeyboardEvent): void {
    if (!(event.altKey && event.shiftKey && event.code === 'KeyD')) return;
    event.preventDefault();
    if (this.debugDialog) this.debugDialog.open();
    else AppLogger.get('PlayerDbComponent').info('Debug dialog requested: no debug dialog available');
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
