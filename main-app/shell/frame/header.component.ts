import { ChangeDetectionStrategy, Component, computed, input, output } from '@angular/core';
import { RouterLink, RouterLinkActive } from '@angular/router';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon } from '../../ui-kit';

/** A link of the header's navigation row. */
export interface HeaderNavItem {
  link: string;
  /** A translation key. */
  label: string;
  hidden?: boolean;
}

/** The navigation items the header shows: those not hidden, in their order. */
export function visibleNavItems(items: readonly HeaderNavItem[] | null | undefined): HeaderNavItem[] {
  return (items ?? []).filter((item) => !item.hidden);
}

/** The page header: tabs, headline with optional back arrow, centre and action slots, navigation row. */
@Component({
  selector: 'zel-header',
  imports: [RouterLink, RouterLinkActive, TranslatePipe, ZelIcon],
  host: { class: 'zel-header' },
  template: `
    <header class="zel-header-bar">
      <div class="top-row">
        <ng-content select="zel-tabs" />
        @if (headline() && showHeadline()) {
          <h1 class="headline" [class.back-button]="showBackButton()" (click)="onHeadlineClick()">
            @if (showBackButton()) {
              <zel-icon class="back-arrow" icon="arrow_back_ios" />
            }
            <span class="headline-text">{{ disableTranslation() ? headline() : (headline() | translate) }}</span>
            @if (subHeadline()) {
              <span class="sub-headline">{{ disableTranslation() ? subHeadline() : (subHeadline() | translate) }}</span>
            }
          </h1>
        }
        <div class="center"><ng-content select="zel-header-center, [zel-header-center]" /></div>
        <div class="actions"><ng-content select="zel-header-actions, [zel-header-actions]" /></div>
      </div>
      @if (items().length) {
        <nav class="nav-row">
          @for (item of items(); track item.link) {
            <a
              class="nav-link"
              [routerLink]="item.link"
              routerLinkActive="active"
              [routerLinkActiveOptions]="{ exact: true }"
              >{{ item.label | translate }}</a
            >
          }
        </nav>
      }
    </header>
    <main class="zel-header-main"><ng-content /></main>
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      height: 100%;
      min-height: 0;
    }
    .zel-header-bar {
      flex: none;
      background: var(--background-bg-header);
      border-bottom: 1px solid var(--foreground-fg-lines-darker);
    }
    .top-row {
      position: relative;
      display: flex;
      align-items: center;
      gap: 16px;
      height: 56px;
      padding: 0 16px;
    }
    .headline {
      display: flex;
      align-items: baseline;
      gap: 8px;
      margin: 0;
      font: 500 22px var(--font-headline);
      white-space: nowrap;
      overflow: hidden;
      text-overflow: ellipsis;
    }
    .headline.back-button {
      cursor: pointer;
    }
    .back-arrow {
      align-self: center;
    }
    .sub-headline {
      font-size: 17px;
      font-weight: 400;
      color: var(--foreground-fg-muted);
    }
    .center {
      position: absolute;
      left: 50%;
      transform: translateX(-50%);
    }
    .actions {
      margin-left: auto;
      display: flex;
      align-items: center;
      gap: 8px;
    }
    .nav-row {
      display: flex;
      gap: 24px;
      height: 43px;
      padding: 0 16px;
      align-items: stretch;
    }
    .nav-link {
      position: relative;
      display: flex;
      align-items: center;
      font-size: 16px;
      font-weight: 500;
      color: var(--foreground-fg-muted);
      text-decoration: none;
    }
    .nav-link:hover,
    .nav-link.active {
      color: var(--foreground-fg-default);
    }
    .nav-link.active::after {
      content: '';
      position: absolute;
      left: 0;
      right: 0;
      bottom: 0;
      height: 2px;
      background: var(--accent-secondary);
    }
    .zel-header-main {
      flex: 1;
      min-height: 0;
      overflow: auto;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ZelHeaderComponent {
  readonly showHeadline = input(true);
  readonly headline = input('');
  readonly subHeadline = input('');
  readonly navItems = input<HeaderNavItem[]>([]);
  readonly disableTranslation = input(false);
  readonly showBackButton = input(false);
  readonly back = output<void>();

  protected readonly items = computed(() => visibleNavItems(this.navItems()));

  protected onHeadlineClick(): void {
    if (this.showBackButton()) this.back.emit();
  }
}
