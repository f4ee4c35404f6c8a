import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import {
  NO_PARTNER_ENTRY_ID,
  buildDefaultStageOptions,
  loadEngine,
  sha1Hex,
  teamId,
  type BucketCategoryRecord,
  type Discipline,
} from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import type { SearchPlayer } from '../../../players';
import { CheckInTournament, player, team } from '../testing';
import { configureFlowTestBed, startFlow, type FlowHarness } from './testing/flow-harness';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const typedId = (name: string) => sha1Hex(name.trim().toLowerCase());
const isCommand = (id: string) => (item: { renderer: string; id: string }) =>
  item.renderer === 'command' && item.id === id;

describe('EntryFlowController', () => {
  let tournament: CheckInTournament;
  let box: FlowHarness;

  beforeEach(async () => {
    tournament = await new CheckInTournament().create();
    configureFlowTestBed(tournament);
  });

  afterEach(() => {
    box?.flow.destroy();
    TestBed.resetTestingModule();
    tournament.destroy();
  });

  /** A discipline whose first stage is a swiss stage with these options. */
  async function disciplineWith(
    name: string,
    entryType: Discipline['entryType'],
    options: object,
  ): Promise<Discipline> {
    return tournament.manager.addDisciplineWithStage(
      name,
      name.slice(0, 1),
      'Qualification',
      entryType,
      'swiss',
      { ...buildDefaultStageOptions(), ...options },
      {},
    );
  }

  describe('a singles tournament with one discipline and no player database', () => {
    let singles: Discipline;

    beforeEach(async () => {
      singles = await tournament.discipline('Singles', 'single');
      box = startFlow();
    });

    it('checks a typed name in on Enter through the only row, "Without Database", and returns to an empty box', async () => {
      box.type('Anna Meier');
      expect(box.itemRows().map((row) => row.item.id)).toEqual(['no-database']);
      expect(box.model.selectedItem()?.id).toBe('no-database');
      expect(box.model.panelEnabled()).toBe(false);

      await box.enter();

      expect(tournament.callsOf('addEntriesToDiscipline')).toEqual([
        {
          name: 'addEntriesToDiscipline',
          args: [[{ _id: typedId('Anna Meier'), type: 'player_name', name: 'Anna Meier', paused: false }], singles._id],
        },
      ]);
      expect(tournament.reader.entryIdsByDiscipline(singles._id)).toEqual([typedId('Anna Meier')]);
      expect(box.flow.state()).toBe('player-search');
      expect(box.model.query()).toBe('');
      expect(box.flow.selectedPlayers()).toEqual([]);
      expect(box.model.placeholder()).toBe('Type name of player…');
    });

    it('refuses the same free name in another letter case and stays in player search with nobody selected', async () => {
      box.type('Anna Meier');
      await box.enter();
      const calls = tournament.calls.length;

      box.type('  anna MEIER');
      await box.enter();

      expect(box.model.error()).toEqual({
        code: 'CHECK_IN-ERROR-PLAYER_NAME_ALREADY_IN_TOURNAMENT',
        messageKey: 'CHECK_IN-ERROR-PLAYER_NAME_ALREADY_IN_TOURNAMENT',
        params: undefined,
        severity: 'error',
      });
      expect(box.model.errorPulse()).toBe(1);
      expect(box.toasts).toEqual(['Player is already registered for this tournament.']);
      expect(box.flow.state()).toBe('player-search');
      expect(box.flow.selectedPlayers()).toEqual([]);
      expect(tournament.calls.length).toBe(calls);
    });
  });

  it('asks for teammates 2 and 3 of a triples discipline, then stores the team of three', async () => {
    const triples = await disciplineWith('Triples', 'byp', { numPlayersPerTeam: 3 });
    box = startFlow();
    expect(box.flow.config()).toMatchObject({ sdc: true, playersPerTeam: 3, globalEntryType: 'byp' });
    expect(box.model.headerEnabled()).toBe(false);

    box.type('Anna Meier');
    await box.enter();
    expect(box.flow.state()).toBe('partner-search');
    expect(box.model.placeholder()).toBe('Type name of teammate 2 of 3…');
    box.type('Tom Berg');
    expect(box.headers()).toEqual(['Choose teammate 2/3']);
    await box.enter();
    expect(box.flow.state()).toBe('partner-search');
    expect(box.model.placeholder()).toBe('Type name of teammate 3 of 3…');
    box.type('Eva Lind');
    expect(box.headers()).toEqual(['Choose teammate 3/3']);
    expect(box.model.header()).toBe('Anna Meier / Tom Berg');
    await box.enter();

    expect(box.flow.state()).toBe('select-discipline');
    expect(box.headers()).toEqual(['Change Discipline']);
    await box.choose((item) => item.renderer === 'discipline');

    const ids = ['Anna Meier', 'Tom Berg', 'Eva Lind'].map(typedId);
    const [call] = tournament.callsOf('addEntriesToDiscipline');
    expect(call.args[1]).toBe(triples._id);
    expect((call.args[0] as Array<{ _id: string }>).map((e) => e._id)).toEqual([...ids, teamId(ids)]);
    expect(tournament.reader.entryIdsByDiscipline(triples._id)).toEqual([teamId(ids)]);
    expect(box.flow.state()).toBe('player-search');
  });

  it('takes over a pre-registered team with the placeholder at check-in by asking for the partner', async () => {
    const doubles = await disciplineWith('Doubles', 'byp', { numPlayersPerTeam: 2 });
    const anna = player('anna', 'Anna', 'Meier');
    const pending = team(teamId(['anna', NO_PARTNER_ENTRY_ID]), ['anna', NO_PARTNER_ENTRY_ID]);
    await tournament.manager.addPreRegistration(
      [anna, { _id: NO_PARTNER_ENTRY_ID, type: 'pre-registration-no-partner' }, pending],
      doubles._id,
    );
    box = startFlow();
    expect(box.headers()).toEqual(['Pre-Registrations']);
    expect(box.itemRows()[0].item).toMatchObject({ id: pending._id, searchText: 'Anna Meier / N.N.' });
    expect(box.model.panelEnabled()).toBe(true);

    await box.choose((item) => item.id === pending._id);
    expect(box.flow.state()).toBe('partner-search');
    expect(box.flow.selectedPlayers().map((p) => p._id)).toEqual(['anna']);
    expect(tournament.callsOf('addEntriesToDiscipline')).toEqual([]);

    box.type('Tom Berg');
    await box.enter();
    expect(box.flow.state()).toBe('select-discipline');
    await box.choose((item) => item.renderer === 'discipline');

    const members = ['anna', typedId('Tom Berg')];
    expect(tournament.reader.entryIdsByDiscipline(doubles._id)).toEqual([teamId(members)]);
    expect(box.flow.state()).toBe('player-search');
  });

  describe('a discipline whose running stage takes no late entries', () => {
    beforeEach(async () => {
      await tournament.startDiscipline('Knock-out', 'elimination', 4);
    });

    it('refuses an entry with "Check-in is not possible anymore" when it is the only discipline', async () => {
      box = startFlow();
      box.type('Anna Meier');
      await box.enter();
      expect(box.toasts).toEqual(['Check-in is not possible anymore']);
      expect(box.model.error()?.messageKey).toBe('ZEL_CORE-ERROR-LATE_CHECK_IN_NOT_POSSIBLE');
      expect(tournament.callsOf('addEntriesToDiscipline')).toEqual([]);
    });

    it('is not offered beside a discipline that still takes entries', async () => {
      const open = await tournament.discipline('Open', 'single');
      await tournament.manager.updateTournamentSettings({ disableSingleDisciplineCheckInMode: true });
      box = startFlow();
      box.type('Anna Meier');
      await box.enter();
      expect(box.flow.state()).toBe('select-discipline');
      const disciplines = box.itemRows().filter((row) => row.item.renderer === 'discipline');
      expect(disciplines.map((row) => row.item.id)).toEqual([open._id]);
    });
  });

  describe('bucket selection', () => {
    const categories: BucketCategoryRecord[] = [
      {
        categoryId: 'level',
        buckets: [
          { bucketId: 'pro', name: 'Pro', code: 'P', color: 'red' },
          { bucketId: 'amateur', name: 'Amateur', code: 'A', color: 'blue' },
        ],
      },
      { categoryId: 'age', buckets: [{ bucketId: 'senior', name: 'Senior', code: 'S', color: 'green' }] },
    ];
    let singles: Discipline;

    beforeEach(async () => {
      singles = await disciplineWith('Singles', 'single', { bucketCategories: categories });
      box = startFlow();
      box.type('Anna Meier');
      await box.enter();
    });

    it('asks category by category, the "Not Set" row first', () => {
      expect(box.flow.state()).toBe('select-bucket');
      expect(box.headers()).toEqual(['Level']);
      expect(box.itemRows().map((row) => row.item.searchText)).toEqual(['Not Set', 'Pro', 'Amateur']);
      expect(box.model.selectedItem()?.id).toBe('bucket:level:not-set');
    });

    it('goes back one category on Escape in the second, and leaves a "Not Set" category unassigned', async () => {
      await box.choose((item) => item.searchText === 'Pro');
      expect(box.headers()).toEqual(['Age']);

      box.flow.goBack();
      expect(box.flow.state()).toBe('select-bucket');
      expect(box.headers()).toEqual(['Level']);

      await box.choose((item) => item.searchText === 'Not Set');
      await box.choose((item) => item.searchText === 'Senior');

      const id = typedId('Anna Meier');
      expect(tournament.callsOf('addEntriesToDiscipline', 'updateEntryBuckets').map((c) => c.name)).toEqual([
        'addEntriesToDiscipline',
        'updateEntryBuckets',
      ]);
      expect(tournament.callsOf('updateEntryBuckets')[0].args).toEqual([
        id,
        singles._id,
        [{ categoryId: 'age', bucketId: 'senior' }],
      ]);
      const relation = tournament.reader.directAssignmentByEntryIdAndDiscipline(
        tournament.tournamentId,
        id,
        singles._id,
      );
      expect(relation?.entryMeta?.bucketAssignments).toEqual([{ categoryId: 'age', bucketId: 'senior' }]);
      expect(box.flow.state()).toBe('player-search');
    });
  });

  describe('a tournament of a singles and a doubles discipline', () => {
    let doubles: Discipline;

    beforeEach(async () => {
      await tournament.discipline('Singles', 'single');
      doubles = await disciplineWith('Doubles', 'byp', { numPlayersPerTeam: 2 });
      box = startFlow();
      box.type('Anna Meier');
      await box.enter();
      expect(box.flow.state()).toBe('select-discipline');
      expect(box.headers()).toEqual(['Choose Disciplines']);
      await box.choose((item) => item.id === doubles._id);
      expect(box.flow.state()).toBe('partner-search');
      box.type('Tom Berg');
      expect(box.headers()).toEqual(['Choose Partner for [D] Doubles']);
      await box.enter();
    });

    it('returns to the discipline list with the first player only, the history cut back to the start', () => {
      expect(box.flow.state()).toBe('select-discipline');
      expect(box.flow.selectedPlayers().map((p) => p.firstName)).toEqual(['Anna']);
      const doublesRow = box.itemRows().find((row) => row.item.id === doubles._id);
      expect(doublesRow?.item.data).toMatchObject({ label: 'Anna Meier / Tom Berg', selected: true });
      expect(box.model.selectedItem()?.id).toBe('save-assignments');
      expect(box.model.icon()).toBe('arrow_back');

      box.flow.goBack();
      expect(box.flow.state()).toBe('player-search');
      expect(box.model.icon()).toBe('search');
      expect(tournament.calls).toEqual([]);
    });

    it('stores the chosen team on Save', async () => {
      await box.enter();
      const members = [typedId('Anna Meier'), typedId('Tom Berg')];
      expect(tournament.reader.entryIdsByDiscipline(doubles._id)).toEqual([teamId(members)]);
      expect(box.flow.state()).toBe('player-search');
    });
  });

  describe('a database player checked in', () => {
    const eva: SearchPlayer = {
      _id: 'db-eva',
      firstName: 'Eva',
      lastName: 'Lind',
      categories: [],
      type: 'player',
      source: 'local',
    };

    async function checkInEva(): Promise<void> {
      box.type('eva');
      await box.choose((item) => item.id === eva._id);
    }

    it('is offered the removal from the only discipline, which is stored at once', async () => {
      const singles = await tournament.discipline('Singles', 'single');
      box = startFlow();
      box.flow.setPlayerDbs([eva]);
      expect(box.model.panelEnabled()).toBe(true);
      await checkInEva();
      expect(tournament.reader.entryIdsByDiscipline(singles._id)).toEqual([eva._id]);

      await checkInEva();
      expect(box.flow.state()).toBe('player-options');
      expect(box.model.header()).toBe('Eva Lind');
      expect(box.itemRows().map((row) => row.item.searchText)).toEqual(['Remove from Discipline']);
      await box.enter();

      expect(tournament.callsOf('removeEntryFromDiscipline')).toEqual([
        { name: 'removeEntryFromDiscipline', args: [eva._id, singles._id] },
      ]);
      expect(tournament.reader.entryIdsByDiscipline(singles._id)).toEqual([]);
      expect(box.flow.state()).toBe('player-search');
    });

    it('in single-discipline mode shows its discipline chosen and can be removed from the tournament', async () => {
      const first = await tournament.discipline('First', 'single');
      const second = await tournament.discipline('Second', 'single');
      box = startFlow();
      box.flow.setPlayerDbs([eva]);
      expect(box.flow.config().sdc).toBe(true);
      await checkInEva();
      expect(box.flow.state()).toBe('select-discipline');
      await box.choose((item) => item.id === first._id);
      expect(tournament.reader.entryIdsByDiscipline(first._id)).toEqual([eva._id]);

      await checkInEva();
      expect(box.flow.state()).toBe('select-discipline');
      expect(box.headers()).toEqual(['Change Discipline']);
      const disciplines = box.itemRows().filter((row) => row.item.renderer === 'discipline');
      expect(disciplines.map((row) => [row.item.data, row.item.disabled])).toEqual([
        [expect.objectContaining({ _id: first._id, label: 'Eva Lind', selected: true }), false],
        [expect.objectContaining({ _id: second._id, label: 'Second', selected: false }), false],
      ]);
      expect(box.model.selectedItem()?.data).toMatchObject({ _id: first._id });
      expect(box.flow.selectedPlayers().map((p) => p._id)).toEqual([eva._id]);

      await box.choose(isCommand('remove-from-tournament'));
      expect(tournament.callsOf('removeEntryFromDiscipline')).toEqual([
        { name: 'removeEntryFromDiscipline', args: [eva._id, first._id] },
      ]);
      expect(tournament.reader.entryIdsByDiscipline(first._id)).toEqual([]);
      expect(box.flow.state()).toBe('player-search');
    });
  });

  it('refuses the same player twice in one team', async () => {
    await disciplineWith('Doubles', 'byp', { numPlayersPerTeam: 2 });
    box = startFlow();
    box.type('Anna Meier');
    await box.enter();
    box.type('ANNA MEIER');
    await box.enter();
    expect(box.toasts).toEqual(['Whoops! Cloning of humans is not possible yet.']);
    expect(box.flow.state()).toBe('partner-search');
    expect(box.flow.selectedPlayers().map((p) => p.firstName)).toEqual(['Anna']);
  });

  it('finds a checked-in team name again instead of failing on it', async () => {
    const teams = await tournament.discipline('Teams', 'team_name');
    box = startFlow();
    box.type('The Rollers');
    await box.enter();
    expect(tournament.reader.entriesByDiscipline(teams._id)).toMatchObject([
      { type: 'team_name', name: 'The Rollers' },
    ]);

    box.type('the rollers');
    await box.enter();
    expect(box.toasts).toEqual(['Player is already registered for this tournament.']);
    expect(box.flow.state()).toBe('player-search');
  });

  it('pre-registers a player without partner with the placeholder', async () => {
    const doubles = await disciplineWith('Doubles', 'byp', { numPlayersPerTeam: 2 });
    await tournament.manager.updateTournamentSettings({ disableSingleDisciplineCheckInMode: true });
    box = startFlow('pre-registration');
    box.type('Anna Meier');
    await box.enter();
    expect(box.flow.state()).toBe('partner-search');
    box.type('');
    expect(box.itemRows()[0].item.renderer).toBe('pre-registration-no-partner');
    await box.enter();

    const id = typedId('Anna Meier');
    const [call] = tournament.callsOf('addPreRegistration');
    expect(call.args).toEqual([
      [
        { _id: id, type: 'player_name', name: 'Anna Meier', paused: false },
        { _id: NO_PARTNER_ENTRY_ID, type: 'pre-registration-no-partner' },
        { _id: teamId([id, NO_PARTNER_ENTRY_ID]), type: 'team', players: [id, NO_PARTNER_ENTRY_ID] },
      ],
      doubles._id,
      undefined,
    ]);
    expect(tournament.reader.preRegistrationEntryIdsByDiscipline(doubles._id)).toEqual([
      teamId([id, NO_PARTNER_ENTRY_ID]),
    ]);
    expect(box.flow.state()).toBe('player-search');
  });
});
