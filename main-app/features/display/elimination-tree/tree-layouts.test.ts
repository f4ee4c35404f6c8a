import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { bracketRecords, eliminationRounds, startedGroup } from '../testing/tree-fixtures';
import { connectorPath, cornerConnector } from './tree-lines';
import {
  type TreeLayout,
  layoutCenteredElimination,
  layoutDirectPlayoffs,
  layoutDoubleElimination,
  layoutEliminationTree,
  layoutSingleElimination,
} from './tree-layouts';
import { EliminationTreeOptions, eliminationBoxHeight } from './tree-options';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

/** The display widget's options for a group of at most four rounds. */
const widgetOptions = (extra: Partial<EliminationTreeOptions> = {}) =>
  new EliminationTreeOptions({
    boxWidth: 248,
    boxHeight: 94,
    columnGap: 81,
    rowGap: 8,
    pairGap: 16,
    labelGap: 10,
    labelHeight: 32,
    paddingTopBottom: 250,
    paddingLeftRight: 10,
    labelTopPosition: false,
    fixedWidth: true,
    thirdPlaceMatch: true,
    ...extra,
  });

/** Round numbers without margins or labels: column pitch 120, row pitch 50. */
const plain = (extra: Partial<EliminationTreeOptions> = {}) =>
  new EliminationTreeOptions({
    boxWidth: 100,
    boxHeight: 40,
    columnGap: 20,
    rowGap: 10,
    pairGap: 20,
    labelGap: 0,
    labelHeight: 0,
    paddingTopBottom: 0,
    paddingLeftRight: 0,
    ...extra,
  });

const boxAt = (layout: TreeLayout, id: string) => {
  const box = layout.boxes.find((b) => b.match._id === id);
  return box && [box.x, box.y];
};
const positions = (layout: TreeLayout) => layout.boxes.map((b) => [b.match._id, b.x, b.y]);

describe('tree options', () => {
  it('fills the defaults and keeps what is given, an undefined field included as absent', () => {
    const options = new EliminationTreeOptions({ boxWidth: 10, showLabels: false, pairGap: undefined });
    expect({ ...options }).toEqual({
      boxWidth: 10,
      pairGap: 16,
      labelGap: 30,
      labelHeight: 16,
      centered: false,
      showLoserBracket: true,
      showWinnerBracket: true,
      showLabels: false,
      labelTopPosition: true,
      clickEnabled: true,
      showUnannouncedCourts: false,
    });
  });

  it.each([
    [undefined, 94],
    [0, 94],
    [1, 94],
    [2, 111],
    [3, 128],
  ])('a box for %s players per team is %i px high', (players, height) => {
    expect(eliminationBoxHeight(players)).toBe(height);
  });
});

describe('connector paths', () => {
  it.each([
    ['level: a straight line', { x: 0, y: 10 }, { x: 50, y: 10 }, true, 'M 0 10 L 50 10'],
    ['less than two px apart: a straight line', { x: 0, y: 10 }, { x: 50, y: 11.5 }, false, 'M 0 10 L 50 11.5'],
    [
      'down, full form: both corners rounded',
      { x: 0, y: 0 },
      { x: 100, y: 60 },
      true,
      'M 0 0 H 42 A 8 8 0 0 1 50 8 V 52 A 8 8 0 0 0 58 60 H 100',
    ],
    [
      'down, pair form: first corner only',
      { x: 0, y: 0 },
      { x: 100, y: 60 },
      false,
      'M 0 0 H 42 A 8 8 0 0 1 50 8 V 60 H 100',
    ],
    [
      'small step: radius half the height',
      { x: 0, y: 0 },
      { x: 100, y: 6 },
      true,
      'M 0 0 H 47 A 3 3 0 0 1 50 3 V 3 A 3 3 0 0 0 53 6 H 100',
    ],
    [
      'up, rightward: stops on the middle at the target height',
      { x: 0, y: 60 },
      { x: 100, y: 0 },
      false,
      'M 0 60 H 42 A 8 8 0 0 0 50 52 V 0',
    ],
    [
      'up, leftward: stops a radius above the target',
      { x: 100, y: 60 },
      { x: 0, y: 0 },
      true,
      'M 100 60 H 58 A 8 8 0 0 1 50 52 V -8',
    ],
    [
      'down, leftward',
      { x: 100, y: 0 },
      { x: 0, y: 60 },
      true,
      'M 100 0 H 58 A 8 8 0 0 0 50 8 V 52 A 8 8 0 0 1 42 60 H 0',
    ],
  ])('%s', (_, p, q, full, path) => {
    expect(connectorPath(p, q, full)).toBe(path);
  });

  it('turns corner connectors 8 px short of the target', () => {
    expect(cornerConnector({ x: 10, y: 100 }, { x: 60, y: 20 })).toBe('M 10 100 V 28 A 8 8 0 0 1 18 20 H 60');
    expect(cornerConnector({ x: 60, y: 100 }, { x: 10, y: 20 })).toBe('M 60 100 V 28 A 8 8 0 0 0 52 20 H 10');
  });
});

describe('single elimination', () => {
  it('places 8 entries with a third-place match under the display options', () => {
    const layout = layoutSingleElimination(eliminationRounds(8), widgetOptions());
    expect(positions(layout)).toEqual([
      ['m0-0', 5, 167],
      ['m0-1', 5, 269],
      ['m0-2', 5, 387],
      ['m0-3', 5, 489],
      ['m1-0', 334, 218],
      ['m1-1', 334, 438],
      ['m3-0', 663, 328],
      ['m2-0', 663, 481],
    ]);
    expect([layout.width, layout.height]).toEqual([916, 708]);
    expect(layout.labels).toEqual([
      { key: 'FINALS-1-4', x: 5, y: 125 },
      { key: 'FINALS-1-2', x: 334, y: 176 },
      { key: 'FINALS-1-1', x: 663, y: 286 },
      { key: 'THIRD_PLACE', x: 663, y: 439 },
    ]);
    expect(layout.linePaths).toHaveLength(6);
    expect(layout.linePaths.slice(0, 2)).toEqual([
      'M 253 214 H 285.5 A 8 8 0 0 1 293.5 222 V 265 H 334',
      'M 253 316 H 285.5 A 8 8 0 0 0 293.5 308 V 265',
    ]);
  });

  it('places 8 entries under the stage page options, labels at the top edge', () => {
    const options = new EliminationTreeOptions({
      boxWidth: 248,
      boxHeight: eliminationBoxHeight(1),
      columnGap: 81,
      rowGap: 8,
      pairGap: 16,
      labelGap: 10,
      labelHeight: 24,
      paddingTopBottom: 10,
      paddingLeftRight: 64,
      thirdPlaceMatch: true,
      showUnannouncedCourts: true,
    });
    const layout = layoutSingleElimination(eliminationRounds(8), options);
    expect(positions(layout)).toEqual([
      ['m0-0', 32, 39],
      ['m0-1', 32, 141],
      ['m0-2', 32, 259],
      ['m0-3', 32, 361],
      ['m1-0', 361, 90],
      ['m1-1', 361, 310],
      ['m3-0', 690, 200],
      ['m2-0', 690, 353],
    ]);
    expect([layout.width, layout.height]).toEqual([970, 460]);
    expect(layout.labels).toEqual([
      { key: 'FINALS-1-4', x: 32, y: 0 },
      { key: 'FINALS-1-2', x: 361, y: 0 },
      { key: 'FINALS-1-1', x: 690, y: 0 },
      { key: 'THIRD_PLACE', x: 690, y: 319 },
    ]);
  });

  it.each([
    // entries, boxes, lines, width, height (a two-match first round with the third place takes 3 rows)
    [2, 1, [], 100, 40],
    [4, 4, ['M 100 20 H 102 A 8 8 0 0 1 110 28 V 45 H 120', 'M 100 70 H 102 A 8 8 0 0 0 110 62 V 45'], 220, 140],
  ])('%i entries: %i boxes, their lines and size', (entries, boxes, lines, width, height) => {
    const layout = layoutSingleElimination(eliminationRounds(entries), plain({ thirdPlaceMatch: true }));
    expect(layout.boxes).toHaveLength(boxes);
    expect(layout.linePaths).toEqual(lines);
    expect([layout.width, layout.height]).toEqual([width, height]);
  });

  it('places 16 entries and joins the semi-finals into the final', () => {
    const layout = layoutSingleElimination(eliminationRounds(16), plain());
    expect(boxAt(layout, 'm2-1')).toEqual([240, 325]);
    expect(boxAt(layout, 'm4-0')).toEqual([360, 205]);
    expect(boxAt(layout, 'm3-0')).toBeUndefined();
    expect([layout.width, layout.height]).toEqual([460, 450]);
    expect(layout.linePaths).toHaveLength(14);
    expect(layout.linePaths.slice(-2)).toEqual([
      'M 340 105 H 342 A 8 8 0 0 1 350 113 V 225 H 360',
      'M 340 345 H 342 A 8 8 0 0 0 350 337 V 225',
    ]);
  });

  it('makes bye and incomplete matches unclickable, and nothing clickable when clicks are off', () => {
    const rounds = eliminationRounds(4);
    rounds[0][0].state = 'bye';
    rounds[0][1].state = 'incomplete';
    rounds[2][0].state = 'played';
    const clickable = (options: EliminationTreeOptions) =>
      layoutSingleElimination(rounds, options).boxes.map((b) => [b.match._id, b.clickable]);
    expect(clickable(plain())).toEqual([
      ['m0-0', false],
      ['m0-1', false],
      ['m2-0', true],
    ]);
    expect(clickable(plain({ clickEnabled: false })).every(([, c]) => c === false)).toBe(true);
  });
});

describe('double elimination', () => {
  const rounds8 = async () => {
    const group = await startedGroup('double_elimination', 8);
    try {
      return group.rounds();
    } finally {
      group.destroy();
    }
  };

  it('draws the loser bracket right to left before the winner bracket of 8 entries', async () => {
    const rounds = await rounds8();
    expect(rounds.map((r) => r.length)).toEqual([4, 2, 2, 2, 1, 1, 1, 1]);
    const layout = layoutDoubleElimination(rounds, plain({ labelTopPosition: false }));
    const at = (round: number, index: number) => boxAt(layout, rounds[round][index]._id);
    // winner bracket from x 600: W0 (round 0), W1 (round 2), final (round 5), grand final (round 7)
    expect([at(0, 0), at(0, 3), at(2, 1), at(5, 0)]).toEqual([
      [600, 0],
      [600, 170],
      [720, 145],
      [840, 85],
    ]);
    // loser bracket: first loser round (round 1) next to the base round, the grand final at the left end
    expect([at(1, 0), at(1, 1), at(3, 1), at(4, 0), at(6, 0)]).toEqual([
      [480, 25],
      [480, 145],
      [360, 165],
      [240, 105],
      [120, 125],
    ]);
    const grandFinals = layout.boxes.filter((b) => b.match._id === rounds[7][0]._id).map((b) => [b.x, b.y]);
    expect(grandFinals).toEqual([
      [960, 110],
      [0, 225],
    ]);
    expect([layout.width, layout.height, layout.baseRoundPosition]).toEqual([1050, 210, 580]);
    expect(layout.labels.map((l) => [l.key, l.x, l.y])).toEqual([
      ['5. Looser', 0, 225],
      ['4. Looser', 120, 125],
      ['3. Looser', 240, 105],
      ['2. Looser', 360, 45],
      ['1. Looser', 480, 25],
      ['BASE_ROUND', 600, 0],
      ['1. Winner', 720, 25],
      ['2. Winner', 840, 85],
      ['FINALS-1-1', 960, 110],
    ]);
    expect(layout.linePaths).toHaveLength(16);
    expect(layout.linePaths.slice(0, 2)).toEqual([
      'M 700 20 H 598 A 8 8 0 0 0 590 28 V 45 H 480',
      'M 700 70 H 598 A 8 8 0 0 1 590 62 V 37',
    ]);
    expect(layout.linePaths[4]).toBe('M 480 45 H 478 A 8 8 0 0 0 470 53 V 57 A 8 8 0 0 1 462 65 H 460');
  });

  it.each([
    // loser, winner shown: boxes, width, base-round position, x of the first loser round, x of the base round
    [true, false, 7, 580, 0, 0, undefined],
    [false, true, 8, 470, 0, undefined, 10],
  ])('loser bracket %s, winner bracket %s', async (loser, winner, boxes, width, base, firstLoserX, baseX) => {
    const rounds = await rounds8();
    const layout = layoutDoubleElimination(
      rounds,
      plain({ showLoserBracket: loser, showWinnerBracket: winner, showLabels: false }),
    );
    expect(layout.boxes).toHaveLength(boxes);
    expect([layout.width, layout.baseRoundPosition]).toEqual([width, base]);
    const firstLoser = layout.boxes.find((b) => b.match._id === rounds[1][0]._id);
    const baseRound = layout.boxes.find((b) => b.match._id === rounds[0][0]._id);
    expect(firstLoser?.x).toBe(firstLoserX);
    expect(baseRound?.x).toBe(baseX);
    expect(layout.labels).toEqual([]);
  });

  it('moves the column labels to the top edge, the grand final keeping its place', async () => {
    const layout = layoutDoubleElimination(await rounds8(), plain({ labelHeight: 10, labelGap: 5 }));
    const byKey = Object.fromEntries(layout.labels.map((l) => [l.key, l.y]));
    expect(byKey['1. Looser']).toBe(0);
    expect(byKey['BASE_ROUND']).toBe(0);
    // the grand final at y 110 + 15 (labels and gap above the boxes), its label 15 above
    expect(byKey['FINALS-1-1']).toBe(110);
  });

  it('lays out no rounds as an empty tree', () => {
    expect(layoutDoubleElimination([], plain())).toMatchObject({ boxes: [], linePaths: [], width: 0, height: 0 });
  });
});

describe('centred elimination', () => {
  it('puts four first-round boxes of 16 entries on each side and raises the final by 1.2 rows', () => {
    const options = widgetOptions({ centered: true, paddingTopBottom: 10 });
    const layout = layoutCenteredElimination(eliminationRounds(16), options);
    const firstRound = layout.boxes.filter((b) => b.match._id.startsWith('m0-'));
    expect(firstRound.map((b) => [b.x, b.y, b.mirrored])).toEqual([
      [5, 47, false],
      [5, 149, false],
      [5, 267, false],
      [5, 369, false],
      [1650, 47, true],
      [1650, 149, true],
      [1650, 267, true],
      [1650, 369, true],
    ]);
    expect(boxAt(layout, 'm2-0')).toEqual([663, 208]);
    expect(boxAt(layout, 'm2-1')).toEqual([992, 208]);
    const final = layout.boxes.find((b) => b.match._id === 'm4-0')!;
    expect([final.x, final.y, final.mirrored]).toEqual([827.5, 85.6, false]);
    expect(boxAt(layout, 'm3-0')).toEqual([827.5, 340.6]);
    expect([layout.width, layout.height]).toEqual([1903, 468]);
    expect(layout.linePaths).toHaveLength(14);
    // the right half's first pair draws leftwards into its mirrored box
    expect(layout.linePaths).toContain('M 1650 94 H 1617.5 A 8 8 0 0 0 1609.5 102 V 145 H 1569');
    expect(layout.linePaths.slice(-2)).toEqual([
      'M 787 302 V 140.6 A 8 8 0 0 1 795 132.6 H 827.5',
      'M 1116 302 V 140.6 A 8 8 0 0 0 1108 132.6 H 1075.5',
    ]);
    expect(layout.labels.map((l) => [l.key, l.x, l.y])).toEqual([
      ['FINALS-1-8', 5, 5],
      ['FINALS-1-8', 1650, 5],
      ['FINALS-1-4', 334, 56],
      ['FINALS-1-4', 1321, 56],
      ['FINALS-1-2', 663, 166],
      ['FINALS-1-2', 992, 166],
      ['FINALS-1-1', 827.5, 43.6],
      ['THIRD_PLACE', 827.5, 298.6],
    ]);
  });

  it('adds three rows of margin to a small tree and keeps three rows for its third place', () => {
    const layout = layoutCenteredElimination(eliminationRounds(8), plain({ thirdPlaceMatch: true }));
    // 8 entries: a margin of 3 x 50 around; the semi-finals left and right of the final
    expect(positions(layout)).toEqual([
      ['m0-0', 0, 75],
      ['m0-1', 0, 125],
      ['m0-2', 360, 75],
      ['m0-3', 360, 125],
      ['m1-0', 120, 100],
      ['m1-1', 240, 100],
      ['m3-0', 180, 40],
      ['m2-0', 180, 165],
    ]);
    expect([layout.width, layout.height]).toEqual([460, 290]);
    expect(layout.linePaths).toHaveLength(6);
  });

  it('draws nothing for no rounds', () => {
    expect(layoutCenteredElimination([], plain())).toMatchObject({ boxes: [], width: 0, height: 0 });
  });
});

describe('direct playoffs', () => {
  it('stacks 5 entries in one column and labels the last as the bye for place 5', () => {
    const rounds = bracketRecords([[['e1', 'e2']], [['e3', 'e4']], [['e5']]]);
    const layout = layoutDirectPlayoffs(rounds, widgetOptions({ paddingTopBottom: 10 }));
    expect(positions(layout)).toEqual([
      ['m0-0', 5, 47],
      ['m1-0', 5, 191],
      ['m2-0', 5, 335],
    ]);
    expect([layout.width, layout.height, layout.linePaths]).toEqual([258, 434, []]);
    expect(layout.labels).toEqual([
      { key: 'DIRECT_PLAYOFFS_PLACE', params: { winner: 1, loser: 2 }, x: 5, y: 5 },
      { key: 'DIRECT_PLAYOFFS_PLACE', params: { winner: 3, loser: 4 }, x: 5, y: 149 },
      { key: 'DIRECT_PLAYOFFS_BYE', params: { place: 5 }, x: 5, y: 293 },
    ]);
  });

  it('labels a started direct-playoffs group of 5 by its rounds, byes by their place', async () => {
    // started from the check-in list, the group's rounds are 1 (bye), 5-4, 3 (bye), 2 (bye)
    const group = await startedGroup('direct_playoffs', 5);
    try {
      const layout = layoutEliminationTree(group.rounds(), widgetOptions({ directPlayoffs: true }));
      expect(layout.kind).toBe('direct');
      expect(layout.labels.map((l) => [l.key, l.params])).toEqual([
        ['DIRECT_PLAYOFFS_BYE', { place: 1 }],
        ['DIRECT_PLAYOFFS_PLACE', { winner: 3, loser: 4 }],
        ['DIRECT_PLAYOFFS_BYE', { place: 5 }],
        ['DIRECT_PLAYOFFS_BYE', { place: 7 }],
      ]);
    } finally {
      group.destroy();
    }
  });
});

describe('layout choice', () => {
  it.each([
    [{ directPlayoffs: true, doubleElimination: true, centered: true }, 'direct'],
    [{ doubleElimination: true, centered: true }, 'double'],
    [{ centered: true }, 'centered'],
    [{}, 'single'],
  ])('%j picks the %s layout', (flags, kind) => {
    expect(layoutEliminationTree(eliminationRounds(8), plain(flags)).kind).toBe(kind);
  });

  it('draws a started 8-entry elimination group like the bracket the engine computes', async () => {
    const group = await startedGroup('elimination', 8, { eliminationThirdPlace: true });
    try {
      const rounds = group.rounds();
      expect(rounds.map((r) => r.length)).toEqual([4, 2, 1, 1]);
      const layout = layoutSingleElimination(rounds, widgetOptions());
      expect(layout.boxes.map((b) => [b.x, b.y])).toEqual(
        layoutSingleElimination(eliminationRounds(8), widgetOptions()).boxes.map((b) => [b.x, b.y]),
      );
    } finally {
      group.destroy();
    }
  });
});
