import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import { type ActiveMatch, type Court } from '@zel/engine';

import { TournamentService } from '../../../../storage';
import { ZelButton, ZelEntryNamePlaceholder, ZelSidebarAccordion } from '../../../../ui-kit';
import { entryNameInput } from '../match-texts';

export interface UnannouncedLine {
  active: ActiveMatch;
  court: Court | null;
}

/** Active matches by court number; courts unknown to the reader go last. */
export function unannouncedLines(
  actives: readonly ActiveMatch[],
  courtOf: (id: string) => Court | null,
): UnannouncedLine[] {
  return actives
    .map((active) => ({ active, court: courtOf(active.courtId) }))
    .sort((a, b) => (a.court?.number ?? Infinity) - (b.court?.number ?? Infinity));
}

/** The matches on courts not yet announced, and the button that announces them all. */
@Component({
  selector: 'app-unannounced-matches-widget',
  imports: [TranslatePipe, ZelButton, ZelEntryNamePlaceholder, ZelSidebarAccordion],
  template: `
    <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-UNANNOUNCED_MATCHES">
      <zel-button
        class="full-width"
        data-testid="announce-all"
        appearance="primary"
        color="primary"
        label="TOURNAMENT-MANAGER_BUTTON-ANNOUNCE_ALL_MATCHES"
        (click)="announceAll()"
      />
      @for (line of lines(); track line.active.courtId) {
        <div class="unannounced" data-testid="unannounced">
          <span class="court">{{
            ('COMMON-TOURNAMENT-COURT_NAME' | translate: { name: line.court?.name || line.court?.number }) + ': '
          }}</span>
          @if (line.active.entryIds.length > 0) {
            <zel-entry-name-placeholder [entryId]="matchSide(line.active, 0)" />
            {{ 'COMMON-VS' | translate }}
            <zel-entry-name-placeholder [entryId]="matchSide(line.active, 1)" />
          }
        </div>
      }
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class UnannouncedMatchesWidgetComponent {
  private readonly tournaments = inject(TournamentService);
  readonly actives = input.required<ActiveMatch[]>();
  protected readonly lines = computed(() =>
    unannouncedLines(this.actives(), (id) => this.tournaments.reader.courtById(id)),
  );

  protected matchSide(active: ActiveMatch, side: 0 | 1): string | string[] {
    const match = this.tournaments.reader.matchById(active.matchId);
    return entryNameInput(match?.entries?.[side]);
  }

  announceAll(): Promise<void> {
    return this.tournaments.manager.announceAllMatches();
  }
}
