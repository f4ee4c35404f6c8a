import { ChangeDetectionStrategy, Component, inject, input, output } from '@angular/core';
import { MatMenu, MatMenuItem, MatMenuTrigger } from '@angular/material/menu';
import { MatTooltip } from '@angular/material/tooltip';
import { Router } from '@angular/router';
import { TranslatePipe } from '@ngx-translate/core';

import { AppLogger } from '@zel/engine';

import { ZelIcon, ZelLinkButton, ZelThemeImage } from '../../ui-kit';
import { AppConfigService } from '../config/app-config.service';
import { SportService } from '../config/sport.service';
import { ZEL_ERROR_REPORT_HANDLER } from '../errors/error-report-handler';
import { FrameSession } from './frame-session';
import { GravatarIconComponent } from './gravatar-icon.component';

/** An entry of the user menu. */
export interface UserMenuItem {
  /** A translation key. */
  label: string;
  icon: string;
  action: 'logout' | 'account';
}

export const USER_MENU_ITEMS: readonly UserMenuItem[] = [
  { label: 'ACCOUNT-SIDEBAR_MENU-LOGOUT', icon: 'logout', action: 'logout' },
];

/** The product wordmark: the name with two accent bars. */
@Component({
  selector: 'mv-logo',
  template: `
    <svg width="108" height="35" viewBox="0 0 108 35" role="img" aria-label="Morvalen">
      <rect x="0" y="4" width="4" height="27" rx="2" class="bar" />
      <rect x="104" y="4" width="4" height="27" rx="2" class="bar" />
      <text x="54" y="23.5" text-anchor="middle" textLength="92" lengthAdjust="spacingAndGlyphs" class="word">
        MORVALEN
      </text>
    </svg>
  `,
  styles: `
    :host {
      display: block;
      width: 108px;
      height: 35px;
    }
    .bar {
      fill: var(--accent-primary);
    }
    .word {
      fill: var(--foreground-fg-emphasis);
      font: 700 15px var(--font-headline);
      letter-spacing: 1px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MvLogoComponent {}

/** An icon button of the sidebar. */
@Component({
  selector: 'app-sidebar-item',
  imports: [MatTooltip, TranslatePipe, ZelIcon, ZelLinkButton],
  host: { class: 'app-sidebar-item' },
  template: `
    <button
      type="button"
      zelLinkButton
      class="sidebar-button"
      [class.active]="active()"
      [attr.aria-label]="label() ? (label() | translate) : null"
      [attr.aria-current]="active() ? 'page' : null"
      [matTooltip]="label() ? (label() | translate) : ''"
      matTooltipPosition="right"
      (click)="onClick($event)"
    >
      <zel-icon [icon]="icon()" />
    </button>
  `,
  styles: `
    :host {
      display: block;
    }
    .sidebar-button {
      display: flex;
      align-items: center;
      justify-content: center;
      width: 56px;
      height: 48px;
      padding: 0;
      border: 0;
      background: none;
      cursor: pointer;
      color: var(--foreground-fg-on-nav-drawer);
      font-size: 24px;
      --zel-icon-size: 24px;
    }
    .sidebar-button:hover,
    .sidebar-button.active {
      color: var(--accent-on-dark);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SidebarItemComponent {
  readonly icon = input.required<string>();
  readonly active = input.required<boolean>();
  /** What the button does, a translation key: its tooltip and accessible name. */
  readonly label = input('');
  readonly click = output<MouseEvent>();

  protected onClick(event: MouseEvent): void {
    event.preventDefault();
    event.stopPropagation();
    this.click.emit(event);
  }
}

/** An icon button of the sidebar's highlight area. */
@Component({
  selector: 'app-sidebar-highlight-item',
  imports: [MatTooltip, TranslatePipe, ZelIcon],
  host: { class: 'app-sidebar-highlight-item' },
  template: `
    <button
      type="button"
      class="highlight-button"
      [class.active]="active()"
      [attr.aria-label]="label() ? (label() | translate) : null"
      [attr.aria-current]="active() ? 'page' : null"
      [matTooltip]="label() ? (label() | translate) : ''"
      matTooltipPosition="right"
      (click)="onClick($event)"
    >
      <zel-icon [icon]="icon()" />
    </button>
  `,
  styles: `
    :host {
      display: block;
    }
    .highlight-button {
      display: flex;
      align-items: center;
      justify-content: center;
      width: 40px;
      height: 40px;
      padding: 0;
      border: 0;
      background: none;
      cursor: pointer;
      color: var(--foreground-fg-emphasis-light);
    }
    .highlight-button:hover,
    .highlight-button.active {
      color: var(--foreground-fg-emphasis);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SidebarHighlightItemComponent {
  readonly icon = input.required<string>();
  readonly active = input.required<boolean>();
  /** What the button does, a translation key: its tooltip and accessible name. */
  readonly label = input('');
  readonly click = output<MouseEvent>();

  protected onClick(event: MouseEvent): void {
    event.preventDefault();
    event.stopPropagation();
    this.click.emit(event);
  }
}

/** A 2 px line between items of the highlight area. */
@Component({
  selector: 'app-sidebar-highlight-separator',
  host: { class: 'app-sidebar-highlight-separator' },
  template: '',
  styles: `
    :host {
      display: block;
      width: 24px;
      height: 2px;
      margin: 4px auto;
      background: var(--foreground-fg-emphasis-light);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SidebarHighlightSeparatorComponent {}

/** The frame of every full page: the fixed side panel and the page content beside it. */
@Component({
  selector: 'app-sidebar',
  imports: [
    GravatarIconComponent,
    MatMenu,
    MatMenuItem,
    MatMenuTrigger,
    MvLogoComponent,
    SidebarItemComponent,
    TranslatePipe,
    ZelIcon,
    ZelThemeImage,
  ],
  host: { class: 'app-sidebar' },
  template: `
    <aside class="sidebar">
      <button type="button" class="logo" (click)="logoClicked.emit()">
        @if (wordmark) {
          <mv-logo />
        } @else {
          <zel-theme-image class="logo-small" imageId="logoSmall" [alt]="appName" limit="height" />
        }
      </button>
      <div class="items"><ng-content select="[sidebar-item]" /></div>
      <div class="highlight"><ng-content select="[highlight-item]" /></div>
      <div class="bottom">
        <app-sidebar-item
          class="report-item"
          icon="bug_report"
          [active]="false"
          label="COMMON-BTN-REPORT_ERROR"
          (click)="openReport()"
        />
        <ng-content select="[sidebar-bottom-item]" />
        @if (session.user(); as user) {
          <button type="button" class="avatar-button" [matMenuTriggerFor]="userMenu" [attr.aria-label]="user.email">
            <zel-gravatar-icon [seed]="user.email" />
          </button>
          <mat-menu #userMenu="matMenu" xPosition="after" yPosition="above" class="zel-user-menu">
            @for (item of menuItems; track item.action) {
              <button mat-menu-item type="button" class="user-menu-item" (click)="runMenuAction(item)">
                <zel-icon [icon]="item.icon" />
                <span>{{ item.label | translate }}</span>
              </button>
            }
          </mat-menu>
        } @else {
          <app-sidebar-item
            class="login-item"
            icon="person"
            [active]="false"
            label="ACCOUNT-SIDEBAR_MENU-LOGIN"
            (click)="openLogin()"
          />
        }
      </div>
    </aside>
    <div class="app-sidebar-content"><ng-content /></div>
  `,
  styles: `
    :host {
      display: block;
      height: 100vh;
    }
    .sidebar {
      position: fixed;
      top: 0;
      left: 0;
      bottom: 0;
      z-index: 10;
      width: 56px;
      display: flex;
      flex-direction: column;
      align-items: center;
      background: var(--background-bg-nav-drawer);
    }
    .logo {
      display: flex;
      align-items: center;
      justify-content: center;
      width: 56px;
      min-height: 56px;
      padding: 0;
      border: 0;
      background: none;
      cursor: pointer;
      overflow: hidden;
    }
    .logo mv-logo {
      transform: rotate(-90deg) scale(0.9);
      margin: 36px 0;
    }
    .logo-small {
      display: block;
      height: 32px;
    }
    .logo-small ::ng-deep img {
      height: 32px;
    }
    .items {
      display: flex;
      flex-direction: column;
    }
    .highlight {
      position: absolute;
      top: 50%;
      transform: translateY(-50%);
      width: 40px;
      padding: 4px 0;
      border-radius: 24px;
      background: var(--accent-secondary);
    }
    .highlight:empty {
      display: none;
    }
    .bottom {
      margin-top: auto;
      display: flex;
      flex-direction: column;
      align-items: center;
    }
    .avatar-button {
      margin: 12px;
      padding: 0;
      border: 0;
      background: none;
      cursor: pointer;
      border-radius: 50%;
    }
    .app-sidebar-content {
      margin-left: 56px;
      height: 100%;
      min-width: 0;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SidebarComponent {
  readonly logoClicked = output<void>();

  private readonly log = AppLogger.get('SidebarComponent');
  private readonly reports = inject(ZEL_ERROR_REPORT_HANDLER, { optional: true });
  private readonly router = inject(Router);
  protected readonly session = inject(FrameSession);
  protected readonly wordmark = inject(SportService).value === 'table_soccer';
  protected readonly appName = inject(AppConfigService).getAppName();
  protected readonly menuItems = USER_MENU_ITEMS;

  protected openReport(): void {
    if (!this.reports) {
      this.log.warn('No problem report handler bound');
      return;
    }
    Promise.resolve(this.reports.openReport()).catch((error: unknown) =>
      this.log.error('Opening the problem report failed', error instanceof Error ? error.message : String(error)),
    );
  }

  protected openLogin(): void {
    void this.session.openLogin();
  }

  protected runMenuAction(item: UserMenuItem): void {
    if (item.action === 'logout') void this.session.logout();
    else if (item.action === 'account') void this.router.navigate(['/account']);
  }
}
