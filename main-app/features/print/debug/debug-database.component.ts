// The database tab: the open tournament's in-memory record collections, with a
// column picker, a plain-text search, a three-step sort and the record's JSON.
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';

import { LOCAL_STORAGE, TournamentService } from '../../../storage';
import {
  COLUMNS_KEY_PREFIX,
  cellView,
  columnsOf,
  nextSort,
  readStoredColumns,
  searchRecords,
  sortRecords,
  toggleColumn,
  visibleColumns,
  type DebugRecord,
  type SortState,
} from './debug-table';

export interface DebugCollection {
  name: string;
  records: DebugRecord[];
}

/** The collections of a store snapshot: every list it holds, in the snapshot's order. */
export function snapshotCollections(snapshot: object): DebugCollection[] {
  return Object.entries(snapshot)
    .filter((entry): entry is [string, DebugRecord[]] => Array.isArray(entry[1]))
    .map(([name, records]) => ({ name, records }));
}

@Component({
  selector: 'app-debug-tournament-db-dialog',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <div class="db">
      <nav class="collections">
        @for (c of collections; track c.name) {
          <button type="button" class="collection" [class.selected]="c.name === selected()?.name" (click)="select(c)">
            {{ c.name }} <span class="count">{{ c.records.length }}</span>
          </button>
        }
      </nav>
      <section class="main">
        <div class="toolbar">
          <input
            #searchField
            class="search"
            maxlength="200"
            placeholder="Search current collection…"
            [value]="search()"
            (input)="search.set(searchField.value)"
          />
          @if (search()) {
            <button
              type="button"
              class="clear-search"
              title="Clear search"
              aria-label="Clear search"
              (click)="search.set('')"
            >
              ×
            </button>
          }
          <button type="button" class="column-picker" (click)="pickerOpen.set(!pickerOpen())">
            Columns ({{ visible().length }}/{{ columns().length }})
          </button>
          <span class="row-count">{{ rows().length }} / {{ selected()?.records?.length ?? 0 }}</span>
          @if (pickerOpen()) {
            <div class="picker" role="menu">
              <div class="picker-head">
                <strong>Columns</strong>
                <button type="button" class="reset-columns" (click)="resetColumns()">Reset</button>
              </div>
              @for (column of columns(); track column) {
                <label class="picker-item">
                  <input type="checkbox" [checked]="visible().includes(column)" (change)="toggle(column)" />
                  {{ column }}
                </label>
              }
            </div>
          }
        </div>
        @if (visible().length === 0) {
          <p class="empty no-columns">No columns visible. Use the column picker to choose which fields to show.</p>
        } @else if (rows().length === 0) {
          <p class="empty no-rows">No rows.</p>
        } @else {
          <div class="table-wrap">
            <table>
              <thead>
                <tr>
                  @for (column of visible(); track column) {
                    <th (click)="sortBy(column)">
                      {{ column }}
                      @if (sort()?.column === column) {
                        <span class="arrow">{{ sort()!.direction === 'asc' ? '↑' : '↓' }}</span>
                      }
                    </th>
                  }
                </tr>
              </thead>
              <tbody>
                @for (row of rows(); track $index) {
                  <tr [class.selected]="row === detail()" (click)="detail.set(row)">
                    @for (column of visible(); track column) {
                      @let cell = cellOf(row[column]);
                      <td [class.dimmed]="cell.dimmed" [title]="cell.full">{{ cell.text }}</td>
                    }
                  </tr>
                }
              </tbody>
            </table>
          </div>
        }
      </section>
      @if (detail(); as record) {
        <aside class="detail">
          <div class="detail-head">
            <strong>Document</strong>
            <button
              type="button"
              class="close-detail"
              title="Close detail"
              aria-label="Close detail"
              (click)="detail.set(undefined)"
            >
              ×
            </button>
          </div>
          <pre>{{ json(record) }}</pre>
        </aside>
      }
    </div>
  `,
  styles: `
    .db {
      display: flex;
      gap: 12px;
      height: 100%;
      min-height: 0;
    }
    .collections {
      display: flex;
      flex-direction: column;
      gap: 2px;
      min-width: 170px;
      overflow: auto;
    }
    .collection {
      text-align: left;
      border: 0;
      background: none;
      padding: 4px 8px;
      cursor: pointer;
      color: inherit;
    }
    .collection.selected {
      background: rgba(var(--accent-primary-rgb, 60, 120, 200), 0.2);
      font-weight: 600;
    }
    .count {
      opacity: 0.6;
      float: right;
      margin-left: 8px;
    }
    .main {
      flex: 1;
      min-width: 0;
      display: flex;
      flex-direction: column;
    }
    .toolbar {
      display: flex;
      gap: 8px;
      align-items: center;
      position: relative;
      margin-bottom: 8px;
    }
    .search {
      flex: 1;
      padding: 4px 8px;
    }
    .picker {
      position: absolute;
      right: 0;
      top: 100%;
      z-index: 2;
      background: var(--background-bg-cards);
      border: 1px solid #8884;
      padding: 8px;
      max-height: 300px;
      overflow: auto;
    }
    .picker-head {
      display: flex;
      justify-content: space-between;
      gap: 16px;
    }
    .picker-item {
      display: block;
      white-space: nowrap;
    }
    .table-wrap {
      overflow: auto;
      flex: 1;
    }
    table {
      border-collapse: collapse;
      font-size: 12px;
    }
    th {
      cursor: pointer;
      text-align: left;
      position: sticky;
      top: 0;
      background: var(--background-bg-cards);
    }
    th,
    td {
      padding: 2px 6px;
      border-bottom: 1px solid #8883;
      white-space: nowrap;
    }
    tr.selected td {
      background: #8882;
    }
    .dimmed {
      opacity: 0.5;
    }
    .detail {
      width: 35%;
      overflow: auto;
    }
    .detail-head {
      display: flex;
      justify-content: space-between;
    }
    pre {
      font-size: 12px;
      white-space: pre-wrap;
      word-break: break-word;
    }
  `,
})
export class DebugDatabaseComponent {
  private readonly tournaments = inject(TournamentService);
  private readonly storage = inject(LOCAL_STORAGE);

  readonly collections = snapshotCollections(this.tournaments.getDump());
  readonly selected = signal<DebugCollection | undefined>(undefined);
  readonly search = signal('');
  readonly sort = signal<SortState | undefined>(undefined);
  readonly detail = signal<DebugRecord | undefined>(undefined);
  readonly pickerOpen = signal(false);
  private readonly stored = signal<string[] | undefined>(undefined);

  readonly columns = computed(() => columnsOf(this.selected()?.records ?? []));
  readonly visible = computed(() => visibleColumns(this.columns(), this.stored()));
  readonly rows = computed(() =>
    sortRecords(searchRecords(this.selected()?.records ?? [], this.visible(), this.search()), this.sort()),
  );

  constructor() {
    if (this.collections.length > 0) this.select(this.collections[0]);
  }

  select(collection: DebugCollection): void {
    this.selected.set(collection);
    this.stored.set(readStoredColumns(this.storage, collection.name));
    this.search.set('');
    this.sort.set(undefined);
    this.detail.set(undefined);
    this.pickerOpen.set(false);
  }

  toggle(column: string): void {
    const next = toggleColumn(this.columns(), this.visible(), column);
    this.stored.set(next);
    this.storage.setItem(this.key(), JSON.stringify(next));
  }

  resetColumns(): void {
    this.storage.removeItem(this.key());
    this.stored.set(undefined);
  }

  sortBy(column: string): void {
    this.sort.set(nextSort(this.sort(), column));
  }

  cellOf(value: unknown) {
    return cellView(value);
  }

  json(record: DebugRecord): string {
    return JSON.stringify(record, null, 2);
  }

  private key(): string {
    return COLUMNS_KEY_PREFIX + (this.selected()?.name ?? '');
  }
}
