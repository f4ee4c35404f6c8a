import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input, signal } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { FormControl, ReactiveFormsModule } from '@angular/forms';
import { TranslatePipe, TranslateService } from '@ngx-translate/core';
import { combineLatest, map, of, switchMap, type Observable } from 'rxjs';

import {
  AppLogger,
  lookupModeConfig,
  type ActiveMatch,
  type Court,
  type Entry,
  type Group,
  type Reannouncement,
  type Stage,
  type TournamentStatisticsSnapshot,
} from '@zel/engine';

import { formatDuration } from '../../../shell';
import { TournamentService } from '../../../storage';
import {
  ZelButton,
  ZelDatePipe,
  ZelEntryNamePlaceholder,
  ZelIcon,
  ZelNumberSelect,
  ZelRoundName,
  ZelSidebarAccordion,
  safeInstant,
} from '../../../ui-kit';
import { courtNames } from './match-row-values';
import { entryNameInput } from './match-texts';

const bracketed = (names: string[]) => names.map((n) => `[${n}]`).join(',');

/**
 * Whether the Start widget offers a stage: a stage waits to be started while it is planned (as a
 * discipline's stage is from its creation through check-in) or ready.
 */
export const waitsForStart = (stage: Stage): boolean => stage.state === 'planned' || stage.state === 'ready';

/** The latest stage of every discipline not finished, planned stages included, in the disciplines' order. */
function latestStages(tournaments: TournamentService, tournamentId: string): Observable<Stage[]> {
  return tournaments.streams.activeStages(tournamentId, { includePlanned: true, excludeFinishedDisciplines: true });
}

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

/** The entries called again, with their calls and the buttons to call again or clear. */
@Component({
  selector: 'app-reannouncement-widget',
  imports: [TranslatePipe, ZelButton, ZelDatePipe, ZelEntryNamePlaceholder, ZelSidebarAccordion],
  template: `
    <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-REANNOUNCEMENTS">
      @for (item of items(); track item.record._id) {
        <div class="reannouncement" data-testid="reannouncement">
          <div class="head">
            <b>{{ ('COMMON-TOURNAMENT-COURT_NAME' | translate: { name: item.courts }) + ': ' }}</b>
            <zel-entry-name-placeholder [entryId]="item.record.entryId" />
          </div>
          <ul class="calls">
            @for (call of item.record.reannouncements; track $index) {
              <li>
                {{ 'TOURNAMENT-REANNOUNCEMENT_TAG' | translate: { num: $index + 1 } }} {{ call.time | zelDate: 'time' }}
              </li>
            }
          </ul>
          <button
            type="button"
            class="zel-btn appearance-secondary color-secondary size-small"
            data-testid="reannounce"
            (click)="reannounce(item.record)"
          >
            {{ 'TOURNAMENT-REANNOUNCEMENT_TAG' | translate: { num: item.record.reannouncements.length + 1 } }}
          </button>
          <zel-button data-testid="clear" label="COMMON-BTN-CLEAR" (click)="clear(item.record)" />
        </div>
      }
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ReannouncementWidgetComponent {
  private readonly tournaments = inject(TournamentService);
  readonly reannouncements = input.required<Reannouncement[]>();
  protected readonly items = computed(() =>
    this.reannouncements().map((record) => ({
      record,
      courts: courtNames(
        this.tournaments.reader
          .activeMatchByMatchId(record.matchId)
          .map((active) => this.tournaments.reader.courtById(active['courtId'] as string))
          .filter((court): court is Court => !!court),
      ),
    })),
  );

  reannounce(record: Reannouncement): Promise<void> {
    return this.tournaments.manager.reannounce(record.entryId, record.matchId);
  }
  clear(record: Reannouncement): Promise<void> {
    return this.tournaments.manager.clearReannouncements(record.entryId, record.matchId);
  }
}

/** The paused entries. */
@Component({
  selector: 'app-paused-entries-widget',
  imports: [ZelEntryNamePlaceholder, ZelSidebarAccordion],
  template: `
    <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-PAUSED_ENTRIES">
      @for (entry of entries(); track entry._id) {
        <div class="paused-entry" data-testid="paused-entry"><zel-entry-name-placeholder [entryId]="entry._id" /></div>
      }
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PausedEntriesWidgetComponent {
  readonly entries = input.required<Entry[]>();
}

export interface UnannouncedLine {
  active: ActiveMatch;
  court: Court | null;
}

/** Active matches by court number; courts unknown to the reader go last. */
export function unannouncedLines(
  actives: readonly ActiveMatch[],
  courtOf: (id: string) => Court | null,
): UnannouncedLine[] {
  return actives
    .map((active) => ({ active, court: courtOf(active.courtId) }))
    .sort((a, b) => (a.court?.number ?? Infinity) - (b.court?.number ?? Infinity));
}

/** The matches on courts not yet announced, and the button that announces them all. */
@Component({
  selector: 'app-unannounced-matches-widget',
  imports: [TranslatePipe, ZelButton, ZelEntryNamePlaceholder, ZelSidebarAccordion],
  template: `
    <zel-sidebar-accordion headline="TOURNAMENT-MANAGER_HEADLINE-UNANNOUNCED_MATCHES">
      <zel-button
        class="full-width"
        data-testid="announce-all"
        appearance="primary"
        color="primary"
        label="TOURNAMENT-MANAGER_BUTTON-ANNOUNCE_ALL_MATCHES"
        (click)="announceAll()"
      />
      @for (line of lines(); track line.active.courtId) {
        <div class="unannounced" data-testid="unannounced">
          <span class="court">{{
            ('COMMON-TOURNAMENT-COURT_NAME' | translate: { name: line.court?.name || line.court?.number }) + ': '
          }}</span>
          @if (line.active.entryIds.length > 0) {
            <zel-entry-name-placeholder [entryId]="matchSide(line.active, 0)" />
            {{ 'COMMON-VS' | translate }}
            <zel-entry-name-placeholder [entryId]="matchSide(line.active, 1)" />
          }
        </div>
      }
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class UnannouncedMatchesWidgetComponent {
  private readonly tournaments = inject(TournamentService);
  readonly actives = input.required<ActiveMatch[]>();
  protected readonly lines = computed(() =>
    unannouncedLines(this.actives(), (id) => this.tournaments.reader.courtById(id)),
  );

  protected matchSide(active: ActiveMatch, side: 0 | 1): string | string[] {
    const match = this.tournaments.reader.matchById(active.matchId);
    return entryNameInput(match?.entries?.[side]);
  }

  announceAll(): Promise<void> {
    return this.tournaments.manager.announceAllMatches();
  }
}

/** Whether a group plays a planned number of rounds. */
export function hasPlannedRounds(
  mode: string | undefined,
  options: { preDrawMatches?: boolean; numRoundsPlanned?: number } | undefined,
): boolean {
  if (!options?.numRoundsPlanned) return false;
  let supportsPreDraw = false;
  try {
    supportsPreDraw = !!(mode && lookupModeConfig(mode).supportsPreDraw);
  } catch {
    supportsPreDraw = false;
  }
  return supportsPreDraw ? !!options.preDrawMatches : true;
}

/** The numbers the planned-rounds select offers: never below the current round, never empty. */
export function plannedRoundChoices(
  current: number,
  minimum: number | undefined,
  maximum: number | undefined,
): number[] {
  const from = Math.max(minimum ?? 1, current, 1);
  const to = Math.max(maximum ?? 20, from);
  return Array.from({ length: to - from + 1 }, (_, i) => from + i);
}

/** One group of the current-round widget: its current and last round, or the planned rounds to choose. */
@Component({
  selector: 'app-current-round-widget-group-row',
  imports: [ReactiveFormsModule, ZelNumberSelect],
  template: `
    @if (view(); as v) {
      <div class="group-row" data-testid="current-round-row">
        @if (prefix()) {
          <span class="disciplines">{{ prefix() }}</span>
        }
        <span class="group-name">{{ groupName() }}</span>{{ ' ' }}
        <span class="rounds" data-testid="round-numbers"
          >{{ v.current }} /
          @if (v.planned) {
            <zel-number-select class="tiny" [formControl]="plannedControl" [options]="v.choices" />
          } @else {
            {{ v.last }}
          }
        </span>
      </div>
    }
  `,
  styles: `
    .group-row {
      display: flex;
      align-items: center;
      gap: 6px;
    }
    .rounds {
      display: inline-flex;
      align-items: center;
      gap: 4px;
    }
    zel-number-select {
      width: 80px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CurrentRoundWidgetGroupRowComponent {
  private readonly logger = AppLogger.get('CurrentRoundWidgetGroupRowComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly translate = inject(TranslateService);
  readonly group = input.required<Group>();
  readonly stage = input.required<Stage>();
  readonly prefix = input('');
  protected readonly plannedControl = new FormControl<number | null>(null);

  protected readonly groupName = computed(() => {
    const group = this.group();
    return group.name
      ? safeInstant(this.translate, group.name)
      : safeInstant(this.translate, 'COMMON-TOURNAMENT-GROUP_NAME', { index: group.order + 1 });
  });

  readonly view = toSignal(
    toObservable(this.group).pipe(
      switchMap((group) => {
        const streams = this.tournaments.streams;
        return combineLatest([
          streams.currentRoundNumByGroup(group._id),
          streams.lastRoundNumByGroup(group._id),
          streams.minPlannedRoundsByGroup(group._id),
          streams.maxPlannedRoundsByGroup(group._id),
        ]).pipe(
          map(([current, last, min, max]) => {
            const stage = this.stage();
            const options = { ...(stage.options ?? {}), ...(group.options ?? {}) };
            const planned = hasPlannedRounds(group.tournamentMode ?? stage.tournamentMode, options);
            if (planned) this.plannedControl.setValue(last, { emitEvent: false });
            return {
              current,
              last,
              planned,
              choices: plannedRoundChoices(current, min || undefined, max || undefined),
            };
          }),
        );
      }),
    ),
  );

  constructor() {
    this.plannedControl.valueChanges.subscribe((n) => {
      if (typeof n !== 'number') return;
      this.tournaments.manager
        .updateOptionsForStage(this.group().stageId, { numRoundsPlanned: n })
        .catch((error) => this.logger.error('Failed to update options for stage', error));
    });
  }
}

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

interface DurationRow {
  id: string;
  label: string;
  round?: { index: number; name?: string; nameParams?: Record<string, unknown> };
  duration: string;
  depth: number;
  children: DurationRow[];
}

const formatted = (ms: number | undefined) =>
  typeof ms === 'number' && ms > 0 ? formatDuration(ms) : formatDuration(0);

/** The durations of stages, groups and rounds, by discipline, expanding on demand. */
@Component({
  selector: 'app-duration-tree',
  imports: [NgTemplateOutlet, ZelIcon, ZelRoundName],
  template: `
    @for (discipline of tree(); track discipline.id) {
      @if (tree().length > 1) {
        <h4 class="discipline-heading">{{ discipline.label }}</h4>
      }
      @for (row of discipline.children; track row.id) {
        <ng-container *ngTemplateOutlet="rowTemplate; context: { $implicit: row }" />
      }
    }
    <ng-template #rowTemplate let-row>
      <div
        class="duration-row"
        tabindex="0"
        role="button"
        data-testid="duration-row"
        [style.padding-left.px]="row.depth * 24"
        (click)="toggle(row)"
        (keydown.enter)="toggle(row)"
        (keydown.space)="toggle(row); $event.preventDefault()"
      >
        @if (row.children.length) {
          <zel-icon [icon]="expanded().has(row.id) ? 'expand_more' : 'chevron_right'" />
        }
        <span class="name">
          @if (row.round) {
            <zel-round-name [round]="row.round" />
          } @else {
            {{ row.label }}
          }
        </span>
        <span class="duration">{{ row.duration }}</span>
      </div>
      @if (expanded().has(row.id)) {
        @for (child of row.children; track child.id) {
          <ng-container *ngTemplateOutlet="rowTemplate; context: { $implicit: child }" />
        }
      }
    </ng-template>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DurationTreeComponent {
  readonly statistics = input<TournamentStatisticsSnapshot | undefined>(undefined);
  readonly kind = input<'match' | 'round'>('match');
  protected readonly expanded = signal(new Set<string>());

  protected readonly tree = computed(() => durationTree(this.statistics(), this.kind()));

  protected toggle(row: DurationRow): void {
    if (!row.children.length) return;
    this.expanded.update((set) => {
      const next = new Set(set);
      if (next.has(row.id)) next.delete(row.id);
      else next.add(row.id);
      return next;
    });
  }
}

/** The rows of the duration widgets: disciplines, then stages, groups (when several) and rounds. */
export function durationTree(
  statistics: TournamentStatisticsSnapshot | undefined,
  kind: 'match' | 'round',
): Array<{ id: string; label: string; children: DurationRow[] }> {
  if (!statistics) return [];
  const byDiscipline = new Map<string, { id: string; label: string; children: DurationRow[] }>();
  for (const stage of statistics.stages) {
    const groups = stage.groups.map((group) => ({
      id: group.groupId,
      label: group.name,
      depth: 1,
      duration: formatted(kind === 'match' ? group.averageMatchDuration : group.averageRoundDuration),
      children: group.rounds.map((round) => roundRow(round, kind, 2)),
    }));
    const stageRow: DurationRow = {
      id: stage.stageId,
      label: stage.name ?? '',
      depth: 0,
      duration: formatted(kind === 'match' ? stage.averageMatchDuration : stage.averageRoundDuration),
      children: groups.length === 1 ? groups[0].children.map((r) => ({ ...r, depth: 2 })) : groups,
    };
    for (const discipline of stage.disciplines) {
      const entry = byDiscipline.get(discipline._id) ?? {
        id: discipline._id,
        label: discipline.name ?? '',
        children: [],
      };
      entry.children.push(stageRow);
      byDiscipline.set(discipline._id, entry);
    }
  }
  return [...byDiscipline.values()];
}

function roundRow(
  round: TournamentStatisticsSnapshot['stages'][number]['groups'][number]['rounds'][number],
  kind: 'match' | 'round',
  depth: number,
): DurationRow {
  const duration =
    kind === 'match'
      ? formatted(round.averageMatchDuration)
      : round.numMatchesLeft === 0
        ? formatted(round.duration)
        : ' - ';
  return {
    id: round.roundId,
    label: '',
    round: { index: round.index, name: round.name, nameParams: round.nameParams },
    duration,
    depth,
    children: [],
  };
}

/** Average match durations at every level. */
@Component({
  selector: 'app-match-duration-widget',
  imports: [ZelSidebarAccordion, DurationTreeComponent],
  template: `
    <zel-sidebar-accordion
      headline="TOURNAMENT-MANAGER_HEADLINE-AVERAGE_MATCH_DURATION"
      [open]="false"
      [titleSuffix]="suffix()"
    >
      <app-duration-tree [statistics]="statistics()" kind="match" />
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class MatchDurationWidgetComponent {
  readonly statistics = input<TournamentStatisticsSnapshot | undefined>(undefined);
  protected readonly suffix = computed(() => formatted(this.statistics()?.averageMatchDuration));
}

/** Average round durations of stages and groups, and each finished round's duration. */
@Component({
  selector: 'app-round-duration-widget',
  imports: [ZelSidebarAccordion, DurationTreeComponent],
  template: `
    <zel-sidebar-accordion
      headline="TOURNAMENT-MANAGER_HEADLINE-AVERAGE_ROUND_DURATION"
      [open]="false"
      [titleSuffix]="suffix()"
    >
      <app-duration-tree [statistics]="statistics()" kind="round" />
    </zel-sidebar-accordion>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RoundDurationWidgetComponent {
  readonly statistics = input<TournamentStatisticsSnapshot | undefined>(undefined);
  protected readonly suffix = computed(() => formatted(this.statistics()?.averageRoundDuration));
}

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
