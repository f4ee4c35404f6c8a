import { beforeAll, describe, expect, it } from 'vitest';

import type { CourtAssignment } from '@zel/engine';

import { loadTestEngine } from '../../../storage/testing';
import { courtDistribution } from './court-distribution';
import { CourtsFormModel, type CourtsData, type CourtsDiscipline } from './courts-form.model';

const disciplines = (...groupCounts: number[]): CourtsDiscipline[] =>
  groupCounts.map((count, d) => ({
    _id: `d${d + 1}`,
    shortName: `D${d + 1}`,
    groups: Array.from({ length: count }, (_, g) => ({ _id: `d${d + 1}g${g + 1}`, order: g })),
  }));

function data(numbers: number[], ds: CourtsDiscipline[], assignments: CourtAssignment[] = []): CourtsData {
  const courts = numbers.map((number) => ({ _id: `c${number}`, number, name: String(number) }));
  const byCourt = Object.fromEntries(assignments.map((a) => [a.courtId, a]));
  // Courts without a stored assignment would be flagged; store one for each unless given.
  for (const court of courts) {
    byCourt[court._id] ??= {
      _id: `${court._id}_t1`,
      courtId: court._id,
      tournamentId: 't1',
      active: true,
      disciplineIds: ds.map((d) => d._id),
      groupIds: ds.flatMap((d) => d.groups.map((g) => g._id)),
    };
  }
  return { tournamentId: 't1', courts, disciplines: ds, assignments: byCourt, multiDiscipline: ds.length > 1 };
}

function loaded(numbers: number[], ds: CourtsDiscipline[], assignments?: CourtAssignment[]): CourtsFormModel {
  const model = new CourtsFormModel();
  model.load(data(numbers, ds, assignments));
  return model;
}

/** Which row numbers serve each column, from the saved assignments' view of the boxes. */
function ticksByColumn(model: CourtsFormModel): number[][] {
  return model.columns().map((column) =>
    model
      .rows()
      .filter((row) => model.columnChecked(row, column))
      .map((row) => row.number),
  );
}

beforeAll(loadTestEngine);

describe('CourtsFormModel', () => {
  it.each([
    [1, [1, 2, 3, 4]],
    [3, [1, 2, 3, 4, 5, 6]],
  ])('courts 1, 2, 4 plus %i give the numbers %j, new ones flagged in full', (count, expected) => {
    const model = loaded([1, 2, 4], disciplines(0));
    expect(model.isDirty()).toBe(false);
    model.addCourts(count);
    expect(model.rows().map((row) => row.number)).toEqual(expected);
    const added = model.rows().filter((row) => ![1, 2, 4].includes(row.number));
    expect(added.map((row) => row.name)).toEqual(added.map((row) => String(row.number)));
    expect(model.isDirty()).toBe(true);
    expect(model.savePlan().courts.map((c) => c.number)).toEqual(added.map((row) => row.number));
    expect(model.savePlan().assignments.map((a) => a.courtId)).toEqual(added.map((row) => row._id));
  });

  it.each([
    [
      '10 courts over 3 disciplines',
      10,
      [
        [1, 2, 3, 4],
        [5, 6, 7],
        [8, 9, 10],
      ],
    ],
    [
      '11 courts over 3 disciplines',
      11,
      [
        [1, 2, 3],
        [4, 5, 6, 7],
        [8, 9, 10, 11],
      ],
    ],
  ])('distributes %s', (_name, courts, expected) => {
    const model = loaded(
      Array.from({ length: courts }, (_, i) => i + 1),
      disciplines(0, 0, 0),
    );
    model.distribute();
    expect(ticksByColumn(model)).toEqual(expected);
  });

  it('distributes 5 disciplines over 2 courts: 1-2 to court 1, 3-5 to court 2', () => {
    const model = loaded([1, 2], disciplines(0, 0, 0, 0, 0));
    model.distribute();
    expect(model.rows().map((row) => model.assignmentOf(row).disciplineIds)).toEqual([
      ['d1', 'd2'],
      ['d3', 'd4', 'd5'],
    ]);
  });

  it('skips an inactive court when distributing', () => {
    const model = loaded([1, 2, 3, 4], disciplines(0, 0, 0));
    model.setActive(1, false);
    model.distribute();
    expect(ticksByColumn(model)).toEqual([[1], [3], [4]]);
    expect(model.assignmentOf(model.rows()[1]).disciplineIds).toEqual([]);
  });

  it('distributes in the group view over a discipline without groups and one with two', () => {
    const model = loaded([1, 2, 3], disciplines(0, 2));
    model.setGroupView(true);
    expect(model.columns()).toEqual([{ discipline: 0 }, { discipline: 1, group: 0 }, { discipline: 1, group: 1 }]);
    model.distribute();
    expect(model.rows().map((row) => model.assignmentOf(row))).toMatchObject([
      { disciplineIds: ['d1'], groupIds: [] },
      { disciplineIds: ['d2'], groupIds: ['d2g1'] },
      { disciplineIds: ['d2'], groupIds: ['d2g2'] },
    ]);
  });

  it('distributes nothing without active courts or without columns', () => {
    expect(courtDistribution(0, 3)).toEqual([]);
    expect(courtDistribution(4, 0)).toEqual([]);
  });

  it('saves only the deactivated court, with active false, and no courts', () => {
    const model = loaded([1, 2, 3], disciplines(0));
    model.setActive(1, false);
    const plan = model.savePlan();
    expect(plan.courts).toEqual([]);
    expect(plan.removedCourtIds).toEqual([]);
    expect(plan.assignments).toEqual([
      { _id: 'c2_t1', courtId: 'c2', tournamentId: 't1', active: false, groupIds: [], disciplineIds: ['d1'] },
    ]);
  });

  it('saves every row once the group switch was changed, on every later save too', () => {
    const model = loaded([1, 2], disciplines(2));
    model.setGroupView(true);
    expect(model.savePlan().assignments.map((a) => a.courtId)).toEqual(['c1', 'c2']);
    model.load(data([1, 2], disciplines(2)));
    expect(model.isDirty()).toBe(false);
    expect(model.savePlan().assignments.map((a) => a.courtId)).toEqual(['c1', 'c2']);
  });

  it('removes a court by id and keeps the other numbers', () => {
    const model = loaded([1, 2, 3], disciplines(0));
    model.removeCourt(1);
    expect(model.isDirty()).toBe(true);
    expect(model.savePlan()).toEqual({ courts: [], assignments: [], removedCourtIds: ['c2'] });
    expect(model.rows().map((row) => row.number)).toEqual([1, 3]);
  });

  it('saves a checked discipline without groups with its id and no group ids', () => {
    const model = loaded([1], disciplines(0, 2));
    model.toggleRow(0);
    model.toggleRow(0);
    expect(model.savePlan().assignments).toMatchObject([{ disciplineIds: ['d1', 'd2'], groupIds: ['d2g1', 'd2g2'] }]);
  });

  it('flags a court without a stored assignment, everything checked', () => {
    const model = new CourtsFormModel();
    const d = data([1, 2], disciplines(0));
    delete d.assignments['c2'];
    model.load(d);
    expect(model.isDirty()).toBe(true);
    expect(model.savePlan().assignments).toEqual([
      { _id: 'c2_t1', courtId: 'c2', tournamentId: 't1', active: true, groupIds: [], disciplineIds: ['d1'] },
    ]);
  });

  it.each([
    ['some groups of a multi-group discipline', ['d2g1'], true],
    ['every group of it', ['d2g1', 'd2g2'], false],
  ])('turns the group switch on at load when an assignment lists %s: %s', (_name, groupIds, on) => {
    const assignment: CourtAssignment = {
      _id: 'c1_t1',
      courtId: 'c1',
      tournamentId: 't1',
      active: true,
      disciplineIds: ['d1', 'd2'],
      groupIds,
    };
    const model = loaded([1, 2], disciplines(0, 2), [assignment]);
    expect(model.groupView()).toBe(on);
  });

  it('toggles a row, a column and all boxes by their ticked state', () => {
    const model = loaded([1, 2], disciplines(0, 0));
    model.toggleRow(0);
    expect(ticksByColumn(model)).toEqual([[2], [2]]);
    model.toggleColumn(0);
    expect(ticksByColumn(model)).toEqual([[1, 2], [2]]);
    model.toggleColumn(0);
    expect(ticksByColumn(model)).toEqual([[], [2]]);
    model.toggleAll();
    expect(ticksByColumn(model)).toEqual([
      [1, 2],
      [1, 2],
    ]);
    model.toggleAll();
    expect(ticksByColumn(model)).toEqual([[], []]);
  });

  it('rebuilds from the loaded data on reset', () => {
    const model = loaded([1, 2], disciplines(0));
    model.addCourts(2);
    model.removeCourt(0);
    model.reset();
    expect(model.rows().map((row) => row.number)).toEqual([1, 2]);
    expect(model.isDirty()).toBe(false);
  });
});
