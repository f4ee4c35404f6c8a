import { ChangeDetectionStrategy, Component, inject, input, output } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { catchError, combineLatest, map, of, switchMap } from 'rxjs';

import type { Round } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelCard, ZelIconButton, ZelRoundName } from '../../../ui-kit';
import { MatchRowComponent } from './match-row.component';
import { interleaveMatchIds } from './round-list-model';

/** One round card (or the card of parallel rounds of several groups) with its match rows. */
@Component({
  selector: 'app-round-list-item',
  imports: [MatchRowComponent, ZelCard, ZelIconButton, ZelRoundName],
  host: { class: 'app-round-list-item' },
  template: `
    <zel-card>
      <div class="round-header">
        @if (round(); as r) {
          <zel-round-name [round]="r" />
        }
        @if (removeLastRoundAllowed() && isLast()) {
          <zel-icon-button
            icon="delete"
            size="small"
            data-testid="remove-last-round"
            (click)="removeLastRound.emit()"
          />
        }
      </div>
      @for (matchId of matchIds(); track matchId; let last = $last) {
        <app-match-row [matchId]="matchId" [lastRow]="last" />
      }
    </zel-card>
  `,
  styles: `
    :host {
      display: block;
      margin-bottom: 16px;
    }
    .round-header {
      display: flex;
      align-items: center;
      justify-content: space-between;
      min-height: 40px;
      padding: 0 8px;
      font-weight: 600;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RoundListItemComponent {
  readonly roundIds = input.required<string[]>();
  readonly isLast = input(false);
  readonly removeLastRoundAllowed = input(false);
  readonly removeLastRound = output<void>();

  private readonly tournament = inject(TournamentService);

  protected readonly round = toSignal(
    toObservable(this.roundIds).pipe(
      switchMap((ids) => (ids.length ? this.tournament.streams.roundById(ids[0]) : of(null))),
      catchError(() => of(null)),
    ),
    { initialValue: null as Round | null },
  );

  protected readonly matchIds = toSignal(
    toObservable(this.roundIds).pipe(
      switchMap((ids) =>
        ids.length
          ? combineLatest(ids.map((id) => this.tournament.streams.matchIdsByRound(id, { includeSkipped: false })))
          : of([] as string[][]),
      ),
      map((lists) => interleaveMatchIds(lists)),
      catchError(() => of([] as string[])),
    ),
    { initialValue: [] as string[] },
  );
}
