import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { Router, RouterOutlet } from '@angular/router';

import { AppLogger } from '@zel/engine';

import { AppConfigService, SidebarComponent, SidebarItemComponent, ZelHeaderComponent } from '../../../shell';
import { accountNavItems } from './account-nav';

/** The frame of the account pages: the sidebar and the header with the pages' navigation. */
@Component({
  selector: 'app-account',
  imports: [RouterOutlet, SidebarComponent, SidebarItemComponent, ZelHeaderComponent],
  template: `
    <app-sidebar (logoClicked)="backToHome()">
      <app-sidebar-item
        sidebar-item
        icon="trophy"
        label="COMMON-NAV-TOURNAMENTS"
        [active]="false"
        (click)="onTournamentClick()"
      />
      <app-sidebar-item
        sidebar-item
        icon="badge"
        label="COMMON-NAV-PLAYER_DB"
        [active]="false"
        (click)="onPlayerDbClick()"
      />
      <app-sidebar-item sidebar-bottom-item icon="tune" label="COMMON-NAV-ACCOUNT" [active]="true" />
      <zel-header headline="ACCOUNT-HEADER-SETTINGS" [navItems]="navItems">
        <div class="account-page"><router-outlet /></div>
      </zel-header>
    </app-sidebar>
  `,
  styles: `
    .account-page {
      padding: 24px 16px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AccountComponent {
  private readonly log = AppLogger.get('AccountComponent');
  private readonly router = inject(Router);
  protected readonly navItems = accountNavItems(inject(AppConfigService).getOrganizations().length > 0);

  protected backToHome(): void {
    this.log.info('backToHome()');
    void this.router.navigateByUrl('/');
  }

  protected onTournamentClick(): void {
    this.log.info('onTournamentClick()');
    void this.router.navigateByUrl('/list');
  }

  protected onPlayerDbClick(): void {
    this.log.info('onPlayerDbClick()');
    void this.router.navigateByUrl('/player-db');
  }
}
