// Search sources over the index and the wrappers that combine them. Wrappers
// give new sources and never change the wrapped one.
import { createSearchIndex } from './search-index';
import type { FixedSearchItem, SearchItem, SearchResult, SearchRow, SearchSource } from './search-types';

export type SearchRanker = (query: string, items: SearchItem[]) => SearchItem[];

export interface SearchSourceOptions {
  id: string;
  items: readonly SearchItem[];
  header?: string;
  /** Items per search; 20 unless given. */
  limit?: number;
  /** Orders the found items; keeps them as found unless given. */
  ranker?: SearchRanker;
}

/** A source over one index of the items' search texts. */
export function createSearchSource(options: SearchSourceOptions): SearchSource {
  const { id, header } = options;
  const limit = options.limit ?? 20;
  const ranker: SearchRanker = options.ranker ?? ((_query, items) => items);
  const index = createSearchIndex(options.items.map((item) => ({ id: item.id, text: item.searchText, value: item })));
  return {
    id,
    search(query: string): SearchResult {
      const found = query !== '' ? index.search(query, limit) : index.all(limit);
      return { header, items: ranker(query, found) };
    },
  };
}

/** The source without the items whose id is in the set. */
export function excludeSearchItems(source: SearchSource, ids: ReadonlySet<string>): SearchSource {
  if (ids.size === 0) return source;
  return {
    id: source.id,
    search(query) {
      const result = source.search(query);
      return { ...result, items: result.items.filter((item) => !ids.has(item.id)) };
    },
  };
}

/** The source under another header. */
export function withSearchHeader(source: SearchSource, header: string | undefined): SearchSource {
  return {
    id: source.id,
    search(query) {
      return { ...source.search(query), header };
    },
  };
}

/** The source's first n items. */
export function limitSearchItems(source: SearchSource, n: number): SearchSource {
  return {
    id: source.id,
    search(query) {
      const result = source.search(query);
      return { ...result, items: result.items.slice(0, Math.max(0, n)) };
    },
  };
}

function isVisible(fixed: FixedSearchItem, query: string): boolean {
  switch (fixed.visibility) {
    case 'query-only':
      return query !== '';
    case 'empty-query-only':
      return query === '';
    default:
      return true;
  }
}

/** The visible prefix items, the source's items, then the visible suffix items. */
export function withFixedSearchItems(
  source: SearchSource,
  prefix: readonly FixedSearchItem[],
  suffix: readonly FixedSearchItem[],
): SearchSource {
  return {
    id: source.id,
    search(query) {
      const result = source.search(query);
      const visible = (list: readonly FixedSearchItem[]) => list.filter((f) => isVisible(f, query)).map((f) => f.item);
      return { ...result, items: [...visible(prefix), ...result.items, ...visible(suffix)] };
    },
  };
}

/**
 * The rows of all sources for the query, in source order: a source's header row
 * (when it has a header and found anything) and one row per item. A row id seen
 * before is dropped.
 */
export function buildSearchRows(sources: readonly SearchSource[], query: string): SearchRow[] {
  const rows: SearchRow[] = [];
  const seen = new Set<string>();
  const push = (row: SearchRow) => {
    if (seen.has(row.rowId)) return;
    seen.add(row.rowId);
    rows.push(row);
  };
  for (const source of sources) {
    const { header, items } = source.search(query);
    if (items.length === 0) continue;
    if (header) push({ kind: 'header', rowId: `h:${source.id}`, label: header, sourceId: source.id });
    for (const item of items) push({ kind: 'item', rowId: `i:${source.id}:${item.id}`, item, sourceId: source.id });
  }
  return rows;
}
