import { TestBed } from '@angular/core/testing';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';
import { readFileSync } from 'node:fs';
import { of } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';

import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import {
  LocalPlayerDbService,
  PlayerDbLoaderService,
  UnknownPlayerService,
  UserDBService,
  UserSettingsService,
  type DBPlayer,
  type UnknownPlayer,
  type UnknownPlayersRecord,
} from '../../../players';
import { loadTestEngine, playerDbProviders, until } from '../../../players/testing';
import { ReviewUnknownPlayersDialogComponent } from './review-unknown-players-dialog.component';

beforeAll(loadTestEngine);

const FED = 'playerdb-table_soccer-ravk';
const federation: Record<string, DBPlayer> = {
  R5: { _id: 'R5', firstName: 'Linked', lastName: 'Already', source: FED },
  R7: { _id: 'R7', firstName: 'Rika', lastName: 'Berg', chineseName: '贝里', categories: ['women'], source: FED },
  R8: { _id: 'R8', firstName: 'Ole', lastName: 'Dahl', source: FED },
};

const common = { disciplineName: 'Open Doubles', disciplineShortName: 'OD', lastStageName: 'Group B' };
const typed = (id: string, name: string, place = 3): UnknownPlayer => ({
  _id: id,
  name,
  ...common,
  lastStageResult: place,
});
const fed = (id: string, source = FED): UnknownPlayer => ({
  _id: id,
  firstName: federation[id]?.firstName ?? 'X',
  lastName: federation[id]?.lastName ?? 'Y',
  source,
  ...common,
  lastStageResult: 12,
});
const record = (tournamentId: string, date: string, players: UnknownPlayer[]): UnknownPlayersRecord => ({
  _id: `unknown-players-${tournamentId}`,
  tournamentId,
  tournamentName: `Cup ${tournamentId}`,
  tournamentDate: date,
  players,
});

describe('app-review-unknown-players-dialog', () => {
  let userDb: UserDBService;
  let unknown: UnknownPlayerService;
  let local: LocalPlayerDbService;
  let confirmAnswer: boolean | undefined;
  let confirmations: unknown[];

  beforeEach(async () => {
    confirmAnswer = true;
    confirmations = [];
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        { provide: MatDialogRef, useValue: { close: vi.fn() } },
        {
          provide: PlayerDbLoaderService,
          useValue: {
            getExternalPlayer: async (id: string, source: string) => (source === FED ? federation[id] : undefined),
          },
        },
      ],
    });
    const env = playerDbProviders();
    useKitTexts({ en: JSON.parse(readFileSync('../i18n/player-db/en.json', 'utf8')) });
    userDb = TestBed.inject(UserDBService);
    unknown = TestBed.inject(UnknownPlayerService);
    local = TestBed.inject(LocalPlayerDbService);
    const settings = TestBed.inject(UserSettingsService);
    env.session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => settings.userSettingsLoaded(), 'the settings');
    await settings.saveLocalPlayerDBSettings({
      useExternalDatabase: true,
      usePlayerRating: false,
      useMemberStatus: false,
      useMemberId: false,
    });
    await until(() => settings.localPlayerDBSettings() !== undefined, 'the local settings');
    await local.addPlayer({
      _id: 'player-mine',
      firstName: 'Linked',
      lastName: 'Already',
      tags: [],
      categories: [],
      refs: [{ _id: 'R5', source: FED }],
      source: 'local',
    });
    vi.spyOn(TestBed.inject(MatDialog), 'open').mockImplementation(((_c: unknown, config: { data: unknown }) => {
      confirmations.push(config.data);
      return { afterClosed: () => of(confirmAnswer) };
    }) as never);
  });

  afterEach(async () => {
    vi.restoreAllMocks();
    await userDb.initializeUserDb(null);
    TestBed.resetTestingModule();
  });

  async function store(...records: UnknownPlayersRecord[]): Promise<void> {
    for (const r of records) await userDb.saveUnknownPlayers(r);
  }

  async function open() {
    const fixture = TestBed.createComponent(ReviewUnknownPlayersDialogComponent);
    const dialog = fixture.componentInstance;
    await dialog.ready;
    await fixture.whenStable();
    return { fixture, dialog, element: fixture.nativeElement as HTMLElement };
  }

  const storedPlayers = async () =>
    Object.fromEntries((await unknown.getUnknownPlayers()).map((r) => [r.tournamentId, r.players.map((p) => p._id)]));
  const shown = (dialog: ReviewUnknownPlayersDialogComponent) =>
    dialog.blocks().map((b) => [b.tournamentName, b.players.map((p) => p.unknown._id), b.expanded]);
  const localPlayers = async () =>
    (await userDb.getPlayers()).filter((p) => p._id !== 'player-mine').map(({ _rev, updatedAt, ...p }) => p);

  it('lists records newest first and drops, also from the store, players already in the local database', async () => {
    await store(
      record('T1', '2026-03-01T10:00:00.000Z', [typed('ana', 'Ana Lund'), fed('R5'), fed('L1', 'local')]),
      record('T2', '2026-05-01T10:00:00.000Z', [fed('R7')]),
      record('T3', '', [fed('R5')]),
    );
    const { dialog, element } = await open();
    expect(shown(dialog)).toEqual([
      ['Cup T2', ['R7'], false],
      ['Cup T1', ['ana'], false],
    ]);
    expect(dialog.blocks()[0]!.players[0]!.external).toEqual(federation['R7']);
    expect(element.querySelectorAll('[data-testid="review-block"]')).toHaveLength(2);
    expect(element.querySelector('[data-testid="review-player"]')).toBeNull();
    await until(async () => !('T3' in (await storedPlayers())), 'the pruned records');
    expect(await storedPlayers()).toEqual({ T1: ['ana'], T2: ['R7'] });
  });

  it('opens the only record left expanded, its players named and tagged', async () => {
    await store(
      record('T1', '2026-03-01', [typed('ana', 'Ana Lund'), fed('R7')]),
      record('T2', '2026-04-01', [fed('R5')]),
    );
    const { dialog, element } = await open();
    expect(shown(dialog)).toEqual([['Cup T1', ['ana', 'R7'], true]]);
    const rows = Array.from(element.querySelectorAll('[data-testid="review-player"]'));
    expect(rows.map((r) => r.querySelector('.player-name')?.textContent)).toEqual(['Ana Lund', 'Rika Berg']);
    expect(rows[1]!.querySelector('app-db-player-tags')).not.toBeNull();
    expect(element.textContent).toContain('2 players');
  });

  it('shows the no-data message when nothing is left to review', async () => {
    await store(record('T1', '2026-03-01', [fed('R5')]));
    const { element } = await open();
    expect(element.querySelector('[data-testid="review-no-data"]')).not.toBeNull();
    await until(async () => (await unknown.getUnknownPlayers()).length === 0, 'the record to go');
  });

  it('adds a player listed in three records and removes him from all three', async () => {
    await store(
      record('T1', '2026-01-01', [fed('R7'), typed('ana', 'Ana Lund')]),
      record('T2', '2026-02-01', [fed('R7')]),
      record('T3', '2026-03-01', [fed('R8'), fed('R7')]),
    );
    const { dialog } = await open();
    const rika = dialog.blocks()[0]!.players.find((p) => p.unknown._id === 'R7')!;
    await dialog.add(rika);
    expect(shown(dialog)).toEqual([
      ['Cup T3', ['R8'], false],
      ['Cup T1', ['ana'], false],
    ]);
    expect(await storedPlayers()).toEqual({ T1: ['ana'], T3: ['R8'] });
    const added = await localPlayers();
    expect(added).toEqual([
      {
        _id: expect.stringMatching(/^player-/),
        firstName: 'Rika',
        lastName: 'Berg',
        chineseName: '贝里',
        categories: ['women'],
        tags: [],
        refs: [{ _id: 'R7', source: FED }],
        source: 'local',
        sport: 'table_soccer',
        type: 'player',
      },
    ]);
    // A second add of the same federation player (another tab's copy) makes no second player.
    await dialog.add(rika);
    expect(await localPlayers()).toHaveLength(1);
  });

  it('adds all players of a record after confirmation, typed names split into first and last name', async () => {
    await store(
      record('T1', '2026-01-01', [typed('ana', 'Ana van der Lund'), fed('R8')]),
      record('T2', '2026-02-01', [fed('R7')]),
    );
    const { dialog } = await open();
    const t1 = dialog.blocks().find((b) => b.recordId === 'unknown-players-T1')!;
    confirmAnswer = false;
    await dialog.addAll(t1);
    expect(await localPlayers()).toEqual([]);
    confirmAnswer = true;
    await dialog.addAll(t1);
    expect(confirmations.at(-1)).toEqual({
      headline: 'PLAYER_DB-ADD_ALL_FROM_TOURNAMENT_TITLE',
      message: 'PLAYER_DB-ADD_ALL_FROM_TOURNAMENT_MESSAGE',
      messageParams: { count: 2 },
      mainButtonLabel: 'PLAYER_DB-ADD_ALL_FROM_TOURNAMENT_MAIN_BUTTON_LABEL',
    });
    const names = (await localPlayers()).map((p) => [p.firstName, p.lastName, p.refs]);
    expect(names).toEqual(
      expect.arrayContaining([
        ['Ana', 'van der Lund', []],
        ['Ole', 'Dahl', [{ _id: 'R8', source: FED }]],
      ]),
    );
    expect(names).toHaveLength(2);
    expect(shown(dialog)).toEqual([['Cup T2', ['R7'], false]]);
    expect(await storedPlayers()).toEqual({ T2: ['R7'] });
  });

  it('deletes a player, and a tournament only when confirmed', async () => {
    await store(
      record('T1', '2026-01-01', [typed('ana', 'Ana Lund'), typed('tom', 'Tom Vik')]),
      record('T2', '2026-02-01', [fed('R7')]),
    );
    const { dialog } = await open();
    await dialog.deletePlayer(dialog.blocks()[1]!, dialog.blocks()[1]!.players[0]!);
    expect(shown(dialog)).toEqual([
      ['Cup T2', ['R7'], false],
      ['Cup T1', ['tom'], false],
    ]);
    confirmAnswer = undefined;
    await dialog.deleteTournament(dialog.blocks()[0]!);
    expect(await storedPlayers()).toEqual({ T1: ['tom'], T2: ['R7'] });
    confirmAnswer = true;
    await dialog.deleteTournament(dialog.blocks()[0]!);
    expect(confirmations.at(-1)).toMatchObject({
      headline: 'PLAYER_DB-DELETE_TOURNAMENT_TITLE',
      headlineParams: { count: 1 },
      messageParams: { count: 1 },
      mainButtonLabel: 'PLAYER_DB-DELETE_TOURNAMENT_MAIN_BUTTON_LABEL',
    });
    expect(shown(dialog)).toEqual([['Cup T1', ['tom'], false]]);
    expect(await storedPlayers()).toEqual({ T1: ['tom'] });
    expect(await localPlayers()).toEqual([]);
  });

  it('reviews a player in the form, saves the edited player and returns to the list', async () => {
    await store(record('T1', '2026-01-01', [typed('ana', 'Ana Lund', 3), typed('tom', 'Tom Vik')]));
    const { dialog, fixture, element } = await open();
    const body = element.querySelector('zel-dialog-content')!;
    body.scrollTop = 120;
    await dialog.review(dialog.blocks()[0]!, dialog.blocks()[0]!.players[0]!);
    await fixture.whenStable();
    expect(body.scrollTop).toBe(0);
    expect(element.querySelector('[data-testid="review-result"]')?.textContent?.replace(/\s+/g, ' ').trim()).toBe(
      '[OD] Open Doubles > Group B > Place 3',
    );
    const nick = element.querySelector<HTMLInputElement>('[data-testid="form-nickName"] input')!;
    nick.value = 'Lundi';
    nick.dispatchEvent(new Event('input'));
    element.querySelector<HTMLElement>('[data-testid="review-save"] button')!.click();
    await until(() => dialog.reviewing() === undefined, 'the list');
    await fixture.whenStable();
    expect((await localPlayers()).map((p) => [p.firstName, p.lastName, p.nickName])).toEqual([
      ['Ana', 'Lund', 'Lundi'],
    ]);
    expect(shown(dialog)).toEqual([['Cup T1', ['tom'], true]]);
    expect(await storedPlayers()).toEqual({ T1: ['tom'] });
    expect(element.querySelectorAll('[data-testid="review-player"]')).toHaveLength(1);
    expect(body.scrollTop).toBe(120);
  });

  it('goes back from the review view without adding, at the remembered position', async () => {
    await store(record('T1', '2026-01-01', [typed('ana', 'Ana Lund')]));
    const { dialog, fixture, element } = await open();
    const body = element.querySelector('zel-dialog-content')!;
    body.scrollTop = 64;
    await dialog.review(dialog.blocks()[0]!, dialog.blocks()[0]!.players[0]!);
    await fixture.whenStable();
    element.querySelector<HTMLElement>('[data-testid="review-back"] button')!.click();
    await fixture.whenStable();
    expect(body.scrollTop).toBe(64);
    expect(shown(dialog)).toEqual([['Cup T1', ['ana'], true]]);
    expect(await localPlayers()).toEqual([]);
  });

  it('lists a player of two disciplines twice and adds him once', async () => {
    await store(
      record('T1', '2026-01-01', [typed('ana', 'Ana Lund'), typed('ana', 'Ana Lund'), typed('tom', 'Tom Vik')]),
    );
    const { dialog, fixture, element } = await open();
    expect(element.querySelectorAll('[data-testid="review-player"]')).toHaveLength(3);
    await dialog.add(dialog.blocks()[0]!.players[0]!);
    await fixture.whenStable();
    expect(shown(dialog)).toEqual([['Cup T1', ['tom'], true]]);
    expect(await storedPlayers()).toEqual({ T1: ['tom'] });
    expect(await localPlayers()).toHaveLength(1);
  });

  it('logs a failed add and keeps the player listed', async () => {
    await store(record('T1', '2026-01-01', [typed('ana', 'Ana Lund')]));
    const { dialog } = await open();
    const error = vi.spyOn(AppLogger.get('ReviewUnknownPlayersDialogComponent'), 'error');
    vi.spyOn(local, 'addPlayerIfNew').mockRejectedValue(new Error('disk full'));
    await dialog.add(dialog.blocks()[0]!.players[0]!);
    expect(error).toHaveBeenCalledWith('Error adding player', expect.stringContaining('disk full'));
    expect(shown(dialog)).toEqual([['Cup T1', ['ana'], true]]);
    expect(await storedPlayers()).toEqual({ T1: ['ana'] });
  });
});
