import { afterEach, describe, expect, it } from 'vitest';

import {
  CoreError,
  EngineError,
  InvalidPouleSizeError,
  InvalidPoulesEntryCountError,
  InvalidTournamentStateError,
  LateCheckInNotPossibleError,
  NoNewRoundPossibleError,
  NotEnoughEntriesError,
  PersistenceService,
  PouleDraw,
  QualificationSeeder,
  TournamentManager,
  TournamentRepos,
  UnreachableCaseError,
  assertTournamentState,
  buildDefaultStageOptions,
  encountersEqual,
  isEncounterComplete,
  isEncounterConfirmed,
  isMatchResultComplete,
  padEncounters,
  setCountChange,
  summarizeMatchResult,
  type EncounterSets,
  type MatchConfiguration,
} from '../../dist/index.mjs';

describe('match result helpers', () => {
  const bestOfThree: MatchConfiguration = { numSets: 2, draw: false, numPoints: 7 };
  const twoSetsWithDraws: MatchConfiguration = { numSets: 2, draw: true, numPoints: 7 };
  const single: MatchConfiguration = { numSets: 1, draw: false, numPoints: 7 };

  it.each<[string, EncounterSets, boolean, MatchConfiguration, boolean]>([
    [
      'best of three won 2:0',
      [
        [7, 3],
        [7, 5],
      ],
      false,
      bestOfThree,
      true,
    ],
    [
      'best of three at 1:1',
      [
        [7, 3],
        [5, 7],
      ],
      false,
      bestOfThree,
      false,
    ],
    [
      'best of three with a third set after 2:0',
      [
        [7, 3],
        [7, 5],
        [7, 1],
      ],
      false,
      bestOfThree,
      false,
    ],
    [
      'draws on, two sets, one tied',
      [
        [5, 5],
        [7, 3],
      ],
      false,
      twoSetsWithDraws,
      true,
    ],
    ['draws on, only one set', [[5, 5]], false, twoSetsWithDraws, false],
    [
      'draws on but refused by the mode',
      [
        [5, 5],
        [7, 3],
      ],
      true,
      twoSetsWithDraws,
      false,
    ],
    ['a tie with draws off', [[5, 5]], false, single, false],
    ['a missing value', [[7, null]], false, single, false],
    ['a negative value', [[7, -1]], false, single, false],
  ])('isEncounterComplete: %s', (_, sets, noDraw, configuration, complete) => {
    expect(isEncounterComplete(sets, noDraw, configuration)).toBe(complete);
  });

  it('a match is complete with one complete encounter per configuration', () => {
    const options = { matchConfigurations: [single, bestOfThree] };
    expect(
      isMatchResultComplete(
        [
          [[7, 3]],
          [
            [7, 1],
            [7, 2],
          ],
        ],
        false,
        options,
      ),
    ).toBe(true);
    expect(isMatchResultComplete([[[7, 3]]], false, options)).toBe(false);
    expect(
      isMatchResultComplete(
        [
          [[7, 3]],
          [
            [7, 1],
            [2, 7],
          ],
        ],
        false,
        options,
      ),
    ).toBe(false);
  });

  it.each<[string, EncounterSets[], [number | null, number | null]]>([
    ['no encounters', [], [null, null]],
    ['one quick set', [[[7, 3]]], [7, 3]],
    [
      'one encounter of sets',
      [
        [
          [7, 3],
          [2, 7],
          [7, 6],
        ],
      ],
      [2, 1],
    ],
    [
      'two encounters won 2:1 and 1:2',
      [
        [
          [7, 3],
          [2, 7],
          [7, 6],
        ],
        [
          [7, 3],
          [2, 7],
          [6, 7],
        ],
      ],
      [1, 1],
    ],
    ['a drawn encounter counts for both', [[[7, 3]], [[5, 5]], [[1, 7]]], [2, 2]],
    [
      'incomplete sets are ignored',
      [
        [
          [7, 3],
          [null, 7],
        ],
      ],
      [1, 0],
    ],
  ])('summarizeMatchResult: %s', (_, encounters, summary) => {
    expect(summarizeMatchResult(encounters)).toEqual(summary);
  });

  it.each<[string, EncounterSets, MatchConfiguration, number]>([
    ['best of three, one row', [[7, 3]], bestOfThree, 1],
    [
      'best of three, won 2:0',
      [
        [7, 3],
        [7, 5],
      ],
      bestOfThree,
      0,
    ],
    [
      'best of three, a third row after 2:0',
      [
        [7, 3],
        [7, 5],
        [7, 1],
      ],
      bestOfThree,
      -1,
    ],
    [
      'best of three, an empty third row after 2:0',
      [
        [7, 3],
        [7, 5],
        [null, null],
      ],
      bestOfThree,
      0,
    ],
    [
      'best of three, 1:1',
      [
        [7, 3],
        [5, 7],
      ],
      bestOfThree,
      1,
    ],
    [
      'a row being typed',
      [
        [7, 3],
        [7, null],
      ],
      bestOfThree,
      0,
    ],
    [
      'a row that is not a number',
      [
        [7, 3],
        ['x' as never, 2],
      ],
      bestOfThree,
      0,
    ],
    ['draws on below the set count', [[5, 5]], twoSetsWithDraws, 1],
    [
      'draws on above the set count',
      [
        [5, 5],
        [7, 3],
        [1, 1],
      ],
      twoSetsWithDraws,
      -1,
    ],
    [
      'draws on at the set count',
      [
        [5, 5],
        [7, 3],
      ],
      twoSetsWithDraws,
      0,
    ],
  ])('setCountChange: %s', (_, sets, configuration, change) => {
    expect(setCountChange(sets, configuration)).toBe(change);
  });

  it('pads, compares and judges confirmations', () => {
    const options = { matchConfigurations: [single, bestOfThree] };
    expect(padEncounters([[[7, 3]]], options)).toEqual([
      [[7, 3]],
      [
        [null, null],
        [null, null],
      ],
    ]);
    expect(encountersEqual([[7, 3]], [[7, 3]])).toBe(true);
    expect(
      encountersEqual(
        [[7, 3]],
        [
          [7, 3],
          [1, 7],
        ],
      ),
    ).toBe(false);
    expect(encountersEqual([[7, 3]], [[7, 4]])).toBe(false);
    const match = { entries: ['a', ['p1', 'p2']], confirmations: [['a', 'p2'], ['a']] };
    expect(isEncounterConfirmed(match, 0)).toBe(true);
    expect(isEncounterConfirmed(match, 1)).toBe(false);
    expect(isEncounterConfirmed({ entries: ['a', null], confirmations: [['a']] }, 0)).toBe(false);
  });
});

describe('engine errors', () => {
  const translator = {
    instant: (key: string, params?: Record<string, unknown>) => `${key}|${JSON.stringify(params)}`,
  };

  it.each<[CoreError, string, string, Record<string, unknown>]>([
    [
      new InvalidTournamentStateError('planned'),
      'InvalidTournamentStateError',
      'INVALID_TOURNAMENT_STATE',
      { state: 'planned' },
    ],
    [
      new LateCheckInNotPossibleError(),
      'LateCheckInNotPossibleError',
      'LATE_CHECK_IN_NOT_POSSIBLE',
      { message: 'Check-in is not possible anymore' },
    ],
    [
      new NotEnoughEntriesError({ name: 'Singles', shortName: 'S' }),
      'NotEnoughEntriesError',
      'NOT_ENOUGH_ENTRIES',
      { disciplineName: 'Singles', disciplineShortName: 'S' },
    ],
    [new NoNewRoundPossibleError(), 'NoNewRoundPossibleError', 'NO_NEW_ROUND_POSSIBLE', {}],
    [new InvalidPouleSizeError('B', 2), 'InvalidPouleSizeError', 'INVALID_POULE_SIZE', { pouleName: 'B', count: 2 }],
    [new InvalidPoulesEntryCountError(5), 'InvalidPoulesEntryCountError', 'INVALID_POULES_ENTRY_COUNT', { count: 5 }],
  ])('%s carries its key and details', (error, name, key, details) => {
    expect(error).toBeInstanceOf(CoreError);
    expect(error).toBeInstanceOf(EngineError);
    expect(error.name).toBe(name);
    expect(error.message).toBe(`ZEL_CORE-ERROR-${key}`);
    expect(error.details).toEqual(details);
    expect(error.toString()).toBe(`ZEL_CORE-ERROR-${key} (${JSON.stringify(details)})`);
    expect(error.translatedMessage(translator)).toBe(`ZEL_CORE-ERROR-${key}|${JSON.stringify(details)}`);
  });

  it('raises an unreachable case and checks tournament states', () => {
    const error = new UnreachableCaseError({ kind: 'ladder' });
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toBeInstanceOf(CoreError);
    expect(error.name).toBe('UnreachableCaseError');
    expect(error.message).toBe('Unreachable case: {"kind":"ladder"}');
    expect(() => assertTournamentState('running', 'planned', 'running')).not.toThrow();
    expect(() => assertTournamentState('finished', 'planned', 'running')).toThrowError(InvalidTournamentStateError);
  });
});

describe('engine errors across the module boundary', () => {
  const T = 'zel:errorsFacade01';
  let repos: TournamentRepos | undefined;
  let service: PersistenceService | undefined;
  afterEach(() => {
    service?.destroy();
    repos?.destroy();
    repos = service = undefined;
  });
  const manager = () => {
    repos = new TournamentRepos(T);
    service = new PersistenceService(repos, { manualMode: true });
    return new TournamentManager(T, service);
  };
  const caught = (run: () => unknown): unknown => {
    try {
      run();
    } catch (error) {
      return error;
    }
    throw new Error('nothing was thrown');
  };

  it('arrives as the JavaScript class of the same name with the key and the details', async () => {
    const m = manager();
    await m.createTournament('table_soccer', { name: 'Cup' });
    const refused = await m.addPreRegistration([], 'd1').catch((error: unknown) => error);
    expect(refused).toBeInstanceOf(InvalidTournamentStateError);
    expect(refused).toBeInstanceOf(CoreError);
    expect(refused).toMatchObject({
      name: 'InvalidTournamentStateError',
      message: 'ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE',
      details: { state: 'planned' },
    });

    const discipline = await m.addDisciplineWithStage(
      'Singles',
      'S',
      'Qualification',
      'single',
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    const stages = service!.reader.stagesByDiscipline(discipline._id) as Array<{ _id: string }>;
    const tooFew = caught(() => m.checkPrerequisitesForNextStage(stages[0]._id));
    expect(tooFew).toBeInstanceOf(NotEnoughEntriesError);
    expect(tooFew).toMatchObject({
      message: 'ZEL_CORE-ERROR-NOT_ENOUGH_ENTRIES',
      details: { disciplineName: 'Singles', disciplineShortName: 'S' },
    });

    const unsplittable = caught(() => PouleDraw.snakeDistribution(['a', 'b', 'c', 'd', 'e']));
    expect(unsplittable).toBeInstanceOf(InvalidPoulesEntryCountError);
    expect(unsplittable).toMatchObject({ message: 'ZEL_CORE-ERROR-INVALID_POULES_ENTRY_COUNT', details: { count: 5 } });

    const seeder = new QualificationSeeder(service!.reader, stages[0]._id);
    const unknownRule = caught(() =>
      seeder.getSeed({
        name: 'KO',
        mode: 'elimination',
        options: {},
        createTeams: false,
        entrySeedingMode: 'ladder' as never,
        source: {},
      }),
    );
    expect(unknownRule).toBeInstanceOf(UnreachableCaseError);
    expect((unknownRule as Error).message).toBe('Unreachable case: "ladder"');
  });
});
