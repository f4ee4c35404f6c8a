// The rules of the database tab: the columns of a collection, the stored column
// choice, the plain-text search, the three-step sort and the cell texts.
export type DebugRecord = Record<string, unknown>;

export const COLUMNS_KEY_PREFIX = 'debug-db-columns:';
export const CELL_MAX = 80;
export const CELL_CUT = 79;
export const MISSING_CELL = '—';

/** Fields that lead the column order, in this order, when records have them. */
const LEADING_COLUMNS = ['_id', 'id', 'name'];

const natural = new Intl.Collator('en', { numeric: true, sensitivity: 'variant' });

/** The union of the records' field names: the leading ones first, then the rest alphabetically. */
export function columnsOf(records: readonly DebugRecord[]): string[] {
  const names = new Set<string>();
  for (const record of records) for (const key of Object.keys(record)) names.add(key);
  const leading = LEADING_COLUMNS.filter((name) => names.has(name));
  const rest = [...names].filter((name) => !LEADING_COLUMNS.includes(name)).sort();
  return [...leading, ...rest];
}

/** The stored column list of a collection; undefined when none is stored or it is unusable. */
export function readStoredColumns(storage: Pick<Storage, 'getItem'>, collection: string): string[] | undefined {
  let raw: string | null;
  try {
    raw = storage.getItem(COLUMNS_KEY_PREFIX + collection);
  } catch {
    return undefined;
  }
  if (raw === null) return undefined;
  try {
    const list: unknown = JSON.parse(raw);
    if (!Array.isArray(list)) return undefined;
    return list.filter((item): item is string => typeof item === 'string');
  } catch {
    return undefined;
  }
}

/** The visible columns: the stored list restricted to existing columns, in column order; else all. */
export function visibleColumns(all: readonly string[], stored: readonly string[] | undefined): string[] {
  if (!stored) return [...all];
  const chosen = new Set(stored);
  return all.filter((column) => chosen.has(column));
}

/** Hides a visible column, or shows a hidden one at its place in the column order. */
export function toggleColumn(all: readonly string[], visible: readonly string[], column: string): string[] {
  if (visible.includes(column)) return visible.filter((c) => c !== column);
  const next = new Set([...visible, column]);
  return all.filter((c) => next.has(c));
}

/** A value as the search and the sort read it (missing: empty). */
export function valueText(value: unknown): string {
  if (value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  try {
    return JSON.stringify(value) ?? '';
  } catch {
    return String(value);
  }
}

/** Records in which any visible column's text contains the trimmed, lower-cased search text. */
export function searchRecords(
  records: readonly DebugRecord[],
  columns: readonly string[],
  search: string,
): DebugRecord[] {
  const needle = search.trim().toLowerCase();
  if (needle === '') return [...records];
  return records.filter((record) => columns.some((c) => valueText(record[c]).toLowerCase().includes(needle)));
}

export type SortDirection = 'asc' | 'desc';
export interface SortState {
  column: string;
  direction: SortDirection;
}

/** A click on a header: ascending, then descending, then no sort. */
export function nextSort(current: SortState | undefined, column: string): SortState | undefined {
  if (!current || current.column !== column) return { column, direction: 'asc' };
  return current.direction === 'asc' ? { column, direction: 'desc' } : undefined;
}

/** Ascending order of two values; missing values come after present ones. */
export function compareValues(a: unknown, b: unknown): number {
  const aMissing = a === undefined;
  const bMissing = b === undefined;
  if (aMissing && bMissing) return 0;
  if (aMissing) return 1;
  if (bMissing) return -1;
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  if (typeof a === 'boolean' && typeof b === 'boolean') return a === b ? 0 : a ? 1 : -1;
  return natural.compare(valueText(a), valueText(b));
}

/** The records sorted by the state (stable); descending is the ascending order reversed. */
export function sortRecords(records: readonly DebugRecord[], sort: SortState | undefined): DebugRecord[] {
  if (!sort) return [...records];
  const sign = sort.direction === 'asc' ? 1 : -1;
  return records
    .map((record, index) => ({ record, index }))
    .sort((x, y) => sign * compareValues(x.record[sort.column], y.record[sort.column]) || x.index - y.index)
    .map((item) => item.record);
}

export interface CellView {
  text: string;
  /** The whole value's text (the tooltip). */
  full: string;
  dimmed: boolean;
}

/** A table cell: "null" and "—" dimmed, plain values as text, others as JSON cut after 79 characters. */
export function cellView(value: unknown): CellView {
  if (value === null) return { text: 'null', full: 'null', dimmed: true };
  if (value === undefined) return { text: MISSING_CELL, full: '', dimmed: true };
  if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') {
    return { text: String(value), full: String(value), dimmed: false };
  }
  const json = valueText(value);
  return { text: json.length > CELL_MAX ? json.slice(0, CELL_CUT) + '…' : json, full: json, dimmed: false };
}
