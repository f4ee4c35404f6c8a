import { TestBed } from '@angular/core/testing';
import { Subject } from 'rxjs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';

import { ExternalPlayerDbService } from './external-player-db.service';
import { LocalPlayerDbService } from './local-player-db.service';
import { FEDERATION_RELOAD_DEBOUNCE_MS, PlayerDbLoaderService } from './player-db-loader.service';
import type { DBPlayer, LocalDBPlayer } from './player-records';
import { PlayerSaveErrorDialog } from './player-save-error-dialog';
import { loadTestEngine, playerDbProviders, until } from '../testing/memory-db';
import { UserDBService } from './user-db.service';
import { UserSettingsService } from './user-settings.service';

beforeAll(loadTestEngine);

const RAVK = 'playerdb-table_soccer-ravk';
const VELKOR = 'playerdb-table_soccer-velkor';
const OTHER = 'playerdb-table_soccer-other';

let userDb: UserDBService | null = null;
afterEach(async () => {
  vi.useRealTimers();
  await userDb?.initializeUserDb(null);
  userDb = null;
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

const record = (
  source: string,
  id: string,
  firstName: string,
  lastName: string,
  categories: string[] = [],
): DBPlayer => ({
  _id: id,
  firstName,
  lastName,
  categories,
  source,
});

class FakeFederation {
  readonly updates = new Subject<string>();
  readonly update$ = this.updates.asObservable();
  records: Record<string, DBPlayer[]> = {};
  readonly getPlayers = vi.fn(async (name: string) => this.records[name] ?? []);
  initializeDBs() {}
  stopAllReplications() {}
}

async function setUp(useExternalDatabase = true) {
  const federation = new FakeFederation();
  federation.records = {
    [RAVK]: [record(RAVK, '17', 'Rika', 'Lund', ['women']), record(RAVK, '18', '', 'Berg', ['men'])],
    [VELKOR]: [record(VELKOR, 'v1', 'Oda', 'Vik')],
    [OTHER]: [record(OTHER, 'o1', 'Never', 'Listed')],
  };
  const saveErrors: unknown[] = [];
  const env = playerDbProviders({
    organizations: [
      { id: 'ravk', group: 'ravk', playerDatabase: RAVK, playerDatabaseType: 'couchdb' },
      { id: 'other', group: 'other', playerDatabase: OTHER, playerDatabaseType: 'sql' },
      { id: 'velkor', group: 'velkor', playerDatabase: VELKOR },
    ],
  });
  TestBed.overrideProvider(ExternalPlayerDbService, { useValue: federation });
  TestBed.overrideProvider(PlayerSaveErrorDialog, {
    useValue: { open: async (e: unknown) => void saveErrors.push(e) },
  });
  userDb = TestBed.inject(UserDBService);
  const settings = TestBed.inject(UserSettingsService);
  const local = TestBed.inject(LocalPlayerDbService);
  const loader = TestBed.inject(PlayerDbLoaderService);
  env.session.users.next({ _id: 'ab-1', groups: ['ravk', 'velkor', 'other'] });
  await until(() => settings.userSettingsLoaded(), 'the settings');
  await userDb.saveUserSettings({
    enabledPlayerDatabases: ['local', RAVK],
    theme: 'system',
    localDatabaseSettings: { useExternalDatabase, usePlayerRating: false, useMemberStatus: false, useMemberId: false },
  });
  await until(() => settings.localPlayerDBSettings() !== undefined, 'the local settings');
  return { ...env, federation, settings, local, loader, userDb, saveErrors };
}

const names = (rows: Array<{ firstName: string; lastName: string; source?: string }>) =>
  rows.map((r) => `${r.source}:${r.firstName} ${r.lastName}`.trim());

describe('merged player list', () => {
  it('lists local players first, then federation records no local player links to', async () => {
    const { local, loader } = await setUp();
    const linked = await local.addPlayer({
      ...localPlayer('player-AAAA', 'Rika', 'Lund', ['women']),
      refs: [{ _id: '17', source: RAVK }],
    });
    const all = await loader.loadAll({ forceReload: true });
    expect(names(all)).toEqual(['local:Rika Lund', `${RAVK}: Berg`, `${VELKOR}:Oda Vik`]);
    const enabled = await loader.load({ forceReload: true });
    expect(names(enabled)).toEqual(['local:Rika Lund', `${RAVK}: Berg`]);
    expect(loader.loadedExternalDatabases()).toEqual([RAVK, VELKOR]);

    await local.updatePlayer(linked._id, { refs: [] });
    expect(names(await loader.load({ forceReload: true }))).toEqual([
      'local:Rika Lund',
      `${RAVK}:Rika Lund`,
      `${RAVK}: Berg`,
    ]);
  });

  it('shows the federation record again once its local player is deleted', async () => {
    const { local, loader } = await setUp();
    await local.addPlayer({
      ...localPlayer('player-AAAA', 'Rika', 'Lund', ['women']),
      refs: [{ _id: '17', source: RAVK }],
    });
    expect(local.getPlayerByRef({ _id: '17', source: RAVK })?._id).toBe('player-AAAA');
    await local.deletePlayer('player-AAAA');
    expect(local.getPlayerByRef({ _id: '17', source: RAVK })).toBeUndefined();
    expect(names(await loader.load({ forceReload: true }))).toEqual([`${RAVK}:Rika Lund`, `${RAVK}: Berg`]);
  });

  it('never loads an organisation database that is not a document-store database', async () => {
    const { loader, federation } = await setUp();
    await loader.loadAll({ forceReload: true });
    expect(federation.getPlayers.mock.calls.map(([name]) => name).sort()).not.toContain(OTHER);
  });

  it('rebuilds once, 1000 ms after the last federation update', async () => {
    const { loader, federation } = await setUp();
    await loader.load({ forceReload: true });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    const load = vi.spyOn(loader, 'load').mockResolvedValue([]);
    federation.updates.next(RAVK);
    vi.advanceTimersByTime(600);
    federation.updates.next(VELKOR);
    vi.advanceTimersByTime(FEDERATION_RELOAD_DEBOUNCE_MS - 1);
    expect(load).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(load).toHaveBeenCalledTimes(1);
    expect(load).toHaveBeenCalledWith({ forceReload: true });
  });
});

it('keeps what a later load read when an earlier read of the same database answers last', async () => {
  const { loader, federation } = await setUp();
  await loader.load({ forceReload: true });
  // The first read meets the database still empty and answers late; the second one is quick.
  const firstRead: { answer?: (rows: DBPlayer[]) => void } = {};
  federation.getPlayers.mockImplementationOnce((name: string) =>
    name === RAVK ? new Promise((resolve) => (firstRead.answer = resolve)) : Promise.resolve([]),
  );
  const first = loader.load({ forceReload: true });
  const second = loader.load({ forceReload: true });
  await until(() => firstRead.answer !== undefined, 'the first read');
  firstRead.answer!([]);
  await Promise.all([first, second]);
  let shown: string[] = [];
  loader.players$.subscribe((rows) => (shown = names(rows))).unsubscribe();
  expect(shown).toEqual([`${RAVK}:Rika Lund`, `${RAVK}: Berg`]);
});

describe('taking over federation data', () => {
  it('removes a first name the federation record lacks; category order does not count', async () => {
    const { local, loader, userDb, federation } = await setUp();
    federation.records[RAVK]![0]!.categories = ['women', 'men'];
    const info = vi.spyOn(AppLogger.get('PlayerDbLoaderService'), 'info');
    await local.addPlayer({
      ...localPlayer('player-CCCC', 'Rika', 'Lund', ['men', 'women']),
      refs: [{ _id: '17', source: RAVK }],
    });
    const before = (await userDb.database!.get('player-CCCC'))._rev;
    await local.addPlayer({
      ...localPlayer('player-BBBB', 'Olaf', 'Berg', ['men']),
      refs: [{ _id: '18', source: RAVK }],
    });
    // Adding a player reloads the list, which takes the federation data over.
    await loader.loadAll({ forceReload: true });
    await until(() => local.getPlayer('player-BBBB')?.firstName === undefined, 'the take-over');
    const taken = await userDb.database!.get('player-BBBB');
    expect(taken['firstName']).toBeUndefined();
    expect(taken['lastName']).toBe('Berg');
    expect((await userDb.database!.get('player-CCCC'))._rev).toBe(before);
    expect(info.mock.calls.filter(([line]) => String(line).startsWith('Taking over'))).toEqual([
      ['Taking over 1 player update(s) from the federation databases'],
    ]);
  });

  it('takes nothing over without federation links', async () => {
    const { local, loader, userDb } = await setUp(false);
    await local.addPlayer({
      ...localPlayer('player-BBBB', 'Olaf', 'Berg', ['men']),
      refs: [{ _id: '18', source: RAVK }],
    });
    await loader.loadAll({ forceReload: true });
    expect((await userDb.database!.get('player-BBBB'))['firstName']).toBe('Olaf');
  });
});

describe('lookups', () => {
  it('finds federation records of local players only in a named database', async () => {
    const { local, loader } = await setUp();
    await local.addPlayer({ ...localPlayer('player-AAAA', 'Rika', 'Lund'), refs: [{ _id: '17', source: RAVK }] });
    await loader.loadAll({ forceReload: true });
    await expect(loader.getExternalPlayer('player-AAAA', 'local')).rejects.toThrow(
      'Tried to get an external player from the local database without specifying `desiredDB`',
    );
    expect((await loader.getExternalPlayer('player-AAAA', 'local', RAVK))?._id).toBe('17');
    expect(await loader.getExternalPlayer('player-AAAA', 'local', VELKOR)).toBeUndefined();
    expect((await loader.getExternalPlayer('v1', VELKOR, RAVK))?.firstName).toBe('Oda');
    expect(
      loader.getLocalPlayerByRefs([
        { _id: 'x', source: RAVK },
        { _id: '17', source: RAVK },
      ])?._id,
    ).toBe('player-AAAA');
  });
});

describe('local players', () => {
  it('fails an update of an unknown player', async () => {
    const { local } = await setUp();
    await expect(local.updatePlayer('player-ZZZZ', { firstName: 'x' })).rejects.toThrow('Player not found');
  });

  it('shows the save-error dialog and fails when storing fails', async () => {
    const { local, userDb, saveErrors } = await setUp();
    const error = Object.assign(new Error('Forbidden'), { status: 403 });
    vi.spyOn(userDb, 'savePlayer').mockRejectedValue(error);
    const logged = vi.spyOn(AppLogger.get('LocalPlayerDbService'), 'error');
    await expect(local.addPlayer(localPlayer('player-AAAA', 'A', 'B'))).rejects.toBe(error);
    expect(logged).toHaveBeenCalledWith('Error saving player', 'Forbidden');
    expect(saveErrors).toEqual([error]);
    expect(local.getPlayer('player-AAAA')).toBeUndefined();
  });

  it('adds a linked player only once', async () => {
    const { local } = await setUp();
    const first = await local.addPlayerIfNew({
      ...localPlayer('player-AAAA', 'Rika', 'Lund'),
      refs: [{ _id: '17', source: RAVK }],
    });
    const second = await local.addPlayerIfNew({
      ...localPlayer('player-BBBB', 'Rika', 'Lund'),
      refs: [{ _id: '17', source: RAVK }],
    });
    expect(second._id).toBe(first._id);
    expect(local.getPlayer('player-BBBB')).toBeUndefined();
  });
});

function localPlayer(id: string, firstName: string, lastName: string, categories: string[] = []): LocalDBPlayer {
  return { _id: id, firstName, lastName, categories, tags: [], refs: [], source: 'local' };
}
