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

/** The stored tournaments, sortable by every column but the actions, never unsorted. */
@Component({
  selector: 'app-tournament-table',
  imports: [
    TranslatePipe,
    ZelDatePipe,
    ZelIcon,
    ZelStateTag,
    DisciplineSummaryComponent,
    ListItemActionsComponent,
    NumEntitiesComponent,
  ],
  template: `
    <table class="tournament-table">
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
      <tbody>
        @for (row of view(); track row._id) {
          <tr data-testid="tournament-row" (click)="tournamentClicked.emit(row)">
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
        }
      </tbody>
    </table>
  `,
  styles: `
    .tournament-table {
      width: 100%;
      border-collapse: collapse;
    }
    th {
      text-align: left;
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
      padding: 8px;
    }
    .name {
      font-weight: 500;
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
