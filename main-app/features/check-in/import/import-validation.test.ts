import { beforeAll, describe, expect, it } from 'vitest';

import { sha1Hex, teamId } from '@zel/engine';

import { loadTestEngine } from '../../../storage/testing';
import type { SearchPlayer } from '../../../players';
import { parseTextInput, type ImportRow, type PlayerLink } from './import-rows';
import {
  buildImportUnits,
  linkImportRows,
  manualLinkKey,
  validateImportRows,
  type ValidationContext,
} from './import-validation';
import { buildPlayerDbIndex } from './player-link';

beforeAll(loadTestEngine);

const FED = 'playerdb-table_soccer-ravk';
const sp = (_id: string, firstName: string, lastName: string): SearchPlayer => ({
  _id,
  firstName,
  lastName,
  categories: [],
  type: 'player',
  source: FED,
});
const anna = sp('F1', 'Anna', 'Meier');
const tom = sp('F2', 'Tom', 'Berg');
const eva = sp('F3', 'Eva', 'Lind');
const index = buildPlayerDbIndex([anna, tom, eva]);
const freeId = (name: string) => sha1Hex(name.trim().toLowerCase());

function review(
  text: string,
  context: Partial<ValidationContext>,
  manual = new Map<string, PlayerLink>(),
): ImportRow[] {
  const rows = linkImportRows(parseTextInput(text), index, true, manual);
  return validateImportRows(rows, { entryType: 'single', numPlayersPerTeam: 2, presentIds: new Set(), ...context });
}
const summary = (rows: ImportRow[]) => rows.map((r) => [r.raw, r.issues, r.blocking, r.include]);

describe('validateImportRows', () => {
  it.each<[string, string, () => Partial<ValidationContext>, [string, string[], boolean, boolean][]]>([
    [
      'a team line in a singles discipline',
      'Anna Meier / Tom Berg\nEva Lind',
      () => ({ entryType: 'single' }),
      [
        ['Anna Meier / Tom Berg', ['team-line-not-allowed'], true, false],
        ['Eva Lind', [], false, true],
      ],
    ],
    [
      'shapes in a team discipline',
      'Anna Meier\nIda Ott / Tom Berg / Eva Lind\nFree One / Free Two',
      () => ({ entryType: 'byp', numPlayersPerTeam: 2 }),
      [
        ['Anna Meier', ['single-line-in-team-input'], true, false],
        ['Ida Ott / Tom Berg / Eva Lind', ['team-size-mismatch'], true, false],
        ['Free One / Free Two', [], false, true],
      ],
    ],
    [
      'an id that is not found and a nameless unlinked player',
      '#X-1 Anna Meier\n#F2\n#F9',
      () => ({ entryType: 'dyp' }),
      [
        ['#X-1 Anna Meier', ['unresolved-link'], true, false],
        ['#F2', [], false, true],
        ['#F9', ['unresolved-link', 'empty-name'], true, false],
      ],
    ],
    [
      'the same team in two lines, and a player twice',
      'Anna Meier / Tom Berg\nberg, tom / Anna Meier\nEva Lind / Tom Berg',
      () => ({ entryType: 'byp' }),
      [
        ['Anna Meier / Tom Berg', [], false, true],
        ['berg, tom / Anna Meier', ['duplicate-in-input'], false, false],
        ['Eva Lind / Tom Berg', ['player-duplicate-in-input'], true, false],
      ],
    ],
    [
      'free names differing in case and blanks',
      'Jo Kurz\njo  KURZ',
      () => ({ entryType: 'single' }),
      [
        ['Jo Kurz', [], false, true],
        ['jo  KURZ', ['duplicate-in-input'], false, false],
      ],
    ],
    [
      'entries and players already in the discipline',
      'Anna Meier / Tom Berg\nEva Lind / Tom Berg\nJo Kurz',
      () => ({ entryType: 'byp', presentIds: new Set([teamId(['F1', 'F2']), 'F2']) }),
      [
        ['Anna Meier / Tom Berg', ['already-in-discipline'], false, false],
        ['Eva Lind / Tom Berg', ['player-already-in-discipline', 'player-duplicate-in-input'], true, false],
        ['Jo Kurz', ['single-line-in-team-input'], true, false],
      ],
    ],
    [
      'team names: no shape or player rules, whole lines compared',
      'Die Blauen / Anna Meier\nDie Blauen / Anna Meier\nAnna Meier / Tom Berg\n#X-1',
      () => ({ entryType: 'team_name', presentIds: new Set(['F1', freeId('Anna Meier / Tom Berg')]) }),
      [
        ['Die Blauen / Anna Meier', [], false, true],
        ['Anna Meier / Tom Berg', ['already-in-discipline'], false, false],
        ['#X-1', [], false, true],
      ],
    ],
  ])('%s', (_case, text, context, expected) => {
    expect(summary(review(text, context()))).toEqual(expected);
  });

  it('lets the include choice override the default, blocking rows included', () => {
    const rows = review('Anna Meier / Tom Berg\nTom Berg / Anna Meier\nEva Lind', {
      entryType: 'byp',
      includeOverrides: new Map([
        ['row-1', true],
        ['row-2', true],
      ]),
    });
    expect(rows.map((r) => [r.include, r.blocking])).toEqual([
      [true, false],
      [true, false],
      [true, true],
    ]);
  });

  it('takes manual links over the computed ones', () => {
    const manual = new Map<string, PlayerLink>([
      [manualLinkKey('row-0', 0), { kind: 'linked', player: eva, via: 'manual' }],
      [manualLinkKey('row-1', 0), { kind: 'unlinked' }],
    ]);
    const rows = review('#X-1 Someone\nAnna Meier', { entryType: 'single' }, manual);
    expect(rows.map((r) => [r.issues, r.searchPlayers?.map((p) => p._id)])).toEqual([
      [[], ['F3']],
      [[], [freeId('Anna Meier')]],
    ]);
  });
});

describe('buildImportUnits', () => {
  it('makes player entries and a team entry for the included, non-blocking rows', () => {
    const rows = review('Anna Meier / Jo Kurz\nIda Ott / Uwe Sand / Max Rot\nTom Berg / Eva Lind', {
      entryType: 'byp',
    });
    const joId = freeId('Jo Kurz');
    expect(buildImportUnits(rows, 'byp')).toEqual([
      [
        {
          _id: 'F1',
          type: 'player',
          firstName: 'Anna',
          lastName: 'Meier',
          categories: [],
          reference: [{ _id: 'F1', database: FED }],
        },
        { _id: joId, type: 'player_name', name: 'Jo Kurz', paused: false },
        { _id: teamId(['F1', joId]), type: 'team', players: ['F1', joId] },
      ],
      [
        expect.objectContaining({ _id: 'F2' }),
        expect.objectContaining({ _id: 'F3' }),
        { _id: teamId(['F2', 'F3']), type: 'team', players: ['F2', 'F3'] },
      ],
    ]);
  });

  it('skips excluded rows and blocking rows even when included', () => {
    const rows = review('Anna Meier / Tom Berg\nEva Lind\nEva Lind / Jo Kurz', {
      entryType: 'single',
      includeOverrides: new Map([['row-0', true]]),
    });
    expect(rows[0]).toMatchObject({ include: true, blocking: true });
    expect(buildImportUnits(rows, 'single').map((u) => u.map((e) => e._id))).toEqual([['F3']]);
  });

  it('makes one team-name entry of the whole line', () => {
    const rows = review('Die Blauen / Anna Meier', { entryType: 'team_name' });
    expect(buildImportUnits(rows, 'team_name')).toEqual([
      [
        {
          _id: freeId('Die Blauen / Anna Meier'),
          type: 'team_name',
          name: 'Die Blauen / Anna Meier',
          reference: [],
          paused: false,
        },
      ],
    ]);
  });
});
