import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, input, signal } from '@angular/core';

import { type TournamentStatisticsSnapshot } from '@zel/engine';

import { ZelIcon, ZelRoundName } from '../../../../ui-kit';
import { formatted } from './widget-helpers';

interface DurationRow {
  id: string;
  label: string;
  round?: { index: number; name?: string; nameParams?: Record<string, unknown> };
  duration: string;
  depth: number;
  children: DurationRow[];
}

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
