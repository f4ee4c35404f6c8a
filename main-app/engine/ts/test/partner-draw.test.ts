import { afterEach, describe, expect, it } from 'vitest';

import {
  DrawHistory,
  DrawRating,
  LastOneStandingDraw,
  LastOneStandingMode,
  MonsterDypDraw,
  MonsterDypLateCheckIn,
  MonsterDypMode,
  MonsterDypPreDraw,
  TeamDraw,
  fillRunningRound,
} from '../../dist/index.mjs';
import type { DrawMode, DrawRound, DrawRounds, WinnerMatrix } from '../../dist/index.mjs';
import { TestRandom, fingerprint, numberedIds, resultsFor, roundText } from './draw-fixtures';

const ids = (text: string) => text.split(' ');
const plain = (n: number) => numberedIds(n, '', 1);
const roundOf = (text: string): DrawRound => ids(text).map((m) => m.split('-'));
/** "1,2-3,4 5": teams of player lists. */
const teamRoundOf = (text: string): DrawRound => ids(text).map((m) => m.split('-').map((t) => t.split(',')));

const live: DrawMode[] = [];
function track<M extends DrawMode>(mode: M): M {
  live.push(mode);
  return mode;
}
afterEach(() => {
  for (const mode of live.splice(0)) mode.destroy();
});

describe('first rounds of drawn teams', () => {
  it.each([
    [8, 2, false, '1,5-3,7 2,6-4,8'],
    [9, 2, false, '1,5-3,7 2,6-4,8 9'],
    [7, 3, true, '1,5,7-2,6 3-4'],
  ])('%i players in teams of %i (flexible %s)', (count, teamSize, flexible, expected) => {
    expect(roundText(TeamDraw.firstRound(plain(count), teamSize, flexible))).toBe(expected);
  });

  it('deals the teams and pairs them through the monster dyp mode', async () => {
    const mode = track(new MonsterDypMode());
    expect((await mode.newRound(plain(8), [], [], { numPlayersPerTeam: 2 }, 'monster_dyp')).map(roundText)).toEqual([
      '1,5-3,7 2,6-4,8',
    ]);
    expect((await mode.newRound(plain(9), [], [], { numPlayersPerTeam: 2 }, 'monster_dyp')).map(roundText)).toEqual([
      '1,5-3,7 2,6-4,8 9',
    ]);
    // preventByes with seven players in teams of up to three: the bye-free split.
    expect(TeamDraw.canDrawWithoutByes(7, 3)).toBe(true);
    expect(TeamDraw.createTeamsFromPlayerList(plain(7), 3, true)).toEqual([['1', '5', '7'], ['2', '6'], ['3'], ['4']]);
    const noByes = await mode.newRound(plain(7), [], [], { numPlayersPerTeam: 3, preventByes: true }, 'monster_dyp');
    expect(noByes.map(roundText)).toEqual(['1,5,7-2,6 3-4']);
  });

  it('draws with byes when no bye-free split exists', async () => {
    expect(TeamDraw.canDrawWithoutByes(3, 2)).toBe(false);
    expect(TeamDraw.canDrawWithoutByes(0, 2)).toBe(true);
    const mode = track(new MonsterDypMode());
    const options = { numPlayersPerTeam: 2 };
    // Three players in teams of two: no bye-free split, so the draw is the one with byes (all three rest).
    const [withByes] = await mode.newRound(plain(3), [], [], { ...options, preventByes: true }, 'monster_dyp');
    expect(withByes).toEqual([[['1', '2', '3']]]);
    expect(withByes).toEqual((await mode.newRound(plain(3), [], [], options, 'monster_dyp'))[0]);
    // Five players can be split bye-free (2 + 3), and are with preventByes.
    const [five] = await mode.newRound(plain(5), [], [], { ...options, preventByes: true }, 'monster_dyp');
    expect(roundText(five)).toBe('1,3-2,4,5');
  });
});

describe('monster dyp with few players', () => {
  it('plays one against one with a bye for the third player', async () => {
    expect(roundText(MonsterDypDraw.calculateMonsterDypRound(ids('a b c'), [], 1))).toBe('b-c a');
    const one = [MonsterDypDraw.createOneOnOneRound(ids('a b c'), 0)];
    expect(roundText(MonsterDypDraw.calculateMonsterDypRound(ids('a b c'), one, 1))).toBe('c-a b');
    expect(MonsterDypDraw.calculateMonsterDypRound(ids('a'), [])).toEqual([]);
    // last_one_standing over monster dyp players draws the same round.
    const mode = track(new LastOneStandingMode({ seed: 1 }));
    expect((await mode.newRound(ids('a b c'), [], [], {}, 'monster_dyp')).map(roundText)).toEqual(['b-c a']);
  });
});

describe('ratings', () => {
  // Round 0: {1,2} beat {3,4}; 5 rested.
  const r0 = teamRoundOf('1,2-3,4 5');
  const history = new DrawHistory(plain(5), [r0], [[0]], 2);

  it('rates meetings, kept teams, repeated partners and fairness', () => {
    expect(history.partnered('1', '2')).toBe(1);
    expect(DrawRating.getAgainstRating(history, teamRoundOf('1,3-2,4')[0])).toBe(50);
    expect(DrawRating.getTeamRating(r0, ['1', '2'])).toBe(50);
    expect(DrawRating.getTeamRating(r0, ['1', '3'])).toBe(0);
    expect(DrawRating.getTeamRating(null, ['1', '2'])).toBe(0);
    expect(DrawRating.getMatchRating(history, r0, r0[0])).toBe(25 * 4 + 50 + 50);
    expect(
      DrawRating.getRoundRating(
        history,
        [
          ['1', '2'],
          ['3', '4'],
        ],
        r0,
      ),
    ).toBe(25 * 4 + 50 + 50);
    expect(
      DrawRating.countRepeatedPartnerPairs(history, [
        ['1', '2'],
        ['3', '5'],
      ]),
    ).toBe(1);
    expect(DrawRating.getFairnessForMatch(['1', '2', '3', '4'], plain(5))).toBe(4);
    expect(
      DrawRating.getFairnessForRound(
        [
          ['1', '2'],
          ['3', '4'],
        ],
        plain(5),
      ),
    ).toBe(4);
    expect(DrawRating.getMatchSimilarityScore(r0[0], teamRoundOf('1,3-2,5')[0])).toBe(3);
    expect(DrawRating.getMatchToRoundSimilarityScore(r0[0], teamRoundOf('1,3-2,4 5'))).toBe(4);
  });

  it('penalises a second bye in a row and playing less than the mean', () => {
    expect(TeamDraw.calculateByePenalty(['5'], history, 2)).toBeCloseTo(10000 + 1000 + 3 * 0.8, 10);
    expect(TeamDraw.calculateByePenalty([], history, 2)).toBe(0);
    expect(MonsterDypPreDraw.selectByeCandidates(plain(5), 1, history, plain(5), 2, 2, 4)).not.toContain('5');
  });

  it('repairs repeated partners and pairs teams that have not met', () => {
    const h = new DrawHistory(plain(4), [teamRoundOf('1,2-3,4')], [[0]], 2);
    const repaired = TeamDraw.repairRepeatedPartnerPairs(
      [
        ['1', '2'],
        ['3', '4'],
      ],
      h,
    );
    expect(DrawRating.countRepeatedPartnerPairs(h, repaired)).toBe(0);
    const h1 = new DrawHistory(ids('a b c d'), [roundOf('a-b c-d')], [[0, 0]]);
    const teams = TeamDraw.optimizeMatchPairings([['a'], ['b'], ['c'], ['d']], h1);
    expect(roundText(TeamDraw.createMatches(teams))).toBe('a-c b-d');
  });
});

describe('last one standing', () => {
  it('pairs the first half with the second, then lets the right entry rest', () => {
    expect(roundText(LastOneStandingDraw.createFirstRound(ids('A B C D E')))).toBe('A-C B-D E');
    const one = [roundOf('A-C B-D E')];
    const r1 = LastOneStandingDraw.calculateTeamModeRound(ids('A B C D E'), one, 3);
    expect(r1.at(-1)).toEqual(['D']);
    const history = new DrawHistory(ids('A B C D E'), one);
    for (const m of r1.slice(0, -1)) expect(history.against(m[0] as string, m[1] as string)).toBe(0);
    // E has not played yet and must play; D, the lowest ranked of the rest, comes last.
    expect(LastOneStandingDraw.getTeamsForRound(ids('A B C D E'), history)).toEqual(ids('E A B C D'));
    // Everybody had one bye: the one whose bye lies furthest back rests... after five rounds it is E.
    const five = ['A-B C-D E', 'A-C B-E D', 'A-D B-E C', 'A-E C-D B', 'B-C D-E A'].map(roundOf);
    expect(LastOneStandingDraw.calculateTeamModeRound(ids('A B C D E'), five, 3).at(-1)).toEqual(['E']);
    expect(LastOneStandingDraw.getRoundRating(ids('A C B D'), history)).toBe(10);
  });

  it('starts a late entrant with the average remaining lives', () => {
    expect(MonsterDypDraw.calculateLivesOffset([3, 2, 1], 3)).toBe(-1);
    expect(MonsterDypDraw.calculateLivesOffset([3, 3, 0], 3)).toBe(0);
    const mode = track(new LastOneStandingMode());
    const rows = [
      { entryId: 'a', lives: 3 },
      { entryId: 'b', lives: 2 },
      { entryId: 'c', lives: 1 },
      { entryId: 'd', lives: 0 },
      { entryId: 'e', lives: 2, paused: true },
    ];
    expect(mode.createLateCheckInMeta(rows, { maxLostMatches: 3 })).toEqual({ maxLostMatchesOffset: -1 });
    expect(mode.filterStandings(rows).map((r) => r.entryId)).toEqual(['a', 'b', 'c']);
    expect(mode.lateCheckInEnabled(ids('a b c'), [])).toBe(true);
  });

  it('pre-draws the whole next round only once the last is complete', async () => {
    const mode = track(new LastOneStandingMode({ seed: 2 }));
    const entries = ids('A B C D E');
    const rounds = [roundOf('A-C B-D E')];
    expect(await mode.preDrawMatches(entries, [], [])).toBeNull();
    expect(await mode.preDrawMatches(entries, rounds, [[0, null, null]])).toBeNull();
    const next = await mode.preDrawMatches(entries, rounds, [[0, 1, null]]);
    expect(next?.roundIndex).toBe(1);
    expect(next?.matches).toHaveLength(3);
    expect(MonsterDypDraw.lastRoundComplete(rounds, [[0, 1, null]])).toBe(true);
  });
});

describe('monster dyp pre-draw and late check-in', () => {
  it('pre-draws a match of free players and the rest once the round is done', () => {
    const players = plain(16);
    const rounds: DrawRounds = [TeamDraw.firstRound(players, 2, false)];
    const winners: WinnerMatrix = [[0, 1, null, null]];
    const options = { numPlayersPerTeam: 2 };
    const pre = MonsterDypPreDraw.preDraw(players, rounds, winners, options, 5);
    expect(pre?.roundIndex).toBe(1);
    expect(pre?.matches).toHaveLength(1);
    const busy = new Set(rounds[0].slice(2).flatMap((m) => m.flat()));
    for (const side of pre!.matches[0]) {
      expect(side).toHaveLength(2);
      for (const p of side as string[]) expect(busy.has(p)).toBe(false);
    }
    rounds.push(pre!.matches);
    expect(MonsterDypPreDraw.getRoundState(players, rounds)).toEqual({
      runningRound: 0,
      partialRound: 1,
      nextRound: 1,
    });
    expect(MonsterDypPreDraw.playersInRound(rounds[1]).sort()).toEqual((pre!.matches[0].flat() as string[]).sort());
    const done = [[0, 1, 0, 1]];
    expect(MonsterDypPreDraw.roundComplete(rounds, done, 0)).toBe(true);
    const rest = MonsterDypPreDraw.preDraw(players, rounds, done, options, 5);
    expect(rest?.roundIndex).toBe(1);
    expect(rest?.matches).toHaveLength(3);
    expect(MonsterDypPreDraw.drawRest(players, rounds, options, 5)).toEqual(rest);
    expect(MonsterDypPreDraw.preDraw(players, rounds, done, { numRoundsPlanned: 1 }, 5)).toBeNull();
  });

  it('adds late entrants to the resting players of the running round', () => {
    const players = plain(10);
    const rounds = [TeamDraw.firstRound(players, 2, false)];
    const all = [...players, '11', '12'];
    const out = fillRunningRound(all, rounds, [[null, null]], ['11', '12'], {}, 9);
    expect(out).toHaveLength(1);
    expect(out[0].slice(0, 2)).toEqual(rounds[0].slice(0, 2));
    expect(new Set(out[0][2].flat())).toEqual(new Set(['5', '10', '11', '12']));
    expect(MonsterDypLateCheckIn.fillRunningRound(all, rounds, [[null, null]], ['11', '12'], {}, 9)).toEqual(out);
  });
});

describe('seeded draws', () => {
  it('repeat with the same seed and avoid repeated partners', () => {
    const players = plain(12);
    const first = [TeamDraw.firstRound(players, 2, false)];
    const a = TeamDraw.calculateRound(players, first, 2, false, 77);
    expect(TeamDraw.calculateRound(players, first, 2, false, 77)).toEqual(a);
    const history = new DrawHistory(players, first, [], 2);
    const combination = TeamDraw.findBestRoundCombination(history, players, first, 2, false, 77);
    expect(combination.resting).toEqual([]);
    expect(DrawRating.countRepeatedPartnerPairs(history, combination.teams)).toBe(0);
  });

  it('come from the seed a mode was created with, for its pre-draws too', async () => {
    const players = plain(16);
    const rounds: DrawRounds = [TeamDraw.firstRound(players, 2, false)];
    const winners: WinnerMatrix = [[0, 1, null, null]];
    const options = { numPlayersPerTeam: 2, preDrawMatches: true };
    const pre = await track(new MonsterDypMode({ seed: 11 })).preDrawMatches(
      players,
      rounds,
      winners,
      'monster_dyp',
      options,
    );
    expect(pre).not.toBeNull();
    expect(
      await track(new MonsterDypMode({ seed: 11 })).preDrawMatches(players, rounds, winners, 'monster_dyp', options),
    ).toEqual(pre);
    expect(MonsterDypPreDraw.preDraw(players, rounds, winners, options, 11)).toEqual(pre);
  });

  // The same six tournaments as the engine's native seeded test: one seeded
  // mode per seed, four rounds each, pinned by the same fingerprint.
  it('draw the same monster dyp rounds as the engine test of the same seeds', async () => {
    let transcript = '';
    for (let seed = 1; seed <= 6; ++seed) {
      const mode = track(new MonsterDypMode({ seed }));
      const n = 8 + seed * 3;
      const players = numberedIds(n, 'p', 0);
      const rounds: DrawRounds = [];
      const winners: WinnerMatrix = [];
      const results = new TestRandom(seed);
      for (let r = 0; r < 4; ++r) {
        const drawn = await mode.newRound(players, rounds, winners, { numPlayersPerTeam: 2 }, 'monster_dyp');
        expect(drawn).toHaveLength(1);
        const placed = drawn[0].flatMap((m) => m.flat());
        expect(new Set(placed).size).toBe(n);
        expect(placed).toHaveLength(n);
        transcript += roundText(drawn[0]) + '|';
        rounds.push(drawn[0]);
        winners.push(resultsFor(drawn[0], results, 0));
      }
    }
    expect(fingerprint(transcript)).toBe(3673694637);
  });
});

describe('errors', () => {
  it.each([
    [
      'monster dyp',
      () => track(new MonsterDypMode()).initializeFromSeed([]),
      'Initialize from seed not supported for monster dyp',
    ],
    [
      'last one standing',
      () => track(new LastOneStandingMode()).initializeFromSeed([]),
      'Initialize from seed not supported for last one standing',
    ],
    ['a team size of 0', () => TeamDraw.firstRound(plain(4), 0, false), 'teamSize must be from 1 to 64'],
    [
      'a huge team size option',
      () => MonsterDypPreDraw.preDraw(plain(4), [], [], { numPlayersPerTeam: 1e12 }),
      'numPlayersPerTeam must be from 1 to 64',
    ],
    [
      'a negative round index',
      () => MonsterDypDraw.createOneOnOneRound(ids('a b c'), -1),
      'roundIndex must be from 0 to 1000000000',
    ],
    [
      'a seed out of range',
      () => TeamDraw.calculateRound(plain(4), [], 2, false, -1),
      'seed must be from 0 to 4294967295',
    ],
    ['a player twice', () => TeamDraw.calculateRound(ids('a b a c'), [], 2, false), 'players lists an id twice: a'],
    [
      'a history without entries',
      () => DrawRating.countRepeatedPartnerPairs({ toArgs: () => null } as unknown as DrawHistory, []),
      'history must be {entries, rounds, winners, playersPerTeam}',
    ],
  ])('%s', (_what, run, message) => {
    expect(run).toThrow(message);
  });
});
