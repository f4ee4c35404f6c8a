import { describe, expect, it } from 'vitest';

import type { DBPlayer, LocalDatabaseSettings, LocalDBPlayer } from '../../../players';
import { settingsFromForm } from './player-db-settings.component';
import {
  activatedTableColumns,
  availableTableColumns,
  clubNames,
  compareSortValues,
  playerSearchText,
  playerTableRows,
  playerTableSource,
  type PlayerTableColumn,
} from './player-table';

const settings = (over: Partial<LocalDatabaseSettings> = {}): LocalDatabaseSettings => ({
  useExternalDatabase: false,
  usePlayerRating: false,
  useMemberStatus: false,
  useMemberId: false,
  ...over,
});

const player = (id: string, over: Partial<LocalDBPlayer> = {}): LocalDBPlayer => ({
  _id: id,
  tags: [],
  categories: [],
  refs: [],
  source: 'local',
  ...over,
});

describe('table columns', () => {
  it.each([
    [undefined, ['player', 'comment', 'tags']],
    [settings({ usePlayerRating: true }), ['player', 'rating', 'comment', 'tags']],
    [
      settings({ usePlayerRating: true, useMemberStatus: true, useExternalDatabase: true }),
      ['player', 'rating', 'member', 'club', 'comment', 'tags'],
    ],
  ])('with %j the available columns are %j', (s, columns) => {
    expect(availableTableColumns(s)).toEqual(columns);
    expect(activatedTableColumns(s)).toEqual(columns);
  });

  it('shows the player column and the stored columns that the settings still allow', () => {
    expect(activatedTableColumns(settings({ usePlayerRating: true, tableColumns: ['tags', 'rating'] }))).toEqual([
      'player',
      'rating',
      'tags',
    ]);
    expect(activatedTableColumns(settings({ usePlayerRating: false, tableColumns: ['rating', 'comment'] }))).toEqual([
      'player',
      'comment',
    ]);
  });
});

describe('player search text and rows', () => {
  const juniors = { _id: 'zel:t1', name: 'juniors', color: 'lila' as const };
  const players = [
    player('p1', { firstName: 'Jörg', lastName: 'Müller', rating: 3 }),
    player('p2', { firstName: 'Anna', lastName: 'Berg', nickName: 'Ace', member: true, tags: [juniors] }),
    player('p3', { nickName: 'Zed', chineseName: '张伟', comment: '10' }),
    player('p4', { firstName: 'Émile', lastName: 'Dubois', rating: 4.5, comment: '9' }),
  ];
  const source = playerTableSource(players);
  const noClubs = () => '';
  const ids = (query: string, column: PlayerTableColumn = 'player', dir: 'asc' | 'desc' = 'asc') =>
    playerTableRows(source, query, column, dir, noClubs).map((p) => p._id);

  it('joins the names and every tag name', () => {
    expect(playerSearchText(players[1])).toBe('Anna Berg Ace juniors');
    expect(playerSearchText(players[2])).toBe('Zed 张伟 ');
  });

  it.each([
    ['', ['p2', 'p4', 'p1', 'p3']],
    ['mul', ['p1']],
    ['MÜLL', ['p1']],
    ['emi', ['p4']],
    ['ace', ['p2']],
    ['junior', ['p2']],
    ['anna ber', ['p2']],
    ['berg x', []],
  ])('the query %j shows %j (sorted by name)', (query, expected) => {
    expect(ids(query)).toEqual(expected);
  });

  it.each([
    ['rating', 'asc', ['p2', 'p3', 'p1', 'p4']],
    ['rating', 'desc', ['p4', 'p1', 'p2', 'p3']],
    ['member', 'desc', ['p2', 'p1', 'p3', 'p4']],
    ['comment', 'asc', ['p1', 'p2', 'p4', 'p3']],
    ['tags', 'desc', ['p2', 'p1', 'p3', 'p4']],
    ['player', 'desc', ['p3', 'p1', 'p4', 'p2']],
  ] as const)('sorts by %s %s', (column, direction, expected) => {
    expect(ids('', column, direction)).toEqual(expected);
  });

  it('counts players and members', () => {
    expect([source.count, source.members]).toEqual([4, 1]);
  });

  it('compares numbers as numbers and other values as text', () => {
    expect(compareSortValues('10', '9')).toBeGreaterThan(0);
    expect(compareSortValues('b', 'A')).toBeGreaterThan(0);
    expect(compareSortValues('', '1')).toBeLessThan(0);
  });
});

describe('clubs', () => {
  const records: Record<string, DBPlayer> = {
    'fed-a/1': { _id: '1', source: 'fed-a', clubMemberships: [{ club: 'TFC Nord' }] },
    'fed-b/1': { _id: '1', source: 'fed-b', clubMemberships: [{ club: 'KSV Süd' }, { association: 'no club' }] },
  };
  const lookup = (source: string, id: string) => records[`${source}/${id}`];

  it('joins the clubs of every linked record by ", " and sorts by them', () => {
    const linked = player('x', {
      firstName: 'A',
      refs: [
        { _id: '1', source: 'fed-a' },
        { _id: '1', source: 'fed-b' },
        { _id: 'gone', source: 'fed-a' },
      ],
    });
    expect(clubNames(linked, lookup)).toBe('TFC Nord, KSV Süd');
    const other = player('y', { firstName: 'B', refs: [{ _id: '1', source: 'fed-b' }] });
    const rows = playerTableRows(playerTableSource([linked, other]), '', 'club', 'asc', (p) => clubNames(p, lookup));
    expect(rows.map((p) => p._id)).toEqual(['y', 'x']);
  });
});

describe('settingsFromForm', () => {
  it.each([
    [
      { useMemberStatus: false, useMemberId: true },
      { useMemberStatus: false, useMemberId: false },
    ],
    [
      { useMemberStatus: true, useMemberId: true },
      { useMemberStatus: true, useMemberId: true },
    ],
    [
      { useExternalDatabase: true, usePlayerRating: true },
      { useExternalDatabase: true, usePlayerRating: true },
    ],
  ])('%j is stored as %j and carries no column choice', (form, expected) => {
    const stored = settingsFromForm(form);
    expect(stored).toMatchObject(expected);
    expect(Object.keys(stored).sort()).toEqual([
      'useExternalDatabase',
      'useMemberId',
      'useMemberStatus',
      'usePlayerRating',
    ]);
  });
});
