import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  computed,
  effect,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { CdkFixedSizeVirtualScroll, CdkVirtualForOf, CdkVirtualScrollViewport } from '@angular/cdk/scrolling';
import { TranslatePipe } from '@ngx-translate/core';
import { of, type Observable, type Subscription } from 'rxjs';

import type { StoredTournamentMeta } from '../../../storage';
import { ZelDatePipe, ZelIcon, ZelStateTag } from '../../../ui-kit';
import {
  INITIAL_SORT,
  nextSort,
  sortAndFilterRows,
  type TournamentSort,
  type TournamentSortColumn,
} from '../tournament-table-sort';
import { DisciplineSummaryComponent } from './discipline-summary.component';
import { ListItemActionsComponent, type TournamentExportFormat } from './list-item-actions.component';
import { NumEntitiesComponent } from './num-entities.component';

interface Column {
  id: TournamentSortColumn | 'actions';
  header: string;
}

const COLUMNS: Column[] = [
  { id: 'state', header: 'TOURNAMENT_LIST-TABLE_HEADER-STATE' },
  { id: 'name', header: 'TOURNAMENT_LIST-TABLE_HEADER-NAME' },
  { id: 'date', header: 'TOURNAMENT_LIST-TABLE_HEADER-DATE' },
  { id: 'mode', header: 'TOURNAMENT_LIST-TABLE_HEADER-MODE' },
  { id: 'numParticipants', header: 'TOURNAMENT_LIST-TABLE_HEADER-NUM_PARTICIPANTS' },
  { id: 'actions', header: 'TOURNAMENT_LIST-TABLE_HEADER-ACTIONS' },
];

const ROW_HEIGHT = 48;
/** Rows rendered beyond the viewport on each side: at least two, up to four. */
const MIN_BUFFER_ROWS = 2;
const MAX_BUFFER_ROWS = 4;

/** The stored tournaments, sortable by every column but the actions, never unsorted. */
@Component({
  selector: 'app-tournament-table',
  imports: [
    CdkFixedSizeVirtualScroll,
    CdkVirtualForOf,
    CdkVirtualScrollViewport,
    TranslatePipe,
    ZelDatePipe,
    ZelIcon,
    ZelStateTag,
    DisciplineSummaryComponent,
    ListItemActionsComponent,
    NumEntitiesComponent,
  ],
  template: `
    <table class="tournament-table head" role="table">
      <colgroup>
        @for (column of columns; track column.id) {
          <col [class]="'col-' + column.id" />
        }
      </colgroup>
      <thead>
        <tr>
          @for (column of columns; track column.id) {
            <th [attr.data-column]="column.id" [attr.aria-sort]="ariaSort(column.id)">
              @if (column.id === 'actions') {
                {{ column.header | translate }}
              } @else {
                <button type="button" class="sort" (click)="sortBy(column.id)">
                  {{ column.header | translate }}
                  @if (sort().column === column.id) {
                    <zel-icon [icon]="sort().direction === 'asc' ? 'arrow_upward' : 'arrow_downward'" />
                  }
                </button>
              }
            </th>
          }
        </tr>
      </thead>
    </table>
    <!--
      Only the rows in view and two to four rows around them are rendered. Every row is a grid of
      the header's column widths with a fixed height, laid out on its own; row views are reused
      for other rows when the list is re-sorted or filtered.
    -->
    <cdk-virtual-scroll-viewport
      class="viewport"
      [itemSize]="rowHeight"
      [minBufferPx]="minBufferPx"
      [maxBufferPx]="maxBufferPx"
    >
      <div
        *cdkVirtualFor="let row of view(); trackBy: trackById; templateCacheSize: viewCacheSize"
        class="row"
        role="row"
        data-testid="tournament-row"
        (click)="tournamentClicked.emit(row)"
      >
        <div class="cell" role="cell"><zel-state-tag [state]="row.state" /></div>
        <div class="cell name" role="cell">
          <span data-testid="row-name">{{ row.name }}</span>
          @if (row.syncError) {
            <zel-icon icon="sync_problem" data-testid="sync-problem" />
          }
        </div>
        <div class="cell" role="cell">{{ row.startTime | zelDate }}</div>
        <div class="cell" role="cell">
          <zel-discipline-summary [disciplines]="row.disciplines" [seriesFormat]="row.seriesFormat" />
        </div>
        <div class="cell" role="cell" [class.muted]="!row.numPlayers && !row.numTeams">
          <zel-num-entities [meta]="row" />
        </div>
        <div class="cell" role="cell">
          <app-list-item-actions
            [tournamentId]="row._id"
            [tournamentName]="row.name ?? ''"
            [isPublic]="!!row.shareOnResultPage"
            (deleteTournament)="deleteTournament.emit(row)"
            (exportTournament)="exportTournament.emit({ format: $event, meta: row })"
          />
        </div>
      </div>
    </cdk-virtual-scroll-viewport>
    @if (loaded() && view().length === 0) {
      <p class="empty-state" data-testid="list-empty">
        {{ (query() ? 'TOURNAMENT_LIST-EMPTY_SEARCH' : 'TOURNAMENT_LIST-EMPTY_STATE') | translate }}
      </p>
    }
  `,
  styles: `
    :host {
      display: block;
    }
    .tournament-table {
      width: 100%;
      border-collapse: collapse;
      table-layout: fixed;
    }
    .col-state {
      width: 13%;
    }
    .col-name {
      width: 24%;
    }
    .col-date {
      width: 12%;
    }
    .col-mode {
      width: 19%;
    }
    .col-numParticipants {
      width: 14%;
    }
    .col-actions {
      width: 18%;
    }
    .viewport {
      height: calc(100vh - 160px);
      min-height: 240px;
    }
    :host:has(.empty-state) .viewport {
      display: none;
    }
    .empty-state {
      margin: 48px 16px;
      text-align: center;
      color: rgb(var(--foreground-fg-muted-rgb, 120, 120, 120));
      font-size: 16px;
    }
    /* The delete and export panels of a row reach below it. */
    .viewport ::ng-deep .cdk-virtual-scroll-content-wrapper {
      contain: none;
    }
    th {
      text-align: left;
      padding: 8px;
    }
    .sort {
      display: inline-flex;
      align-items: center;
      gap: 4px;
      border: none;
      background: none;
      color: inherit;
      font: inherit;
      cursor: pointer;
    }
    /* The columns of the header's col elements. */
    .row {
      display: grid;
      grid-template-columns: 13% 24% 12% 19% 14% 18%;
      align-items: center;
      height: 48px;
      cursor: pointer;
      position: relative;
      /* A row's size never depends on its content: changing one row lays out only that row. */
      contain: size layout style;
    }
    /* An open delete or export panel reaches below its row and stays above the rows after it. */
    :host ::ng-deep .row:has(.panel) {
      z-index: 1;
    }
    .cell {
      padding: 0 8px;
      min-width: 0;
    }
    .name {
      font-weight: 500;
      overflow: hidden;
      text-overflow: ellipsis;
      white-space: nowrap;
    }
    .muted {
      opacity: 0.5;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentTableComponent {
  readonly data = input<Observable<StoredTournamentMeta[]>>(of([]));
  readonly searchQuery = input<Observable<string>>(of(''));
  readonly tournamentClicked = output<StoredTournamentMeta>();
  readonly deleteTournament = output<StoredTournamentMeta>();
  readonly exportTournament = output<{ format: TournamentExportFormat; meta: StoredTournamentMeta }>();

  protected readonly columns = COLUMNS;
  /** Every row has this height, so that only the rows in view need rendering. */
  protected readonly rowHeight = ROW_HEIGHT;
  protected readonly minBufferPx = MIN_BUFFER_ROWS * ROW_HEIGHT;
  protected readonly maxBufferPx = MAX_BUFFER_ROWS * ROW_HEIGHT;
  /** Row views kept for reuse: enough for a full viewport of rows with their buffer. */
  protected readonly viewCacheSize = 40;
  protected readonly trackById = (_: number, row: StoredTournamentMeta) => row._id;
  protected readonly sort = signal<TournamentSort>(INITIAL_SORT);
  private readonly rows = signal<StoredTournamentMeta[]>([]);
  /** Set once the list has given its first rows: no empty-state text before. */
  protected readonly loaded = signal(false);
  protected readonly query = signal('');
  protected readonly view = computed(() => sortAndFilterRows(this.rows(), this.sort(), this.query()));

  constructor() {
    let subscriptions: Subscription[] = [];
    effect(() => {
      const data = this.data();
      const search = this.searchQuery();
      subscriptions.forEach((s) => s.unsubscribe());
      subscriptions = [
        data.subscribe((rows) => {
          this.rows.set(rows);
          this.loaded.set(true);
        }),
        search.subscribe((q) => this.query.set(q ?? '')),
      ];
    });
    inject(DestroyRef).onDestroy(() => subscriptions.forEach((s) => s.unsubscribe()));
  }

  protected sortBy(column: TournamentSortColumn): void {
    this.sort.update((current) => nextSort(current, column));
  }

  protected ariaSort(column: Column['id']): string | null {
    const sort = this.sort();
    if (column === 'actions' || sort.column !== column) return null;
    return sort.direction === 'asc' ? 'ascending' : 'descending';
  }
}
