import { describe, expect, it } from 'vitest';

import type { StoredTransaction } from '../../../storage';
import {
  BRANCH_HAS_MULTIPLE_CHILDREN,
  BRANCH_NOT_FROM_ZERO,
  layoutTimeline,
  pathThrough,
  type TimelineLayout,
} from './timeline-layout';

const HERE = 'machine-here';

/** A stored row: number, own id, parent id, machine, deleted flag. */
function row(
  number: number,
  id: string,
  basedOn: string | null,
  machineId = HERE,
  deleted: 0 | 1 = 0,
): StoredTransaction {
  return {
    tournamentId: 't',
    timestamp: 1_700_000_000_000 + number,
    changes: [],
    format: 2,
    number,
    basedOn,
    name: 'TEST',
    internalId: id,
    _id: `t_${number}_${id}`,
    _rev: '1-a',
    sync: { timestamp: 0, deleted, userId: 'u', machineId },
  };
}

const linear = (n: number, machineId = HERE) =>
  Array.from({ length: n }, (_, k) => row(k, `i${k}`, k === 0 ? null : `i${k - 1}`, machineId));

/** 0, 1, 2 then 3a - 4a here and 3b based on 2 from another machine. */
const forked = () => [...linear(3), row(3, '3a', 'i2'), row(4, '4a', '3a'), row(3, '3b', 'i2', 'other')];

const node = (layout: TimelineLayout, id: string) => layout.nodes.find((n) => n.transaction.internalId === id)!;
const ids = (layout: TimelineLayout) => layout.branches.map((b) => b.nodes.map((n) => n.transaction.internalId));

describe('layoutTimeline', () => {
  it('draws a linear log 0-5 as one blue branch of this computer', () => {
    const layout = layoutTimeline(linear(6), HERE);
    expect(layout.branches).toHaveLength(1);
    expect(layout.branches[0]).toMatchObject({
      colorName: 'blue',
      color: 'rgb(var(--modi-blue))',
      machineName: 'This Computer',
    });
    expect(layout.nodes.map((n) => n.x)).toEqual([20, 80, 140, 200, 260, 320]);
    expect(layout.nodes.map((n) => n.y)).toEqual([20, 20, 20, 20, 20, 20]);
    expect(layout.viewBox).toEqual({ minX: -8, minY: -8, width: 356, height: 56 });
  });

  it('gives a fork its own branch one row lower', () => {
    const layout = layoutTimeline(forked(), HERE);
    expect(ids(layout)).toEqual([['i0', 'i1', 'i2', '3a', '4a'], ['3b']]);
    expect(node(layout, '3b')).toMatchObject({ y: 80, x: 200, branchColorName: 'lila', machineName: 'Computer 1' });
    expect(node(layout, 'i2').children.map((n) => n.transaction.internalId)).toEqual(['3a', '3b']);
  });

  it('draws two branches of one machine whose numbers do not overlap in one row', () => {
    // The main line 0-5 comes from another machine; this one forked at 2 and again at 4.
    const main = linear(6, 'm1');
    const rows = [...main.slice(0, 5), row(3, '3x', 'i2'), row(5, '5y', 'i4'), main[5]];
    const layout = layoutTimeline(rows, HERE);
    expect(ids(layout)).toEqual([
      ['i0', 'i1', 'i2', 'i3', 'i4', 'i5'],
      ['3x', '5y'],
    ]);
    expect(layout.branches.map((b) => [b.machineName, b.colorName])).toEqual([
      ['Computer 1', 'blue'],
      ['This Computer', 'lila'],
    ]);
    expect([node(layout, '3x').y, node(layout, '5y').y]).toEqual([80, 80]);
  });

  it('names and colours a third machine green as "Computer 2" after a second foreign one', () => {
    const rows = [...linear(5), row(2, 'a2', 'i1', 'm2'), row(3, 'b3', 'i2', 'm3')];
    const layout = layoutTimeline(rows, HERE);
    expect(layout.branches.map((b) => [b.machineId, b.colorName, b.machineName])).toEqual([
      [HERE, 'blue', 'This Computer'],
      ['m2', 'lila', 'Computer 1'],
      ['m3', 'green', 'Computer 2'],
    ]);
    expect(node(layout, 'b3')).toMatchObject({ branchColor: 'rgb(var(--modi-green))', y: 140 });
  });

  it('names the server', () => {
    expect(layoutTimeline(linear(2, '<server>'), HERE).branches[0].machineName).toBe('Server');
  });

  it('has no nodes without transactions', () => {
    expect(layoutTimeline([], HERE)).toMatchObject({ nodes: [], branches: [] });
  });
});

describe('pathThrough', () => {
  it('selects 0, 1, 2, 3b for a click on 3b, and down to 4a for a click on 3a', () => {
    const layout = layoutTimeline(forked(), HERE);
    expect(pathThrough(node(layout, '3b')).map((n) => n.transaction.internalId)).toEqual(['i0', 'i1', 'i2', '3b']);
    expect(pathThrough(node(layout, '3a')).map((n) => n.transaction.internalId)).toEqual([
      'i0',
      'i1',
      'i2',
      '3a',
      '4a',
    ]);
  });

  it.each([
    ['a node above a fork', forked(), 'i1', BRANCH_HAS_MULTIPLE_CHILDREN],
    ['a log without transaction 0', linear(4).slice(1), 'i3', BRANCH_NOT_FROM_ZERO],
  ])('refuses %s', (_name, rows, clicked, message) => {
    const layout = layoutTimeline(rows, HERE);
    expect(() => pathThrough(node(layout, clicked))).toThrow(message);
  });
});
