import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';

import { loadEngine, teamId } from '@zel/engine';

import { engineModuleFactory } from '../../../engine/ts/src/module';
import { CheckInTournament, player, team } from '../testing';
import { removeEntryRows, saveRemoveEntry } from './remove-entry';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

describe('remove-entry dialog rows and saving', () => {
  async function tournamentWithUte() {
    const tournament = await new CheckInTournament('zel:removeEntry1').create();
    const ute = player('ute', 'Ute', 'Falk');
    const singles = await tournament.discipline('Singles', 'single', [ute, player('vera', 'Vera', 'Haas')]);
    const mixed = await tournament.discipline('Mixed', 'single', [ute]);
    await tournament.manager.deactivateEntry('ute', [mixed._id]);
    const service = tournament.windowService();
    const rows = removeEntryRows(service.reader, { data: ute, names: ['Ute Falk'] });
    return { tournament, service, singles, mixed, rows };
  }

  it('locks the discipline the entry already left; saving deactivates only the others', async () => {
    const { tournament, service, singles, mixed, rows } = await tournamentWithUte();
    expect(rows.map((row) => [row.discipline?.name, row.relation.entryId, row.locked])).toEqual([
      ['Singles', 'ute', false],
      ['Mixed', 'ute', true],
    ]);
    await saveRemoveEntry(
      service.manager,
      rows.map((row) => ({ row, checked: true })),
    );
    expect(tournament.callsOf('deactivateEntry').map((call) => call.args)).toEqual([['ute', [singles._id]]]);
    expect(service.reader.playerIdsByDisciplines([singles._id])).not.toContain('ute');
    expect(service.reader.playerIdsByDisciplines([mixed._id, singles._id], { includeDeactivated: true })).toContain(
      'ute',
    );
    tournament.destroy();
  });

  it('calls nothing when only the locked row is ticked', async () => {
    const { tournament, service, rows } = await tournamentWithUte();
    await saveRemoveEntry(
      service.manager,
      rows.map((row) => ({ row, checked: row.locked })),
    );
    expect(tournament.callsOf('deactivateEntry')).toEqual([]);
    tournament.destroy();
  });

  it("lists a team's own row and its members' rows; one call per ticked entry", async () => {
    const tournament = await new CheckInTournament('zel:removeEntry2').create();
    const pair = teamId(['ute', 'vera']);
    const doubles = await tournament.discipline('Doubles', 'byp', [
      player('ute', 'Ute', 'Falk'),
      player('vera', 'Vera', 'Haas'),
      team(pair, ['ute', 'vera']),
    ]);
    const singles = await tournament.discipline('Singles', 'single', [player('ute', 'Ute', 'Falk')]);
    const service = tournament.windowService();
    const rows = removeEntryRows(service.reader, {
      data: team(pair, ['ute', 'vera']),
      names: ['Ute Falk', 'Vera Haas'],
    });
    const seen = rows.map((row) => `${row.discipline?.name}:${row.relation.entryId}`);
    expect(seen).toContain(`Doubles:${pair}`);
    expect(seen).toContain('Singles:ute');
    await saveRemoveEntry(
      service.manager,
      rows.map((row) => ({ row, checked: row.relation.entryId === pair || row.discipline?._id === singles._id })),
    );
    expect(tournament.callsOf('deactivateEntry').map((call) => call.args)).toEqual(
      expect.arrayContaining([
        [pair, [doubles._id]],
        ['ute', [singles._id]],
      ]),
    );
    expect(tournament.callsOf('deactivateEntry')).toHaveLength(2);
    tournament.destroy();
  });
});
