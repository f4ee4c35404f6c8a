import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { combineLatest, map, switchMap, type Observable } from 'rxjs';

import { type ActiveMatch, type Entry, type Reannouncement, type Stage } from '@zel/engine';

import { TournamentService } from '../../../../storage';
import { waitsForStart, latestStages } from './widget-helpers';
import { StartDisciplineWidgetComponent } from './start-discipline-widget.component';
import { ReannouncementWidgetComponent } from './reannouncement-widget.component';
import { PausedEntriesWidgetComponent } from './paused-entries-widget.component';
import { UnannouncedMatchesWidgetComponent } from './unannounced-matches-widget.component';
import { CurrentRoundWidgetComponent } from './current-round-widget.component';
import { MatchDurationWidgetComponent } from './match-duration-widget.component';
import { RoundDurationWidgetComponent } from './round-duration-widget.component';

/** The manager widgets of the active-matches page, in their order. */
@Component({
  selector: 'app-active-matches-manager',
  imports: [
    StartDisciplineWidgetComponent,
    ReannouncementWidgetComponent,
    PausedEntriesWidgetComponent,
    UnannouncedMatchesWidgetComponent,
    CurrentRoundWidgetComponent,
    MatchDurationWidgetComponent,
    RoundDurationWidgetComponent,
  ],
  template: `
    @if (data(); as d) {
      @if (d.ready.length > 0) {
        <app-start-discipline-widget [tournamentId]="tournamentId()" [multi]="multi()" />
      }
      @if (d.reannouncements.length > 0) {
        <app-reannouncement-widget [reannouncements]="d.reannouncements" />
      }
      @if (d.paused.length > 0) {
        <app-paused-entries-widget [entries]="d.paused" />
      }
      @if (d.unannounced.length > 0) {
        <app-unannounced-matches-widget [actives]="d.unannounced" />
      }
      <app-current-round-widget [tournamentId]="tournamentId()" [multi]="multi()" />
      <app-match-duration-widget [statistics]="statistics()" />
      <app-round-duration-widget [statistics]="statistics()" />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ActiveMatchesManagerComponent {
  private readonly tournaments = inject(TournamentService);
  readonly tournamentId = input.required<string>();
  readonly multi = input(false);
  protected readonly statistics = toSignal(this.tournaments.statistics.statistics$);

  protected readonly data = toSignal(
    toObservable(this.tournamentId).pipe(
      switchMap(
        (
          id,
        ): Observable<{
          ready: Stage[];
          reannouncements: Reannouncement[];
          paused: Entry[];
          unannounced: ActiveMatch[];
        }> => {
          const streams = this.tournaments.streams;
          return combineLatest([
            latestStages(this.tournaments, id).pipe(map((stages) => stages.filter(waitsForStart))),
            streams.reannoucements(id),
            streams.pausedEntries(id),
            streams.unannouncedActiveMatches(id),
          ]).pipe(
            map(([ready, reannouncements, paused, unannounced]) => ({ ready, reannouncements, paused, unannounced })),
          );
        },
      ),
    ),
  );
}
