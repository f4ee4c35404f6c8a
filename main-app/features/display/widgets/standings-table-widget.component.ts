import { ChangeDetectionStrategy, Component, computed, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';
import { combineLatest, map, of, switchMap } from 'rxjs';

import type { Discipline, Group, Stage, TournamentReaderQueries } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import { ZelGroupName, ZelScrollContainer } from '../../../ui-kit';
import { TournamentStandingsTableComponent } from '../standings/tournament-standings-table.component';
import { ScaledWidget } from './widget-base';
import { STANDINGS_TABLE_WIDGET_OPTIONS, readWidgetOptions } from './widget-options';

/** A stage on the standings widget with its running groups. */
export interface StandingsWidgetStage {
  stage: Stage;
  shortName: string;
  groups: Group[];
}

/** The active stages' running groups, each stage with its discipline's short name. */
export function standingsWidgetStages(
  stages: readonly Stage[],
  groups: readonly Group[],
  reader: Pick<TournamentReaderQueries, 'disciplineNameByStage'>,
): StandingsWidgetStage[] {
  return stages.map((stage) => ({
    stage,
    shortName: reader.disciplineNameByStage(stage._id).shortName,
    groups: groups
      .filter((group) => group.stageId === stage._id && group.state === 'running')
      .sort((a, b) => a.order - b.order),
  }));
}

/** The display widget with the standings of the running groups. */
@Component({
  selector: 'display-app-standings-table',
  imports: [TranslatePipe, TournamentStandingsTableComponent, ZelGroupName, ZelScrollContainer],
  host: { class: 'display-app-standings-table', '[class]': "'align-' + settings()['verticalAlign']" },
  template: `
    @if (single(); as one) {
      <h2 class="headline">{{ 'TOURNAMENT-HEADLINE-STANDINGS' | translate }}</h2>
      <zel-tournament-standings-table
        [style.font-size.px]="settings()['fontSize']"
        [groupId]="one.group._id"
        [stageId]="one.stage._id"
        [automaticScrolling]="!settings()['disableScroll']"
        [scrollSpeed]="sizes().scrollSpeed"
        [manualScroll]="true"
        [hideScrollbars]="true"
        [scale]="scale()"
        [numColumns]="sizes().numColumns"
        [maxStandingsColumns]="sizes().maxStandingsColumns"
      />
    } @else if (several().length) {
      <zel-scroll-container
        [automaticScrolling]="!settings()['disableScroll']"
        [scrollSpeed]="sizes().scrollSpeed"
        [manualScroll]="true"
        [hideScrollbars]="true"
        [scale]="scale()"
        [columns]="sizes().numColumns"
      >
        @for (item of several(); track item.group._id) {
          <section class="group" [attr.data-group-id]="item.group._id">
            <h3 class="heading">
              @if (manyDisciplines()) {
                <span class="discipline">{{ '[' + item.shortName + '] ' }}</span>
              }
              <zel-group-name [group]="item.group" />
            </h3>
            <zel-tournament-standings-table
              [style.font-size.px]="settings()['fontSize']"
              [groupId]="item.group._id"
              [stageId]="item.stage._id"
            />
          </section>
        }
      </zel-scroll-container>
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      width: 100%;
      height: 100%;
      overflow: hidden;
      color: var(--color-external-text);
      /* The stage pages' table, drawn in the display theme's colours instead of the app's. */
      --background-bg-cards: var(--color-external-table-bg);
      --foreground-fg-default: var(--color-external-text);
      --foreground-fg-muted: var(--color-external-header-text);
      --foreground-fg-lines: var(--color-external-separator);
    }
    .headline,
    .heading {
      margin: 0 0 8px;
      color: var(--color-external-headline);
    }
    .discipline {
      white-space: pre;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class StandingsTableWidgetComponent extends ScaledWidget {
  private readonly tournament = inject(TournamentServiceBase);
  protected readonly settings = computed(() =>
    readWidgetOptions(STANDINGS_TABLE_WIDGET_OPTIONS, this.resolve(STANDINGS_TABLE_WIDGET_OPTIONS)),
  );
  /** The numeric settings of the tables (numbers by their definitions). */
  protected readonly sizes = computed(() => {
    const settings = this.settings();
    return {
      scrollSpeed: Number(settings['scrollSpeed']),
      numColumns: Number(settings['numColumns']),
      maxStandingsColumns: Number(settings['maxStandingsColumns']),
    };
  });

  private readonly data = toSignal(
    this.tournament.currentTournamentId$.pipe(
      switchMap((tournamentId) => {
        if (!tournamentId) return of({ stages: [] as StandingsWidgetStage[], disciplines: [] as Discipline[] });
        const streams = this.tournament.streams;
        return combineLatest([
          streams.activeStages(tournamentId, { excludeFinishedDisciplines: true }),
          streams.groupsByTournament(tournamentId),
          streams.disciplines(tournamentId),
        ]).pipe(
          map(([stages, groups, disciplines]) => ({
            stages: standingsWidgetStages(stages, groups, this.tournament.reader),
            disciplines,
          })),
        );
      }),
    ),
    { initialValue: { stages: [] as StandingsWidgetStage[], disciplines: [] as Discipline[] } },
  );

  /** Every running group with its stage, in stage and group order. */
  protected readonly several = computed(() =>
    this.data().stages.flatMap((item) =>
      item.groups.map((group) => ({ group, stage: item.stage, shortName: item.shortName })),
    ),
  );
  protected readonly single = computed(() => {
    const all = this.several();
    return all.length === 1 ? all[0] : null;
  });
  protected readonly manyDisciplines = computed(() => this.data().disciplines.length > 1);
}
