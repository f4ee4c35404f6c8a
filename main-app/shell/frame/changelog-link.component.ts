import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import { AppConfigService } from '../config/app-config.service';
import { DateFormatService } from '../date/date-format.service';
import { ChangelogSeenService } from './changelog';
import { openChangelog } from './changelog-modal.component';

/** The version and build time; opens the changelog. A red dot marks a changelog not yet opened. */
@Component({
  selector: 'zel-changelog-link',
  host: { class: 'zel-changelog-link' },
  template: `
    <button type="button" class="changelog-link" (click)="open()">
      @if (unread()) {
        <span class="new-version-dot" aria-hidden="true"></span>
      }
      {{ label() }}
    </button>
  `,
  styles: `
    .changelog-link {
      display: inline-flex;
      align-items: center;
      gap: 6px;
      padding: 4px 8px;
      border: 0;
      background: none;
      color: var(--foreground-fg-muted);
      font-size: 12px;
      cursor: pointer;
    }
    .changelog-link:hover {
      color: var(--foreground-fg-default);
    }
    .new-version-dot {
      width: 8px;
      height: 8px;
      border-radius: 50%;
      background: #e6403c;
      animation: new-version-pulse 1.6s ease-in-out infinite;
    }
    @keyframes new-version-pulse {
      50% {
        opacity: 0.35;
      }
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ChangelogLinkComponent {
  private readonly dialog = inject(MatDialog);
  private readonly seen = inject(ChangelogSeenService);
  private readonly config = inject(AppConfigService);
  protected readonly unread = signal(this.seen.isNewChangelog());
  private readonly dates = inject(DateFormatService);
  /** Follows the language: its date texts may arrive after the first drawing. */
  protected readonly label = computed(
    () => this.config.getAppVersion() + ' - ' + this.dates.formatDate('PPp', new Date(this.config.getBuildTime())),
  );

  open(): void {
    this.unread.set(false);
    openChangelog(this.dialog);
    this.seen.markChangelogSeen();
  }
}
