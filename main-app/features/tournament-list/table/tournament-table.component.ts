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
    <table class="tournament-table head">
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
    <!-- Only the rows in view (and a buffer around them) are rendered. -->
    <cdk-virtual-scroll-viewport class="viewport" [itemSize]="rowHeight" minBufferPx="480" maxBufferPx="960">
      <table class="tournament-table body">
        <colgroup>
          @for (column of columns; track column.id) {
            <col [class]="'col-' + column.id" />
          }
        </colgroup>
        <tbody>
          <tr
            *cdkVirtualFor="let row of view(); trackBy: trackById"
            data-testid="tournament-row"
            [style.height.px]="rowHeight"
            (click)="tournamentClicked.emit(row)"
          >
            <td><zel-state-tag [state]="row.state" /></td>
            <td class="name">
              <span data-testid="row-name">{{ row.name }}</span>
              @if (row.syncError) {
                <zel-icon icon="sync_problem" data-testid="sync-problem" />
              }
            </td>
            <td>{{ row.startTime | zelDate }}</td>
            <td><zel-discipline-summary [disciplines]="row.disciplines" [seriesFormat]="row.seriesFormat" /></td>
            <td [class.muted]="!row.numPlayers && !row.numTeams"><zel-num-entities [meta]="row" /></td>
            <td>
              <app-list-item-actions
                [tournamentName]="row.name ?? ''"
                [isPublic]="!!row.shareOnResultPage"
                (deleteTournament)="deleteTournament.emit(row)"
                (exportTournament)="exportTournament.emit({ format: $event, meta: row })"
              />
            </td>
          </tr>
        </tbody>
      </table>
    </cdk-virtual-scroll-viewport>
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
    tbody tr {
      cursor: pointer;
    }
    td {
      padding: 0 8px;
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
  protected readonly trackById = (_: number, row: StoredTournamentMeta) => row._id;
  protected readonly sort = signal<TournamentSort>(INITIAL_SORT);
  private readonly rows = signal<StoredTournamentMeta[]>([]);
  private readonly query = signal('');
  protected readonly view = computed(() => sortAndFilterRows(this.rows(), this.sort(), this.query()));

  constructor() {
    let subscriptions: Subscription[] = [];
    effect(() => {
      const data = this.data();
      const search = this.searchQuery();
      subscriptions.forEach((s) => s.unsubscribe());
      subscriptions = [data.subscribe((rows) => this.rows.set(rows)), search.subscribe((q) => this.query.set(q ?? ''))];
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
