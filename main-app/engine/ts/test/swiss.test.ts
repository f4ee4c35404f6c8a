import { afterEach, describe, expect, it } from 'vitest';

import {
  DrawHistory,
  PersistenceService,
  SwissDebugInfo,
  SwissMode,
  SwissPairing,
  SwissPreDraw,
  TournamentManager,
  TournamentReader,
  TournamentRepos,
  buildDefaultStageOptions,
  dutchDeviation,
  dutchScoreGroups,
  findMatching,
} from '../../dist/index.mjs';
import type { DrawRound, DrawRounds, PairingStyle, WinnerMatrix } from '../../dist/index.mjs';
import { TestRandom, fingerprint, numberedIds, resultsFor, roundText } from './draw-fixtures';

const ids = (text: string) => text.split(' ');
/** "A-B C-D E" as a round of entry ids. */
const roundOf = (text: string): DrawRound => ids(text).map((m) => m.split('-'));
/** Entries by points, best first (ties keep their order). */
function ranked(entries: string[], rounds: DrawRounds, winners: WinnerMatrix): string[] {
  const history = new DrawHistory(entries, rounds, winners);
  return [...entries].sort((a, b) => history.pointsOf(b) - history.pointsOf(a));
}

const modes: SwissMode[] = [];
function swissMode(): SwissMode {
  const mode = new SwissMode();
  modes.push(mode);
  return mode;
}
afterEach(() => {
  for (const mode of modes.splice(0)) mode.destroy();
});

describe('swiss first round', () => {
  it.each([
    ['dutch', '1-4 2-5 3-6 7'],
    ['monrad', '1-2 3-4 5-6 7'],
  ] as Array<[PairingStyle, string]>)('pairs seven entries %s style', async (style, expected) => {
    const entries = ids('1 2 3 4 5 6 7');
    expect(roundText(SwissPairing.firstRound(entries, style))).toBe(expected);
    const drawn = await swissMode().newRound(entries, [], [], { pairingStyle: style });
    expect(drawn.map(roundText)).toEqual([expected]);
  });

  it('refuses seeds and answers the mode flags', () => {
    const mode = swissMode();
    expect(() => mode.initializeFromSeed([['a', 'b']])).toThrow('Initialize from seed not supported for swiss system');
    expect(mode.getConfig()).toMatchObject({ supportsPairingStyle: true, supportsPreDraw: true, drawAllowed: true });
    expect(SwissMode.defaultStyle).toBe('monrad');
    expect(SwissMode.resolveStyle({})).toBe('monrad');
    expect(SwissMode.resolveStyle({ pairingStyle: 'dutch' })).toBe('dutch');
  });
});

describe('swiss pairing over earlier rounds', () => {
  it('pairs equal scores without a rematch in both styles', () => {
    const entries = ids('A B C D E F G H');
    const rounds = [roundOf('A-B C-D E-F G-H')];
    const winners = [[0, 0, 0, 0]];
    const order = ranked(entries, rounds, winners);
    expect(order).toEqual(ids('A C E G B D F H'));
    const monrad = SwissPairing.calculateSwissSystem(order, rounds, winners, { style: 'monrad', allEntries: order });
    const dutch = SwissPairing.calculateSwissSystem(order, rounds, winners, { style: 'dutch', allEntries: order });
    expect(roundText(monrad)).toBe('A-C E-G B-D F-H');
    expect(roundText(dutch)).toBe('A-E C-G B-F D-H');
  });

  it('gives the bye to the lowest ranked entry without one, and when all had one to the fewest byes', () => {
    const five = SwissPairing.calculateSwissSystem(ids('A C E B D'), [roundOf('A-B C-D E')], [[0, 0]], {
      allEntries: ids('A C E B D'),
    });
    expect(five.at(-1)).toEqual(['D']);
    // Round 0 gave everyone a bye, E also sat out round 1: the strict passes are skipped.
    const rounds = [roundOf('A B C D E'), roundOf('A-B C-D E')];
    const order = ids('A C E B D');
    expect(SwissPairing.getEntriesWithNoByes(order, rounds)).toEqual([]);
    expect(SwissPairing.createByeOrders({ entries: order, rounds, winners: [[], [0, 0]] })).toEqual({
      strict: [],
      nonStrict: ids('D B C A E'),
    });
    const round = SwissPairing.calculateSwissSystem(order, rounds, [[], [0, 0]], { allEntries: order });
    expect(round).toHaveLength(3);
    expect(round.at(-1)).toEqual(['D']);
    expect(() => SwissPairing.isCompleteRound(order, round)).not.toThrow();
  });

  it('answers an empty round when no rematch-free pairing exists, and the mode says so too', async () => {
    const entries = ids('A B C D');
    const rounds = [roundOf('A-B C-D'), roundOf('A-C B-D'), roundOf('A-D B-C')];
    const winners = [
      [0, 0],
      [0, 0],
      [0, 0],
    ];
    expect(SwissPairing.calculateSwissSystem(entries, rounds, winners, { allEntries: entries })).toEqual([]);
    expect(SwissPairing.completeMatching(entries, new DrawHistory(entries, rounds, winners))).toBeNull();
    expect(await swissMode().newRound(entries, rounds, winners)).toEqual([[]]);
  });

  it('reports rounds that place an entry twice or miss one', () => {
    const entries = ids('A B C D');
    expect(() => SwissPairing.isCompleteRound(entries, roundOf('A-B A-C D'))).toThrow(
      'swiss matching bug: entry placed twice within one round',
    );
    expect(() => SwissPairing.isCompleteRound(entries, roundOf('A-B C'))).toThrow(
      'swiss matching bug: round covers 3 of 4 entries',
    );
  });

  it('sorts matches by standings and finds forced byes', () => {
    expect(roundText(SwissPairing.sortMatchesByStandings(roundOf('E D-C A-B'), ids('A B C D E')))).toBe('A-B D-C E');
    const context = { entries: ids('A B C D E'), rounds: [roundOf('A-B C-D E')], winners: [[0, 0]] };
    // E had the bye: forcing it on E again still pairs the others without a rematch.
    const forced = SwissPairing.probeForcedBye(context, 'E', 2);
    expect(forced).not.toBe('infeasible');
    if (typeof forced !== 'string') expect(forced.bye).toBe('E');
    // A bye for B at window 0 leaves D (no point) without an equal partner.
    expect(SwissPairing.probeForcedBye(context, 'B', 0)).toBe('infeasible');
    expect(() => SwissPairing.probeForcedBye(context, 'Z', 0)).toThrow('byeEntry must be one of the entries');
    const preferred = SwissPairing.searchWithByePreference(context, ['D'], 4, true);
    expect(typeof preferred === 'string' ? preferred : preferred.bye).toBe('D');
  });

  it('swaps pairs towards equal scores and stops at a refused swap', () => {
    const square = (a: number, b: number) => (a - b) * (a - b);
    const all = () => true;
    expect(
      SwissPairing.improveStandingsCloseness(
        [
          [0, 3],
          [1, 2],
        ],
        all,
        [4, 4, 0, 0],
        undefined,
        square,
      ),
    ).toEqual([
      [0, 1],
      [3, 2],
    ]);
    const seen: Array<Array<[number, number]>> = [];
    const refused = SwissPairing.improveStandingsCloseness(
      [
        [0, 3],
        [1, 2],
      ],
      all,
      [4, 4, 0, 0],
      (pairs) => {
        seen.push(pairs);
        return false;
      },
      square,
    );
    expect(refused).toEqual([
      [0, 3],
      [1, 2],
    ]);
    expect(seen).toEqual([
      [
        [0, 1],
        [3, 2],
      ],
    ]);
  });
});

describe('findMatching', () => {
  const anyPair = () => true;

  it('pairs everyone, gives one bye for an odd count and honours the bye candidates', () => {
    const result = findMatching(['a', 'b', 'c', 'd', 'e'], anyPair);
    if (typeof result === 'string') throw new Error(result);
    expect(result.matching).toHaveLength(2);
    expect(new Set([...result.matching.flat(), result.bye]).size).toBe(5);
    const restricted = findMatching([1, 2, 3], anyPair, { byeCandidates: [3] });
    expect(typeof restricted !== 'string' && restricted.bye).toBe(3);
    expect(findMatching([1, 2, 3], anyPair, { byeCandidates: [9], strictBye: true })).toBe('infeasible');
  });

  it('answers infeasible by parity and cap-exceeded when the cap ends the search', () => {
    expect(findMatching([0, 1, 2, 3, 4, 5], (a, b) => a < 3 === b < 3)).toBe('infeasible');
    expect(findMatching([0, 1, 2, 3, 4, 5, 6, 7], anyPair, { maxSteps: 5, accept: () => false })).toBe('cap-exceeded');
  });

  it('tries partners by score and backtracks when accept refuses', () => {
    const byDistance = { partnerScore: (a: number, b: number) => Math.abs(a - b) };
    const sorted = (r: ReturnType<typeof findMatching<number>>) =>
      typeof r === 'string' ? r : r.matching.map(([a, b]) => [Math.min(a, b), Math.max(a, b)]).sort();
    expect(sorted(findMatching([0, 1, 2, 3], anyPair, byDistance))).toEqual([
      [0, 1],
      [2, 3],
    ]);
    const noZeroOne = (pairs: Array<[number, number]>) =>
      !pairs.some(([a, b]) => Math.min(a, b) === 0 && Math.max(a, b) === 1);
    expect(sorted(findMatching([0, 1, 2, 3], anyPair, { ...byDistance, accept: noZeroOne }))).toEqual([
      [0, 2],
      [1, 3],
    ]);
  });

  it('raises the error of a failing accept callback unchanged', () => {
    const failure = new RangeError('accept broke');
    expect(() =>
      findMatching([0, 1, 2, 3], anyPair, {
        accept: () => {
          throw failure;
        },
      }),
    ).toThrow(failure);
    // The engine keeps working afterwards.
    expect(findMatching([0, 1], anyPair)).toEqual({ matching: [[0, 1]], bye: null });
  });
});

describe('dutch score groups', () => {
  it('completes odd blocks from the next block and measures the deviation', () => {
    const half = new Map([
      ['a', 4],
      ['b', 4],
      ['c', 4],
      ['d', 2],
      ['e', 2],
      ['f', 0],
    ]);
    const pool = [...half.keys()];
    const model = dutchScoreGroups(
      pool,
      (e) => half.get(e)!,
      (e) => pool.indexOf(e),
    );
    expect(model.poolSize).toBe(6);
    expect(model.places.get('d')).toEqual({ blockIndex: 0, rankInBlock: 3, blockSize: 4, position: 3 });
    expect(model.places.get('f')).toEqual({ blockIndex: 1, rankInBlock: 1, blockSize: 2, position: 5 });
    expect(dutchDeviation(model, 'a', 'c')).toBe(0);
    expect(dutchDeviation(model, 'a', 'b')).toBe(1);
    expect(dutchDeviation(model, 'b', 'e')).toBe(6 + 3);
    expect(() => dutchDeviation(model, 'a', 'z')).toThrow('dutchDev: entry is not part of the model pool');
  });
});

describe('swiss pre-draw', () => {
  /** Round 0 of n entries paired 1-2, 3-4, ...; the first `finished` matches won by the first side. */
  function firstRoundRunning(n: number, finished: number) {
    const entries = numberedIds(n);
    const rounds = [SwissPairing.firstRound(entries, 'monrad')];
    const winners = [rounds[0].map((m, i) => (m.length === 2 && i < finished ? 0 : null))];
    return { entries, rounds, winners };
  }

  it('pre-draws nothing for nine free entries and a match for eleven', async () => {
    const nine = firstRoundRunning(19, 4);
    expect(SwissPreDraw.getFreeEntries(nine.entries, nine.rounds, nine.winners)).toHaveLength(9);
    expect(SwissPreDraw.predrawMatch(nine.entries, nine.rounds, nine.winners)).toBeNull();
    const options = { preDrawMatches: true };
    expect(await swissMode().preDrawMatches(nine.entries, nine.rounds, nine.winners, 'single', options)).toBeNull();
    const eleven = firstRoundRunning(19, 5);
    const result = await swissMode().preDrawMatches(eleven.entries, eleven.rounds, eleven.winners, 'single', options);
    expect(result?.roundIndex).toBe(1);
    expect(result?.matches).toHaveLength(1);
  });

  it('while the first round runs a pre-drawn match needs equal scores', () => {
    const r = firstRoundRunning(12, 5);
    const order = ids('e1 e3 e5 e7 e9 e2 e4 e6 e8 e10 e11 e12');
    expect(SwissPreDraw.getPlayingMatches(order, r.rounds, r.winners)).toEqual([['e11', 'e12']]);
    expect(SwissPreDraw.predrawMatch(order, r.rounds, r.winners, 'monrad')).toEqual({
      matches: [['e1', 'e3']],
      roundIndex: 1,
    });
    expect(SwissPreDraw.predrawMatch(order, r.rounds, r.winners, 'dutch')?.matches).toEqual([['e1', 'e7']]);
  });

  it('allows a difference of up to one point while the third round runs', () => {
    const free = ids('A B C D E F G H I J');
    const history = new DrawHistory(free, [roundOf('A B C D E F G H I J'), roundOf('A')]);
    expect(SwissPreDraw.getBestMatch(free, 0.4 * 3, [], history, free)).toEqual(['A', 'B']);
    expect(SwissPreDraw.getBestMatch(free, 0.4, [], history, free)).toEqual(['B', 'C']);
  });

  it('probes the completion of the round for the bye and the running results', () => {
    const history = new DrawHistory(ids('A B C'), [roundOf('C')]);
    expect(SwissPreDraw.isRoundCompletable(['A', 'B'], ids('A B C'), [], history, 5)).toBe(false);
    expect(SwissPreDraw.isRoundCompletable(null, ids('A B C'), [], history, 5)).toBe(true);
    const met = new DrawHistory(ids('C D E F'), [roundOf('C-D')]);
    expect(SwissPreDraw.isRoundCompletable(null, ids('E F'), [['C', 'D']], met, 1)).toBe(true);
    expect(SwissPreDraw.isRoundCompletable(['E', 'F'], ids('E F'), [['C', 'D']], met, 1)).toBe(false);
  });

  it('tells complete from partial rounds and leaves the lookahead out from the last planned round on', () => {
    const entries = ids('A B C D E F');
    const full = roundOf('A-B C-D E-F');
    expect(SwissPreDraw.getLastAndCurrentRound(entries, [])).toEqual({ lastRound: -1, currentRound: -1 });
    expect(SwissPreDraw.getLastAndCurrentRound(entries, [full, roundOf('A-C')])).toEqual({
      lastRound: 0,
      currentRound: 1,
    });
    expect(SwissPreDraw.getMissingEntriesForCurrentRound(entries, [full, roundOf('A-C')])).toEqual(ids('B D E F'));
    expect(SwissMode.drawsWithLookahead(entries, [full, full, full], 5)).toBe(true);
    expect(SwissMode.drawsWithLookahead(entries, [full, full, full, full], 5)).toBe(false);
    expect(SwissMode.drawsWithLookahead(entries, [full, full, full, full])).toBe(true);
    expect(swissMode().partialRoundIndex(entries, [full, roundOf('A-C')])).toBe(1);
    expect(SwissPreDraw.roundComplete([full], [[0, 1, null]], 0)).toBe(false);
    expect(() => SwissPreDraw.roundComplete([full], [], 3)).toThrow('roundIndex must be from 0 to 0');
  });
});

describe('swiss late check-in', () => {
  it('turns the bye of the first round into a match and pairs the other newcomers', () => {
    const mode = swissMode();
    const rounds = [roundOf('A-B C-D E')];
    expect(mode.lateCheckInEnabled(ids('A B C D E'), rounds)).toBe(true);
    expect(mode.lateCheckIn(ids('A B C D E'), rounds, ids('F G H I')).map(roundText)).toEqual(['A-B C-D E-F G-H I']);
    expect(mode.lateCheckInEnabled(ids('A B C D E'), [...rounds, roundOf('A-C B-E D')])).toBe(false);
  });
});

describe('bad input', () => {
  it.each([
    ['an id twice', () => SwissPairing.firstRound(ids('A B A')), 'entries lists an id twice: A'],
    [
      'a side of numbers',
      () => SwissPreDraw.getFreeEntries(['A'], [[[1]]] as unknown as DrawRounds, []),
      'Invalid match side: expected an entry id or a list of player ids',
    ],
    [
      'a broken window',
      () => SwissPairing.probeForcedBye({ entries: ids('A B') }, 'A', 1.5),
      'Argument must be a whole number: window',
    ],
    [
      'a destroyed mode',
      () => {
        const mode = new SwissMode();
        mode.destroy();
        return mode.partialRoundIndex([], []);
      },
      'The swiss mode was destroyed',
    ],
  ])('%s gives a clear error', (_what, run, message) => {
    expect(run).toThrow(message);
  });
});

describe('a seeded swiss tournament through the facade', () => {
  // The same forty tournaments as the engine's native seeded test, drawn by the
  // swiss mode with numRoundsPlanned (lookahead until the last planned round):
  // the transcript of every round must give the fingerprint the native test pins.
  it('draws the same rounds as the engine test of the same seeds', async () => {
    let transcript = '';
    let roundsDrawn = 0;
    const mode = swissMode();
    for (let seed = 1; seed <= 40; ++seed) {
      const rnd = new TestRandom(seed);
      const n = 4 + (seed % 29);
      const planned = Math.min(n - 1, 3 + (seed % 6));
      const style: PairingStyle = seed % 2 ? 'monrad' : 'dutch';
      const drawPercent = seed % 3 === 0 ? 40 : 5;
      const entries = numberedIds(n);
      const rounds: DrawRounds = [];
      const winners: WinnerMatrix = [];
      for (let r = 0; r < planned; ++r) {
        const order = ranked(entries, rounds, winners);
        const [round] = await mode.newRound(order, rounds, winners, { pairingStyle: style, numRoundsPlanned: planned });
        if (round.length === 0) break;
        expect(round.filter((m) => m.length === 1)).toHaveLength(n % 2);
        transcript += roundText(round) + '|';
        rounds.push(round);
        winners.push(resultsFor(round, rnd, drawPercent));
        ++roundsDrawn;
      }
      transcript += '\n';
    }
    expect(roundsDrawn).toBeGreaterThan(150);
    expect(fingerprint(transcript)).toBe(1568094834);
  });
});

describe('swiss debug data of a stored group', () => {
  const open: Array<{ repos: TournamentRepos; service: PersistenceService }> = [];
  afterEach(() => {
    for (const { repos, service } of open.splice(0)) {
      service.destroy();
      repos.destroy();
    }
  });

  it('reads the fairness, the history and the pairing graph by group id through the reader', async () => {
    const T = 'zel:swissDebug1';
    const repos = new TournamentRepos(T);
    const service = new PersistenceService(repos, { manualMode: true });
    open.push({ repos, service });
    const m = new TournamentManager(T, service);
    await m.createTournament('table_soccer', { name: 'Swiss' });
    const discipline = await m.addDisciplineWithStage(
      'Singles',
      'S',
      'Qualification',
      'single',
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    const d = discipline._id as string;
    await m.prepareForCheckIn(2);
    const players = [1, 2, 3, 4].map((i) => ({
      _id: `p${i}`,
      type: 'player' as const,
      firstName: 'P',
      lastName: `${i}`,
    }));
    await m.addEntriesToDiscipline(players, d);
    const [stage] = service.reader.stagesByDiscipline(d) as Array<{ _id: string }>;
    await m.startStages([stage._id]);
    const [group] = service.reader.groupsByStage(stage._id) as Array<{ _id: string }>;
    const matches = service.reader.matchesByGroup(group._id) as Array<{ _id: string; entries: string[] }>;
    expect(matches).toHaveLength(2);
    await m.saveMatchResult(matches[0]._id, [[[7, 2]]], true);

    const debug = new SwissDebugInfo(service.reader);
    const [round0] = debug.getSwissFairnessRounds(group._id);
    expect(round0.roundIndex).toBe(0);
    expect(round0.matches.map((x) => [x.entryA.id, x.entryB?.id, x.pointsDiff]).sort()).toEqual(
      matches.map((x) => [x.entries[0], x.entries[1], 0]).sort(),
    );
    expect(round0.maxDiff).toBe(0);
    const [winner, loser] = matches[0].entries;
    const context = debug.getContext(group._id);
    expect(context.points[winner]).toBe(1);
    expect(context.points[loser]).toBe(0);
    expect(context.againstMatrix[winner][loser]).toBe(1);
    const graph = debug.getSwissSigmaData(group._id);
    expect(graph.nodes.map((n) => n.id).sort()).toEqual(['p1', 'p2', 'p3', 'p4']);
    expect(graph.nodes.every((n) => n.label.length > 0 && n.size === 24 && n.color === '#e16f3d')).toBe(true);
    // Four entries, two pairs met: four open edges.
    expect(graph.edges).toHaveLength(4);
    expect(graph.edges.some((e) => e.source === winner && e.target === loser)).toBe(false);
    expect(() => debug.getContext('no-such-group')).toThrow('Group not found: no-such-group');
    // A bare store without its engine instance has no debug data.
    const bare = new TournamentRepos('zel:swissDebug2');
    try {
      expect(() => new SwissDebugInfo(new TournamentReader(bare)).getContext(group._id)).toThrow(
        'No PersistenceService for this store: call persistence.create first',
      );
    } finally {
      bare.destroy();
    }
  });
});
