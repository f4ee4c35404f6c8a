import { beforeAll, describe, expect, it } from 'vitest';

import { buildDefaultStageOptions, teamId, type DisciplineEntryType } from '@zel/engine';

import { loadTestEngine } from '../../../storage/testing';
import { EngineTournament } from '../../display/testing';
import { mappingPlayersPerTeam, presentIds } from './entry-import';

beforeAll(loadTestEngine);

const player = (id: string) => ({ _id: id, type: 'player' as const, firstName: 'P', lastName: id });

async function tournament(disciplines: [DisciplineEntryType, number | undefined][]) {
  const t = await new EngineTournament(`zel:present-${Math.random()}`).create();
  const ids: string[] = [];
  for (const [type, perTeam] of disciplines) {
    const options = { ...buildDefaultStageOptions(), ...(perTeam === undefined ? {} : { numPlayersPerTeam: perTeam }) };
    if (perTeam === undefined) delete options.numPlayersPerTeam;
    const d = await t.manager.addDisciplineWithStage(type, type.slice(0, 1), 'R1', type, 'swiss', options, {});
    ids.push(d._id);
  }
  return { t, ids };
}

describe('presentIds', () => {
  it('gives the entries of the discipline with their team members for check-in, and pre-registrations for pre-registration', async () => {
    const { t, ids } = await tournament([['byp', 2]]);
    const team = teamId(['a', 'b']);
    await t.manager.addEntriesToDiscipline(
      [player('a'), player('b'), { _id: team, type: 'team', players: ['a', 'b'] }],
      ids[0],
    );
    const preTeam = teamId(['c', 'd']);
    await t.manager.addPreRegistration(
      [player('c'), player('d'), { _id: preTeam, type: 'team', players: ['c', 'd'] }],
      ids[0],
    );
    expect([...presentIds(t.reader, 'check-in', ids[0])].sort()).toEqual(['a', 'b', team].sort());
    expect([...presentIds(t.reader, 'pre-registration', ids[0])].sort()).toEqual(['c', 'd', preTeam].sort());
  });
});

describe('mappingPlayersPerTeam', () => {
  it.each<[string, [DisciplineEntryType, number | undefined][], number | null, number]>([
    [
      'the chosen discipline',
      [
        ['byp', 3],
        ['single', 1],
      ],
      0,
      3,
    ],
    ['2 for a stage without a value', [['byp', undefined]], 0, 2],
    [
      'without a choice the largest of all and 2',
      [
        ['single', 1],
        ['byp', 4],
      ],
      null,
      4,
    ],
    ['without a choice at least 2', [['single', 1]], null, 2],
  ])('%s', async (_case, disciplines, chosen, expected) => {
    const { t, ids } = await tournament(disciplines);
    const all = t.reader.disciplinesByTournament(t.tournamentId);
    expect(mappingPlayersPerTeam(t.reader, all, chosen === null ? null : ids[chosen])).toBe(expected);
  });
});
