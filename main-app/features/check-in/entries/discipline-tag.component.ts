// A discipline chip of an entry row, and the list of them with its "+N" overflow.
import { ChangeDetectionStrategy, Component, computed, inject, input, output, type Signal } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe } from '@ngx-translate/core';
import { of, switchMap } from 'rxjs';

import type { Discipline, DisciplineId, EntryId, EntryRelation, PreRegistration } from '@zel/engine';

import { TournamentServiceBase } from '../../../storage';
import { ZelIconButton } from '../../../ui-kit';
import { EntryNameService } from '../../../players';
import { safeStream, shortLabel } from './live';

/** A relation or pre-registration of an entry in one discipline. */
export type DisciplineAssignment = Pick<EntryRelation | PreRegistration, 'entryId' | 'playerIds' | 'disciplineId'> & {
  _id: string;
};

export interface DisciplineRemoval {
  entryId: EntryId;
  disciplineId: DisciplineId;
}

/** The chips shown and the hidden count: all when at most one more than `maxVisible`. */
export function visibleTags<T>(assignments: readonly T[], maxVisible: number): { shown: T[]; hidden: number } {
  if (assignments.length <= maxVisible + 1) return { shown: [...assignments], hidden: 0 };
  return { shown: assignments.slice(0, maxVisible), hidden: assignments.length - maxVisible };
}

/**
 * The discipline of an assignment as it stands, its short label, and its players' names ("" for
 * none). Call it in a component's field initialiser: it injects the window's tournament.
 */
function followAssignment(assignment: Signal<DisciplineAssignment>): {
  discipline: Signal<Discipline | null>;
  label: Signal<string>;
  names: Signal<string>;
} {
  const tournament = inject(TournamentServiceBase);
  const entryNames = inject(EntryNameService);
  const discipline = toSignal(
    toObservable(assignment).pipe(
      switchMap((a) => safeStream<Discipline | null>(() => tournament.streams.disciplineById(a.disciplineId), null)),
    ),
    { initialValue: null },
  );
  const names = toSignal(
    toObservable(assignment).pipe(
      switchMap((a) => (a.playerIds.length ? entryNames.getStringFromIds(a.playerIds) : of(''))),
    ),
    { initialValue: '' },
  );
  return { discipline, label: computed(() => shortLabel(discipline())), names };
}

@Component({
  selector: 'app-discipline-tag',
  imports: [MatMenuModule, TranslatePipe],
  host: { class: 'app-discipline-tag' },
  template: `
    @if (removeEnabled()) {
      <button type="button" class="tag clickable" data-testid="discipline-tag" [matMenuTriggerFor]="menu">
        {{ label() }}
      </button>
      <mat-menu #menu="matMenu" class="zel-menu">
        <div class="tag-popover-headline">{{ label() }} {{ names() }}</div>
        <button mat-menu-item data-testid="discipline-tag-remove" (click)="emitRemove()">
          {{
            'CHECK_IN-COMMAND-ENTRY_REMOVE_FROM_MULTI_DISCIPLINE' | translate: { shortName: shortName(), name: names() }
          }}
        </button>
      </mat-menu>
    } @else {
      <span class="tag" data-testid="discipline-tag">{{ label() }}</span>
    }
  `,
  styles: `
    .tag {
      display: inline-block;
      padding: 0 6px;
      border: none;
      border-radius: 10px;
      font: inherit;
      font-size: 12px;
      color: var(--foreground-fg-emphasis);
      background: var(--background-bg-on-cards);
    }
    .clickable {
      cursor: pointer;
    }
    .tag-popover-headline {
      padding: 8px 16px;
      font-weight: 600;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisciplineTagComponent {
  readonly assignment = input.required<DisciplineAssignment>();
  readonly removeEnabled = input(false);
  readonly remove = output<DisciplineRemoval>();

  private readonly live = followAssignment(this.assignment);
  protected readonly shortName = computed(() => this.live.discipline()?.shortName ?? '');
  protected readonly label = this.live.label;
  protected readonly names = this.live.names;

  protected emitRemove(): void {
    const a = this.assignment();
    this.remove.emit({ entryId: a.entryId, disciplineId: a.disciplineId });
  }
}

/** One line of the "+N" popover: the discipline and, for teams, the players. */
@Component({
  selector: 'app-discipline-tag-line',
  imports: [ZelIconButton],
  host: { class: 'app-discipline-tag-line' },
  template: `
    <div class="line-text">
      <div>
        <span class="short">{{ label() }}</span> <span class="name">{{ discipline()?.name ?? '' }}</span>
      </div>
      @if (assignment().playerIds.length > 1) {
        <div class="players">{{ names() }}</div>
      }
    </div>
    @if (removeEnabled()) {
      <zel-icon-button
        icon="delete"
        size="small"
        data-testid="discipline-line-remove"
        (click)="remove.emit({ entryId: assignment().entryId, disciplineId: assignment().disciplineId })"
      />
    }
  `,
  styles: `
    :host {
      display: flex;
      align-items: center;
      gap: 8px;
      padding: 4px 16px;
    }
    .line-text {
      flex: 1;
    }
    .short {
      font-weight: 600;
    }
    .players {
      font-size: 12px;
      color: var(--foreground-fg-muted);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisciplineTagLineComponent {
  readonly assignment = input.required<DisciplineAssignment>();
  readonly removeEnabled = input(false);
  readonly remove = output<DisciplineRemoval>();

  private readonly live = followAssignment(this.assignment);
  protected readonly discipline = this.live.discipline;
  protected readonly label = this.live.label;
  protected readonly names = this.live.names;
}

@Component({
  selector: 'app-discipline-tag-list',
  imports: [DisciplineTagComponent, DisciplineTagLineComponent, MatMenuModule, TranslatePipe],
  host: { class: 'app-discipline-tag-list' },
  template: `
    @let v = visible();
    @for (assignment of v.shown; track assignment._id) {
      <app-discipline-tag [assignment]="assignment" [removeEnabled]="removeEnabled()" (remove)="remove.emit($event)" />
    }
    @if (v.hidden > 0) {
      <button
        type="button"
        class="more"
        data-testid="discipline-tags-more"
        [title]="'CHECK_IN-TOOLTIP-SHOW_ALL_DISCIPLINES' | translate"
        [matMenuTriggerFor]="all"
      >
        +{{ v.hidden }}
      </button>
      <mat-menu #all="matMenu" class="zel-menu">
        <div class="all-headline">{{ entryName() }}</div>
        @for (assignment of assignments(); track assignment._id) {
          <app-discipline-tag-line
            [assignment]="assignment"
            [removeEnabled]="removeEnabled()"
            (remove)="remove.emit($event)"
          />
        }
      </mat-menu>
    }
  `,
  styles: `
    :host {
      display: inline-flex;
      flex-wrap: wrap;
      gap: 4px;
      align-items: center;
    }
    .more {
      padding: 0 6px;
      border: none;
      border-radius: 10px;
      font: inherit;
      font-size: 12px;
      cursor: pointer;
      color: var(--foreground-fg-emphasis);
      background: var(--accent-primary-dark);
    }
    .all-headline {
      padding: 8px 16px;
      font-weight: 600;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisciplineTagListComponent {
  private readonly entryNames = inject(EntryNameService);

  readonly assignments = input<readonly DisciplineAssignment[]>([]);
  readonly entryId = input<EntryId | undefined>(undefined);
  readonly removeEnabled = input(false);
  readonly maxVisible = input(3);
  readonly remove = output<DisciplineRemoval>();

  protected readonly visible = computed(() => visibleTags(this.assignments(), this.maxVisible()));
  protected readonly entryName = toSignal(
    toObservable(this.entryId).pipe(switchMap((id) => (id ? this.entryNames.getStringFromIds([id]) : of('')))),
    { initialValue: '' },
  );
}
