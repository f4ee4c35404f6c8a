import { describe, expect, it } from 'vitest';

import { WhistService } from '../../dist/index.mjs';

describe('WhistService', () => {
  it('draws the schedule for 4 players', () => {
    expect(WhistService.calculateWhist(['p1', 'p2', 'p3', 'p4'])).toEqual([
      [
        [
          ['p1', 'p2'],
          ['p3', 'p4'],
        ],
      ],
      [
        [
          ['p1', 'p3'],
          ['p4', 'p2'],
        ],
      ],
      [
        [
          ['p1', 'p4'],
          ['p2', 'p3'],
        ],
      ],
    ]);
  });

  it('gives 101 players 101 rounds of 25 matches', () => {
    const players = Array.from({ length: 101 }, (_, i) => `p${i}`);
    const rounds = WhistService.calculateWhist(players);
    expect(rounds).toHaveLength(101);
    for (const round of rounds) expect(round).toHaveLength(25);
  });

  it('throws for a count without a schedule and refuses it at check-in', () => {
    const players = Array.from({ length: 100 }, (_, i) => `p${i}`);
    expect(() => WhistService.calculateWhist(players)).toThrow('no Whist schedule found');
    expect(WhistService.isCheckInValid('monster_dyp', players)).toBe(false);
    expect(WhistService.isCheckInValid('monster_dyp', players.slice(0, 97))).toBe(true);
    expect(WhistService.schedule(100)).toBeNull();
    expect(WhistService.schedule(5)).toEqual({ type: 'cyclical', table: [2, 3, 4, 1] });
    expect(WhistService.scheduleCounts()).toHaveLength(49);
  });
});
