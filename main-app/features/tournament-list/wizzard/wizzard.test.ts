import { describe, expect, it, vi } from 'vitest';

import { AppLogger, type LogObject, type TournamentReader } from '@zel/engine';

import { ravkBeforeEliminationHook, ravkBeforePreliminaryHook, RAVK_SETTINGS_URL } from './ravk-challenger';
import {
  calculateMaxNumEntries,
  convertRAVKTypeToEntryType,
  extractValuesFromDiscipline,
  extractValuesFromForm,
  generateDisciplineName,
} from './series-wizard-helpers';
import { WizzardService } from './wizzard.service';

const warnings: string[] = [];
AppLogger.attachTransport((record: LogObject) => {
  if (record._meta.logLevelName === 'WARN') warnings.push(String(record['0']));
});

/** A reader answering the few queries the hooks ask. */
function reader(entries: number, wins: number[] = []): TournamentReader {
  const ids = Array.from({ length: entries }, (_, i) => 'e' + i);
  return {
    disciplineIdsByStage: vi.fn(() => ['d1']),
    entriesByDisciplines: vi.fn(() => ids.map((_id) => ({ _id }))),
    entryIdsByDisciplineAndStage: vi.fn(() => ids),
    // Two groups, to show that rows of every group count.
    standingsByStage: vi.fn(() => [
      wins.slice(0, Math.ceil(wins.length / 2)).map((matchesWon) => ({ matchesWon })),
      wins.slice(Math.ceil(wins.length / 2)).map((matchesWon) => ({ matchesWon })),
    ]),
  } as unknown as TournamentReader;
}

describe('calculateMaxNumEntries', () => {
  it.each([
    [1, 2, 12],
    [1, 8, 48],
    [1, 9, 50],
    [1, 10, 55],
    [1, 11, 61],
    [2, 8, 32],
    [2, 5, 20],
    [2, 100, 32],
  ])('%i disciplines on %i courts allow %i entries', (disciplines, courts, limit) => {
    expect(calculateMaxNumEntries(disciplines, courts)).toBe(limit);
  });
});

describe('discipline names and values', () => {
  it.each([
    ['open', '-', 'byp', 'Offenes Doppel', 'OD'],
    ['men', 'junior', 'single', 'Herren Junioren Einzel', 'HJE'],
    ['women', 'wheelchair', 'byp', 'Damen Rollstuhl Doppel', 'DRD'],
    ['mixed', '-', 'single', 'Mixed', 'MIX'],
    ['mixed', 'senior', 'byp', 'Senioren Mixed', 'SM'],
    ['open', 'senior', 'single', 'Offenes Senioren Einzel', 'OSE'],
  ])('%s / %s / %s is %s (%s)', (gender, category, entryType, name, shortName) => {
    expect(generateDisciplineName(gender, category, entryType)).toEqual({ name, shortName });
  });

  it.each([
    ['-', 'single', 'open', { playerCategoryRestriction: [], requiredPlayerCategories: [], entryType: 'single' }],
    [
      'junior',
      'byp',
      'men',
      { playerCategoryRestriction: ['men', 'junior'], requiredPlayerCategories: [], entryType: 'byp' },
    ],
    [
      'senior',
      'single',
      'mixed',
      { playerCategoryRestriction: ['senior'], requiredPlayerCategories: ['men', 'women'], entryType: 'byp' },
    ],
  ])('stores %s / %s / %s as %j, and reads it back', (category, entryType, gender, fields) => {
    const values = extractValuesFromForm(category, entryType, gender, 'normal');
    expect(values).toEqual({ rules: 'normal', ...fields });
    const back = extractValuesFromDiscipline(values);
    expect(back).toEqual({
      division: category,
      gender,
      gameRules: 'normal',
      entryType: gender === 'mixed' ? 'byp' : entryType,
    });
  });

  it('reads classic rules and unknown entry types', () => {
    expect(extractValuesFromForm('-', 'byp', 'open', 'classic').rules).toBe('classic');
    expect(extractValuesFromDiscipline({ rules: 'classic', entryType: 'team_name' })).toEqual({
      division: '-',
      gender: 'open',
      gameRules: 'classic',
      entryType: 'byp',
    });
    expect(convertRAVKTypeToEntryType('single')).toBe('single');
    expect(convertRAVKTypeToEntryType('monster_dyp')).toBe('byp');
  });
});

describe('challenger hooks', () => {
  it.each([
    [8, { mode: 'round_robin', options: { preDrawMatches: false } }],
    [
      9,
      {
        mode: 'swiss',
        options: { preDrawMatches: true, numRoundsPlanned: 4, minPlannedRounds: 4, maxPlannedRounds: 5 },
      },
    ],
    [
      16,
      {
        mode: 'swiss',
        options: { preDrawMatches: true, numRoundsPlanned: 4, minPlannedRounds: 4, maxPlannedRounds: 5 },
      },
    ],
    [
      17,
      {
        mode: 'swiss',
        options: { preDrawMatches: true, numRoundsPlanned: 5, minPlannedRounds: 5, maxPlannedRounds: 6 },
      },
    ],
    [
      25,
      {
        mode: 'swiss',
        options: { preDrawMatches: true, numRoundsPlanned: 6, minPlannedRounds: 6, maxPlannedRounds: 6 },
      },
    ],
  ])('before the preliminary stage with %i entries', (entries, expected) => {
    const result = ravkBeforePreliminaryHook(reader(entries), 's1');
    expect(result.mode).toBe(expected.mode);
    expect(result.options).toMatchObject(expected.options);
    expect(result.skipGroupCreation).toBe(true);
    if (expected.mode === 'round_robin') {
      // Cleared: present as undefined so that the merged stage options lose them.
      expect(Object.keys(result.options!).sort()).toEqual(
        ['maxPlannedRounds', 'minPlannedRounds', 'numRoundsPlanned', 'preDrawMatches'].sort(),
      );
      expect(result.options!['numRoundsPlanned']).toBeUndefined();
    }
  });

  const places = (config: ReturnType<typeof ravkBeforeEliminationHook>) =>
    config.trees.map((t) => [t.name, t.fromPlace, t.toPlace, t.koMode]);

  it.each([
    [8, [], [['Finale', 1, 4, 'direct_playoffs']], []],
    [
      17,
      [],
      [
        ['A-Division', 1, 8, 'elimination'],
        ['B-Division', 9, 17, 'elimination'],
      ],
      ['thirdPlace'],
    ],
    [
      24,
      [],
      [
        ['A-Division', 1, 12, 'elimination'],
        ['B-Division', 13, 24, 'elimination'],
      ],
      ['thirdPlace'],
    ],
    [
      30,
      [...Array(7).fill(4), ...Array(10).fill(3), ...Array(13).fill(1)],
      [
        ['A-Division', 1, 7, 'elimination'],
        ['B-Division', 8, 17, 'elimination'],
        ['C-Division', 18, 30, 'elimination'],
      ],
      ['thirdPlace'],
    ],
    [
      30,
      Array(30).fill(3),
      [
        ['A-Division', 1, 10, 'elimination'],
        ['B-Division', 11, 20, 'elimination'],
        ['C-Division', 21, 30, 'elimination'],
      ],
      ['thirdPlace'],
    ],
  ])('before the knock-out stage with %i entries', (entries, wins, trees, mutableFields) => {
    warnings.length = 0;
    const config = ravkBeforeEliminationHook(reader(entries, wins), { _id: 'd1' }, 's1');
    expect(places(config)).toEqual(trees);
    expect(config.mutable).toBe(false);
    expect(config.mutableFields).toEqual(mutableFields);
    expect(config.trees[0]).toMatchObject({
      thirdPlace: false,
      createTeams: false,
      hasMatchConfiguration: false,
      numEncounters: 1,
      matchConfigurations: [{ draw: false, numPoints: 1, numSets: 1, quickEntry: true, name: 'Encounter 1' }],
    });
    const fallback = wins.length > 0 && !wins.some((w: number) => w >= 4);
    expect(warnings.includes('No one has 4 or more wins, falling back to 3-way division')).toBe(fallback);
  });

  it('leaves out an empty division', () => {
    const config = ravkBeforeEliminationHook(
      reader(26, [...Array(6).fill(5), ...Array(20).fill(0)]),
      { _id: 'd1' },
      's1',
    );
    expect(places(config)).toEqual([
      ['A-Division', 1, 6, 'elimination'],
      ['C-Division', 7, 26, 'elimination'],
    ]);
  });
});

describe('WizzardService', () => {
  it('knows the challenger and warns about unknown names', () => {
    const service = new WizzardService();
    warnings.length = 0;
    expect(service.getSettingsUrl('ravk-challenger')).toBe(RAVK_SETTINGS_URL);
    expect(service.getBeforePreliminaryHook('ravk-challenger')).toBe(ravkBeforePreliminaryHook);
    expect(service.getBeforeEliminationHook('ravk-challenger')).toBe(ravkBeforeEliminationHook);
    expect(service.getWizzard(undefined)).toBeUndefined();
    expect(warnings).toEqual([]);
    expect(service.getSettingsUrl('other')).toBeUndefined();
    expect(warnings).toEqual(['Wizzard other not found']);
  });
});
