import { TestBed } from '@angular/core/testing';
import { beforeEach, describe, expect, it } from 'vitest';

import { TournamentService } from '../../../storage';
import { ViewStateStore } from './view-state.store';

const GROUPS: Record<string, Array<{ _id: string }>> = {
  s1: [{ _id: 'g1' }, { _id: 'g2' }],
  empty: [],
};

let store: ViewStateStore;

beforeEach(() => {
  sessionStorage.clear();
  localStorage.clear();
  TestBed.configureTestingModule({
    providers: [
      { provide: TournamentService, useValue: { reader: { groupsByStage: (id: string) => GROUPS[id] ?? [] } } },
    ],
  });
  store = TestBed.inject(ViewStateStore);
});

describe('ViewStateStore', () => {
  it('keeps the last discipline in this tab only, and falls back to the first given one', () => {
    const disciplines = [{ _id: 'd1' }, { _id: 'd2' }, { _id: 'd3' }];
    expect(store.getLastSelectedDiscipline('zel:t:1', disciplines)).toBe('d1');
    store.saveLastSelectedDiscipline('zel:t:1', 'd2');
    expect(sessionStorage.getItem('lastDiscipline_zel:t:1')).toBe('d2');
    expect(localStorage.length).toBe(0);
    expect(store.getLastSelectedDiscipline('zel:t:1', disciplines)).toBe('d2');
    // No longer among the given (running) disciplines: the first one.
    expect(store.getLastSelectedDiscipline('zel:t:1', [{ _id: 'd3' }, { _id: 'd1' }])).toBe('d3');
    expect(store.getLastSelectedDiscipline('zel:other', disciplines)).toBe('d1');
  });

  it('keeps the last group of a stage while the stage has it; an absent group forgets it', () => {
    expect(store.getLastSelectedGroup('d1', 's1')).toBe('g1');
    store.saveLastSelectedGroup('d1', 's1', 'g2');
    expect(sessionStorage.getItem('lastSelectedGroup_d1_s1')).toBe('g2');
    expect(store.getLastSelectedGroup('d1', 's1')).toBe('g2');
    store.saveLastSelectedGroup('d1', 's1', 'gone');
    expect(store.getLastSelectedGroup('d1', 's1')).toBe('g1');
    store.saveLastSelectedGroup('d1', 's1', undefined);
    expect(sessionStorage.getItem('lastSelectedGroup_d1_s1')).toBeNull();
    expect(store.getLastSelectedGroup('d1', 'empty')).toBeUndefined();
  });

  it.each([
    [undefined, true, 'tree'],
    [undefined, false, 'list'],
    ['list', true, 'list'],
    ['tree', false, 'tree'],
    ['garbage', false, 'list'],
  ] as const)('tree view stored %s, bracket %s gives %s', (stored, isBracket, expected) => {
    if (stored) sessionStorage.setItem('treeViewState_d1_s1', stored);
    expect(store.getTreeViewState('d1', 's1', isBracket)).toBe(expected);
  });

  it('writes the tree view under its key', () => {
    store.saveTreeViewState('d1', 's1', 'list');
    expect(sessionStorage.getItem('treeViewState_d1_s1')).toBe('list');
  });
});
