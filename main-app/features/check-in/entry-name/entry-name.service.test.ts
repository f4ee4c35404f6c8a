import { computed } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import { firstValueFrom } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { type Entry, NO_PARTNER_ENTRY_ID, loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { CheckInTournament, player, team } from '../testing';
import { EntryNameService } from '../../../players';

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

describe('EntryNameService', () => {
  let tournament: CheckInTournament;
  let names: EntryNameService;

  beforeEach(async () => {
    tournament = await new CheckInTournament().create();
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), { provide: TournamentServiceBase, useValue: tournament.windowService() }],
    });
    useKitTexts();
    names = TestBed.inject(EntryNameService);
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    tournament.destroy();
  });

  it.each<[string, Entry, string[]]>([
    ['a player with both names', player('p', 'Anna', 'Meier'), ['Anna Meier']],
    ['a player without last name', player('p', 'Anna', ''), ['Anna']],
    ['a player whose names are blanks', player('p', '  ', ' '), ['(No name)']],
    ['a typed name', { _id: 'n', type: 'player_name', name: 'Tom Berg' }, ['Tom Berg']],
    ['a team name of blanks', { _id: 't', type: 'team_name', name: ' \t' }, ['(No name)']],
    ['the no-partner placeholder', { _id: NO_PARTNER_ENTRY_ID, type: 'pre-registration-no-partner' }, ['N.N.']],
  ])('names %s', (_, entry, expected) => {
    expect(names.toFullEntry(entry, [])?.names).toEqual(expected);
  });

  it('names a team member by member, a missing member as an empty name', () => {
    const members = [
      player('a', 'Anna', 'Meier'),
      null,
      { _id: NO_PARTNER_ENTRY_ID, type: 'pre-registration-no-partner' as const },
    ];
    const named = names.toFullEntry(team('t', ['a', 'gone', NO_PARTNER_ENTRY_ID]), members);
    expect(named?.names).toEqual(['Anna Meier', '', 'N.N.']);
    expect(named?.players).toBe(members);
  });

  it('gives "??" for a value without name fields, nothing for nothing, and raises on an unknown type', () => {
    expect(names.getPlayerName({ _id: 'x' })).toBe('??');
    expect(names.getPlayerName(null)).toBe('');
    expect(names.toFullEntry(null, [])).toBeUndefined();
    expect(() => names.toFullEntry({ _id: 'x', type: 'robot' } as unknown as Entry, [])).toThrow(
      'Unknown entry type robot',
    );
  });

  it('joins all names with no-break spaces inside names, following renames of a member', async () => {
    const doubles = await tournament.discipline('Doubles', 'dyp', [
      player('a', 'Anna  Maria', 'Meier'),
      player('b', 'Tom', 'Berg'),
      team('t', ['a', 'b']),
    ]);
    expect(doubles._id).toBeTruthy();
    expect(await firstValueFrom(names.getStringFromIds(['t']))).toBe(
      'Anna\u00a0\u00a0Maria\u00a0Meier / Tom\u00a0Berg',
    );
    expect(names.getEntryNameString('t')).toBe('Anna  Maria Meier / Tom Berg');
    expect(names.getEntryNameString('missing')).toBe('');
    expect(names.getTeamName([player('a', 'Anna', ''), null, player('b', 'Tom', '')])).toBe('Anna / Tom');
  });

  it('names live entries with one engine query each, a team with its members', async () => {
    await tournament.discipline('Doubles', 'dyp', [
      player('a', 'Anna', 'Meier'),
      player('b', '', ' '),
      team('t', ['a', 'b']),
    ]);
    const reader = tournament.windowService().reader;
    const queries = ['namedEntryById', 'entryOrNullById', 'entryDisplayName'] as const;
    const spies = queries.map((query) => vi.spyOn(reader, query));
    const lists = names.getEntriesSignalsFromIds(['t', 'a']);
    expect(
      lists.entries().map((entry) => [entry.data._id, entry.names, entry.players?.map((p) => p?._id ?? null)]),
    ).toEqual([
      ['t', ['Anna Meier', '(No name)'], ['a', 'b']],
      ['a', ['Anna Meier'], undefined],
    ]);
    expect(spies.map((spy) => spy.mock.calls)).toEqual([[['t'], ['a']], [], []]);
  });

  it('caches the live names under the sorted ids and drops them when the tournament closes', async () => {
    await tournament.discipline('Singles', 'single', [player('a', 'Anna', 'Meier'), player('b', 'Tom', 'Berg')]);
    const first = names.getEntriesSignalsFromIds(['b', 'a']);
    expect(names.getEntriesSignalsFromIds(['a', 'b'])).toBe(first);
    expect(first.entries().map((entry) => entry.names[0])).toEqual(['Tom Berg', 'Anna Meier']);
    expect(
      first
        .assignments()
        .map((relation) => relation.entryId)
        .sort(),
    ).toEqual(['a', 'b']);

    await tournament.manager.markParticipant('a', 'red', true, false);
    expect(first.entries()[1].data.color).toBe('red');

    tournament.windowService().tournamentDestroyed$.next(tournament.tournamentId);
    const reopened = names.getEntriesSignalsFromIds(['a', 'b']);
    expect(reopened).not.toBe(first);
    // The dropped lists no longer follow the tournament.
    await tournament.manager.markParticipant('a', 'blue', true, false);
    expect(first.entries()[1].data.color).toBe('red');
    expect(reopened.entries()[0].data.color).toBe('blue');
  });

  it('asks for the relations only once they are read, and follows them from then on', async () => {
    const singles = await tournament.discipline('Singles', 'single', [
      player('a', 'Anna', 'Meier'),
      player('b', 'Tom', 'Berg'),
    ]);
    const streams = tournament.windowService().streams;
    const asked = vi.spyOn(streams, 'assignmentsByEntryId');
    const lists = names.getEntriesSignalsFromIds(['a']);
    expect(lists.entries().map((entry) => entry.names[0])).toEqual(['Anna Meier']);
    expect(asked).not.toHaveBeenCalled();

    const seen = computed(() => lists.assignments().map((relation) => [relation.entryId, !!relation.deactivated]));
    expect(seen()).toEqual([['a', false]]);
    expect(seen()).toEqual([['a', false]]);
    expect(asked).toHaveBeenCalledTimes(1);
    await tournament.manager.deactivateEntry('a', [singles._id]);
    expect(seen()).toEqual([['a', true]]);
    expect(asked).toHaveBeenCalledTimes(1);

    // read first after the tournament closed: nothing is followed any more
    const closed = names.getEntriesSignalsFromIds(['b']);
    tournament.windowService().tournamentDestroyed$.next(tournament.tournamentId);
    expect(closed.assignments()).toEqual([]);
    expect(asked).toHaveBeenCalledTimes(1);
  });

  it('gives two empty lists for no ids, and no assignments when the first id is empty', async () => {
    await tournament.discipline('Singles', 'single', [player('a', 'Anna', 'Meier')]);
    const none = names.getEntriesSignalsFromIds([]);
    expect([none.entries(), none.assignments()]).toEqual([[], []]);
    const leadingEmpty = names.getEntriesSignalsFromIds(['', 'a']);
    expect(leadingEmpty.entries().map((entry) => entry.data._id)).toEqual(['a']);
    expect(leadingEmpty.assignments()).toEqual([]);
  });

  it('reads names once for printing, keeping the place of a missing entry', async () => {
    await tournament.discipline('Singles', 'single', [player('a', 'Anna', 'Meier')]);
    expect(names.getEntriesInstant(['a', 'missing']).map((entry) => entry?.names)).toEqual([['Anna Meier'], undefined]);
  });
});
