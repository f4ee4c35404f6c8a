import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';

import { buildDefaultStageOptions, loadEngine, teamId } from '@zel/engine';

import { engineModuleFactory } from '../../../engine/ts/src/module';
import { SearchPlayer } from '../../../players';
import { CheckInTournament, player, team } from '../testing';
import { saveCheckInEdit, savePreRegistrationEdit, startingPlayers, validateEditRows } from './edit-entry';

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

describe('validateEditRows', () => {
  it('reports the first failing rule per row against the players of the real disciplines', async () => {
    const tournament = await new CheckInTournament('zel:editValidate').create();
    const pair = teamId(['ute', 'vera']);
    const doubles = await tournament.discipline('Doubles', 'byp', [
      player('ute', 'Ute', 'Falk'),
      player('vera', 'Vera', 'Haas'),
      team(pair, ['ute', 'vera']),
      player('xena', 'Xena', 'Roth'),
      player('zoe', 'Zoe', 'Abt'),
      team(teamId(['xena', 'zoe']), ['xena', 'zoe']),
    ]);
    await tournament.discipline('Singles', 'single', [player('yann', 'Yann', 'Berg')]);
    await tournament.manager.deactivateEntry(teamId(['xena', 'zoe']), [doubles._id]);
    const reader = tournament.reader;
    const starting = startingPlayers(reader, pair);
    const [ute, vera] = starting;
    const ofDoubles = new Set(reader.playerIdsByDisciplines([doubles._id], { includeDeactivated: true }));
    const as = (id: string, first: string, last: string) => SearchPlayer.fromEntry(player(id, first, last));
    const cases: Array<[string, SearchPlayer[], string[], Array<string | undefined>]> = [
      ['the starting players', [ute, vera], [doubles._id], [undefined, undefined]],
      ['no discipline', [ute, vera], [], ['NO_DISCIPLINE_SELECTED', 'NO_DISCIPLINE_SELECTED']],
      ['a name of blanks', [ute, as('new', ' ', '  ')], [doubles._id], [undefined, 'EMPTY_NAME']],
      ['one player twice', [ute, ute], [doubles._id], ['SAME_PLAYER_AS_PARTNER', 'SAME_PLAYER_AS_PARTNER']],
      [
        'a player of a team that left the discipline',
        [ute, as('xena', 'Xena', 'Roth')],
        [doubles._id],
        [undefined, 'PLAYER_ALREADY_IN_DISCIPLINE'],
      ],
      ['a player of another discipline only', [ute, as('yann', 'Yann', 'Berg')], [doubles._id], [undefined, undefined]],
      ['a new player', [as('wanda', 'Wanda', 'Ilg'), vera], [doubles._id], [undefined, undefined]],
    ];
    for (const [label, rows, disciplines, expected] of cases)
      expect(validateEditRows(rows, starting, disciplines, ofDoubles), label).toEqual(
        expected.map((key) => (key ? 'CHECK_IN-ERROR-' + key : undefined)),
      );
    tournament.destroy();
  });
});
