import { afterAll, describe, expect, it } from 'vitest';

import {
  DoubleEliminationBracket,
  EliminationBracket,
  EliminationSeeder,
  PouleBracket,
  PouleDraw,
  RoundRobinDraw,
  RoundRobinScheduler,
  SeparationSeeder,
  SnakeDrawService,
  SwissMode,
  buildMatchesByStyle,
  createMode,
  dealIntoGroups,
  generateRoundName,
  interleave,
  isEliminationMode,
  lookupModeConfig,
  modeIds,
  stageKindOfMode,
  type TournamentMode,
  type TournamentModeId,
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

describe('list helpers', () => {
  const eight = ['1', '2', '3', '4', '5', '6', '7', '8'];
  it.each([
    [
      'firstWithSecond',
      [
        ['1', '2'],
        ['3', '4'],
        ['5', '6'],
        ['7', '8'],
      ],
    ],
    [
      'firstWithMiddle',
      [
        ['1', '5'],
        ['2', '6'],
        ['3', '7'],
        ['4', '8'],
      ],
    ],
    [
      'firstWithLast',
      [
        ['1', '8'],
        ['2', '7'],
        ['3', '6'],
        ['4', '5'],
      ],
    ],
  ] as const)('buildMatchesByStyle %s pairs eight ranked entries', (style, pairs) => {
    expect(buildMatchesByStyle(eight, style, 2)).toEqual(pairs);
  });

  it('keeps the rest as a shorter group only when asked', () => {
    const five = ['1', '2', '3', '4', '5'];
    expect(buildMatchesByStyle(five, 'firstWithSecond', 2, true)).toEqual([['1', '2'], ['3', '4'], ['5']]);
    expect(buildMatchesByStyle(five, 'firstWithSecond', 2)).toEqual([
      ['1', '2'],
      ['3', '4'],
    ]);
    const random = buildMatchesByStyle(five, 'random', 2, true);
    expect(random.flat().sort()).toEqual(five);
    expect(random[2]).toEqual(['5']);
    expect(() => buildMatchesByStyle(five, 'zigzag' as 'random', 2)).toThrow('Unreachable case: "zigzag"');
  });

  it('deals into groups and interleaves lists, whatever the elements', () => {
    expect(dealIntoGroups(['a', 'b', 'c', 'd', 'e'], 2)).toEqual([
      ['a', 'c', 'e'],
      ['b', 'd'],
    ]);
    expect(dealIntoGroups([['p1', 'p2'], null, 'x'], 3)).toEqual([[['p1', 'p2']], [null], ['x']]);
    expect(interleave([['a1', 'a2', 'a3'], ['b1'], ['c1', 'c2']])).toEqual(['a1', 'b1', 'c1', 'a2', 'c2', 'a3']);
    expect(() => dealIntoGroups(['a'], 0)).toThrow('n must be from 1 to 100000');
  });
});

describe('bracket arithmetic', () => {
  const seed = [
    ['1', '4'],
    ['3', '2'],
  ];

  it('builds an elimination bracket from its seed and fills it from the winners', () => {
    expect(EliminationBracket.seedElimination(seed)).toEqual([seed, [[null, null]], [[null, null]]]);
    expect(EliminationBracket.createEmptyWinners(4)).toEqual([[null, null], [null], [null]]);
    expect(EliminationBracket.updateBracket(seed, [[0, 1], [null], [null]])).toEqual([
      seed,
      [['4', '3']],
      [['1', '2']],
    ]);
    expect(() =>
      EliminationBracket.seedElimination([
        ['1', '2'],
        ['3', '4'],
        ['5', '6'],
      ]),
    ).toThrow('Invalid number of entries in seed (3) for elimination of size 8');
  });

  it.each([
    [['a'], null, 'a', null],
    [['a', 'b'], 1, 'b', 'a'],
    [['a', 'b'], -1, null, null],
    [['a', 'b'], null, null, null],
  ])('winner and loser of %j with winner %j', (match, winner, winnerSide, loserSide) => {
    expect(EliminationBracket.getWinner(match, winner)).toEqual(winnerSide);
    expect(EliminationBracket.getLoser(match, winner)).toEqual(loserSide);
  });

  it('separates groups so that their entries meet as late as possible', () => {
    const groups = (names: string[], size: number) =>
      names.map((g) => Array.from({ length: size }, (_, i) => `${g}${i + 1}`));
    expect(SeparationSeeder.createSeparationOrder(groups(['A', 'B'], 4))).toEqual('A1 B1 A2 B2 A3 B3 A4 B4'.split(' '));
    expect(SeparationSeeder.createSeparationOrder(groups(['A', 'B', 'C', 'D'], 3))).toEqual(
      'A1 B1 C1 D1 C2 D2 A2 B2 D3 C3 B3 A3'.split(' '),
    );
  });
});

describe('round robin, poules and snake draw', () => {
  it('reads the round-robin table round by round', () => {
    expect(RoundRobinScheduler.roundRobinRound(['A', 'B', 'C', 'D'], 0)).toEqual([
      ['A', 'D'],
      ['B', 'C'],
    ]);
    expect(RoundRobinDraw.calculateRound(['A', 'B', 'C', 'D', 'E'], 0)).toEqual([['C', 'E'], ['B', 'D'], ['A']]);
    const cycle = RoundRobinDraw.calculateFull(['A', 'B', 'C', 'D'], 0);
    expect(cycle).toEqual([
      [
        ['A', 'D'],
        ['B', 'C'],
      ],
      [
        ['A', 'C'],
        ['D', 'B'],
      ],
      [
        ['A', 'B'],
        ['C', 'D'],
      ],
    ]);
    // the next cycle swaps home and away
    expect(RoundRobinDraw.calculateFull(['A', 'B', 'C', 'D'], 3)[0]).toEqual([
      ['D', 'A'],
      ['C', 'B'],
    ]);
  });

  it('plays a poule of three as a bracket with barrage', () => {
    // 1 has a bye; 3 beats 2, then 1 beats 3 in the winners' match
    expect(PouleBracket.updateBracket([['1'], ['3', '2']], [[null, 0], [0, null], [null]])).toEqual([
      [['1'], ['3', '2']],
      [['1', '3'], ['2']],
      [['3', '2']],
    ]);
    expect(() => PouleBracket.updateBracket([['1', '2']])).toThrow('Invalid poule seed: expected 2 matches, got 1');
  });

  it('pairs the two snake-draw groups and rotates the second every round', () => {
    const entries = ['1', '2', '3', '4', '5', '6'];
    const weights = [1, 1, 1, 1, 1, 1];
    expect(SnakeDrawService.calculateRound(entries, weights, 0)).toEqual([
      ['2', '1'],
      ['4', '3'],
      ['6', '5'],
    ]);
    expect(SnakeDrawService.calculateRound(entries, weights, 1)).toEqual([
      ['2', '3'],
      ['4', '5'],
      ['6', '1'],
    ]);
    expect(() => SnakeDrawService.calculateRound(entries, [1], 0)).toThrow(
      'SnakeDraw: Entries and weights must have the same length',
    );
  });
});

describe('mode objects by id', () => {
  const made: TournamentMode[] = [];
  afterAll(() => made.forEach((mode) => mode.destroy()));
  const mode = (id: TournamentModeId) => {
    const created = createMode(id);
    made.push(created);
    return created;
  };

  it('name their rounds as their mode does', () => {
    expect(mode('elimination').generateRoundName(0, 3)).toEqual({ name: 'FINALS', nameParams: { denominator: 2 } });
    expect(mode('double_elimination').generateRoundName(0, 8)).toEqual({ name: 'BASE_ROUND', nameParams: {} });
    expect(mode('poules').generateRoundName(2, 3)).toEqual({ name: 'BARRAGE', nameParams: {} });
    expect(mode('swiss').generateRoundName(0, 3)).toBeNull();
    expect(mode('swiss')).toBeInstanceOf(SwissMode);
    expect(mode('rounds')._id).toBe('rounds');
    expect(mode('whist').getConfig()).toEqual(lookupModeConfig('whist'));
  });

  it('refuses an unknown mode id', () => {
    expect(() => createMode('knockout' as TournamentModeId)).toThrow('Unknown mode knockout');
  });
});
