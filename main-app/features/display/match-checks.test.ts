import { describe, expect, it } from 'vitest';

import { hasCompleteEntries, isResultEditable } from './match-checks';

describe('match checks', () => {
  it.each([
    ['open', true],
    ['planned', true],
    ['running', true],
    ['paused', true],
    ['played', true],
    ['skipped', true],
    ['bye', false],
    ['incomplete', false],
  ])('a result for a match in state %s is editable: %s', (state, editable) => {
    expect(isResultEditable(state)).toBe(editable);
  });

  it.each([
    ['two entries', ['e1', 'e2'], true],
    [
      'two full teams',
      [
        ['p1', 'p2'],
        ['p3', 'p4'],
      ],
      true,
    ],
    ['an entry and a team', ['e1', ['p3', 'p4']], true],
    ['three filled slots', ['e1', 'e2', 'e3'], true],
    ['one slot (a bye)', ['e1'], false],
    ['no slots', [], false],
    ['an empty place', ['e1', null], false],
    ['an empty-text place', ['', 'e2'], false],
    ['an empty team', [[], ['p3', 'p4']], false],
    [
      'a team with an open place',
      [
        ['p1', null],
        ['p3', 'p4'],
      ],
      false,
    ],
  ])('%s: complete %s', (_, entries, complete) => {
    expect(hasCompleteEntries({ entries: entries as never })).toBe(complete);
  });

  it('treats a missing match or entry list as incomplete', () => {
    expect(hasCompleteEntries(null)).toBe(false);
    expect(hasCompleteEntries({})).toBe(false);
  });
});
