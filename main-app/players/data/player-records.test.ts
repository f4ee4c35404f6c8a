import { beforeAll, describe, expect, it } from 'vitest';

import { sha1Hex, type Entry } from '@zel/engine';

import { DBPlayer, LocalDBPlayer, SearchPlayer, searchPlayerToEntry } from './player-records';
import { loadTestEngine } from '../testing/memory-db';

beforeAll(loadTestEngine);

describe('LocalDBPlayer', () => {
  it.each([
    [{ firstName: 'Ana', lastName: 'Lund', nickName: 'Al' }, 'Ana Lund'],
    [{ nickName: 'Al', firstName: 'Ana' }, 'Al'],
    [{ chineseName: '李', lastName: 'Li' }, '李'],
    [{ lastName: 'Lund' }, 'Lund'],
    [{ firstName: '', lastName: '' }, '??'],
    [{}, '??'],
  ])('display name of %j is %j', (player, name) => expect(LocalDBPlayer.getDisplayName(player)).toBe(name));

  it.each([
    [{ firstName: 'Jan van der Berg', lastName: '', categories: ['men'] }, 'Jan', 'van der Berg'],
    [{ firstName: 'Jan', lastName: 'Berg', categories: [] }, 'Jan', 'Berg'],
    [{ firstName: 'Jan', lastName: '', categories: [] }, 'Jan', ''],
  ])('from a search row %j', (row, first, last) => {
    expect(LocalDBPlayer.fromSimplePlayer('player-AAAA', row)).toMatchObject({
      firstName: first,
      lastName: last,
      source: 'local',
    });
  });

  it('takes names, categories and one link from a federation record', () => {
    const record: DBPlayer = {
      _id: '17',
      firstName: 'Rika',
      lastName: 'Lund',
      chineseName: '李',
      categories: ['women'],
      source: 'playerdb-table_soccer-ravk',
    };
    expect(LocalDBPlayer.fromDBPlayer('player-AAAA', record)).toEqual({
      _id: 'player-AAAA',
      firstName: 'Rika',
      lastName: 'Lund',
      chineseName: '李',
      categories: ['women'],
      tags: [],
      refs: [{ _id: '17', source: 'playerdb-table_soccer-ravk' }],
      source: 'local',
    });
  });
});

describe('DBPlayer.fromEntry', () => {
  it.each([
    [{ _id: 'e', type: 'player_name', name: 'Ana' }, '[DBPlayer.fromEntry] Invalid entry type: player_name'],
    [{ _id: 'e', type: 'player', firstName: 'Ana', reference: [] }, '[DBPlayer.fromEntry] Invalid entry reference'],
  ])('refuses %j', (entry, message) => expect(() => DBPlayer.fromEntry(entry as Entry)).toThrow(message));

  it('takes the first reference as source', () => {
    const entry: Entry = {
      _id: '17',
      type: 'player',
      firstName: 'Rika',
      lastName: 'Lund',
      reference: [
        { _id: '17', database: 'playerdb-x-a' },
        { _id: '9', database: 'playerdb-x-b' },
      ],
    };
    expect(DBPlayer.fromEntry(entry)).toMatchObject({ _id: '17', source: 'playerdb-x-a', clubMemberships: [] });
  });
});

describe('SearchPlayer', () => {
  it('gives a typed name the digest of its trimmed, lower-cased text', () => {
    expect(SearchPlayer.fromString('  Ana LUND ')).toMatchObject({
      _id: sha1Hex('ana lund'),
      firstName: '  Ana LUND ',
      type: 'player_name',
    });
  });

  it.each([
    [
      { _id: '<zel-no-partner>', type: 'player' },
      { _id: '<zel-no-partner>', type: 'pre-registration-no-partner', firstName: '' },
    ],
    [
      { _id: 'p', type: 'player', firstName: 'A', lastName: 'B', reference: [{ _id: 'p', database: 'db' }] },
      { type: 'player', source: 'db' },
    ],
    [
      { _id: 't', type: 'team_name', name: 'Team' },
      { type: 'team_name', firstName: 'Team', lastName: '' },
    ],
    [
      { _id: 'n', type: 'player_name', name: 'Ana' },
      { type: 'player_name', firstName: 'Ana', categories: [] },
    ],
  ])('from the entry %j', (entry, expected) => expect(SearchPlayer.fromEntry(entry as Entry)).toMatchObject(expected));

  it.each([
    [
      { _id: 'n', firstName: ' Ana', lastName: 'Lund ', categories: [], type: 'player_name' },
      'player',
      { _id: 'n', type: 'player_name', name: 'Ana Lund', paused: false },
    ],
    [
      { _id: 'n', firstName: 'Ana', lastName: '', categories: [], type: 'player' },
      'team_name',
      { _id: 'n', type: 'team_name', name: 'Ana', reference: [], paused: false },
    ],
    [
      { _id: 'p', firstName: 'A', lastName: 'B', categories: ['men'], type: 'player', source: 'local' },
      'player',
      {
        _id: 'p',
        type: 'player',
        firstName: 'A',
        lastName: 'B',
        categories: ['men'],
        reference: [{ _id: 'p', database: 'local' }],
      },
    ],
  ])('entry of %j for a %s discipline', (row, entryType, expected) => {
    expect(searchPlayerToEntry(row as SearchPlayer, entryType)).toEqual(expected);
  });
});
