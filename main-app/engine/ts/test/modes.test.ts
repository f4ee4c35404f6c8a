import { describe, expect, it } from 'vitest';

import {
  DoubleEliminationBracket,
  EliminationSeeder,
  PouleDraw,
  RoundRobinScheduler,
  generateRoundName,
  isEliminationMode,
  lookupModeConfig,
  modeIds,
  stageKindOfMode,
} from '../../dist/index.mjs';

describe('mode registry', () => {
  it('knows the twelve modes and their flags', () => {
    expect(modeIds()).toHaveLength(12);
    expect(lookupModeConfig('whist')).toEqual({
      supportedEntryTypes: ['monster_dyp'],
      drawAllowed: true,
      supportsRandomizeEntries: true,
    });
    expect(lookupModeConfig('snake_draw').bucketCategories).toEqual([
      { categoryId: 'snake_draw_bucket', buckets: [{ bucketId: 'sdb_1' }, { bucketId: 'sdb_2' }] },
    ]);
  });

  it.each([
    ['double_elimination', 'elimination', true],
    ['poules', 'poules', false],
    ['swiss', 'qualifying', false],
  ])('%s is a %s stage', (mode, kind, elimination) => {
    expect(stageKindOfMode(mode)).toBe(kind);
    expect(isEliminationMode(mode)).toBe(elimination);
  });

  it('answers without a mode and refuses unknown ones', () => {
    expect(isEliminationMode(undefined)).toBe(false);
    expect(() => lookupModeConfig('knockout')).toThrow('Unknown mode knockout');
  });

  it('names bracket rounds', () => {
    expect(generateRoundName('elimination', 0, 3)).toEqual({ name: 'FINALS', nameParams: { denominator: 2 } });
    expect(generateRoundName('poules', 2, 3)).toEqual({ name: 'BARRAGE', nameParams: {} });
    expect(generateRoundName('lord_have_mercy', 0, 3)).toBeNull();
  });
});

describe('bracket and poule helpers', () => {
  it('seeds with byes for the best seeds', () => {
    expect(EliminationSeeder.createFromTable(['1', '2', '3', '4', '5'])).toEqual([['1'], ['5', '4'], ['3'], ['2']]);
  });

  it('splits double-elimination rounds into the two brackets', () => {
    const rounds = [
      [
        ['1', '4'],
        ['3', '2'],
      ],
      [['4', '2']],
      [['1', '3']],
      [['4', '3']],
      [[null, null]],
    ];
    expect(DoubleEliminationBracket.roundsToBrackets(rounds)).toEqual([
      [
        [
          ['1', '4'],
          ['3', '2'],
        ],
        [],
        [['1', '3']],
      ],
      [[['4', '2']], [['4', '3']], [[null, null]]],
    ]);
  });

  it('distributes poules in snake order and names them', () => {
    const ranked = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10'];
    expect(PouleDraw.snakeDistribution(ranked)).toEqual([
      ['1', '6', '7'],
      ['2', '5', '8'],
      ['3', '4', '9', '10'],
    ]);
    expect(PouleDraw.pouleName(2)).toBe('C');
    expect(PouleDraw.createPouleSeed(['a', 'b', 'c'])).toEqual([['a'], ['c', 'b']]);
    expect(RoundRobinScheduler.getNumberOfRoundRobinRounds(6)).toBe(5);
  });

  it('reports an unsplittable poule count as InvalidPoulesEntryCountError', () => {
    let caught: unknown;
    try {
      PouleDraw.snakeDistribution(['1', '2', '3', '4', '5']);
    } catch (error) {
      caught = error;
    }
    expect((caught as Error).name).toBe('InvalidPoulesEntryCountError');
    expect((caught as { details: unknown }).details).toEqual({ count: 5 });
  });
});
