import { beforeAll, describe, expect, it } from 'vitest';

import { sha1Hex, type Discipline } from '@zel/engine';

import { loadTestEngine } from '../../storage/testing';
import {
  BucketSearchItem,
  CommandSearchItem,
  DbPlayerSearchItem,
  DisciplineSearchItem,
  NoPartnerSearchItem,
  PlayerNameSearchItem,
  PreRegistrationEntrySearchItem,
} from './search-items';
import { createSearchSource } from './search-sources';

beforeAll(loadTestEngine);

describe('typed names', () => {
  it.each([['Anna Berg'], ['  anna berg '], ['ANNA BERG'], ['Anna Berg\t']])(
    '%j gets the digest of "anna berg" as its id',
    (typed) => {
      const item = PlayerNameSearchItem.fromNameString(typed);
      expect(item.id).toBe(sha1Hex('anna berg'));
      expect(item.id).toMatch(/^[0-9a-f]{40}$/);
      expect(item.data._id).toBe(item.id);
      expect(item.searchText).toBe(typed);
    },
  );

  it('is a name without database link, split into first and last name', () => {
    const item = PlayerNameSearchItem.fromNameString('Anna Maria van der Berg');
    expect(item).toMatchObject({
      renderer: 'player-name',
      showDbIcon: true,
      data: { firstName: 'Anna Maria', lastName: 'van der Berg', categories: [], type: 'player_name' },
    });
    expect(PlayerNameSearchItem.fromNameString('Berg, Anna').data).toMatchObject({
      firstName: 'Anna',
      lastName: 'Berg',
    });
  });

  it('digests the text as UTF-8, so different accents give different ids', () => {
    expect(PlayerNameSearchItem.fromNameString('Müller').id).toBe(sha1Hex('müller'));
    expect(PlayerNameSearchItem.fromNameString('Müller').id).not.toBe(PlayerNameSearchItem.fromNameString('Muller').id);
  });
});

describe('item factories', () => {
  it('builds database player rows searchable by nickname', () => {
    const player = {
      _id: 'p1',
      firstName: 'Anna',
      lastName: 'Berg',
      nickName: 'Ace',
      categories: ['women'],
      type: 'player' as const,
      source: 'local',
    };
    const item = DbPlayerSearchItem.fromPlayer(player);
    expect(item).toEqual({
      id: 'p1',
      searchText: 'Anna Berg  Ace',
      renderer: 'db-player',
      data: player,
      hasDetails: true,
    });
    expect(DbPlayerSearchItem.fromPlayer({ ...player, nickName: undefined }).searchText).toBe('Anna Berg ');
    const source = createSearchSource({ id: 'db-players', items: [item] });
    expect(source.search('ac').items).toEqual([item]);
  });

  it.each([
    [
      'a player entry',
      PlayerNameSearchItem.fromPlayer({
        _id: 'e1',
        type: 'player',
        firstName: 'Bo',
        lastName: 'Lind',
        categories: ['men'],
      }),
      {
        id: 'e1',
        searchText: 'Bo Lind',
        showDbIcon: true,
        data: { _id: 'e1', firstName: 'Bo', lastName: 'Lind', categories: [], type: 'player' },
      },
    ],
    [
      'a player name entry',
      PlayerNameSearchItem.fromPlayerName({ _id: 'e2', type: 'player_name', name: 'Bo Lind' }, false),
      {
        id: 'e2',
        searchText: 'Bo Lind',
        showDbIcon: false,
        data: { _id: 'e2', firstName: 'Bo Lind', lastName: '', type: 'player_name' },
      },
    ],
    [
      'a team name entry',
      PlayerNameSearchItem.fromTeamName({ _id: 'e3', type: 'team_name', name: 'Rockets' }),
      { id: 'e3', searchText: 'Rockets', data: { firstName: 'Rockets', lastName: '', type: 'team_name' } },
    ],
    [
      'a simple player',
      PlayerNameSearchItem.fromSimplePlayer({
        _id: 's',
        firstName: 'Al',
        lastName: 'Ek',
        categories: ['junior'],
        type: 'player',
        source: 'x',
      }),
      {
        id: 's',
        searchText: 'Al Ek',
        showDbIcon: false,
        data: { _id: 's', firstName: 'Al', lastName: 'Ek', categories: ['junior'], type: 'player' },
      },
    ],
  ])('names %s', (_what, item, expected) => {
    expect(item).toMatchObject({ renderer: 'player-name', ...expected });
  });

  it('builds commands, disciplines, pre-registrations and the no-partner row', () => {
    expect(CommandSearchItem.fromData('no-database', 'link_off', 'Without Database', 'muted')).toEqual({
      id: 'no-database',
      searchText: 'Without Database',
      renderer: 'command',
      data: { icon: 'link_off', label: 'Without Database', classes: 'muted' },
    });
    const discipline: Discipline = {
      _id: 'd1',
      tournamentId: 't',
      order: 2,
      name: 'Open Doubles',
      shortName: 'OD',
      entryType: 'dyp',
    };
    const item = DisciplineSearchItem.fromDiscipline('x:d1', discipline, 'Anna', true, false, true);
    expect(item).toMatchObject({
      id: 'x:d1',
      searchText: '[OD] OD Open Doubles Anna',
      disabled: false,
      incomplete: true,
      data: {
        _id: 'd1',
        name: 'Open Doubles',
        shortName: 'OD',
        entryType: 'dyp',
        order: 2,
        label: 'Anna',
        selected: true,
      },
    });
    expect(DisciplineSearchItem.isItem(item)).toBe(true);
    expect(DisciplineSearchItem.isItem(CommandSearchItem.fromData('c', 'i', 'l'))).toBe(false);
    const entry = { _id: 'e9', type: 'player' as const };
    expect(PreRegistrationEntrySearchItem.fromEntry('Anna & Bo', entry)).toEqual({
      id: 'e9',
      searchText: 'Anna & Bo',
      renderer: 'pre-registration-entry',
      data: entry,
    });
    expect(NoPartnerSearchItem.create()).toMatchObject({
      id: '<zel-no-partner>',
      searchText: 'NN N.N. Nomen nescio No partner kein partner',
      renderer: 'pre-registration-no-partner',
    });
    expect(NoPartnerSearchItem.create('N.N.').searchText).toBe('N.N.');
    expect(NoPartnerSearchItem.toEntry()).toEqual({ _id: '<zel-no-partner>', type: 'pre-registration-no-partner' });
  });

  it('gives the not-set row for a bucket without id, with the engine’s not-set badge', () => {
    const bucket = { bucketId: 'b1', name: 'A', code: 'A', color: 'green' };
    expect(BucketSearchItem.fromBucket('k', 'b1', 'cat', bucket, 'Bucket A')).toEqual({
      id: 'k',
      searchText: 'Bucket A',
      renderer: 'bucket',
      data: { bucketId: 'b1', categoryId: 'cat', bucket },
    });
    const notSet = BucketSearchItem.fromBucket('k', undefined, 'cat', bucket, 'No bucket');
    expect(notSet).toMatchObject({
      id: 'bucket:cat:not-set',
      searchText: 'No bucket',
      data: { bucketId: undefined, categoryId: 'cat' },
    });
    expect(notSet.data.bucket).toMatchObject({ code: '–', color: 'muted' });
    expect(BucketSearchItem.isItem(notSet)).toBe(true);
  });
});
