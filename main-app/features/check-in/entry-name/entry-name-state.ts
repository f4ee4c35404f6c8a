import { type Injector, type Signal, computed, linkedSignal, signal } from '@angular/core';

import type { DisciplineId, Entry, EntryId, Match } from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';
import { ContextMenuService, type EntryNameInputs } from '../../../ui-kit';
import { EntryNameContextMenuComponent, type EntryNameMenuData } from './entry-name-context-menu.component';
import { ENTRY_NAME_SEPARATOR, EntryNameService, type NamedEntry } from '../../../players';

export type EntryIdInput = EntryId | ReadonlyArray<EntryId | null | undefined> | null | undefined;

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

/** What a drawn entry name is given: what the kit's placeholder gives, and what only lists give. */
export interface EntryNameSources extends Pick<
  EntryNameInputs,
  'entryId' | 'vertical' | 'align' | 'entryFeeEnabled' | 'disciplineId'
> {
  readonly interactive: Signal<boolean>;
  readonly match: Signal<Match | undefined>;
  readonly numReannouncements: Signal<number | undefined>;
  readonly preRegistration: Signal<boolean>;
  readonly checkIn: Signal<boolean>;
}

/**
 * The state of one drawn entry name: its entries followed live, their pause, deactivation and
 * payment marks, and the entry menu a click opens. Shared by the entry-name component and the
 * window's entry-name template, whose names are drawn without a component of their own.
 */
export class EntryNameState {
  readonly separator = ENTRY_NAME_SEPARATOR;
  private readonly names: EntryNameService;
  private readonly tournament: TournamentServiceBase;
  private readonly contextMenu: ContextMenuService;

  /** The shown ids: the same list again, or an empty one, changes nothing. */
  readonly ids: Signal<EntryId[]>;
  private readonly lists;
  readonly entries: Signal<NamedEntry[]>;
  private readonly assignments;
  private readonly matchStageId;
  private readonly stageDisciplineIds;
  /** The disciplines the names stand in. */
  readonly disciplineIds: Signal<DisciplineId[]>;
  /** Most names have no deactivated relation: their disciplines are then not looked at. */
  readonly deactivatedIds: Signal<ReadonlySet<EntryId>>;
  private readonly shownPlayerIds;
  private readonly paymentQuery;
  /** The shown players with an unpaid entry fee (missing entries count as paid). */
  readonly unpaidIds: Signal<ReadonlySet<EntryId>>;
  /** The classes of the element that holds the names. */
  readonly holderClass: Signal<string>;

  constructor(
    private readonly from: EntryNameSources,
    injector: Injector,
  ) {
    this.names = injector.get(EntryNameService);
    this.tournament = injector.get(TournamentServiceBase);
    this.contextMenu = injector.get(ContextMenuService);
    this.ids = linkedSignal<EntryIdInput, EntryId[]>({
      source: from.entryId,
      computation: (value, previous) => {
        const ids = toIds(value);
        return ids.length === 0 && previous ? previous.value : ids;
      },
      equal: sameIds,
    });
    this.lists = computed(() => this.names.getEntriesSignalsFromIds(this.ids()));
    this.entries = computed<NamedEntry[]>(() => this.lists().entries());
    this.assignments = computed(() => this.lists().assignments());
    // Match lists hand over a new copy of the match on every match change: only its stage counts here.
    this.matchStageId = computed(() => from.match()?.stageId);
    this.stageDisciplineIds = computed(() => {
      const stageId = this.matchStageId();
      return stageId ? this.names.stageDisciplineIds(stageId)() : [];
    });
    this.disciplineIds = computed<DisciplineId[]>(() => {
      const id = from.disciplineId();
      return id ? [id] : from.match() ? this.stageDisciplineIds() : [];
    });
    this.deactivatedIds = computed<ReadonlySet<EntryId>>(() => {
      const deactivated = this.assignments().filter((relation) => relation.deactivated);
      if (deactivated.length === 0) return NONE_DEACTIVATED;
      const disciplines = new Set(this.disciplineIds());
      if (disciplines.size === 0) return NONE_DEACTIVATED;
      return new Set(
        deactivated.filter((relation) => disciplines.has(relation.disciplineId)).map((relation) => relation.entryId),
      );
    });
    this.shownPlayerIds = computed(() =>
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
    this.paymentQuery = computed(
      () => ({ enabled: from.entryFeeEnabled(), disciplineId: from.disciplineId(), playerIds: this.shownPlayerIds() }),
      {
        equal: (a, b) =>
          a.enabled === b.enabled && a.disciplineId === b.disciplineId && sameIds(a.playerIds, b.playerIds),
      },
    );
    this.unpaidIds = computed<ReadonlySet<EntryId>>(() => {
      // Without entry fees the shown players are not listed at all.
      if (!from.entryFeeEnabled()) return NONE_UNPAID;
      const { enabled, disciplineId, playerIds } = this.paymentQuery();
      if (!enabled || playerIds.length === 0) return NONE_UNPAID;
      return this.names.unpaidPlayerIds(playerIds, disciplineId)();
    });
    this.holderClass = computed(
      () => 'entry-names' + (from.vertical() ? ' vertical' : '') + (from.align() === 'right' ? ' align-right' : ''),
    );
  }

  get vertical(): Signal<boolean> {
    return this.from.vertical;
  }

  get interactive(): Signal<boolean> {
    return this.from.interactive;
  }

  /** The classes of one name's element, `name` first. */
  classesOf(entry: NamedEntry, member: Entry | null | undefined): string {
    const classes = nameClasses(entry.data, member, {
      deactivated: this.deactivatedIds().has(entry.data._id),
      interactive: this.from.interactive(),
      single: this.entries().length === 1,
    });
    return classes.length ? 'name ' + classes.join(' ') : 'name';
  }

  openMenu(event: MouseEvent, entry: NamedEntry): void {
    if (!this.from.interactive()) return;
    const disciplineIds = this.disciplineIds();
    const firstDiscipline = disciplineIds[0] ? this.tournament.reader.disciplineOrNullById(disciplineIds[0]) : null;
    const data: EntryNameMenuData = {
      entry,
      match: this.from.match(),
      discipline: firstDiscipline,
      disciplineIds,
      numReannouncements: this.from.numReannouncements(),
      entryFeeEnabled: this.from.entryFeeEnabled(),
      deactivated: this.deactivatedIds().has(entry.data._id),
      assignments: this.assignments(),
      checkIn: this.from.checkIn() || this.from.preRegistration(),
      preRegistration: this.from.preRegistration(),
    };
    this.contextMenu.openFromEvent(event, { component: EntryNameContextMenuComponent, data });
  }
}

/** Signals that never change, for what the window's names are not given. */
export const ALWAYS = {
  true: signal(true).asReadonly(),
  false: signal(false).asReadonly(),
  undefined: signal(undefined).asReadonly(),
};

/**
 * The markup of entry names over their state `n`: drawn by the entry-name component inside its
 * element, and by the window's entry-name template inside an element of its own.
 */
export const ENTRY_NAMES_MARKUP = `
  @for (entry of n.entries(); track entry.data._id; let last = $last) {
    <span class="entry-name" [attr.data-entry-id]="entry.data._id">
      @if (n.deactivatedIds().has(entry.data._id)) {
        <zel-icon class="state-icon" icon="highlight_off" />
      } @else if (entry.data.paused) {
        <zel-icon class="state-icon" icon="pause_circle" />
      }
      @if (entry.data.type === 'team') {
        <button
          type="button"
          class="names-button"
          [disabled]="!n.interactive()"
          (click)="n.openMenu($event, entry)"
          (contextmenu)="n.openMenu($event, entry)"
        >
          @for (member of entry.players ?? []; track $index; let memberLast = $last) {
            @if (member && n.unpaidIds().has(member._id)) {
              <zel-icon class="unpaid-icon" icon="payments" />
            }
            @if (member?.paused) {
              <zel-icon class="state-icon" icon="pause_circle" />
            }
            <span [className]="n.classesOf(entry, member)">{{ entry.names[$index] }}</span>
            @if (!memberLast && !n.vertical()) {
              <span class="separator">{{ n.separator }}</span>
            }
          }
        </button>
      } @else {
        <button
          type="button"
          class="names-button"
          [disabled]="!n.interactive()"
          (click)="n.openMenu($event, entry)"
          (contextmenu)="n.openMenu($event, entry)"
        >
          @if (n.unpaidIds().has(entry.data._id)) {
            <zel-icon class="unpaid-icon" icon="payments" />
          }
          <span [className]="n.classesOf(entry, null)">{{ entry.names.length ? entry.names[0] : '??' }}</span>
        </button>
      }
    </span>
    @if (!last && !n.vertical()) {
      <span class="separator">{{ n.separator }}</span>
    }
  }
`;
