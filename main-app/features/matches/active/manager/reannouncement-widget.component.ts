import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { type Court, type Reannouncement } from '@zel/engine';

import { TournamentService } from '../../../../storage';
import { ZelButton, ZelDatePipe, ZelEntryNamePlaceholder, ZelSidebarAccordion } from '../../../../ui-kit';
import { courtNames } from '../match-row-values';

/** The entries called again, with their calls and the buttons to call again or clear. */
@Component({
  selector: 'app-reannouncement-widget',
  imports: [TranslatePipe, ZelButton, ZelDatePipe, ZelEntryNamePlaceholder, ZelSidebarAccordion],
  template: `
    <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-REANNOUNCEMENTS">
      @for (item of items(); track item.record._id) {
        <div class="reannouncement" data-testid="reannouncement">
          <div class="head">
            <b>{{ ('COMMON-TOURNAMENT-COURT_NAME' | translate: { name: item.courts }) + ': ' }}</b>
            <zel-entry-name-placeholder [entryId]="item.record.entryId" />
          </div>
          <ul class="calls">
            @for (call of item.record.reannouncements; track $index) {
              <li>
                {{ 'TOURNAMENT-REANNOUNCEMENT_TAG' | translate: { num: $index + 1 } }} {{ call.time | zelDate: 'time' }}
              </li>
            }
          </ul>
          <button
            type="button"
            class="zel-btn appearance-secondary color-secondary size-small"
            data-testid="reannounce"
            (click)="reannounce(item.record)"
          >
            {{ 'TOURNAMENT-REANNOUNCEMENT_TAG' | translate: { num: item.record.reannouncements.length + 1 } }}
          </button>
          <zel-button data-testid="clear" label="COMMON-BTN-CLEAR" (click)="clear(item.record)" />
        </div>
      }
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ReannouncementWidgetComponent {
  private readonly tournaments = inject(TournamentService);
  readonly reannouncements = input.required<Reannouncement[]>();
  protected readonly items = computed(() =>
    this.reannouncements().map((record) => ({
      record,
      courts: courtNames(
        this.tournaments.reader
          .activeMatchByMatchId(record.matchId)
          .map((active) => this.tournaments.reader.courtById(active['courtId'] as string))
          .filter((court): court is Court => !!court),
      ),
    })),
  );

  reannounce(record: Reannouncement): Promise<void> {
    return this.tournaments.manager.reannounce(record.entryId, record.matchId);
  }
  clear(record: Reannouncement): Promise<void> {
    return this.tournaments.manager.clearReannouncements(record.entryId, record.matchId);
  }
}
