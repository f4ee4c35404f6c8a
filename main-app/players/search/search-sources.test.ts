import { describe, expect, it } from 'vitest';

import {
  buildSearchRows,
  createSearchSource,
  excludeSearchItems,
  limitSearchItems,
  withFixedSearchItems,
  withSearchHeader,
} from './search-sources';
import type { SearchItem, SearchSource } from './search-types';

const item = (id: string, searchText = id, extra: Partial<SearchItem> = {}): SearchItem => ({
  id,
  searchText,
  renderer: 'command',
  data: undefined,
  ...extra,
});
const ids = (source: SearchSource, query: string) => source.search(query).items.map((i) => i.id);

const many = Array.from({ length: 30 }, (_, n) => item(`p${n}`, `Player ${n}`));

describe('createSearchSource', () => {
  it('takes the first items in order for an empty query and asks the index otherwise, both up to the limit', () => {
    const source = createSearchSource({ id: 's', items: many, header: 'H' });
    expect(ids(source, '')).toEqual(many.slice(0, 20).map((i) => i.id));
    expect(source.search('').header).toBe('H');
    expect(ids(source, 'player')).toHaveLength(20);
    expect(ids(source, 'player 7')).toEqual(['p7']);
    expect(ids(createSearchSource({ id: 's', items: many, limit: 3 }), '')).toEqual(['p0', 'p1', 'p2']);
  });

  it('hands the found items and the query to the ranker', () => {
    const seen: string[] = [];
    const source = createSearchSource({
      id: 's',
      items: [item('a', 'Anna'), item('b', 'Anne')],
      ranker: (query, items) => {
        seen.push(query);
        return [...items].sort((x, y) => y.id.localeCompare(x.id));
      },
    });
    expect(ids(source, 'ann')).toEqual(['b', 'a']);
    expect(ids(source, '')).toEqual(['b', 'a']);
    expect(seen).toEqual(['ann', '']);
  });
});

describe('source wrappers', () => {
  const base = createSearchSource({
    id: 'base',
    items: [item('a', 'Anna'), item('b', 'Bob'), item('c', 'Carl')],
    header: 'Players',
  });

  it('excludes by id and returns the source itself for an empty set', () => {
    expect(ids(excludeSearchItems(base, new Set(['b'])), '')).toEqual(['a', 'c']);
    expect(excludeSearchItems(base, new Set())).toBe(base);
  });

  it('replaces the header and limits the items, leaving the wrapped source as it was', () => {
    expect(withSearchHeader(base, 'Other').search('').header).toBe('Other');
    expect(ids(limitSearchItems(base, 2), '')).toEqual(['a', 'b']);
    expect(base.search('').header).toBe('Players');
    expect(ids(base, '')).toEqual(['a', 'b', 'c']);
  });

  it.each([
    ['', ['always-pre', 'empty-pre', 'a', 'b', 'c', 'always-post']],
    ['bo', ['always-pre', 'query-pre', 'b', 'always-post', 'query-post']],
    ['zzz', ['always-pre', 'query-pre', 'always-post', 'query-post']],
  ])('with fixed items, query %j lists %j', (query, expected) => {
    const fixed = withFixedSearchItems(
      base,
      [
        { item: item('always-pre', 'zzz-never'), visibility: 'always' },
        { item: item('query-pre'), visibility: 'query-only' },
        { item: item('empty-pre'), visibility: 'empty-query-only' },
      ],
      [
        { item: item('always-post'), visibility: 'always' },
        { item: item('query-post'), visibility: 'query-only' },
      ],
    );
    expect(ids(fixed, query)).toEqual(expected);
  });
});

describe('buildSearchRows', () => {
  const fixedSource = (id: string, items: SearchItem[], header?: string): SearchSource => ({
    id,
    search: () => ({ header, items }),
  });

  it('gives header rows only for sources with items and a header, and drops repeated row ids', () => {
    const rows = buildSearchRows(
      [
        fixedSource('one', [item('a'), item('a'), item('b')], 'First'),
        fixedSource('empty', [], 'Nothing'),
        fixedSource('blank', [item('c')], ''),
        fixedSource('one', [item('a'), item('d')], 'First'),
      ],
      'x',
    );
    expect(rows.map((r) => r.rowId)).toEqual(['h:one', 'i:one:a', 'i:one:b', 'i:blank:c', 'i:one:d']);
    expect(rows[0]).toEqual({ kind: 'header', rowId: 'h:one', label: 'First', sourceId: 'one' });
    expect(rows[3]).toMatchObject({ kind: 'item', sourceId: 'blank', item: { id: 'c' } });
  });

  it('passes the query to every source', () => {
    const base = createSearchSource({ id: 'p', items: [item('a', 'Anna'), item('b', 'Bob')] });
    expect(buildSearchRows([base], 'bo').map((r) => r.rowId)).toEqual(['i:p:b']);
  });
});
