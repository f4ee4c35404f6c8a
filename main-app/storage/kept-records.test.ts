import { describe, expect, it } from 'vitest';

import { keepUnchanged, sameData } from './kept-records';

describe('kept records', () => {
  it.each([
    ['equal scalars', 3, 3, true],
    ['other scalars', 3, '3', false],
    ['null and an object', null, {}, false],
    ['equal nested records', { a: [1, { b: 'x' }], c: null }, { c: null, a: [1, { b: 'x' }] }, true],
    ['a changed nested value', { a: [1, { b: 'x' }] }, { a: [1, { b: 'y' }] }, false],
    ['an extra field', { a: 1 }, { a: 1, b: 2 }, false],
    ['a field that is undefined on one side', { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ['an array and a record', [1], { 0: 1 }, false],
    ['arrays of other lengths', [1, 2], [1, 2, 3], false],
  ])('compares %s', (_case, a, b, same) => {
    expect(sameData(a, b)).toBe(same);
    expect(sameData(b, a)).toBe(same);
  });

  const record = (id: string, value: number) => ({ _id: id, value });

  it('keeps the previous objects of unchanged records and takes the changed and new ones', () => {
    const previous = [record('a', 1), record('b', 2), record('c', 3)];
    const next = [record('b', 2), record('c', 4), record('d', 5)];
    const kept = keepUnchanged(previous, next, sameData);
    expect(kept).toEqual(next);
    expect(kept[0]).toBe(previous[1]);
    expect(kept[1]).toBe(next[1]);
    expect(kept[2]).toBe(next[2]);
  });

  it('gives the previous list itself when nothing changed, and the new list for a new order or length', () => {
    const previous = [record('a', 1), record('b', 2)];
    expect(keepUnchanged(previous, [record('a', 1), record('b', 2)], sameData)).toBe(previous);
    const reordered = keepUnchanged(previous, [record('b', 2), record('a', 1)], sameData);
    expect(reordered).not.toBe(previous);
    expect(reordered).toEqual([previous[1], previous[0]]);
    const shorter = keepUnchanged(previous, [record('a', 1)], sameData);
    expect(shorter).not.toBe(previous);
    expect(shorter[0]).toBe(previous[0]);
  });

  it('takes the new list as it is without a previous one', () => {
    const next = [record('a', 1)];
    expect(keepUnchanged(undefined, next, sameData)).toBe(next);
    expect(keepUnchanged([], next, sameData)).toBe(next);
    expect(keepUnchanged([record('a', 1)], [], sameData)).toEqual([]);
  });
});
