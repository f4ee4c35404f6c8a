import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';
import { combineLatest, map, of, switchMap } from 'rxjs';

import { type Stage } from '@zel/engine';

import { TournamentService } from '../../../../storage';
import { ZelButton, ZelSidebarAccordion } from '../../../../ui-kit';
import { bracketed, waitsForStart, latestStages } from './widget-helpers';

/** The start buttons while some stage waits to be started. */
@Component({
  selector: 'app-start-discipline-widget',
  imports: [TranslatePipe, ZelButton, ZelSidebarAccordion],
  template: `
    @if (multi()) {
      <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-START_DISCIPLINES">
        @for (row of rows(); track row.stage._id) {
          <div class="start-row" data-testid="start-row">
            <span class="names">{{ row.names }}</span>
            <span class="stage-name">{{ row.stage.name }}</span>
            @if (startable(row.stage)) {
              <button
                type="button"
                class="zel-btn appearance-secondary color-secondary size-small"
                data-testid="start-stage"
                (click)="start([row.stage._id])"
              >
                {{ 'TOURNAMENT-MANAGER_BTN-START_DISCIPLINE' | translate: { name: row.names } }}
              </button>
            } @else {
              <span class="state">{{ 'COMMON-TOURNAMENT_STATE-' + row.stage.state | translate }}</span>
            }
          </div>
        }
        <zel-button
          data-testid="start-all"
          appearance="primary"
          color="primary"
          label="TOURNAMENT-MANAGER_HEADLINE-START_ALL_DISCIPLINES"
          (click)="start('all')"
        />
      </zel-sidebar-accordion>
    } @else {
      <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-START_TOURNAMENT">
        <button
          type="button"
          class="zel-btn appearance-primary color-primary size-medium"
          data-testid="start-all"
          (click)="start('all')"
        >
          {{ 'TOURNAMENT-MANAGER_BTN-START_DISCIPLINE' | translate: { name: rows()[0]?.stage?.name ?? '' } }}
        </button>
      </zel-sidebar-accordion>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class StartDisciplineWidgetComponent {
  private readonly tournaments = inject(TournamentService);
  readonly tournamentId = input.required<string>();
  readonly multi = input(false);

  protected readonly rows = toSignal(
    toObservable(this.tournamentId).pipe(
      switchMap((id) => latestStages(this.tournaments, id)),
      switchMap((stages: Stage[]) =>
        stages.length === 0
          ? of([])
          : combineLatest(
              stages.map((stage) =>
                this.tournaments.streams.disciplineIdsByStage(stage._id).pipe(
                  map((ids) => ({
                    stage,
                    names: bracketed(
                      ids.map((id) => this.tournaments.reader.disciplineById(id)?.shortName ?? '').filter(Boolean),
                    ),
                  })),
                ),
              ),
            ),
      ),
    ),
    { initialValue: [] as Array<{ stage: Stage; names: string }> },
  );

  protected readonly startable = waitsForStart;

  start(stageIds: string[] | 'all'): Promise<void> {
    return this.tournaments.startChosenStages(stageIds);
  }
}
