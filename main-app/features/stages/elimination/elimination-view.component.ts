import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { catchError, combineLatest, map, of, switchMap } from 'rxjs';

import type { Group, Match, Stage } from '@zel/engine';
import { EliminationTreeComponent, EliminationTreeOptions, eliminationBoxHeight } from '../../display';
import { TournamentServiceBase } from '../../../storage';
import { groupRounds, quickEntryOf } from '../group-rounds';

/** The tree options of a running knock-out group on its stage page. */
export function groupTreeOptions(group: Group, stage: Stage | null): EliminationTreeOptions {
  const mode = group.tournamentMode ?? stage?.tournamentMode;
  return new EliminationTreeOptions({
    boxHeight: eliminationBoxHeight(group.options?.numPlayersPerTeam ?? 1),
    boxWidth: 248,
    columnGap: 81,
    rowGap: 8,
    pairGap: 16,
    labelGap: 10,
    labelHeight: 24,
    paddingTopBottom: 10,
    paddingLeftRight: 64,
    showLoserBracket: true,
    showWinnerBracket: true,
    labelTopPosition: true,
    showLabels: true,
    fixedWidth: false,
    clickEnabled: true,
    centered: false,
    showUnannouncedCourts: true,
    doubleElimination: mode === 'double_elimination',
    directPlayoffs: mode === 'direct_playoffs',
    thirdPlaceMatch: group.options?.eliminationThirdPlace ?? stage?.options?.eliminationThirdPlace ?? false,
  });
}

/** The tree of one knock-out group, live; a click on a match asks for its result. */
@Component({
  selector: 'app-elimination',
  imports: [EliminationTreeComponent],
  host: { class: 'app-elimination', style: 'display: block' },
  template: `
    @if (view(); as v) {
      <zel-elimination-tree
        [matches]="v.rounds"
        [options]="v.options"
        [quickEntry]="v.quickEntry"
        (matchClicked)="matchClicked.emit($event)"
      />
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EliminationViewComponent {
  readonly disciplineId = input<string | undefined>(undefined);
  readonly groupId = input.required<string>();
  /** The match whose result should be entered. */
  readonly matchClicked = output<string>();

  private readonly tournament = inject(TournamentServiceBase);

  private readonly data = toSignal(
    toObservable(this.groupId).pipe(
      switchMap((groupId) => {
        const streams = this.tournament.streams;
        return combineLatest([streams.groupById(groupId), groupRounds(streams, groupId)]).pipe(
          map(([group, rounds]) => ({ group: group as Group | null, rounds })),
          catchError((error: unknown) => {
            console.error(error);
            return of({ group: null as Group | null, rounds: [] as Match[][] });
          }),
        );
      }),
    ),
    { initialValue: { group: null as Group | null, rounds: [] as Match[][] } },
  );

  protected readonly options = computed(() => {
    const group = this.data().group;
    return group ? groupTreeOptions(group, this.tournament.reader.stageOrNullById(group.stageId)) : null;
  });

  protected readonly view = computed(() => {
    const { group, rounds } = this.data();
    const options = this.options();
    if (!group || !options || !rounds.length) return null;
    return { rounds, options, quickEntry: quickEntryOf(group) };
  });
}
