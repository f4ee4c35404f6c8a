// The state of one search box: query, sources, rows, selection and the
// presentation state the view shows.
import { computed, signal, untracked } from '@angular/core';

import { buildSearchRows } from './search-sources';
import { isSelectableRow, type SearchError, type SearchItem, type SearchRow, type SearchSource } from './search-types';

export interface SearchModelOptions {
  /** The result panel also opens while nothing is typed (default true). */
  showPanelWhenEmptyQuery?: boolean;
}

export class SearchModel {
  private readonly showPanelWhenEmptyQuery: boolean;
  private readonly querySignal = signal('');
  private readonly sourcesSignal = signal<readonly SearchSource[]>([]);
  private readonly selectedRowIdSignal = signal<string | undefined>(undefined);
  private readonly errorPulseSignal = signal(0);

  readonly query = this.querySignal.asReadonly();
  readonly sources = this.sourcesSignal.asReadonly();
  readonly rows = computed<SearchRow[]>(() => buildSearchRows(this.sourcesSignal(), this.querySignal()));
  readonly selectedRowId = this.selectedRowIdSignal.asReadonly();
  readonly selectedItem = computed<SearchItem | undefined>(() => {
    const id = this.selectedRowIdSignal();
    if (id === undefined) return undefined;
    const row = this.rows().find((r) => r.rowId === id);
    return row?.kind === 'item' ? row.item : undefined;
  });
  readonly detailsItem = computed<SearchItem | undefined>(() => {
    const item = this.selectedItem();
    return item?.hasDetails ? item : undefined;
  });

  readonly placeholder = signal('');
  readonly icon = signal('search');
  readonly header = signal<string | undefined>(undefined);
  readonly headerEnabled = signal(true);
  readonly loading = signal(false);
  readonly panelEnabled = signal(true);
  readonly hasFocus = signal(false);
  readonly error = signal<SearchError | undefined>(undefined);
  /** Raised by one on every `raiseError`, so a repeated error can be shown again. */
  readonly errorPulse = this.errorPulseSignal.asReadonly();

  readonly panelOpen = computed(
    () => this.panelEnabled() && this.hasFocus() && (this.showPanelWhenEmptyQuery || this.querySignal() !== ''),
  );

  constructor(options: SearchModelOptions = {}) {
    this.showPanelWhenEmptyQuery = options.showPanelWhenEmptyQuery ?? true;
  }

  /** A changed text becomes the query and the first selectable row is selected. */
  setQuery(text: string): void {
    untracked(() => {
      if (text === this.querySignal()) return;
      this.querySignal.set(text);
      this.selectFirst();
    });
  }

  /** New sources; the selected item stays selected (by item id) while it is still listed. */
  setSources(sources: readonly SearchSource[]): void {
    // Callable from an effect: what it reads does not become the effect's dependency.
    untracked(() => this.replaceSources(sources));
  }

  private replaceSources(sources: readonly SearchSource[]): void {
    const previousId = this.selectedRowIdSignal();
    const previousRow = previousId === undefined ? undefined : this.rows().find((r) => r.rowId === previousId);
    this.sourcesSignal.set([...sources]);
    if (previousId === undefined) {
      this.selectFirst();
    } else if (previousRow?.kind !== 'item') {
      this.selectedRowIdSignal.set(undefined);
    } else {
      const itemId = previousRow.item.id;
      const same = this.selectableRows().find((r) => r.item.id === itemId);
      this.selectedRowIdSignal.set(same?.rowId);
    }
  }

  /** Moves the selection cyclically among the selectable rows. */
  moveSelection(step: 1 | -1): void {
    untracked(() => this.move(step));
  }

  private move(step: 1 | -1): void {
    const rows = this.selectableRows();
    if (rows.length === 0) return;
    const current = rows.findIndex((r) => r.rowId === this.selectedRowIdSignal());
    let next: number;
    if (current < 0) next = step > 0 ? 0 : rows.length - 1;
    else next = (current + step + rows.length) % rows.length;
    this.selectedRowIdSignal.set(rows[next].rowId);
  }

  /** Selects the first selectable row the predicate accepts; none leaves the selection. */
  selectRowWhere(predicate: (row: SearchRow) => boolean): void {
    const row = this.selectableRows().find(predicate);
    if (row) this.selectedRowIdSignal.set(row.rowId);
  }

  selectLastItemRow(): void {
    const rows = this.selectableRows();
    if (rows.length > 0) this.selectedRowIdSignal.set(rows[rows.length - 1].rowId);
  }

  confirmSelection(): SearchItem | undefined {
    return this.selectedItem();
  }

  raiseError(error: SearchError): void {
    this.error.set(error);
    this.errorPulseSignal.update((n) => n + 1);
  }

  clearError(): void {
    this.error.set(undefined);
  }

  /** Empty query, no error, first selectable row selected. */
  reset(): void {
    untracked(() => {
      this.querySignal.set('');
      this.clearError();
      this.selectFirst();
    });
  }

  private selectableRows() {
    return this.rows().filter(isSelectableRow);
  }

  private selectFirst(): void {
    this.selectedRowIdSignal.set(this.selectableRows()[0]?.rowId);
  }
}

export type SearchKeyResult =
  { kind: 'handled' } | { kind: 'confirmed'; item: SearchItem } | { kind: 'dismissed' } | { kind: 'ignored' };

/**
 * Arrow keys move the selection, Enter confirms it, Escape dismisses; every other
 * key is left to the text input. The caller prevents the default action of every
 * key that is not `ignored`.
 */
export function handleSearchKey(event: Pick<KeyboardEvent, 'key'>, model: SearchModel): SearchKeyResult {
  switch (event.key) {
    case 'ArrowDown':
      model.moveSelection(1);
      return { kind: 'handled' };
    case 'ArrowUp':
      model.moveSelection(-1);
      return { kind: 'handled' };
    case 'Enter': {
      const item = model.confirmSelection();
      return item ? { kind: 'confirmed', item } : { kind: 'handled' };
    }
    case 'Escape':
      return { kind: 'dismissed' };
    default:
      return { kind: 'ignored' };
  }
}
