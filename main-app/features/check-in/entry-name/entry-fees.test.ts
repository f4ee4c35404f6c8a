import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';

import { loadEngine, teamId } from '@zel/engine';

import { engineModuleFactory } from '../../../engine/ts/src/module';
import { CheckInTournament, player, team } from '../testing';
import { allFeeRows, feePlayers, playerFeeRows, saveEntryFees, type EntryFeeRow } from './entry-fees';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const shown = (rows: EntryFeeRow[]) =>
  rows.map((row) => `${row.state} ${row.discipline.name}: ${row.players.map((p) => p._id).join(', ')}`);

describe('entry-fee dialog rows and saving', () => {
  it("lists a team's members, each player's rows with that player first, every row once under All, and stores per player", async () => {
    const tournament = await new CheckInTournament('zel:entryFees01').create();
    const pair = teamId(['ute', 'vera']);
    const doubles = await tournament.discipline('Doubles', 'byp', [
      player('ute', 'Ute', 'Falk'),
      player('vera', 'Vera', 'Haas'),
      team(pair, ['ute', 'vera']),
    ]);
    const singles = await tournament.discipline('Singles', 'single', [player('ute', 'Ute', 'Falk')]);
    const service = tournament.windowService();
    const reader = service.reader;

    const players = feePlayers(reader, [pair, 'missing']);
    expect(players.map((p) => p._id)).toEqual(['ute', 'vera']);
    expect(shown(playerFeeRows(reader, players[1]))).toEqual(['check-in Doubles: vera, ute']);
    expect(shown(playerFeeRows(reader, players[0]))).toEqual(['check-in Doubles: ute, vera', 'check-in Singles: ute']);
    expect(shown(allFeeRows(reader, players))).toEqual(['check-in Doubles: ute, vera', 'check-in Singles: ute']);

    await saveEntryFees(service.manager, [
      { playerId: 'ute', disciplineId: doubles._id, paid: true },
      { playerId: 'vera', disciplineId: doubles._id, paid: false },
      { playerId: 'ute', disciplineId: singles._id, paid: true },
    ]);
    expect(tournament.callsOf('markDisciplinesAsPaid').map((call) => call.args)).toEqual([
      [
        'ute',
        [
          { disciplineId: doubles._id, paid: true },
          { disciplineId: singles._id, paid: true },
        ],
      ],
      ['vera', [{ disciplineId: doubles._id, paid: false }]],
    ]);
    const paid = (playerId: string, disciplineId: string) =>
      reader.entryFeePaymentByPlayerAndDiscipline(playerId, disciplineId)?.paid ?? false;
    expect([paid('ute', doubles._id), paid('ute', singles._id), paid('vera', doubles._id)]).toEqual([
      true,
      true,
      false,
    ]);
    tournament.destroy();
  });
});
