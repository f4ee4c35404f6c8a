// The lists on the right of the entries page: the checked-in entries and the pre-registered
// ones, each with a tab per discipline (and "All" with several disciplines), shown newest first.
import { CdkDrag, type CdkDragDrop, CdkDropList, moveItemInArray } from '@angular/cdk/drag-drop';
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  inject,
  input,
  linkedSignal,
  output,
} from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';
import { type Observable, combineLatest, map, of, switchMap } from 'rxjs';

import {
  AppLogger,
  type Discipline,
  type DisciplineId,
  type EntryId,
  type Stage,
  type TournamentId,
} from '@zel/engine';

import { TournamentServiceBase } from '../../../storage';
import { ZelCounterBadge, ZelCounterHeadline, ZelTab, ZelTabs } from '../../../ui-kit';
import type { LiveTournament } from '../entry-name';
import { CheckInBucketLegendComponent, bucketCategories } from './bucket-badges.component';
import { CheckInEntryListItemComponent } from './check-in-entry-list-item.component';
import type { DisciplineRemoval } from './discipline-tag.component';
import { NO_LIMIT, safeStream, shortLabel, tournamentStream } from './live';

/** A removal from a list: the entry alone (from the tournament) or with its discipline. */
export interface EntryRemoval {
  entryId: EntryId;
  disciplineId?: DisciplineId;
}

interface ListTab {
  key: string;
  label: string;
  discipline?: Discipline;
}

/** "All" then one tab per discipline with several disciplines; the only discipline otherwise. */
export function listTabs(disciplines: readonly Discipline[]): ListTab[] {
  const tabs = disciplines.map((d) => ({ key: d._id, label: shortLabel(d), discipline: d }));
  return disciplines.length > 1 ? [{ key: 'all', label: 'COMMON-ALL' }, ...tabs] : tabs;
}

/** The pre-registration counter: the limit and the excess when over the limit, else the count and " + 0". */
export function preRegistrationCounter(count: number, limit: number | undefined): string {
  if (limit !== undefined && count > limit) return `${limit} + ${count - limit}`;
  return `${count} + 0`;
}

/** The order to store after a drop in the newest-first display: oldest first. */
export function orderAfterDrop(shown: readonly EntryId[], previousIndex: number, currentIndex: number): EntryId[] {
  const rows = [...shown];
  moveItemInArray(rows, previousIndex, currentIndex);
  return rows.reverse();
}

@Component({
  selector: 'app-check-in-entry-list, app-pre-registration-entry-list',
  imports: [
    CdkDrag,
    CdkDropList,
    CheckInBucketLegendComponent,
    CheckInEntryListItemComponent,
    TranslatePipe,
    ZelCounterBadge,
    ZelCounterHeadline,
    ZelTab,
    ZelTabs,
  ],
  host: {
    '[class.app-pre-registration-entry-list]': 'preRegistration',
    '[class.app-check-in-entry-list]': '!preRegistration',
  },
  template: `
    @let tabList = tabs();
    <div class="list-header">
      <zel-counter-headline [headline]="headline()" [count]="counter()" [counterVisible]="counterVisible()" />
    </div>
    @if (tabList.length > 1) {
      <zel-tabs class="list-tabs" [selectedIndex]="selectedIndex()" (selectedIndexChange)="selectedIndex.set($event)">
        @for (tab of tabList; track tab.key; let i = $index) {
          <zel-tab [attr.data-testid]="'list-tab-' + tab.key">
            {{ tab.discipline ? tab.label : (tab.label | translate) }}
            <zel-counter-badge [value]="tabCounts()[i] ?? 0" />
          </zel-tab>
        }
      </zel-tabs>
    }
    <div
      class="rows"
      cdkDropList
      data-testid="entry-rows"
      [cdkDropListDisabled]="!disciplineId()"
      (cdkDropListDropped)="drop($event)"
    >
      @for (entryId of rows(); track entryId; let i = $index) {
        <app-check-in-entry-list-item
          cdkDrag
          [cdkDragDisabled]="!disciplineId()"
          [entryId]="entryId"
          [disciplineId]="disciplineId()"
          [stage]="stage()"
          [index]="rows().length - i - 1"
          [preRegistration]="isPreRegistration()"
          [preRegistrationLimit]="limit()"
          [entryFeeEnabled]="entryFeeEnabled()"
          (remove)="emitRemove($event)"
          (removeFromDiscipline)="emitDisciplineRemove($event)"
        />
      }
    </div>
    @if (disciplineId() && hasBuckets()) {
      <app-check-in-bucket-legend
        [disciplineId]="disciplineId()!"
        [stage]="stage()"
        [isPreRegistration]="isPreRegistration()"
      />
    }
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 8px;
      min-height: 0;
    }
    .rows {
      display: flex;
      flex-direction: column;
      overflow-y: auto;
      min-height: 0;
    }
    .cdk-drag-preview {
      box-shadow: 0 4px 12px rgba(0, 0, 0, 0.3);
    }
    .cdk-drag-placeholder {
      opacity: 0.3;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CheckInEntryListComponent {
  private readonly logger = AppLogger.get('EntryList');
  /** The pre-registration list is the same component under its own element name. */
  protected readonly preRegistration =
    inject<ElementRef<HTMLElement>>(ElementRef).nativeElement.tagName.toLowerCase() ===
    'app-pre-registration-entry-list';
  protected readonly tournament = inject(TournamentServiceBase) as LiveTournament;

  readonly entryFeeEnabled = input(false);
  readonly removeEntry = output<EntryRemoval>();

  protected isPreRegistration(): boolean {
    return this.preRegistration;
  }
  private allCount(tournamentId: TournamentId): Observable<number> {
    const streams = this.tournament.streams;
    return this.preRegistration
      ? streams.simplePreregisteredPlayerCount(tournamentId)
      : streams.checkedInPlayerCount(tournamentId);
  }
  private disciplineCount(disciplineId: DisciplineId): Observable<number> {
    const streams = this.tournament.streams;
    return this.preRegistration
      ? streams.preRegisteredEntryCountByDiscipline(disciplineId)
      : streams.entryCountInFirstStage(disciplineId);
  }
  private allIds(tournamentId: TournamentId): Observable<EntryId[]> {
    const streams = this.tournament.streams;
    return this.preRegistration
      ? streams.allPreRegisteredPlayerIds(tournamentId)
      : streams.allCheckedInPlayers(tournamentId);
  }
  private disciplineIds(disciplineId: DisciplineId): Observable<EntryId[]> {
    const streams = this.tournament.streams;
    return this.preRegistration
      ? streams.preRegisteredEntriesByDiscipline(disciplineId)
      : streams.entriesOfFirstStage(disciplineId, { includeDeactivated: true });
  }
  private saveOrder(entryIds: EntryId[], disciplineId: DisciplineId): Promise<void> {
    const manager = this.tournament.manager;
    return this.preRegistration
      ? manager.savePreRegistrationOrder(entryIds, disciplineId)
      : manager.saveCheckInOrder(entryIds, disciplineId);
  }

  private readonly disciplines = toSignal(
    tournamentStream<Discipline[]>(this.tournament, (id) => this.tournament.streams.disciplines(id), []),
    { initialValue: [] as Discipline[] },
  );
  protected readonly tabs = computed(() => listTabs(this.disciplines()));
  private readonly tabKeys = computed(() =>
    this.tabs()
      .map((t) => t.key)
      .join('|'),
  );
  /** Back to the first view whenever the disciplines change. */
  protected readonly selectedIndex = linkedSignal({ source: this.tabKeys, computation: () => 0 });
  private readonly currentTab = computed<ListTab | undefined>(() => this.tabs()[this.selectedIndex()]);
  protected readonly disciplineId = computed(() => this.currentTab()?.discipline?._id);
  protected readonly discipline = computed(() => this.currentTab()?.discipline);

  protected readonly tabCounts = toSignal(
    toObservable(this.tabs).pipe(
      switchMap((tabs) =>
        tabs.length === 0
          ? of<number[]>([])
          : combineLatest(
              tabs.map((tab) =>
                safeStream(
                  () =>
                    tab.discipline
                      ? this.disciplineCount(tab.discipline._id)
                      : this.allCount(this.tournament.tournamentId),
                  0,
                ),
              ),
            ),
      ),
    ),
    { initialValue: [] as number[] },
  );

  private readonly listed = toSignal(
    toObservable(computed(() => (this.currentTab() ? (this.disciplineId() ?? 'all') : undefined))).pipe(
      switchMap((key) => {
        if (key === undefined) return of<EntryId[]>([]);
        const ids$ = key === 'all' ? this.allIds(this.tournament.tournamentId) : this.disciplineIds(key);
        return safeStream(() => ids$, [] as EntryId[]).pipe(map((ids) => [...ids].reverse()));
      }),
    ),
    { initialValue: [] as EntryId[] },
  );
  /** The shown rows, newest first; a drop reorders them at once. */
  protected readonly rows = linkedSignal(() => this.listed());

  /** The discipline's latest stage. */
  protected readonly stage = toSignal(
    toObservable(this.disciplineId).pipe(
      switchMap((id) =>
        id
          ? safeStream<Stage | undefined>(() => this.tournament.streams.latestStageByDiscipline(id), undefined)
          : of(undefined),
      ),
    ),
  );
  protected readonly hasBuckets = computed(() => bucketCategories(this.stage()).length > 0);
  protected readonly limit = computed(() =>
    this.isPreRegistration() ? (this.discipline()?.preRegistrationLimit ?? NO_LIMIT) : NO_LIMIT,
  );

  protected readonly headline = computed(() =>
    this.preRegistration ? 'CHECK_IN-HEADER-PRE_REGISTERED_PARTICIPANTS' : 'CHECK_IN-HEADER-REGISTERED_PARTICIPANTS',
  );
  /** Pre-registration: a text with the waiting list; check-in: the row count. */
  protected readonly counter = computed<number | string>(() =>
    this.preRegistration
      ? preRegistrationCounter(this.rows().length, this.discipline()?.preRegistrationLimit)
      : this.rows().length,
  );
  /** The check-in count only stands on the headline with at most one discipline. */
  protected readonly counterVisible = computed(() => this.preRegistration || this.tabs().length <= 1);

  /** The shown discipline's rows after a drop; stored oldest first. */
  async drop(event: Pick<CdkDragDrop<unknown>, 'previousIndex' | 'currentIndex'>): Promise<void> {
    const disciplineId = this.disciplineId();
    if (!disciplineId || event.previousIndex === event.currentIndex) return;
    const stored = orderAfterDrop(this.rows(), event.previousIndex, event.currentIndex);
    this.rows.set([...stored].reverse());
    try {
      await this.saveOrder(stored, disciplineId);
    } catch (error) {
      this.logger.error('Error saving the order', error);
    }
  }

  protected emitRemove(entryId: EntryId): void {
    const disciplineId = this.disciplineId();
    this.removeEntry.emit(disciplineId ? { entryId, disciplineId } : { entryId });
  }

  protected emitDisciplineRemove(removal: DisciplineRemoval): void {
    this.removeEntry.emit(removal);
  }
}

/** The pre-registration list: the same component under `app-pre-registration-entry-list`. */
export const PreRegistrationEntryListComponent = CheckInEntryListComponent;
