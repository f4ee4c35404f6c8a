import { ChangeDetectionStrategy, Component, computed, inject, input, linkedSignal } from '@angular/core';

import type { DisciplineId, Entry, EntryId, Match } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import { ContextMenuService, ZelIcon } from '../../../ui-kit';
import { EntryNameContextMenuComponent, type EntryNameMenuData } from './entry-name-context-menu.component';
import { ENTRY_NAME_SEPARATOR, EntryNameService, type NamedEntry } from '../../../players';

type EntryIdInput = EntryId | ReadonlyArray<EntryId | null | undefined> | null | undefined;

function toIds(value: EntryIdInput): EntryId[] {
  if (value === null || value === undefined) return [];
  return (typeof value === 'string' ? [value] : [...value]).filter((id): id is EntryId => !!id);
}

const sameIds = (a: EntryId[], b: EntryId[]) => a.length === b.length && a.every((id, i) => id === b[i]);

const NONE_UNPAID: ReadonlySet<EntryId> = new Set();
const NONE_DEACTIVATED: ReadonlySet<EntryId> = new Set();

/** The classes of one drawn name. */
export function nameClasses(
  entry: Entry,
  member: Entry | null | undefined,
  state: { deactivated: boolean; interactive: boolean; single: boolean },
): string[] {
  const classes: string[] = [];
  const shown = member ?? entry;
  if (shown.paused || (member && entry.paused)) classes.push('paused');
  if (state.deactivated) classes.push('deactivated');
  if (state.interactive) classes.push('clickable');
  if (shown.type === 'pre-registration-no-partner') classes.push('dummy');
  if (state.single) classes.push('single');
  const glow = entry.color ? !!entry.colorGlow : member?.color ? !!member.colorGlow : false;
  if (glow) classes.push('highlight-glow');
  const color = entry.color ?? member?.color;
  if (color) classes.push(`highlight-font-${color}`);
  return classes;
}

/** Entry names with their pause, deactivation, payment and mark state; a click opens the entry menu. */
@Component({
  selector: 'app-entry-name',
  imports: [ZelIcon],
  host: {
    class: 'entry-names',
    '[class.vertical]': 'vertical()',
    '[class.align-right]': "align() === 'right'",
  },
  template: `
    @for (entry of entries(); track entry.data._id; let last = $last) {
      <span class="entry-name" [attr.data-entry-id]="entry.data._id">
        @if (deactivatedIds().has(entry.data._id)) {
          <zel-icon class="state-icon" icon="highlight_off" />
        } @else if (entry.data.paused) {
          <zel-icon class="state-icon" icon="pause_circle" />
        }
        @if (entry.data.type === 'team') {
          <button
            type="button"
            class="names-button"
            [disabled]="!interactive()"
            (click)="openMenu($event, entry)"
            (contextmenu)="openMenu($event, entry)"
          >
            @for (member of entry.players ?? []; track $index; let memberLast = $last) {
              @if (member && unpaidIds().has(member._id)) {
                <zel-icon class="unpaid-icon" icon="payments" />
              }
              @if (member?.paused) {
                <zel-icon class="state-icon" icon="pause_circle" />
              }
              <span class="name" [class]="classesOf(entry, member)">{{ entry.names[$index] }}</span>
              @if (!memberLast && !vertical()) {
                <span class="separator">{{ separator }}</span>
              }
            }
          </button>
        } @else {
          <button
            type="button"
            class="names-button"
            [disabled]="!interactive()"
            (click)="openMenu($event, entry)"
            (contextmenu)="openMenu($event, entry)"
          >
            @if (unpaidIds().has(entry.data._id)) {
              <zel-icon class="unpaid-icon" icon="payments" />
            }
            <span class="name" [class]="classesOf(entry, null)">{{ entry.names.length ? entry.names[0] : '??' }}</span>
          </button>
        }
      </span>
      @if (!last && !vertical()) {
        <span class="separator">{{ separator }}</span>
      }
    }
  `,
  styles: `
    :host {
      display: inline-flex;
      flex-wrap: wrap;
      align-items: center;
      min-width: 0;
    }
    :host(.vertical),
    :host(.vertical) .names-button {
      flex-direction: column;
      align-items: flex-start;
    }
    :host(.align-right) {
      justify-content: flex-end;
      text-align: right;
    }
    :host(.vertical.align-right),
    :host(.vertical.align-right) .names-button {
      align-items: flex-end;
    }
    .entry-name,
    .names-button {
      display: inline-flex;
      flex-wrap: wrap;
      align-items: center;
      min-width: 0;
    }
    .names-button {
      padding: 0;
      border: none;
      background: none;
      color: inherit;
      font: inherit;
      text-align: inherit;
    }
    .names-button:disabled {
      cursor: default;
    }
    .separator {
      white-space: pre;
    }
    .name.clickable {
      cursor: pointer;
    }
    .name.clickable:hover {
      text-decoration: underline;
    }
    .name.paused {
      opacity: 0.6;
    }
    .name.deactivated {
      text-decoration: line-through;
    }
    .name.dummy {
      color: var(--foreground-fg-muted);
      font-style: italic;
    }
    .state-icon,
    .unpaid-icon {
      margin-right: 2px;
      font-size: 1em;
    }
    .unpaid-icon {
      color: rgb(var(--modi-red));
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EntryNameComponent {
  readonly entryId = input<EntryIdInput>(undefined);
  readonly vertical = input(false);
  readonly align = input<'left' | 'right'>('left');
  readonly interactive = input(true);
  readonly match = input<Match | undefined>(undefined);
  readonly disciplineId = input<DisciplineId | undefined>(undefined);
  readonly numReannouncements = input<number | undefined>(undefined);
  readonly entryFeeEnabled = input(false);
  readonly preRegistration = input(false);
  readonly checkIn = input(false);

  protected readonly separator = ENTRY_NAME_SEPARATOR;
  private readonly names = inject(EntryNameService);
  private readonly tournament = inject(TournamentServiceBase);
  private readonly contextMenu = inject(ContextMenuService);

  /** The shown ids: the same list again, or an empty one, changes nothing. */
  readonly ids = linkedSignal<EntryIdInput, EntryId[]>({
    source: this.entryId,
    computation: (value, previous) => {
      const ids = toIds(value);
      return ids.length === 0 && previous ? previous.value : ids;
    },
    equal: sameIds,
  });
  private readonly lists = computed(() => this.names.getEntriesSignalsFromIds(this.ids()));
  readonly entries = computed<NamedEntry[]>(() => this.lists().entries());
  private readonly assignments = computed(() => this.lists().assignments());

  // Match lists hand over a new copy of the match on every match change: only its stage counts here.
  private readonly matchStageId = computed(() => this.match()?.stageId);
  private readonly stageDisciplineIds = computed(() => {
    const stageId = this.matchStageId();
    return stageId ? this.names.stageDisciplineIds(stageId)() : [];
  });
  /** The disciplines the names stand in. */
  readonly disciplineIds = computed<DisciplineId[]>(() => {
    const id = this.disciplineId();
    return id ? [id] : this.match() ? this.stageDisciplineIds() : [];
  });
  /** Most names have no deactivated relation: their disciplines are then not looked at. */
  readonly deactivatedIds = computed<ReadonlySet<EntryId>>(() => {
    const deactivated = this.assignments().filter((relation) => relation.deactivated);
    if (deactivated.length === 0) return NONE_DEACTIVATED;
    const disciplines = new Set(this.disciplineIds());
    if (disciplines.size === 0) return NONE_DEACTIVATED;
    return new Set(
      deactivated.filter((relation) => disciplines.has(relation.disciplineId)).map((relation) => relation.entryId),
    );
  });

  private readonly shownPlayerIds = computed(() =>
    this.entries().flatMap((entry) =>
      entry.data.type === 'team'
        ? (entry.players ?? [])
            .filter((member): member is Entry => !!member && member.type !== 'pre-registration-no-partner')
            .map((member) => member._id)
        : entry.data.type === 'pre-registration-no-partner'
          ? []
          : [entry.data._id],
    ),
  );
  private readonly paymentQuery = computed(
    () => ({ enabled: this.entryFeeEnabled(), disciplineId: this.disciplineId(), playerIds: this.shownPlayerIds() }),
    {
      equal: (a, b) =>
        a.enabled === b.enabled && a.disciplineId === b.disciplineId && sameIds(a.playerIds, b.playerIds),
    },
  );
  /** The shown players with an unpaid entry fee (missing entries count as paid). */
  readonly unpaidIds = computed<ReadonlySet<EntryId>>(() => {
    // Without entry fees the shown players are not listed at all.
    if (!this.entryFeeEnabled()) return NONE_UNPAID;
    const { enabled, disciplineId, playerIds } = this.paymentQuery();
    if (!enabled || playerIds.length === 0) return NONE_UNPAID;
    return this.names.unpaidPlayerIds(playerIds, disciplineId)();
  });

  protected classesOf(entry: NamedEntry, member: Entry | null | undefined): string {
    return nameClasses(entry.data, member, {
      deactivated: this.deactivatedIds().has(entry.data._id),
      interactive: this.interactive(),
      single: this.entries().length === 1,
    }).join(' ');
  }

  openMenu(event: MouseEvent, entry: NamedEntry): void {
    if (!this.interactive()) return;
    const disciplineIds = this.disciplineIds();
    const firstDiscipline = disciplineIds[0] ? this.tournament.reader.disciplineOrNullById(disciplineIds[0]) : null;
    const data: EntryNameMenuData = {
      entry,
      match: this.match(),
      discipline: firstDiscipline,
      disciplineIds,
      numReannouncements: this.numReannouncements(),
      entryFeeEnabled: this.entryFeeEnabled(),
      deactivated: this.deactivatedIds().has(entry.data._id),
      assignments: this.assignments(),
      checkIn: this.checkIn() || this.preRegistration(),
      preRegistration: this.preRegistration(),
    };
    this.contextMenu.openFromEvent(event, { component: EntryNameContextMenuComponent, data });
  }
}
