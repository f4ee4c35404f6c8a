import { afterEach, describe, expect, it } from 'vitest';

import {
  GroupDistribution,
  QualificationSeeder,
  StandingsCalculator,
  type PersistenceService,
  type StageTransitionGroup,
} from '../../dist/index.mjs';
import { CUP_GROUP, CUP_STAGE, buildCup, destroyCup } from './cup-fixture';

const open: PersistenceService[] = [];
afterEach(() => open.splice(0).forEach(destroyCup));

// The cup with its group ranked p1, p2, p3, p4.
function rankedCup(): PersistenceService {
  const p = buildCup();
  open.push(p);
  StandingsCalculator.recalculateGroup(p, CUP_GROUP);
  return p;
}

const transition = (fields: Partial<StageTransitionGroup>): StageTransitionGroup => ({
  name: 'KO',
  mode: 'elimination',
  options: { numPlayersPerTeam: 2 },
  createTeams: false,
  entrySeedingMode: 'normal',
  source: {},
  ...fields,
});

describe('QualificationSeeder', () => {
  it.each<[string, Partial<StageTransitionGroup>, unknown[]]>([
    [
      'all places',
      {},
      [
        ['p1', 'p2'],
        ['p3', 'p4'],
      ],
    ],
    ['places 2 to 3', { fromPlace: 2, toPlace: 3 }, [['p2', 'p3']]],
    ['from place 3 on', { fromPlace: 3 }, [['p3', 'p4']]],
    ['the first two of the named group', { toPlace: 2, source: { groupId: CUP_GROUP } }, [['p1', 'p2']]],
  ])('seeds "normal" from the standings: %s', (_, fields, seed) => {
    const seeder = new QualificationSeeder(rankedCup().reader, CUP_STAGE);
    expect(seeder.getSeed(transition(fields))).toEqual({ seed, newEntries: [] });
  });

  it('builds teams from the qualified players, and keeps them as player lists in a transient mode', () => {
    const p = rankedCup();
    const seeder = new QualificationSeeder(p.reader, CUP_STAGE);
    expect(seeder.getSeed(transition({ createTeams: true, teamSeedingMode: 'firstWithSecond' }))).toEqual({
      seed: [['p1_p2', 'p3_p4']],
      newEntries: [
        { _id: 'p1_p2', type: 'team', players: ['p1', 'p2'] },
        { _id: 'p3_p4', type: 'team', players: ['p3', 'p4'] },
      ],
    });
    const transient = seeder.getSeed(
      transition({ mode: 'lord_have_mercy', createTeams: true, teamSeedingMode: 'firstWithSecond' }),
    );
    expect(transient).toEqual({
      seed: [
        [
          ['p1', 'p2'],
          ['p3', 'p4'],
        ],
      ],
      newEntries: [],
    });
    // the seeder only reads
    expect(p.reader.entryOrNullById('p3_p4')).toBeNull();
  });

  it.each<[Partial<StageTransitionGroup>, string]>([
    [
      { entrySeedingMode: 'crossGroupElimination', createTeams: true, teamSeedingMode: 'firstWithSecond' },
      'Cross group elimination not supported in combination with team seeding',
    ],
    [
      { entrySeedingMode: 'poules-principale', createTeams: true, teamSeedingMode: 'firstWithSecond' },
      'Poules finals seeding not supported in combination with team seeding',
    ],
    [{ entrySeedingMode: 'poules-principale' }, 'Poule is not finished: entry p1 has no final place'],
  ])('refuses %j with the engine text', (fields, message) => {
    const seeder = new QualificationSeeder(rankedCup().reader, CUP_STAGE);
    expect(() => seeder.getSeed(transition(fields))).toThrowError(expect.objectContaining({ name: 'Error', message }));
  });

  it('tells whether the poules of the stage are finished', () => {
    const p = rankedCup();
    expect(new QualificationSeeder(p.reader, CUP_STAGE).poulesFinished()).toBe(false);
    expect(() => new QualificationSeeder(p.reader, 'zel:noSuchStage00').getSeed(transition({}))).toThrowError(
      'Stage not found: zel:noSuchStage00',
    );
  });
});

describe('GroupDistribution', () => {
  it('deals ordered items to the smallest group first, the first of equal ones', () => {
    const items = ['a', 'b', 'c', 'd'];
    const groups = [['x1', 'x2'], ['y1'], ['z1']];
    const first = groups[0];
    expect(GroupDistribution.addOrderedTeamsToGroups(items, groups)).toBe(groups);
    expect(groups).toEqual([
      ['x1', 'x2', 'c'],
      ['y1', 'a', 'd'],
      ['z1', 'b'],
    ]);
    expect(groups[0]).toBe(first);
    expect(items).toEqual([]);
  });

  it('leaves the items failing the predicate in the list, and the list alone when not in place', () => {
    const items = ['a', 'sub1', 'b', 'sub2'];
    const groups: string[][] = [[], []];
    GroupDistribution.addOrderedTeamsToGroups(items, groups, true, (item) => !item.startsWith('sub'));
    expect(groups).toEqual([['a'], ['b']]);
    expect(items).toEqual(['sub1', 'sub2']);

    const kept = ['c', 'd', 'e'];
    const more: string[][] = [[], []];
    GroupDistribution.addOrderedTeamsToGroups(kept, more, false);
    expect(more).toEqual([['c', 'e'], ['d']]);
    expect(kept).toEqual(['c', 'd', 'e']);
  });

  it('deals random items and shuffles groups keeping every member and balanced sizes', () => {
    const items = Array.from({ length: 10 }, (_, i) => `e${i}`);
    const groups: string[][] = [[], [], []];
    GroupDistribution.addRandomTeamsToGroups(items, groups);
    expect(items).toEqual([]);
    expect(groups.map((g) => g.length)).toEqual([4, 3, 3]);
    expect(groups.flat().sort()).toEqual(Array.from({ length: 10 }, (_, i) => `e${i}`).sort());

    const copy = ['a', 'b'];
    GroupDistribution.addRandomTeamsToGroups(copy, groups, false);
    expect(copy).toEqual(['a', 'b']);
    expect(groups.map((g) => g.length)).toEqual([4, 4, 4]);

    const before = groups.flat().sort();
    GroupDistribution.shuffleGroups(groups);
    expect(groups.map((g) => g.length)).toEqual([4, 4, 4]);
    expect(groups.flat().sort()).toEqual(before);
  });
});
