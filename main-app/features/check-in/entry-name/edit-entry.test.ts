import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';

import { buildDefaultStageOptions, loadEngine, teamId } from '@zel/engine';

import { engineModuleFactory } from '../../../engine/ts/src/module';
import { SearchPlayer } from '../../player-db/data';
import { CheckInTournament, player, team } from '../testing';
import { saveCheckInEdit, savePreRegistrationEdit, startingPlayers } from './edit-entry';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

describe('saveCheckInEdit', () => {
  it('replaces one player of a checked-in team: the team holds the new player, the old team is gone', async () => {
    const tournament = await new CheckInTournament().create();
    const doubles = await tournament.manager.addDisciplineWithStage(
      'Doubles',
      'D',
      'Qualification',
      'byp',
      'swiss',
      { ...buildDefaultStageOptions(), numPlayersPerTeam: 2 },
      {},
    );
    const oldTeam = teamId(['ute', 'vera']);
    await tournament.manager.addEntriesToDiscipline(
      [player('ute', 'Ute', 'Falk'), player('vera', 'Vera', 'Haas'), team(oldTeam, ['ute', 'vera'])],
      doubles._id,
    );
    const reader = tournament.reader;
    const data = { entryId: oldTeam, disciplineIds: [doubles._id], preRegistration: false };
    const starting = startingPlayers(reader, oldTeam);
    const wanda = SearchPlayer.fromString('Wanda Ilg');

    await saveCheckInEdit(reader, tournament.manager, data, starting, [starting[0], wanda]);

    const teams = reader.entriesByDiscipline(doubles._id).filter((e) => e.type === 'team');
    expect(teams).toHaveLength(1);
    expect(teams[0]._id).not.toBe(oldTeam);
    expect(teams[0].players!.map((id) => reader.entryDisplayName(reader.entryById(id!)))).toEqual([
      'Ute Falk',
      'Wanda Ilg',
    ]);
    expect(reader.entryIdsByDiscipline(doubles._id)).not.toContain(oldTeam);
  });
});

describe('savePreRegistrationEdit', () => {
  it('keeps the bucket assignments of the pre-registration it replaces', async () => {
    const tournament = await new CheckInTournament().create();
    const singles = await tournament.manager.addDisciplineWithStage(
      'Singles',
      'S',
      'Qualification',
      'single',
      'swiss',
      buildDefaultStageOptions(),
      {},
    );
    await tournament.manager.switchToPreRegistration();
    const buckets = [{ categoryId: 'snake_draw_bucket', bucketId: 'b2' }];
    await tournament.manager.addPreRegistration([player('ute', 'Ute', 'Falk')], singles._id, {
      bucketAssignments: buckets,
    });
    const reader = tournament.reader;
    const data = { entryId: 'ute', disciplineIds: [singles._id], preRegistration: true };

    await savePreRegistrationEdit(reader, tournament.manager, data, [SearchPlayer.fromString('Ute Falk-Berg')]);

    const [replacement] = reader.preRegistrationsByDiscipline(singles._id);
    expect(reader.entryDisplayName(reader.entryById(replacement.entryId))).toBe('Ute Falk-Berg');
    expect(replacement.entryMeta?.bucketAssignments).toEqual(buckets);
  });
});
