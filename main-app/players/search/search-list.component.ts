// The result list of a search box: header rows as small labels, item rows
// through their renderers; the selected row is kept in view.
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  afterRenderEffect,
  inject,
  input,
  output,
  ViewEncapsulation,
} from '@angular/core';

import {
  BucketOptionComponent,
  CommandOptionComponent,
  DbPlayerOptionComponent,
  DisciplineOptionComponent,
  PlayerNameOptionComponent,
  PreRegistrationEntryOptionComponent,
  PreRegistrationNoPartnerOptionComponent,
} from './search-options';
import type { SearchItem, SearchRow } from './search-types';

@Component({
  selector: 'app-search-list',
  imports: [
    BucketOptionComponent,
    CommandOptionComponent,
    DbPlayerOptionComponent,
    DisciplineOptionComponent,
    PlayerNameOptionComponent,
    PreRegistrationEntryOptionComponent,
    PreRegistrationNoPartnerOptionComponent,
  ],
  host: { class: 'app-search-list', role: 'listbox' },
  template: `
    @for (row of rows(); track row.rowId) {
      @if (row.kind === 'header') {
        <div class="search-list-header" [attr.data-row-id]="row.rowId">{{ row.label }}</div>
      } @else {
        <div
          class="search-list-row"
          role="option"
          [attr.data-row-id]="row.rowId"
          [attr.aria-selected]="row.rowId === selectedRowId()"
          [attr.aria-disabled]="row.item.disabled ? true : null"
          [class.active]="row.rowId === selectedRowId()"
          [class.disabled]="row.item.disabled"
          (mousedown)="$event.preventDefault()"
          (click)="onClick(row)"
        >
          @switch (row.item.renderer) {
            @case ('db-player') {
              <app-db-player-option [selection]="asAny(row.item)" />
            }
            @case ('player-name') {
              <app-player-name-option [selection]="asAny(row.item)" />
            }
            @case ('command') {
              <app-command-option [selection]="asAny(row.item)" />
            }
            @case ('discipline') {
              <app-discipline-option [selection]="asAny(row.item)" />
            }
            @case ('pre-registration-entry') {
              <app-pre-registration-entry-option [selection]="row.item" />
            }
            @case ('pre-registration-no-partner') {
              <app-pre-registration-no-partner-option [selection]="row.item" />
            }
            @case ('bucket') {
              <app-bucket-option [selection]="asAny(row.item)" />
            }
          }
        </div>
      }
    }
  `,
  styles: `
    .app-search-list {
      display: block;
      overflow-y: auto;
    }
    .search-list-header {
      padding: 10px 16px 4px;
      font-size: 11px;
      text-transform: uppercase;
      letter-spacing: 0.06em;
      color: var(--foreground-fg-muted);
    }
    .search-list-row {
      display: flex;
      align-items: center;
      gap: 8px;
      min-height: 36px;
      padding: 0 16px;
      cursor: pointer;
      border-radius: 6px;
    }
    .search-list-row:hover {
      background: var(--background-bg-hover);
    }
    .search-list-row.active {
      background: var(--accent-primary-light);
    }
    .search-list-row.disabled {
      cursor: default;
      opacity: 0.5;
    }
    .search-list-row > * {
      display: flex;
      align-items: center;
      gap: 8px;
    }
    .search-list-row .muted {
      color: var(--foreground-fg-muted);
    }
    .search-list-row .warn {
      color: rgb(var(--modi-orange));
    }
    .search-option-separator {
      width: 1px;
      height: 16px;
      background: var(--foreground-fg-muted-light);
    }
    .search-option-extra {
      color: var(--foreground-fg-muted);
    }
    .search-option-empty-bucket {
      display: inline-block;
      width: 20px;
      height: 20px;
      border-radius: 4px;
      background: var(--foreground-fg-muted-light);
    }
  `,
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SearchListComponent {
  readonly rows = input.required<readonly SearchRow[]>();
  readonly selectedRowId = input<string | undefined>(undefined);
  readonly rowClicked = output<SearchRow>();

  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);

  constructor() {
    afterRenderEffect(() => {
      const id = this.selectedRowId();
      this.rows();
      if (id === undefined) return;
      const element = Array.from(this.host.nativeElement.querySelectorAll<HTMLElement>('[data-row-id]')).find(
        (e) => e.dataset['rowId'] === id,
      );
      element?.scrollIntoView?.({ block: 'nearest', behavior: 'instant' });
    });
  }

  protected onClick(row: SearchRow): void {
    if (row.kind === 'item' && row.item.disabled) return;
    this.rowClicked.emit(row);
  }

  // The renderer switch narrows by renderer; the item's data type follows it.
  protected asAny(item: SearchItem): SearchItem<never> {
    return item as SearchItem<never>;
  }
}
