import { ChangeDetectionStrategy, Component, computed, inject, input, linkedSignal } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { combineLatest, distinctUntilChanged, map, of, switchMap } from 'rxjs';

import type { ActiveMatch, Court, Match, Reannouncement } from '@zel/engine';
import { TournamentServiceBase, keepUnchanged, sameData } from '../../../storage';
import { ZelDuration, ZelEntryNamePlaceholder, ZelHighlightAnimation } from '../../../ui-kit';
import { CURRENT_MATCHES_WIDGET_OPTIONS } from './display-widget-options';
import {
  NEW_MATCH_HIGHLIGHT_S,
  REANNOUNCED_COLOR,
  disciplineGroupText,
  roundText,
  sideCall,
  sideIds,
  sideInput,
  type MatchRowParts,
} from './match-widget-texts';
import { MatchLabelSource } from './match-labels';
import { ControlledWidget } from './widget-base';

const sameIds = <T>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((id, i) => id === b[i]);

/** The row of one court: its name and, when announced, the match on it. */
@Component({
  selector: 'display-app-current-match-row',
  imports: [TranslatePipe, ZelDuration, ZelEntryNamePlaceholder, ZelHighlightAnimation],
  host: { class: 'display-app-current-match-row match-row' },
  template: `
    <div class="court-cell">
      <span class="court-marker">{{ court().name || court().number }}</span>
    </div>
    @if (shown(); as row) {
      <div
        class="row-body"
        zelHighlightAnimation
        [startTime]="highlight() ? row.match.startTime : null"
        [duration]="highlightSeconds"
        [stepped]="true"
      >
        @if (parts().showDiscipline || parts().showGroup) {
          <div class="discipline-cell">{{ row.discipline }}</div>
        }
        @if (parts().showRound) {
          <div class="round-cell">{{ row.round }}</div>
        }
        <div class="teams-cell">
          <span class="side" [class.reannounced]="!!row.calls[0]" [style.color]="row.calls[0] ? reannounced : null">
            <zel-entry-name-placeholder [entryId]="row.sides[0]" />
          </span>
          <span class="vs">{{ 'COMMON-VS' | translate }}</span>
          <span class="side" [class.reannounced]="!!row.calls[1]" [style.color]="row.calls[1] ? reannounced : null">
            <zel-entry-name-placeholder [entryId]="row.sides[1]" />
          </span>
        </div>
        @if (showElapsedTime()) {
          <div class="time-cell">
            @if (row.match.startTime) {
              <zel-duration [date]="row.match.startTime" format="clock" [updateTimeDivider]="2" />
            }
          </div>
        }
      </div>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CurrentMatchRowComponent {
  readonly court = input.required<Court>();
  readonly parts = input.required<MatchRowParts>();
  readonly showElapsedTime = input(true);
  readonly highlight = input(true);
  readonly multiDiscipline = input(false);

  protected readonly reannounced = REANNOUNCED_COLOR;
  protected readonly highlightSeconds = NEW_MATCH_HIGHLIGHT_S;
  private readonly tournament = inject(TournamentServiceBase);
  private readonly labels = inject(MatchLabelSource);
  private readonly translate = inject(TranslateService);

  // The row follows its court's id: only the row whose match changed reads its match again.
  private readonly courtId$ = toObservable(this.court).pipe(
    map((court) => court._id),
    distinctUntilChanged(),
  );
  private readonly data = toSignal(
    combineLatest([this.tournament.currentTournamentId$, this.courtId$]).pipe(
      switchMap(([tournamentId, courtId]) => {
        if (!tournamentId) return of(null);
        const streams = this.tournament.streams;
        return streams
          .activeMatchByCourt(tournamentId, courtId)
          .pipe(
            switchMap((active: ActiveMatch | null) =>
              active?.announced
                ? combineLatest([streams.matchById(active.matchId), streams.reannouncementsByMatch(active.matchId)])
                : of(null),
            ),
          );
      }),
    ),
    { initialValue: null as [Match, Reannouncement[]] | null },
  );

  protected readonly shown = computed(() => {
    const data = this.data();
    if (!data) return null;
    const [match, reannouncements] = data;
    const labels = this.labels.of(match)();
    const parts = this.parts();
    return {
      match,
      discipline: disciplineGroupText(this.translate, labels, parts, this.multiDiscipline()),
      round: roundText(this.translate, labels, parts),
      sides: [sideInput(match.entries[0]), sideInput(match.entries[1])],
      calls: [
        sideCall(reannouncements, sideIds(match.entries[0])),
        sideCall(reannouncements, sideIds(match.entries[1])),
      ],
    };
  });
}

/** One row per active court with the announced match on it. */
@Component({
  selector: 'display-app-current-matches',
  imports: [TranslatePipe, CurrentMatchRowComponent],
  host: {
    class: 'display-app-current-matches match-widget',
    '[style.font-size.px]': 'settings().fontSize',
    '[style.--row-height]': "settings().rowHeight + 'px'",
    '[style.--num-columns]': 'settings().numColumns',
  },
  template: `
    @if (settings().showHeadline) {
      <h2 class="headline">{{ 'DISPLAY-EXTERNAL-LIVE' | translate }}</h2>
    }
    @if (settings().showTableHeader) {
      <div class="table-header match-row">
        <div class="court-cell">{{ 'DISPLAY-EXTERNAL_HEADER-COURT' | translate }}</div>
        @if (parts().showDiscipline || parts().showGroup) {
          <div class="discipline-cell"></div>
        }
        @if (parts().showRound) {
          <div class="round-cell"></div>
        }
        <div class="teams-cell">{{ 'DISPLAY-EXTERNAL_HEADER-TEAMS' | translate }}</div>
        @if (settings().showElapsedTime) {
          <div class="time-cell">{{ 'DISPLAY-EXTERNAL_HEADER-TIME' | translate }}</div>
        }
      </div>
    }
    <div class="rows">
      @for (court of courts(); track court._id) {
        <display-app-current-match-row
          [court]="court"
          [parts]="parts()"
          [showElapsedTime]="!!settings().showElapsedTime"
          [highlight]="!!settings().highlightNewMatches"
          [multiDiscipline]="multiDiscipline()"
        />
      }
    </div>
  `,
  styleUrl: './match-widgets.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CurrentMatchesWidgetComponent extends ControlledWidget {
  private readonly tournament = inject(TournamentServiceBase);
  protected readonly settings = computed(
    () =>
      this.resolve(CURRENT_MATCHES_WIDGET_OPTIONS) as {
        fontSize: number;
        rowHeight: number;
        numColumns: number;
        [property: string]: unknown;
      },
  );
  protected readonly parts = computed<MatchRowParts>(() => ({
    showDiscipline: !!this.settings()['showDiscipline'],
    showGroup: !!this.settings()['showGroup'],
    showRound: !!this.settings()['showRound'],
  }));

  private readonly data = toSignal(
    this.tournament.currentTournamentId$.pipe(
      switchMap((tournamentId) => {
        if (!tournamentId) return of({ courts: [] as Court[], disciplines: 0 });
        const streams = this.tournament.streams;
        return combineLatest([
          // The ids are asked again whenever a court's match changes; the same list reads no courts.
          streams.courtIdsByTournament(tournamentId).pipe(
            distinctUntilChanged(sameIds),
            switchMap((ids) => streams.courtsByIds(ids)),
          ),
          streams.disciplines(tournamentId),
        ]).pipe(map(([courts, disciplines]) => ({ courts, disciplines: disciplines.length })));
      }),
    ),
    { initialValue: { courts: [] as Court[], disciplines: 0 } },
  );
  /**
   * A new court list (after any change of the courts' matches) holds new court records: the
   * unchanged ones keep their old objects, so their rows are not checked again.
   */
  protected readonly courts = linkedSignal<Court[], readonly Court[]>({
    source: () => this.data().courts,
    computation: (courts, previous) => keepUnchanged(previous?.value, courts, sameData),
  });
  protected readonly multiDiscipline = computed(() => this.data().disciplines > 1);
}
