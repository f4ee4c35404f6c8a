import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { ActivatedRoute, UrlSegment } from '@angular/router';
import { readFileSync } from 'node:fs';
import { BehaviorSubject, of } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { buildDefaultStageOptions, type Entry, loadEngine, sha1Hex, teamId } from '@zel/engine';
import { engineModuleFactory } from '../../../engine/ts/src/module';
import { TournamentServiceBase } from '../../../storage';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { PlayerDbLoaderService, type SearchPlayer, UserSettingsService } from '../../../players';
import { EntryDialogs, provideEntryNames } from '../entry-name';
import { CheckInTournament, player } from '../testing';
import { CheckInComponent } from './add-entries.component';
import type { BulkAddAmount } from './bulk-add-players-dialog.component';
import { RandomPlayerPicker } from './random-players';

const texts = JSON.parse(readFileSync('../i18n/check-in/en.json', 'utf8')) as Record<string, string>;

beforeAll(async () => {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
});

const dbPlayer = (id: string, source = 'local'): SearchPlayer => ({
  _id: id,
  firstName: `F${id}`,
  lastName: `L${id}`,
  categories: ['men'],
  type: 'player',
  source,
});

/** A source that walks 0, 0.5, 0.99 ... so draws are repeatable. */
const sequence = (...values: number[]) => {
  let i = 0;
  return () => values[i++ % values.length];
};

describe('RandomPlayerPicker', () => {
  it('draws database players without repetition, then numbers generic players with name-derived ids', () => {
    const picker = new RandomPlayerPicker(sequence(0.99, 0));
    const pool = [dbPlayer('a'), dbPlayer('b', 'playerdb-table_soccer-ravk')];
    const first = picker.pickPlayers(3, pool);
    expect(first.map((e) => e._id)).toEqual(['b', 'a', sha1Hex('Player 1 ')]);
    expect(first[0]).toEqual({
      _id: 'b',
      type: 'player',
      firstName: 'Fb',
      lastName: 'Lb',
      categories: ['men'],
      reference: [{ _id: 'b', database: 'playerdb-table_soccer-ravk' }],
    });
    expect(first[2]).toEqual({
      _id: sha1Hex('Player 1 '),
      type: 'player',
      firstName: 'Player 1',
      lastName: '',
      categories: [],
    });
    expect(pool).toEqual([]);
    // The counter belongs to the picker: the next generic player is number 2.
    expect(picker.pickPlayers(1, []).map((e) => e['firstName'])).toEqual(['Player 2']);
  });

  it.each<[string, number, number, string[]]>([
    ['single', 2, 1, ['player', 'player']],
    ['dyp', 2, 1, ['player', 'player']],
    ['monster_dyp', 1, 1, ['player']],
    ['byp', 2, 2, ['team', 'player', 'player', 'team', 'player', 'player']],
    ['byp', 1, 3, ['team', 'player', 'player', 'player']],
    ['team_name', 3, 1, []],
  ])('makes %s entries (amount %i, team size %i)', (entryType, amount, size, types) => {
    const entries = new RandomPlayerPicker().entriesFor(entryType, amount, size, []);
    expect(entries.map((e) => e.type)).toEqual(types);
    for (const [i, entry] of entries.entries()) {
      if (entry.type !== 'team') continue;
      const members = entries.slice(i + 1, i + 1 + size).map((e) => e._id);
      expect(entry).toEqual({ _id: teamId(members), type: 'team', players: members });
    }
  });
});

describe('app-add-entries', () => {
  let tournament: CheckInTournament;
  let url: BehaviorSubject<UrlSegment[]>;
  let enabled: ReturnType<typeof signal<string[]>>;
  let setEnabledPlayerDBs: ReturnType<typeof vi.fn>;
  let openEntryFees: ReturnType<typeof vi.fn>;
  let amounts: BulkAddAmount[] | undefined;
  let players$: BehaviorSubject<SearchPlayer[]>;

  beforeEach(async () => {
    tournament = await new CheckInTournament().create();
    url = new BehaviorSubject([new UrlSegment('check-in', {})]);
    enabled = signal<string[]>([]);
    setEnabledPlayerDBs = vi.fn(async (list: string[]) => enabled.set(list));
    openEntryFees = vi.fn();
    amounts = undefined;
    players$ = new BehaviorSubject<SearchPlayer[]>([]);
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        ...provideEntryNames(),
        { provide: TournamentServiceBase, useValue: tournament.windowService() },
        { provide: ActivatedRoute, useValue: { url } },
        {
          provide: UserSettingsService,
          useValue: {
            enabledPlayerDBs: enabled,
            availablePlayerDBs: signal(['local', 'playerdb-table_soccer-ravk']),
            localPlayerDBSettings: signal(undefined),
            setEnabledPlayerDBs,
          },
        },
        {
          provide: PlayerDbLoaderService,
          useValue: {
            players$,
            allPlayers: of([]),
            load: vi.fn(async () => []),
            loadedExternalDatabases: signal([]),
            getPlayer: () => undefined,
            getLocalPlayerByRefs: () => undefined,
          },
        },
        { provide: EntryDialogs, useValue: { openEntryFees } },
        { provide: MatDialog, useValue: { open: () => ({ afterClosed: () => of(amounts) }) } },
      ],
    });
    useKitTexts({ en: texts });
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    tournament.destroy();
  });

  async function render() {
    const fixture = TestBed.createComponent(CheckInComponent);
    const settle = async () => {
      await new Promise((resolve) => setTimeout(resolve, 30));
      await fixture.whenStable();
    };
    await settle();
    return { fixture, component: fixture.componentInstance, root: fixture.nativeElement as HTMLElement, settle };
  }

  it('stores a change of either option once, and takes the record back without storing again', async () => {
    await tournament.discipline('A', 'single');
    await tournament.discipline('B', 'single');
    await tournament.manager.updateTournament({ entryFee: true });
    const { component, root, settle } = await render();
    expect(root.querySelector('[data-testid="single-discipline-mode"]')).not.toBeNull();
    expect(root.querySelector('[data-testid="open-entry-fee-dialog"]')).not.toBeNull();
    expect(component.singleDisciplineMode.value).toBe(true);

    root.querySelector<HTMLElement>('[data-testid="open-entry-fee-dialog"] .zel-checkbox-label')!.click();
    await settle();
    expect(tournament.callsOf('updateTournamentSettings')).toEqual([
      {
        name: 'updateTournamentSettings',
        args: [{ disableSingleDisciplineCheckInMode: false, automaticallyOpenEntryFeeDialog: true }],
      },
    ]);
    expect(component.openEntryFeeDialog.value).toBe(true);

    // A change from elsewhere moves the box and stores nothing.
    await tournament.manager.updateTournamentSettings({ disableSingleDisciplineCheckInMode: true });
    await settle();
    expect(component.singleDisciplineMode.value).toBe(false);
    expect(tournament.callsOf('updateTournamentSettings')).toHaveLength(1);
  });

  it('hides the two options when single-discipline mode is impossible and entry fees are off', async () => {
    await tournament.discipline('A', 'single');
    const { root } = await render();
    expect(root.querySelector('[data-testid="single-discipline-mode"]')).toBeNull();
    expect(root.querySelector('[data-testid="open-entry-fee-dialog"]')).toBeNull();
  });

  it('stores the ticked player databases', async () => {
    const { root, settle, component } = await render();
    const box = (id: string) => root.querySelector<HTMLElement>(`[data-database="${id}"] .zel-checkbox-label`)!;
    box('playerdb-table_soccer-ravk').click();
    await settle();
    expect(setEnabledPlayerDBs).toHaveBeenLastCalledWith(['playerdb-table_soccer-ravk']);
    box('local').click();
    await settle();
    expect(setEnabledPlayerDBs).toHaveBeenLastCalledWith(['local', 'playerdb-table_soccer-ravk']);
    expect(setEnabledPlayerDBs).toHaveBeenCalledTimes(2);
    expect(component.mode()).toBe('check-in');
  });

  it.each<[string, 'check-in' | 'pre-registration', boolean, string]>([
    ['check-in, with a discipline', 'check-in', true, 'removeEntryFromDiscipline'],
    ['check-in, from the tournament', 'check-in', false, 'removeEntryFromTournament'],
    ['pre-registration, with a discipline', 'pre-registration', true, 'removePreRegistration'],
    ['pre-registration, from the tournament', 'pre-registration', false, 'removeAllPreRegistrationsForEntry'],
  ])('removes in %s with %s', async (_, view, withDiscipline, operation) => {
    const discipline = await tournament.discipline('A', 'single', [player('a', 'Anna', 'Meier')]);
    await tournament.manager.addPreRegistration([player('b', 'Tom', 'Berg')], discipline._id);
    url.next([new UrlSegment(view, {})]);
    const { component } = await render();
    const entryId = view === 'check-in' ? 'a' : 'b';
    await component.removeEntry(entryId, withDiscipline ? discipline._id : undefined);
    const removals = tournament.calls.filter((c) => c.name.startsWith('remove'));
    expect(removals).toEqual([{ name: operation, args: withDiscipline ? [entryId, discipline._id] : [entryId] }]);
  });

  it('makes a new flow for a new view and drops the old one', async () => {
    const { component, settle } = await render();
    const first = component.flow()!;
    const destroy = vi.spyOn(first, 'destroy');
    url.next([new UrlSegment('pre-registration', {})]);
    await settle();
    expect(component.mode()).toBe('pre-registration');
    expect(component.flow()).not.toBe(first);
    expect(destroy).toHaveBeenCalledTimes(1);
  });

  it('adds random entries per discipline in one call each', async () => {
    const singles = await tournament.discipline('Singles', 'single');
    const teams = await tournament.manager.addDisciplineWithStage(
      'Teams',
      'T',
      'Qualification',
      'byp',
      'swiss',
      { ...buildDefaultStageOptions(), numPlayersPerTeam: 3 },
      {},
    );
    const names = await tournament.discipline('Names', 'team_name');
    players$.next([dbPlayer('x'), dbPlayer('y')]);
    amounts = [
      { disciplineId: singles._id, amount: 2 },
      { disciplineId: teams._id, amount: 1 },
      { disciplineId: names._id, amount: 4 },
    ];
    const { component } = await render();
    await component.addRandomPlayers();
    const calls = tournament.callsOf('addEntriesToDiscipline');
    expect(calls.map((c) => c.args[1])).toEqual([singles._id, teams._id]);
    const [singleEntries, teamEntries] = calls.map((c) => c.args[0] as Entry[]);
    expect(singleEntries.map((e) => e._id).sort()).toEqual(['x', 'y']);
    const generic = [1, 2, 3].map((n) => sha1Hex(`Player ${n} `));
    expect(teamEntries.map((e) => e._id)).toEqual([teamId(generic), ...generic]);
    expect(tournament.reader.entryIdsByDiscipline(teams._id)).toEqual([teamId(generic)]);
  });

  it('opens the entry-fee dialog after a check-in only when the tournament asks for it', async () => {
    await tournament.discipline('A', 'single');
    const { component, settle } = await render();
    const checkedIn = [dbPlayer('a'), dbPlayer('b')];
    component.afterCheckIn(checkedIn);
    await tournament.manager.updateTournament({ entryFee: true });
    await settle();
    component.afterCheckIn(checkedIn);
    expect(openEntryFees).not.toHaveBeenCalled();
    await tournament.manager.updateTournamentSettings({ automaticallyOpenEntryFeeDialog: true });
    await settle();
    component.afterCheckIn(checkedIn);
    expect(openEntryFees).toHaveBeenCalledExactlyOnceWith(['a', 'b']);
  });
});
