import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { buildDefaultStageOptions, loadEngine, type DisciplineEntryType } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { CheckInTournament } from '../testing';
import { computeCheckInConfig, requiredPlayersForTeam, type CheckInConfig } from './check-in-config';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

describe('computeCheckInConfig', () => {
  let tournament: CheckInTournament;

  beforeEach(async () => {
    tournament = await new CheckInTournament().create();
  });
  afterEach(() => tournament.destroy());

  async function add(entryType: DisciplineEntryType, numPlayersPerTeam?: number) {
    return tournament.manager.addDisciplineWithStage(
      entryType,
      entryType.slice(0, 1),
      'Qualification',
      entryType,
      'swiss',
      { ...buildDefaultStageOptions(), ...(numPlayersPerTeam ? { numPlayersPerTeam } : {}) },
      {},
    );
  }

  it.each<[string, Array<[DisciplineEntryType, number?]>, boolean, Partial<CheckInConfig>]>([
    [
      'no discipline',
      [],
      false,
      { sdcPossible: false, sdc: false, playersPerTeam: 2, multiDiscipline: false, playerInputPossible: false },
    ],
    [
      'one singles discipline',
      [['single']],
      false,
      { sdcPossible: false, globalEntryType: 'single', playersPerTeam: 1 },
    ],
    ['one team discipline of three', [['byp', 3]], false, { sdcPossible: true, sdc: true, playersPerTeam: 3 }],
    ['two singles disciplines', [['single'], ['single']], false, { sdc: true, multiDiscipline: true }],
    [
      'two singles disciplines, the mode switched off',
      [['single'], ['single']],
      true,
      { sdcPossible: true, sdc: false },
    ],
    ['a singles and a team discipline', [['single'], ['byp', 2]], false, { sdcPossible: false, playersPerTeam: 1 }],
    [
      'two team disciplines of different sizes',
      [
        ['byp', 2],
        ['byp', 3],
      ],
      false,
      { sdcPossible: false },
    ],
    ['team names only', [['team_name']], false, { playerInputPossible: false, globalEntryType: 'team_name' }],
  ])('%s', async (_, disciplines, switchedOff, expected) => {
    for (const [entryType, size] of disciplines) await add(entryType, size);
    if (switchedOff) await tournament.manager.updateTournamentSettings({ disableSingleDisciplineCheckInMode: true });
    expect(computeCheckInConfig(tournament.reader, tournament.tournamentId)).toMatchObject(expected);
  });

  it('counts the players of a team discipline from its latest stage, every other entry type as one', async () => {
    const doubles = await add('byp', 2);
    const singles = await add('single');
    await tournament.manager.addStage('Final', 'elimination', {}, { numPlayersPerTeam: 4 }, [doubles._id]);
    const config = computeCheckInConfig(tournament.reader, tournament.tournamentId);
    expect(requiredPlayersForTeam(tournament.reader, config, doubles)).toBe(4);
    expect(requiredPlayersForTeam(tournament.reader, config, singles)).toBe(1);
    expect(requiredPlayersForTeam(tournament.reader, { playersPerTeam: 3 }, undefined)).toBe(3);
  });
});
