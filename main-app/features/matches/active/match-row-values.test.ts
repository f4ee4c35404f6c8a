import { describe, expect, it } from 'vitest';

import type { Match } from '@zel/engine';

import { reuseUnchanged, sameTextSources } from './match-row-values';

const match = (id: string, fields: Partial<Match> = {}) =>
  ({
    _id: id,
    tournamentId: 'zel:t',
    stageId: 'zel:s',
    groupId: 'zel:g',
    roundId: 'zel:r1',
    entries: ['a', 'b'],
    state: 'planned',
    ...fields,
  }) as unknown as Match;

describe('reuseUnchanged', () => {
  it('keeps the earlier copy of an unchanged match and takes the new copy of a changed one', () => {
    const earlier = [match('m1'), match('m2'), match('m3')];
    const next = [match('m2'), match('m1', { state: 'running' }), match('m4')];
    const list = reuseUnchanged(earlier, next);
    expect(list.map((m) => m._id)).toEqual(['m2', 'm1', 'm4']);
    expect(list[0]).toBe(earlier[1]);
    expect(list[1]).toBe(next[1]);
    expect(list[1].state).toBe('running');
    expect(list[2]).toBe(next[2]);
  });

  it.each([
    ['the same values in new objects', {}, {}, true],
    ['the same values in another key order', { points: [2, 0], winner: 0 }, { winner: 0, points: [2, 0] }, true],
    ['a point deep in the result', { encounters: [[[7, 3]]] }, { encounters: [[[7, 4]]] }, false],
    [
      'one more set',
      { encounters: [[[7, 3]]] },
      {
        encounters: [
          [
            [7, 3],
            [5, 7],
          ],
        ],
      },
      false,
    ],
    ['a field added', {}, { isLiveResult: true }, false],
    ['a field removed', { startTime: '2026-01-01T10:00:00Z' }, {}, false],
    ['a list in place of a record', { points: [2, 0] }, { points: { 0: 2, 1: 0 } }, false],
    ['null in place of a number', { winner: 0 }, { winner: null }, false],
    ['another court', { courts: ['zel:c1'] }, { courts: ['zel:c2'] }, false],
  ] as const)('compares %s', (_name, before, after, same) => {
    const earlier = [match('m1', before as Partial<Match>)];
    const next = [match('m1', after as Partial<Match>)];
    expect(reuseUnchanged(earlier, next)[0]).toBe(same ? earlier[0] : next[0]);
  });

  it('takes the new list as it is when there was none before', () => {
    const next = [match('m1')];
    expect(reuseUnchanged([], next)).toBe(next);
  });
});

describe('sameTextSources', () => {
  it.each([
    ['a new state', { state: 'running' }, 'active', true],
    ['a new result', { encounters: [[[7, 3]]] }, 'own', true],
    ['another round', { roundId: 'zel:r2' }, 'active', false],
    ['another group', { groupId: 'zel:g2' }, 'active', false],
    ['another stage', { stageId: 'zel:s2' }, 'active', false],
    ['other own courts (own courts shown)', { courts: ['zel:c2'] }, 'own', false],
    ['other own courts (active courts shown)', { courts: ['zel:c2'] }, 'active', true],
  ] as const)('%s', (_name, change, courts, same) => {
    const before = match('m1', { courts: ['zel:c1'] });
    const after = match('m1', { courts: ['zel:c1'], ...(change as Partial<Match>) });
    expect(sameTextSources(before, after, courts)).toBe(same);
  });
});
