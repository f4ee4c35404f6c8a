import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  computed,
  effect,
  inject,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';
import { MatDialogRef } from '@angular/material/dialog';
import { TranslatePipe } from '@ngx-translate/core';
import { of, switchMap } from 'rxjs';

import type { Discipline, Entry, EntryRelation, Match, Stage, StandingsEntry } from '@zel/engine';

import { TournamentService } from '../../../storage';
import { ZelCard, ZelDialogHeader, ZelEntryNamePlaceholder, ZelTab, ZelTabs } from '../../../ui-kit';
import { ActiveMatchRowComponent, type ActiveMatchSize } from '../active/active-match-row.component';
import { NextMatchesRowComponent, PreviousMatchesRowComponent } from '../active/match-lists.component';
import { SearchFieldComponent, SearchModel, type SearchFieldSelection } from '../../../players';
import { standingsLine, standingsLineColumns, tournamentEntriesSearchSource } from './tournament-entries-source';

const NEXT_STATES = new Set(['running', 'planned', 'open', 'paused', 'incomplete']);

/** Keeps a stage index at the last stage until the user picks one, else clamps it. */
export function followStageIndex(current: number, picked: boolean, count: number): number {
  if (!picked) return Math.max(count - 1, 0);
  return Math.max(Math.min(current, count - 1), 0);
}

/** The entry search: a search box over the window, then the chosen entry's matches and standings. */
@Component({
  selector: 'app-search-entry-dialog',
  imports: [
    ActiveMatchRowComponent,
    NextMatchesRowComponent,
    PreviousMatchesRowComponent,
    SearchFieldComponent,
    TranslatePipe,
    ZelCard,
    ZelDialogHeader,
    ZelEntryNamePlaceholder,
    ZelTab,
    ZelTabs,
  ],
  host: { class: 'app-search-entry-dialog', '[class.details]': "view() === 'search-details'" },
  template: `
    @if (view() === 'search') {
      <div class="search-layer" data-testid="entry-search-layer" (mousedown)="onLayerPointer($event)">
        <div class="search-column">
          <app-search-field #field class="search-box" [model]="model" (selected)="choose($event)" />
        </div>
      </div>
    } @else if (entry(); as entry) {
      <div class="details" data-testid="entry-search-details">
        <zel-dialog-header [title]="name()" (close)="close()" />
        @if (disciplines().length > 1) {
          <zel-tabs tabStyle="colorful" [(selectedIndex)]="disciplineIndex">
            @for (d of disciplines(); track d._id) {
              <zel-tab>{{ d.name }}</zel-tab>
            }
          </zel-tabs>
        }
        @if (activeMatches().length > 0) {
          <zel-card headline="TOURNAMENT-ENTRY_SEARCH_RESULT_DIALOG-ACTIVE_MATCHES_HEADLINE">
            <div [class]="listClasses()">
              @for (active of activeMatches(); track active.courtId; let first = $first, last = $last) {
                <app-active-match-row
                  data-testid="entry-search-active"
                  [tournamentId]="tournamentId"
                  [courtId]="active.courtId"
                  [first]="first"
                  [last]="last"
                  [size]="rowSize()"
                />
              }
            </div>
          </zel-card>
        }
        <zel-card headline="TOURNAMENT-ENTRY_SEARCH_RESULT_DIALOG-MATCHES_HEADLINE">
          @if (stages().length > 1) {
            <zel-tabs
              tabStyle="colorful"
              [selectedIndex]="matchStageIndex()"
              (selectedIndexChange)="pickMatchStage($event)"
            >
              @for (s of stages(); track s._id) {
                <zel-tab>{{ s.name }}</zel-tab>
              }
            </zel-tabs>
          }
          <div [class]="listClasses()">
            @for (match of sortedMatches(); track match._id) {
              @if (isNext(match)) {
                <app-next-matches-row data-testid="entry-search-match" [match]="match" />
              } @else {
                <app-previous-matches-row data-testid="entry-search-match" [match]="match" />
              }
            }
          </div>
        </zel-card>
        <zel-card headline="TOURNAMENT-ENTRY_SEARCH_RESULT_DIALOG-STANDINGS_HEADLINE">
          @if (stages().length > 1) {
            <zel-tabs
              tabStyle="colorful"
              [selectedIndex]="standingsStageIndex()"
              (selectedIndexChange)="pickStandingsStage($event)"
            >
              @for (s of stages(); track s._id) {
                <zel-tab>{{ s.name }}</zel-tab>
              }
            </zel-tabs>
          }
          @if (standings(); as row) {
            <table class="standings">
              <thead>
                <tr>
                  <th>#</th>
                  <th>{{ 'STANDINGS-TABLE_HEAD_name' | translate }}</th>
                  @for (column of standingsColumns(); track column.id) {
                    <th>{{ 'STANDINGS-TABLE_HEAD_' + column.id | translate }}</th>
                  }
                </tr>
              </thead>
              <tbody>
                <tr data-testid="entry-search-standings">
                  <td>{{ row.place }}</td>
                  <td class="name">
                    <zel-entry-name-placeholder [entryId]="row.entryId" [disciplineId]="selectedDiscipline()?._id" />
                  </td>
                  @for (value of row.values; track $index) {
                    <td>{{ value }}</td>
                  }
                </tr>
              </tbody>
            </table>
          }
        </zel-card>
      </div>
    }
  `,
  styles: `
    :host {
      display: block;
    }
    .search-layer {
      position: fixed;
      inset: 0;
      background: transparent;
      display: flex;
      justify-content: center;
      padding-top: 30vh;
      box-sizing: border-box;
    }
    .search-column {
      width: 640px;
    }
    .search-box {
      --search-results-height: 300px;
    }
    .details {
      width: 900px;
      max-width: 100vw;
      background: var(--background-bg-cards);
      display: flex;
      flex-direction: column;
      gap: 16px;
      padding: 16px;
      box-sizing: border-box;
    }
    .standings {
      width: 100%;
      border-collapse: collapse;
    }
    .standings th,
    .standings td {
      text-align: right;
      padding: 4px 8px;
    }
    .standings .name,
    .standings th:nth-child(2) {
      text-align: left;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SearchEntryDialogComponent {
  private readonly ref = inject(MatDialogRef<SearchEntryDialogComponent>);
  private readonly tournament = inject(TournamentService);
  private readonly field = viewChild<SearchFieldComponent>('field');
  private readonly fieldElement = viewChild('field', { read: ElementRef });

  protected readonly model = new SearchModel({ showPanelWhenEmptyQuery: false });
  protected readonly tournamentId = this.tournament.tournamentId;
  private readonly openTournament = toSignal(this.tournament.streams.tournament(this.tournamentId));
  /** The rows take the size the active-matches page shows them in. */
  protected readonly rowSize = computed<ActiveMatchSize>(
    () => this.openTournament()?.options?.activeMatchSize ?? 'normal',
  );
  protected readonly listClasses = computed(() => 'matches-list size-' + this.rowSize());
  readonly view = signal<'search' | 'search-details'>('search');
  readonly entry = signal<Entry | undefined>(undefined);
  readonly disciplineIndex = signal(0);
  readonly matchStageIndex = signal(0);
  readonly standingsStageIndex = signal(0);
  private matchStagePicked = false;
  private standingsStagePicked = false;

  protected readonly name = computed(() => {
    const entry = this.entry();
    return entry ? this.tournament.reader.entryDisplayName(entry) : '';
  });

  readonly assignments = this.stream<EntryRelation[]>([], (entry) =>
    this.tournament.streams.assignmentsByEntryId(this.tournament.tournamentId, [entry._id]),
  );
  readonly disciplines = toSignal(
    toObservable(this.assignments).pipe(
      switchMap((relations) =>
        relations.length
          ? this.tournament.streams.disciplinesByIds([...new Set(relations.map((r) => r.disciplineId))])
          : of([] as Discipline[]),
      ),
    ),
    { initialValue: [] as Discipline[] },
  );
  readonly selectedDiscipline = computed(() => this.disciplines()[this.disciplineIndex()]);
  readonly stages = toSignal(
    toObservable(this.selectedDiscipline).pipe(
      switchMap((d) => (d ? this.tournament.streams.stagesByDiscipline(d._id) : of([] as Stage[]))),
    ),
    { initialValue: [] as Stage[] },
  );
  readonly activeMatches = this.stream([], (entry) => this.tournament.streams.activeMatchesByEntry(entry._id));
  readonly matches = toSignal(
    toObservable(
      computed(() => ({ stage: this.stages()[this.matchStageIndex()], relations: this.assignments() })),
    ).pipe(
      switchMap(({ stage, relations }) => {
        const relation = stage && relations.find((r) => r.stageId === stage._id);
        const entry = untracked(this.entry);
        if (!relation || !entry) return of([] as Match[]);
        return this.tournament.streams.matchesByEntryAndStage([relation.entryId, entry._id], stage._id, {
          normalizeEntries: 'left',
        });
      }),
    ),
    { initialValue: [] as Match[] },
  );
  protected readonly sortedMatches = computed(() => [...this.matches()].sort((a, b) => b.roundOrder - a.roundOrder));
  private readonly standingsStage = computed(() => this.stages()[this.standingsStageIndex()]);
  private readonly standingsRow = toSignal(
    toObservable(computed(() => ({ stage: this.standingsStage(), relations: this.assignments() }))).pipe(
      switchMap(({ stage, relations }) => {
        const relation = stage && relations.find((r) => r.stageId === stage._id);
        if (!relation) return of(null as StandingsEntry | null);
        return this.tournament.streams.standingsEntryInStage(relation.entryId, stage._id);
      }),
    ),
    { initialValue: null as StandingsEntry | null },
  );
  readonly standingsColumns = computed(() => standingsLineColumns(this.standingsStage()?.tournamentMode));
  readonly standings = computed(() => {
    const row = this.standingsRow();
    return row ? { entryId: row.entryId, ...standingsLine(row, this.standingsStage()?.tournamentMode) } : undefined;
  });

  constructor() {
    this.model.setSources([tournamentEntriesSearchSource(this.tournament.reader, this.tournament.tournamentId)]);
    effect(() => {
      const count = this.disciplines().length;
      untracked(() => this.disciplineIndex.update((i) => Math.max(Math.min(i, count - 1), 0)));
    });
    effect(() => {
      const count = this.stages().length;
      untracked(() => {
        this.matchStageIndex.update((i) => followStageIndex(i, this.matchStagePicked, count));
        this.standingsStageIndex.update((i) => followStageIndex(i, this.standingsStagePicked, count));
      });
    });
    effect(() => {
      if (this.view() !== 'search') return;
      const timers = [10, 500].map((ms) => setTimeout(() => this.field()?.focus(), ms));
      return untracked(() => () => timers.forEach(clearTimeout));
    });
    inject(DestroyRef).onDestroy(() => this.entry.set(undefined));
  }

  choose(selection: SearchFieldSelection): void {
    this.entry.set(this.tournament.reader.entryById(selection.item.id));
    this.view.set('search-details');
  }

  pickMatchStage(index: number): void {
    this.matchStagePicked = true;
    this.matchStageIndex.set(index);
  }

  pickStandingsStage(index: number): void {
    this.standingsStagePicked = true;
    this.standingsStageIndex.set(index);
  }

  close(): void {
    this.ref.close();
  }

  protected onLayerPointer(event: MouseEvent): void {
    const field = this.fieldElement()?.nativeElement as HTMLElement | undefined;
    if (field && event.target instanceof Node && field.contains(event.target)) return;
    this.close();
  }

  protected isNext(match: Match): boolean {
    return NEXT_STATES.has(match.state);
  }

  private stream<T>(initial: T, make: (entry: Entry) => import('rxjs').Observable<T>) {
    return toSignal(toObservable(this.entry).pipe(switchMap((entry) => (entry ? make(entry) : of(initial)))), {
      initialValue: initial,
    });
  }
}
