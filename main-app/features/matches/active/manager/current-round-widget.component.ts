import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { combineLatest, map, of, switchMap } from 'rxjs';

import { type Group, type Stage } from '@zel/engine';

import { TournamentService } from '../../../../storage';
import { ZelSidebarAccordion } from '../../../../ui-kit';
import { bracketed } from './widget-helpers';
import { CurrentRoundWidgetGroupRowComponent } from './current-round-widget-group-row.component';

/** The current round of every group of each discipline's latest stage. */
@Component({
  selector: 'app-current-round-widget',
  imports: [ZelSidebarAccordion, CurrentRoundWidgetGroupRowComponent],
  template: `
    <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-CURRENT_ROUND">
      @for (entry of rows(); track entry.group._id) {
        <app-current-round-widget-group-row [group]="entry.group" [stage]="entry.stage" [prefix]="entry.prefix" />
      }
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CurrentRoundWidgetComponent {
  private readonly tournaments = inject(TournamentService);
  readonly tournamentId = input.required<string>();
  readonly multi = input(false);

  private readonly stages = toSignal(
    toObservable(this.tournamentId).pipe(
      switchMap((id) => this.tournaments.streams.disciplines(id)),
      switchMap((disciplines) =>
        disciplines.length === 0
          ? of([] as Stage[])
          : combineLatest(
              disciplines.map((d) =>
                this.tournaments.streams.stagesByDiscipline(d._id).pipe(map((stages) => stages[stages.length - 1])),
              ),
            ),
      ),
      map((stages) => stages.filter((s, i) => s && stages.findIndex((o) => o?._id === s._id) === i)),
      switchMap((stages) =>
        stages.length === 0
          ? of([] as Array<{ stage: Stage; groups: Group[] }>)
          : combineLatest(
              stages.map((stage) =>
                this.tournaments.streams.groupsByStage(stage._id).pipe(map((groups) => ({ stage, groups }))),
              ),
            ),
      ),
    ),
    { initialValue: [] as Array<{ stage: Stage; groups: Group[] }> },
  );

  protected readonly rows = computed(() =>
    this.stages().flatMap(({ stage, groups }) => {
      const prefix = this.multi()
        ? bracketed(
            this.tournaments.reader
              .disciplineIdsByStage(stage._id)
              .map((id) => this.tournaments.reader.disciplineById(id)?.shortName ?? ''),
          )
        : '';
      return groups.map((group) => ({ stage, group, prefix }));
    }),
  );
}
