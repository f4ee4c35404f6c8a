// Rows of the tournament table: preparation and sorting.
import type { StoredTournamentMeta } from '../../storage';

export type TournamentSortColumn = 'state' | 'name' | 'date' | 'mode' | 'numParticipants';
export type SortDirection = 'asc' | 'desc';

export interface TournamentSort {
  column: TournamentSortColumn;
  direction: SortDirection;
}

/** The table starts sorted by date, newest first. */
export const INITIAL_SORT: TournamentSort = { column: 'date', direction: 'desc' };

/** A row dated by its creation when it has no start time. */
export function prepareRow<T extends Pick<StoredTournamentMeta, 'startTime' | 'createdAt'>>(row: T): T {
  return row.startTime ? row : { ...row, startTime: row.createdAt };
}

/** The mode column's key: "" without disciplines, the first mode of a single one, else the first discipline's name. */
export function disciplineSortName(row: Pick<StoredTournamentMeta, 'disciplines'>): string {
  const disciplines = row.disciplines ?? [];
  if (disciplines.length === 0) return '';
  if (disciplines.length === 1) return disciplines[0].modes?.[0] ?? '';
  return disciplines[0].name ?? '';
}

export function sortKey(row: StoredTournamentMeta, column: TournamentSortColumn): unknown {
  switch (column) {
    case 'name':
      return row.name;
    case 'date':
      return row.startTime;
    case 'state':
      return row.state;
    case 'numParticipants':
      return row.numPlayers;
    case 'mode':
      return disciplineSortName(row);
  }
}

/** A date by its time value, a key that reads as a number as that number, else text. */
function comparable(key: unknown): number | string {
  if (key instanceof Date) return key.getTime();
  if (typeof key === 'number') return key;
  const text = key === undefined || key === null ? '' : String(key);
  if (text.trim() !== '' && !Number.isNaN(Number(text))) return Number(text);
  return text;
}

function compareComparable(x: number | string, y: number | string): number {
  if (typeof x === 'number' && typeof y === 'number') return x - y;
  const left = String(x);
  const right = String(y);
  return left < right ? -1 : left > right ? 1 : 0;
}

export function compareKeys(a: unknown, b: unknown): number {
  return compareComparable(comparable(a), comparable(b));
}

/** The next sort after a click on a column header: a sorted column toggles, never to unsorted. */
export function nextSort(current: TournamentSort, column: TournamentSortColumn): TournamentSort {
  if (current.column !== column) return { column, direction: 'asc' };
  return { column, direction: current.direction === 'asc' ? 'desc' : 'asc' };
}

/** The rows whose name holds the lower-cased query, sorted; the input is not changed. */
export function sortAndFilterRows(
  rows: readonly StoredTournamentMeta[],
  sort: TournamentSort,
  query = '',
): StoredTournamentMeta[] {
  const needle = query.toLowerCase();
  const kept = needle ? rows.filter((row) => (row.name ?? '').toLowerCase().includes(needle)) : [...rows];
  const sign = sort.direction === 'asc' ? 1 : -1;
  // Each key is made comparable once, not in every comparison.
  const keyed = kept.map((row) => ({ row, key: comparable(sortKey(row, sort.column)) }));
  keyed.sort((a, b) => sign * compareComparable(a.key, b.key));
  return keyed.map((k) => k.row);
}
