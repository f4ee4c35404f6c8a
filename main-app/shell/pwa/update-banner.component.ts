import { ChangeDetectionStrategy, Component, inject } from '@angular/core';

import { ZelSnackBar } from '../../ui-kit';
import { PwaService } from './pwa.service';

/** The banner of a downloading or downloaded update, with its Reload and Dismiss actions. */
@Component({
  selector: 'app-update-banner',
  imports: [ZelSnackBar],
  host: { class: 'app-update-banner' },
  template: `
    @if (pwa.updateDownloading()) {
      <zel-snack-bar
        class="update-downloading"
        icon="downloading"
        headline="COMMON-UPDATE_BANNER-DOWNLOADING"
        secondaryAction="COMMON-UPDATE_BANNER-DISMISS"
        (secondaryActionClick)="pwa.dismissBanner()"
      />
    }
    @if (pwa.updateAvailable()) {
      <zel-snack-bar
        class="update-ready"
        icon="published_with_changes"
        [headline]="pwa.updateStatus() === 'failed' ? 'COMMON-UPDATE_BANNER-FAILED' : 'COMMON-UPDATE_BANNER-READY'"
        primaryAction="COMMON-UPDATE_BANNER-RELOAD"
        secondaryAction="COMMON-UPDATE_BANNER-DISMISS"
        (primaryActionClick)="pwa.activateUpdate()"
        (secondaryActionClick)="pwa.dismissBanner()"
      />
    }
  `,
  styles: `
    :host {
      position: fixed;
      right: 16px;
      bottom: 16px;
      z-index: 1000;
      display: flex;
      flex-direction: column;
      gap: 8px;
      max-width: 420px;
    }
    :host:empty {
      display: none;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class UpdateBannerComponent {
  protected readonly pwa = inject(PwaService);
}
