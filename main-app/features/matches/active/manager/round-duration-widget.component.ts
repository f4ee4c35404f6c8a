import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';

import { type TournamentStatisticsSnapshot } from '@zel/engine';

import { ZelSidebarAccordion } from '../../../../ui-kit';
import { formatted } from './widget-helpers';
import { DurationTreeComponent } from './duration-tree.component';

/** Average round durations of stages and groups, and each finished round's duration. */
@Component({
  selector: 'app-round-duration-widget',
  imports: [ZelSidebarAccordion, DurationTreeComponent],
  template: `
    <zel-sidebar-accordion
      headline="TOURNAMENT-MANAGER_HEADLINE-AVERAGE_ROUND_DURATION"
      [open]="false"
      [titleSuffix]="suffix()"
    >
      <app-duration-tree [statistics]="statistics()" kind="round" />
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RoundDurationWidgetComponent {
  readonly statistics = input<TournamentStatisticsSnapshot | undefined>(undefined);
  protected readonly suffix = computed(() => formatted(this.statistics()?.averageRoundDuration));
}
