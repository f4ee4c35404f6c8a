import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';

import { type TournamentStatisticsSnapshot } from '@zel/engine';

import { ZelSidebarAccordion } from '../../../../ui-kit';
import { formatted } from './widget-helpers';
import { DurationTreeComponent } from './duration-tree.component';

/** Average match durations at every level. */
@Component({
  selector: 'app-match-duration-widget',
  imports: [ZelSidebarAccordion, DurationTreeComponent],
  template: `
    <zel-sidebar-accordion
      headline="TOURNAMENT-MANAGER_HEADLINE-AVERAGE_MATCH_DURATION"
      [open]="false"
      [titleSuffix]="suffix()"
    >
      <app-duration-tree [statistics]="statistics()" kind="match" />
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MatchDurationWidgetComponent {
  readonly statistics = input<TournamentStatisticsSnapshot | undefined>(undefined);
  protected readonly suffix = computed(() => formatted(this.statistics()?.averageMatchDuration));
}
