import { ChangeDetectionStrategy, Component, ViewEncapsulation, afterEveryRender, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';
import { of, switchMap } from 'rxjs';

import { TournamentService } from '../../../storage';
import { ActiveMatchRowComponent, type ActiveMatchSize } from './active-match-row.component';

/** Every court of the tournament (deactivated ones too) with the match on it, by court number. */
@Component({
  selector: 'app-active-match-list',
  imports: [TranslatePipe, ActiveMatchRowComponent],
  host: { '[class]': "'app-active-match-list matches-list size-' + size()" },
  template: `
    <div class="matches-header match-row">
      <div class="col court">{{ 'TOURNAMENT-TABLE_HEAD-COURT' | translate }}</div>
      <div class="col discipline">{{ 'TOURNAMENT-TABLE_HEAD-DISCIPLINE' | translate }}</div>
      <div class="col round">{{ 'TOURNAMENT-TABLE_HEAD-ROUND' | translate }}</div>
      <div class="col match"></div>
      <div class="col time">{{ 'TOURNAMENT-TABLE_HEAD-TIME' | translate }}</div>
    </div>
    @for (courtId of courtIds(); track courtId; let first = $first; let last = $last) {
      <app-active-match-row
        data-testid="court-row"
        [tournamentId]="tournamentId()"
        [courtId]="courtId"
        [first]="first"
        [last]="last"
        [size]="size()"
      />
    }
  `,
  styleUrl: './match-rows.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ActiveMatchListComponent {
  private readonly tournaments = inject(TournamentService);
  readonly tournamentId = input.required<string>();
  readonly size = input<ActiveMatchSize>('normal');

  protected readonly courtIds = toSignal(
    toObservable(this.tournamentId).pipe(
      switchMap((id) =>
        id ? this.tournaments.streams.courtIdsByTournament(id, { includeDeactivated: true }) : of([] as string[]),
      ),
    ),
    { initialValue: [] as string[] },
  );

  constructor() {
    // A court row waits for its court to be quiet before it follows a new match, so that a court
    // emptied and given its next match shows only the latter. By the time a frame is drawn the
    // store holds the outcome of all work done so far (a result and the court's next match come
    // from one engine command): each render takes every answer still waiting, so that the same
    // frame draws the rows they change instead of a frame after the quiet period's timer, which
    // a busy page runs late.
    afterEveryRender(() => {
      if (this.tournaments.tournamentId) this.tournaments.streams.answerQuiet();
    });
  }
}
