import { effect, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { SearchModel, handleSearchKey } from './search-model';
import { createSearchSource } from './search-sources';
import type { SearchItem, SearchSource } from './search-types';

const item = (id: string, searchText = id, extra: Partial<SearchItem> = {}): SearchItem => ({
  id,
  searchText,
  renderer: 'db-player',
  data: { id },
  ...extra,
});
const fixed = (id: string, items: SearchItem[], header?: string): SearchSource => ({
  id,
  search: () => ({ header, items }),
});

describe('SearchModel', () => {
  it('selects the first selectable row when the query changes, and nothing changes for the same text', () => {
    const model = new SearchModel();
    model.setSources([
      createSearchSource({
        id: 'p',
        header: 'Players',
        items: [item('x', 'Xaver', { disabled: true }), item('a', 'Anna'), item('b', 'Annabel')],
      }),
    ]);
    expect(model.selectedRowId()).toBe('i:p:a');
    model.setQuery('annab');
    expect(model.selectedItem()?.id).toBe('b');
    model.moveSelection(1);
    model.setQuery('annab');
    expect(model.selectedItem()?.id).toBe('b');
    model.setQuery('zzz');
    expect(model.selectedRowId()).toBeUndefined();
    expect(model.confirmSelection()).toBeUndefined();
  });

  it('keeps the selected item by id when the sources change, even in another row', () => {
    const model = new SearchModel();
    model.setSources([fixed('p', [item('a'), item('b'), item('c')])]);
    model.moveSelection(1);
    model.moveSelection(1);
    expect(model.selectedItem()?.id).toBe('c');
    model.setSources([fixed('q', [item('z')]), fixed('p', [item('c'), item('a')])]);
    expect(model.selectedRowId()).toBe('i:p:c');
    model.setSources([fixed('p', [item('a')])]);
    expect(model.selectedRowId()).toBeUndefined();
    model.setSources([fixed('p', [item('a'), item('b')])]);
    expect(model.selectedRowId()).toBe('i:p:a');
  });

  it('does not keep a disabled item selected by id', () => {
    const model = new SearchModel();
    model.setSources([fixed('p', [item('a'), item('b')])]);
    model.moveSelection(1);
    model.setSources([fixed('p', [item('a'), item('b', 'b', { disabled: true })])]);
    expect(model.selectedRowId()).toBeUndefined();
  });

  it.each([
    ['down from none', [], 1, 'a'],
    ['up from none', [], -1, 'c'],
    ['down wraps', [1, 1], 1, 'a'],
    ['up wraps', [1], -1, 'c'],
    ['down skips disabled', [1], 1, 'c'],
    ['up skips disabled', [1, 1], -1, 'a'],
  ] as const)('moves the selection: %s', (_name, before, step, expected) => {
    const model = new SearchModel();
    const rows = [item('a'), item('b', 'b', { disabled: true }), item('c')];
    model.setSources([fixed('p', [item('gone'), ...rows], 'Header')]);
    // the selected item disappears: no selection
    model.setSources([fixed('p', rows, 'Header')]);
    expect(model.selectedRowId()).toBeUndefined();
    for (const s of before) model.moveSelection(s);
    model.moveSelection(step);
    expect(model.selectedItem()?.id).toBe(expected);
  });

  it('ignores moves without selectable rows and picks rows by predicate or the last one', () => {
    const model = new SearchModel();
    model.moveSelection(1);
    expect(model.selectedRowId()).toBeUndefined();
    model.setSources([fixed('p', [item('a'), item('b'), item('c', 'c', { disabled: true })])]);
    model.selectRowWhere((row) => row.kind === 'item' && row.item.id === 'b');
    expect(model.selectedItem()?.id).toBe('b');
    model.selectRowWhere(() => false);
    expect(model.selectedItem()?.id).toBe('b');
    model.selectRowWhere((row) => row.kind === 'item' && row.item.id === 'c');
    expect(model.selectedItem()?.id).toBe('b');
    model.moveSelection(-1);
    model.selectLastItemRow();
    expect(model.selectedItem()?.id).toBe('b');
  });

  it('shows details only for items that have them', () => {
    const model = new SearchModel();
    model.setSources([fixed('p', [item('a', 'a', { hasDetails: true }), item('b')])]);
    expect(model.detailsItem()?.id).toBe('a');
    model.moveSelection(1);
    expect(model.detailsItem()).toBeUndefined();
  });

  it('counts every raised error and resets query, error and selection', () => {
    const model = new SearchModel();
    model.setSources([createSearchSource({ id: 'p', items: [item('a', 'Anna'), item('b', 'Bob')] })]);
    const error = { code: 'E', messageKey: 'E', severity: 'error' as const };
    model.raiseError(error);
    model.raiseError(error);
    expect(model.errorPulse()).toBe(2);
    expect(model.error()).toEqual(error);
    model.clearError();
    expect(model.error()).toBeUndefined();
    model.setQuery('bob');
    model.raiseError(error);
    model.reset();
    expect([model.query(), model.error(), model.selectedItem()?.id, model.errorPulse()]).toEqual([
      '',
      undefined,
      'a',
      3,
    ]);
  });

  it.each([
    [true, '', true],
    [false, '', false],
    [false, 'a', true],
  ])('with showPanelWhenEmptyQuery %s and query %j the panel is open: %s', (showEmpty, query, open) => {
    const model = new SearchModel({ showPanelWhenEmptyQuery: showEmpty });
    model.setQuery(query);
    expect(model.panelOpen()).toBe(false);
    model.hasFocus.set(true);
    expect(model.panelOpen()).toBe(open);
    model.panelEnabled.set(false);
    expect(model.panelOpen()).toBe(false);
  });
});

describe('SearchModel in an effect', () => {
  it('can take new sources and queries from an effect without running it again', () => {
    const model = new SearchModel();
    const items = signal([item('a'), item('b')]);
    let runs = 0;
    TestBed.runInInjectionContext(() =>
      effect(() => {
        runs++;
        model.setSources([fixed('p', items())]);
        model.setQuery('x');
        model.moveSelection(1);
        model.reset();
      }),
    );
    TestBed.tick();
    TestBed.tick();
    expect(runs).toBe(1);
    items.set([item('c')]);
    TestBed.tick();
    expect(runs).toBe(2);
    expect(model.selectedItem()?.id).toBe('c');
  });
});

describe('handleSearchKey', () => {
  it.each([
    ['ArrowDown', 'handled', 'b'],
    ['ArrowUp', 'handled', 'b'],
    ['Escape', 'dismissed', 'a'],
    ['a', 'ignored', 'a'],
    ['Backspace', 'ignored', 'a'],
    ['ArrowLeft', 'ignored', 'a'],
    ['Tab', 'ignored', 'a'],
  ])('%s is %s and leaves %s selected', (key, kind, selected) => {
    const model = new SearchModel();
    model.setSources([fixed('p', [item('a'), item('b')])]);
    expect(handleSearchKey({ key }, model).kind).toBe(kind);
    expect(model.selectedItem()?.id).toBe(selected);
  });

  it('confirms the selected item on Enter, and only handles Enter without a selection', () => {
    const model = new SearchModel();
    model.setSources([fixed('p', [item('a'), item('b')])]);
    handleSearchKey({ key: 'ArrowDown' }, model);
    expect(handleSearchKey({ key: 'Enter' }, model)).toEqual({ kind: 'confirmed', item: item('b') });
    model.setSources([fixed('p', [])]);
    expect(handleSearchKey({ key: 'Enter' }, model)).toEqual({ kind: 'handled' });
  });
});
