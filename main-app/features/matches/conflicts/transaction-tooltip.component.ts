import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { DateFormatPort } from '../../../ui-kit';
import type { TimelineNode } from './timeline-layout';
import { TransactionInfoComponent } from './transaction-info.component';

/** "Today, " and the time for a timestamp of today, else date and time with seconds. */
export function timelineTime(timestamp: number, dates: DateFormatPort, now = new Date()): string {
  const when = new Date(timestamp);
  const today = when.toDateString() === now.toDateString();
  return today ? `Today, ${dates.format(when, 'time')}` : dates.format(when, 'dateTimeSeconds');
}

/** What a hovered node shows: name and number, time, machine and the changes. */
@Component({
  selector: 'app-transaction-tooltip',
  imports: [TranslatePipe, TransactionInfoComponent],
  template: `
    @if (visible() && node(); as node) {
      <div class="tooltip" data-testid="transaction-tooltip">
        <div class="title">
          {{ 'SYNC-TRANSACTION-' + node.transaction.name | translate }} #{{ node.transaction.number }}
        </div>
        <div class="time">{{ time() }}</div>
        @if (node.machineName) {
          <span class="tag" [class]="'tag ' + node.branchColorName" [style.background]="node.branchColor">{{
            node.machineName
          }}</span>
        }
        <app-transaction-info [transaction]="node.transaction" />
      </div>
    }
  `,
  styles: `
    .tooltip {
      background: var(--background-bg-cards);
      box-shadow: var(--shadow-overlay);
      border-radius: 8px;
      padding: 8px 12px;
      max-width: 360px;
      display: flex;
      flex-direction: column;
      gap: 4px;
    }
    .title {
      font-weight: 600;
    }
    .tag {
      align-self: flex-start;
      padding: 0 6px;
      border-radius: 4px;
      color: #fff;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TransactionTooltipComponent {
  readonly node = input<TimelineNode | undefined>(undefined);
  readonly visible = input(false);
  private readonly dates = inject(DateFormatPort);
  protected readonly time = computed(() => {
    const node = this.node();
    return node ? timelineTime(node.transaction.timestamp, this.dates) : '';
  });
}
