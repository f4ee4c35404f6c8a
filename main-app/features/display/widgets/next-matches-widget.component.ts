import { ChangeDetectionStrategy, Component, computed, inject, input, linkedSignal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { combineLatest, map, of, switchMap } from 'rxjs';

import type { Match } from '@zel/engine';
import type { ScreenConfig, WidgetControlValues } from '../../../shell';
import { TournamentServiceBase, keepUnchanged, sameData } from '../../../storage';
import { ZelEntryNamePlaceholder } from '../../../ui-kit';
import { CURRENT_MATCHES_WIDGET_OPTIONS, NEXT_MATCHES_WIDGET_OPTIONS } from './display-widget-options';
import { disciplineGroupText, roundText, rowTextReader, sideInput, type MatchRowParts } from './match-widget-texts';
import { ControlledWidget } from './widget-base';
import { getWidgetControlValue } from './widget-options';

/** How many upcoming matches the widget lists. */
export const NEXT_MATCHES_LIMIT = 10;

/**
 * The size of the empty court cell: the row height of the screen's first current-matches widget
 * (its live override, else this widget's own row height, else 40), so that both tables line up.
 */
export function nextMatchesCourtSize(
  screen: ScreenConfig | null | undefined,
  controlValues: WidgetControlValues | null | undefined,
  ownRowHeight: unknown,
): number {
  const first = screen?.widgets.find((widget) => widget.type === 'current-matches');
  const definition = CURRENT_MATCHES_WIDGET_OPTIONS.find((option) => option.property === 'rowHeight')!;
  const own = Number(ownRowHeight);
  const fallback = Number.isFinite(own) && own > 0 ? own : 40;
  if (!first) return fallback;
  const value = Number(getWidgetControlValue(controlValues, first._id, 'rowHeight', definition, fallback));
  return Number.isFinite(value) && value > 0 ? value : fallback;
}

/** The next matches of the tournament, planned ones included. */
@Component({
  selector: 'display-app-display-next-match-row',
  imports: [TranslatePipe, ZelEntryNamePlaceholder],
  host: { class: 'display-app-display-next-match-row match-row' },
  template: `
    <div class="court-cell"></div>
    @if (parts().showDiscipline || parts().showGroup) {
      <div class="discipline-cell">{{ texts().discipline }}</div>
    }
    @if (parts().showRound) {
      <div class="round-cell">{{ texts().round }}</div>
    }
    <div class="teams-cell">
      <span class="side"><zel-entry-name-placeholder [entryId]="sides()[0]" /></span>
      <span class="vs">{{ 'COMMON-VS' | translate }}</span>
      <span class="side"><zel-entry-name-placeholder [entryId]="sides()[1]" /></span>
    </div>
    @if (showElapsedTime()) {
      <div class="time-cell"></div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class NextMatchRowComponent {
  readonly match = input.required<Match>();
  readonly parts = input.required<MatchRowParts>();
  readonly showElapsedTime = input(true);
  readonly multiDiscipline = input(false);
  private readonly tournament = inject(TournamentServiceBase);
  private readonly translate = inject(TranslateService);

  // The widget hands a row whose match stayed the same its previous record: the row is then not
  // checked again and keeps its texts.
  protected readonly sides = computed(() => [sideInput(this.match().entries[0]), sideInput(this.match().entries[1])]);
  protected readonly texts = computed(() => {
    const reader = rowTextReader(this.tournament.reader);
    const match = this.match();
    return {
      discipline: disciplineGroupText(this.translate, reader, match, this.parts(), this.multiDiscipline()),
      round: roundText(this.translate, reader, match, this.parts()),
    };
  });
}

@Component({
  selector: 'display-app-next-matches',
  imports: [TranslatePipe, NextMatchRowComponent],
  host: {
    class: 'display-app-next-matches match-widget',
    '[style.font-size.px]': 'settings().fontSize',
    '[style.--row-height]': "settings().rowHeight + 'px'",
    '[style.--court-size]': "courtSize() + 'px'",
  },
  template: `
    @if (settings().showHeadline) {
      <h2 class="headline">{{ 'DISPLAY-EXTERNAL-NEXT_MATCHES' | translate }}</h2>
    }
    <div class="rows">
      @for (match of matches(); track match._id) {
        <display-app-display-next-match-row
          [match]="match"
          [parts]="parts()"
          [showElapsedTime]="!!settings().showElapsedTime"
          [multiDiscipline]="multiDiscipline()"
        />
      }
    </div>
  `,
  styleUrl: './match-widgets.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class NextMatchesWidgetComponent extends ControlledWidget {
  readonly screen = input<ScreenConfig | null>(null);

  private readonly tournament = inject(TournamentServiceBase);
  protected readonly settings = computed(
    () =>
      this.resolve(NEXT_MATCHES_WIDGET_OPTIONS) as {
        fontSize: number;
        rowHeight: number;
        [property: string]: unknown;
      },
  );
  protected readonly parts = computed<MatchRowParts>(() => ({
    showDiscipline: !!this.settings()['showDiscipline'],
    showGroup: !!this.settings()['showGroup'],
    showRound: !!this.settings()['showRound'],
  }));
  protected readonly courtSize = computed(() =>
    nextMatchesCourtSize(this.screen(), this.displayWidgetControlValues(), this.settings().rowHeight),
  );

  private readonly data = toSignal(
    this.tournament.currentTournamentId$.pipe(
      switchMap((tournamentId) => {
        if (!tournamentId) return of({ matches: [] as Match[], disciplines: 0 });
        const streams = this.tournament.streams;
        return combineLatest([
          streams.nextMatchesByTournament(tournamentId, { limit: NEXT_MATCHES_LIMIT, includePlanned: true }),
          streams.disciplines(tournamentId),
        ]).pipe(map(([matches, disciplines]) => ({ matches, disciplines: disciplines.length })));
      }),
    ),
    { initialValue: { matches: [] as Match[], disciplines: 0 } },
  );
  /** Every change of the matches reads the list again, as new records: the unchanged ones keep their old objects. */
  protected readonly matches = linkedSignal<Match[], readonly Match[]>({
    source: () => this.data().matches,
    computation: (matches, previous) => keepUnchanged(previous?.value, matches, sameData),
  });
  protected readonly multiDiscipline = computed(() => this.data().disciplines > 1);
}
