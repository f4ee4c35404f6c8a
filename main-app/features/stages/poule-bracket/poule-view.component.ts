import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { catchError, of, switchMap } from 'rxjs';

import type { Group, Match } from '@zel/engine';
import { eliminationBoxHeight } from '../../display';
import { TournamentServiceBase } from '../../../storage';
import { groupRounds, quickEntryOf } from '../group-rounds';
import { PouleBracketComponent } from './poule-bracket.component';
import { defaultPouleBracketOptions } from './poule-bracket-layout';

/** The bracket of one poule group, live; a click on a match asks for its result. */
@Component({
  selector: 'app-poule-view',
  imports: [PouleBracketComponent],
  host: { class: 'app-poule-view' },
  template: `
    @if (rounds().length) {
      <zel-poule-bracket
        [matches]="rounds()"
        [options]="options()"
        [quickEntry]="quickEntry()"
        (matchClicked)="matchClicked.emit($event)"
      />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PouleViewComponent {
  readonly groupId = input.required<string>();
  /** The match whose result should be entered. */
  readonly matchClicked = output<string>();

  private readonly tournament = inject(TournamentServiceBase);
  private readonly group = toSignal(
    toObservable(this.groupId).pipe(
      switchMap((id) => this.tournament.streams.groupById(id).pipe(catchError(() => of(null as Group | null)))),
    ),
    { initialValue: null },
  );
  protected readonly rounds = toSignal(
    toObservable(this.groupId).pipe(
      switchMap((id) =>
        groupRounds(this.tournament.streams, id).pipe(
          catchError((error: unknown) => {
            console.error(error);
            return of([] as Match[][]);
          }),
        ),
      ),
    ),
    { initialValue: [] as Match[][] },
  );
  protected readonly options = computed(() => ({
    ...defaultPouleBracketOptions,
    boxHeight: eliminationBoxHeight(this.group()?.options?.numPlayersPerTeam ?? 1),
  }));
  protected readonly quickEntry = computed(() => quickEntryOf(this.group()));
}
