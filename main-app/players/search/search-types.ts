// The records of the search framework: items, sources, rows and errors.

/** How a row is drawn and how a consumer reacts to choosing it. */
export type SearchItemRenderer =
  | 'db-player'
  | 'player-name'
  | 'command'
  | 'discipline'
  | 'pre-registration-entry'
  | 'pre-registration-no-partner'
  | 'bucket';

/** One selectable thing. */
export interface SearchItem<T = unknown> {
  /** Unique within its source; also the index key. */
  id: string;
  searchText: string;
  renderer: SearchItemRenderer;
  data: T;
  /** Shown but never selectable. */
  disabled?: boolean;
  /** Drawn with a warning mark. */
  incomplete?: boolean;
  /** The search box shows a details pane while it is selected. */
  hasDetails?: boolean;
  /** A player-name row shows the mark of a player without database link. */
  showDbIcon?: boolean;
}

export interface SearchResult {
  header?: string;
  items: SearchItem[];
}

/** A named, independently searchable list of items. */
export interface SearchSource {
  readonly id: string;
  search(query: string): SearchResult;
}

export interface SearchHeaderRow {
  kind: 'header';
  rowId: string;
  label: string;
  sourceId: string;
}

export interface SearchItemRow {
  kind: 'item';
  rowId: string;
  item: SearchItem;
  sourceId: string;
}

export type SearchRow = SearchHeaderRow | SearchItemRow;

export type SearchErrorSeverity = 'error' | 'warning' | 'info';

/** An error a consumer raises into the search box. */
export interface SearchError {
  code: string;
  messageKey: string;
  params?: Record<string, unknown>;
  severity: SearchErrorSeverity;
}

export type FixedSearchItemVisibility = 'always' | 'query-only' | 'empty-query-only';

/** An item shown before or after a source's results, whatever the query. */
export interface FixedSearchItem {
  item: SearchItem;
  visibility: FixedSearchItemVisibility;
}

/** A row can be chosen: an item row whose item is not disabled. */
export function isSelectableRow(row: SearchRow): row is SearchItemRow {
  return row.kind === 'item' && !row.item.disabled;
}
