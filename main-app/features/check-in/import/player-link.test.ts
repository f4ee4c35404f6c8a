import { describe, expect, it } from 'vitest';

import type { DBPlayer, LocalDBPlayer, SearchPlayer } from '../../../players';
import type { ImportPlayer } from './import-rows';
import { buildPlayerDbIndex, nameKeys, resolvePlayerLink } from './player-link';

const FED = 'playerdb-table_soccer-ravk';
const sp = (_id: string, firstName: string, lastName: string, source = FED): SearchPlayer => ({
  _id,
  firstName,
  lastName,
  categories: [],
  type: 'player',
  source,
});

const mueller = sp('F1', 'Jörg', 'Müller');
const localMueller = sp('player-l1', 'Jörg', 'Müller', 'local');
const strasse = sp('F2', 'Eva', 'Straße');
const renee = sp('F3', 'Renée', 'Lind');
const twinA = sp('F4', 'Tom', 'Berg');
const twinB = sp('F5', 'Tom', 'Berg');
const records = new Map<string, DBPlayer | LocalDBPlayer>([
  ['F1', { _id: 'F1', source: FED, nationalId: 'D-1234', internationalId: 'INT-9' }],
  ['F2', { _id: 'F2', source: FED, nationalId: 'd-1234' }],
  [
    'player-l1',
    {
      _id: 'player-l1',
      source: 'local',
      memberId: ' M-77 ',
      refs: [{ _id: 'F9', source: FED }],
      tags: [],
      categories: [],
    },
  ],
]);
const index = buildPlayerDbIndex([mueller, strasse, renee, twinA, twinB, localMueller], (p) => records.get(p._id));
const imported = (raw: string, firstName = '', lastName = '', explicitId?: string): ImportPlayer =>
  explicitId === undefined ? { raw, firstName, lastName } : { raw, firstName, lastName, explicitId };

describe('nameKeys', () => {
  it.each([
    ['  Jörg   MÜLLER ', ['jorg muller', 'joerg mueller']],
    ['Eva Straße', ['eva straße', 'eva strasse']],
    ['Renée Lind', ['renee lind']],
    ['Ärger', ['arger', 'aerger']],
  ])('%j', (text, keys) => {
    expect(nameKeys(text)).toEqual(keys);
  });
});

describe('buildPlayerDbIndex', () => {
  it('finds players by id and alias ids, the first player winning an id', () => {
    expect(['f1', 'd-1234', 'int-9', 'm-77', 'f9', 'player-l1'].map((id) => index.byId.get(id)?._id)).toEqual([
      'F1',
      'F1',
      'F1',
      'player-l1',
      'player-l1',
      'player-l1',
    ]);
  });

  it('lists every player under each name key', () => {
    expect(index.byName.get('joerg mueller')?.map((p) => p._id)).toEqual(['F1', 'player-l1']);
    expect(index.byName.get('tom berg')?.map((p) => p._id)).toEqual(['F4', 'F5']);
  });
});

describe('resolvePlayerLink', () => {
  it.each([
    ['an explicit id', imported('', '', '', ' D-1234 '), true, { kind: 'linked', player: mueller, via: 'id' }],
    [
      'an explicit id with linking off',
      imported('X', '', 'X', 'int-9'),
      false,
      { kind: 'linked', player: mueller, via: 'id' },
    ],
    [
      'an unknown id',
      imported('Jörg Müller', 'Jörg', 'Müller', 'D-9999'),
      true,
      { kind: 'id-not-found', id: 'D-9999' },
    ],
    ['an unknown id with linking off', imported('A', '', 'A', 'x'), false, { kind: 'id-not-found', id: 'x' }],
    ['linking off', imported('Renée Lind', 'Renée', 'Lind'), false, { kind: 'unlinked' }],
    [
      'one player by name without accents',
      imported('renee  LIND', 'renee', 'LIND'),
      true,
      { kind: 'linked', player: renee, via: 'name' },
    ],
    [
      'one player with the umlaut written out',
      imported('Eva Strasse', 'Eva', 'Strasse'),
      true,
      { kind: 'linked', player: strasse, via: 'name' },
    ],
    [
      'first and last name when raw differs',
      imported('Lind, Renée', 'Renée', 'Lind'),
      true,
      { kind: 'linked', player: renee, via: 'name' },
    ],
    [
      'several players, one local',
      imported('Joerg Mueller', 'Joerg', 'Mueller'),
      true,
      { kind: 'linked', player: localMueller, via: 'name' },
    ],
    ['several players, none local', imported('Tom Berg', 'Tom', 'Berg'), true, { kind: 'unlinked' }],
    ['nobody', imported('Nobody Here', 'Nobody', 'Here'), true, { kind: 'unlinked' }],
  ])('%s', (_case, player, linking, link) => {
    expect(resolvePlayerLink(player, index, linking)).toEqual(link);
  });
});
