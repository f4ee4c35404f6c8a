import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { ZelIcon, ZelProgressBar } from '../../../ui-kit';

/** Progress of the first full synchronisation, shown instead of the table while it runs. */
@Component({
  selector: 'app-tournament-sync-progress',
  imports: [TranslatePipe, ZelIcon, ZelProgressBar],
  template: `
    <zel-icon class="cloud" icon="cloud_sync" />
    <h3>{{ 'TOURNAMENT_LIST-SYNC_PROGRESS-TITLE' | translate }}</h3>
    <zel-progress-bar [current]="current()" [max]="max()" />
    <p data-testid="sync-progress-text">
      {{ 'TOURNAMENT_LIST-SYNC_PROGRESS-TEXT' | translate: { current: current(), max: max() } }}
    </p>
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      align-items: center;
      gap: 12px;
      padding: 24px;
    }
    .cloud {
      font-size: 48px;
      animation: pulse 1.6s ease-in-out infinite;
    }
    zel-progress-bar {
      width: 100%;
      max-width: 420px;
    }
    @keyframes pulse {
      50% {
        opacity: 0.4;
      }
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentSyncProgressComponent {
  readonly current = input(0);
  readonly max = input(0);
}
