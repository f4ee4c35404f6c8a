import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import type { TournamentReader } from '@zel/engine';

import { loadTestEngine, playerDbProviders, until } from '../testing/memory-db';
import { UnknownPlayerService } from './unknown-player.service';
import { UserDBService } from './user-db.service';
import { UserSettingsService } from './user-settings.service';

beforeAll(loadTestEngine);

type Rec = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any -- records of every kind, read field by field

const RAVK = 'playerdb-table_soccer-ravk';

/**
 * One discipline whose latest stage has group "Group B": the typed name Ana is third there,
 * the federation player Rika plays in a team that is first; Tom (typed) did not reach the stage;
 * the local player and the deactivated one are left out by the queries they answer.
 */
function reader(): TournamentReader {
  const disciplines = [
    { _id: 'd1', name: 'Open Doubles', shortName: 'OD' },
    { _id: 'd2', name: 'No stage yet', shortName: 'NS' },
  ];
  const players: Record<string, Rec[]> = {
    d1: [
      { _id: 'ana', type: 'player_name', name: 'Ana Lund' },
      { _id: '17', type: 'player', firstName: 'Rika', lastName: 'Berg', reference: [{ _id: '17', database: RAVK }] },
      { _id: 'tom', type: 'player_name', name: 'Tom Vik' },
      { _id: 'mine', type: 'player', firstName: 'Me', lastName: 'Too', reference: [{ _id: 'x', database: 'local' }] },
      { _id: 'noref', type: 'player', firstName: 'No', lastName: 'Ref', reference: [] },
    ],
    d2: [{ _id: 'ana', type: 'player_name', name: 'Ana Lund' }],
  };
  const relations = [
    { _id: 'r1', entryId: 'ana', playerIds: ['ana'], stageId: 's2', disciplineId: 'd1', groupId: 'gB' },
    { _id: 'r2', entryId: 'team1', playerIds: ['17', 'p9'], stageId: 's2', disciplineId: 'd1', groupId: 'gB' },
    { _id: 'r3', entryId: 'tom', playerIds: ['tom'], stageId: 's1', disciplineId: 'd1', groupId: 'gA' },
  ];
  const standings: Record<string, Rec> = { ana: { rank: 3, result: 7 }, team1: { rank: 1, result: 12 } };
  return {
    tournamentId: () => 'T1',
    tournamentById: () => ({ _id: 'T1', name: 'Spring Cup', startTime: '2026-05-01T10:00:00.000Z' }),
    disciplinesByTournament: () => disciplines,
    playersByDiscipline: (id: string) => players[id] ?? [],
    latestStageOrNullByDiscipline: (id: string) => (id === 'd1' ? { _id: 's2' } : null),
    assignmentsByDiscipline: (id: string) => relations.filter((r) => r.disciplineId === id),
    teamsByPlayerId: (id: string) => (id === '17' ? [{ _id: 'team1', type: 'team', players: ['17', 'p9'] }] : []),
    standingsEntryInStage: (entryId: string, stageId: string) =>
      stageId === 's2' ? (standings[entryId] ?? null) : null,
    groupOrNullById: (id?: string) =>
      ({ gA: { _id: 'gA', name: 'Group A' }, gB: { _id: 'gB', name: 'Group B' } })[id ?? ''] ?? null,
  } as unknown as TournamentReader;
}

let userDb: UserDBService | null = null;
afterEach(async () => {
  await userDb?.initializeUserDb(null);
  userDb = null;
  TestBed.resetTestingModule();
});

describe('extractUnknownPlayers', () => {
  it('collects typed names and federation players with their group and result', () => {
    expect(UnknownPlayerService.extractUnknownPlayers(reader(), 'petanque')).toEqual({
      _id: 'petanque-unknown-players-T1',
      tournamentId: 'T1',
      tournamentName: 'Spring Cup',
      tournamentDate: '2026-05-01T10:00:00.000Z',
      players: [
        {
          _id: 'ana',
          name: 'Ana Lund',
          disciplineName: 'Open Doubles',
          disciplineShortName: 'OD',
          lastStageName: 'Group B',
          lastStageResult: 3,
        },
        {
          _id: '17',
          firstName: 'Rika',
          lastName: 'Berg',
          source: RAVK,
          disciplineName: 'Open Doubles',
          disciplineShortName: 'OD',
          lastStageName: 'Group B',
          lastStageResult: 12,
        },
        {
          _id: 'tom',
          name: 'Tom Vik',
          disciplineName: 'Open Doubles',
          disciplineShortName: 'OD',
          lastStageName: '',
          lastStageResult: -1,
        },
      ],
    });
  });
});

describe('saveUnknownPlayersFromTournament', () => {
  async function signedIn(useExternalDatabase: boolean) {
    const env = playerDbProviders();
    userDb = TestBed.inject(UserDBService);
    const settings = TestBed.inject(UserSettingsService);
    const service = TestBed.inject(UnknownPlayerService);
    env.session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => settings.userSettingsLoaded(), 'the settings');
    await settings.saveLocalPlayerDBSettings({
      useExternalDatabase,
      usePlayerRating: false,
      useMemberStatus: false,
      useMemberId: false,
    });
    await until(() => settings.localPlayerDBSettings() !== undefined, 'the local settings');
    return service;
  }

  it('stores the record only when federation links are used', async () => {
    const off = await signedIn(false);
    await off.saveUnknownPlayersFromTournament(reader());
    expect(await off.getUnknownPlayers()).toEqual([]);
  });

  it('stores the record, and removing players one by one removes it', async () => {
    const service = await signedIn(true);
    await service.saveUnknownPlayersFromTournament(reader());
    const [stored] = await service.getUnknownPlayers();
    expect(stored).toMatchObject({ _id: 'unknown-players-T1', sport: 'table_soccer', type: 'unknown-players' });
    expect(stored!.players.map((p) => p._id)).toEqual(['ana', '17', 'tom']);
    for (const id of ['ana', '17', 'tom']) await service.deletePlayer('unknown-players-T1', id);
    expect(await service.getUnknownPlayers()).toEqual([]);
  });
});
