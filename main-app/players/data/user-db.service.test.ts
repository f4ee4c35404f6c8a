import { TestBed } from '@angular/core/testing';
import { firstValueFrom, take, toArray } from 'rxjs';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';

import type { LocalDBPlayer, UnknownPlayersRecord } from './player-records';
import {
  COUCH_URL,
  FlakyClientFactory,
  MemoryDatabaseFactory,
  loadTestEngine,
  playerDbProviders,
  remoteDb,
  until,
} from '../testing/memory-db';
import { UserDBService, authorizedFetch, pickPlayerRevision, userDbIds } from './user-db.service';
import type { UserDbSession } from './user-db.service';

beforeAll(loadTestEngine);

let opened: UserDBService | null = null;

afterEach(async () => {
  await opened?.initializeUserDb(null);
  opened = null;
  TestBed.resetTestingModule();
  vi.restoreAllMocks();
});

const player = (id: string, extra: Partial<LocalDBPlayer> = {}): LocalDBPlayer => ({
  _id: id,
  firstName: 'Ana',
  lastName: 'Lund',
  tags: [],
  categories: [],
  refs: [],
  source: 'local',
  ...extra,
});

function setUp(options: Parameters<typeof playerDbProviders>[0] = {}) {
  const env = playerDbProviders(options);
  const service = TestBed.inject(UserDBService);
  opened = service;
  return { ...env, service };
}

describe('document ids', () => {
  it.each([
    ['table_soccer', 'zel-user-settings', 'zel-display-config', 'player-', 'unknown-players-T1'],
    [
      'petanque',
      'petanque-zel-user-settings',
      'petanque-zel-display-config',
      'petanque-player-',
      'petanque-unknown-players-T1',
    ],
  ])('%s', (sport, settings, display, players, unknown) => {
    const ids = userDbIds(sport);
    expect([ids.userSettings, ids.displayConfig, ids.playerPrefix, ids.unknownPlayers('T1')]).toEqual([
      settings,
      display,
      players,
      unknown,
    ]);
  });
});

describe('requests to the document store', () => {
  it('carry the current token, taken for each request, and the offline-cache bypass', async () => {
    let token = 'first';
    const session = { getAccessToken: async () => token } as UserDbSession;
    const seen: Array<{ url: string; auth: string | null; credentials?: string }> = [];
    const fetch = authorizedFetch(session, async (url, init) => {
      seen.push({
        url: String(url),
        auth: new Headers(init?.headers).get('Authorization'),
        credentials: init?.credentials,
      });
      return new Response('{}');
    });
    await fetch('https://store.test/couchdb/userdb-61/_changes?since=0', {
      headers: { Accept: 'application/json' },
      credentials: 'include',
    });
    token = 'second';
    await fetch('https://store.test/couchdb/userdb-61/');
    expect(seen).toEqual([
      {
        url: 'https://store.test/couchdb/userdb-61/_changes?since=0&ngsw-bypass=true',
        auth: 'Bearer first',
        credentials: 'omit',
      },
      { url: 'https://store.test/couchdb/userdb-61/?ngsw-bypass=true', auth: 'Bearer second', credentials: 'omit' },
    ]);
  });
});

describe('lifecycle', () => {
  it('signing in as ab-1 opens userdb-ab-1 and replicates with userdb-61622d31', async () => {
    const { service, session, factory } = setUp();
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.database !== null, 'the database');
    expect(factory.opened).toEqual(['userdb-ab-1']);
    expect(factory.remotes).toEqual([`${COUCH_URL}/userdb-61622d31`]);
  });

  it.each([
    ['another user', { _id: 'cd-2', groups: [] }, ['userdb-cd-2']],
    ['a sign-out', null, []],
  ])('after %s while the database client loads, opens only what the session ends with', async (_case, last, opens) => {
    let release!: () => void;
    const loaded = new Promise<void>((resolve) => (release = resolve));
    class SlowClientFactory extends MemoryDatabaseFactory {
      protected override async loadClient() {
        await loaded;
        return super.loadClient();
      }
    }
    const factory = new SlowClientFactory();
    const { service, session } = setUp({ factory });
    session.users.next({ _id: 'ab-1', groups: [] });
    session.users.next(last);
    release();
    // The waiting openings go on before the test does.
    await factory.ready();
    if (last) await until(() => service.database !== null, 'the database');
    expect(factory.opened).toEqual(opens);
    expect(service.database === null).toBe(last === null);
  });

  it('a repeated emission of the same user keeps the database and its replication', async () => {
    const { service, session, factory } = setUp();
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    const db = service.database;
    session.users.next({ _id: 'ab-1', groups: ['ravk'] });
    await service.initializeUserDb('ab-1');
    expect(service.database).toBe(db);
    expect(factory.opened).toHaveLength(1);
    expect(service.userSettingsLoaded()).toBe(true);
  });

  it('without a settings document anywhere, the settings count as loaded after the first pull pause', async () => {
    const { service, session } = setUp();
    let paused!: () => void;
    const pulled = new Promise<void>((resolve) => (paused = resolve));
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    // The settings read after the first pull pause waits until the test lets it go on.
    const read = service.getUserSettings.bind(service);
    vi.spyOn(service, 'getUserSettings').mockImplementation(async () => {
      paused();
      await held;
      return read();
    });
    session.users.next({ _id: 'ab-1', groups: [] });
    await pulled;
    // The opening's own reads found no settings document: the defaults, not yet loaded.
    await until(() => service.userSettings().anonymous === undefined, 'the opening reads');
    expect(service.userSettingsLoaded()).toBe(false);
    release();
    await until(() => service.userSettingsLoaded(), 'the first pull');
    expect(service.userSettings()).toEqual({ enabledPlayerDatabases: [], theme: 'system' });
  });

  it('takes a settings document written on another machine from the first pull', async () => {
    const { service, session, factory } = setUp();
    await remoteDb(factory.space, `${COUCH_URL}/userdb-61622d31`).put({
      _id: 'zel-user-settings',
      type: 'user-settings',
      theme: 'dark',
      enabledPlayerDatabases: ['local'],
    });
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    expect(service.userSettings()).toEqual({ enabledPlayerDatabases: ['local'], theme: 'dark' });
  });

  it('signing out cancels the replication and resets settings, players and display configuration', async () => {
    const { service, session, factory } = setUp();
    let cancelled = 0;
    const open = factory.open.bind(factory);
    vi.spyOn(factory, 'open').mockImplementation((name) => {
      const db = open(name);
      const sync = db.db.sync.bind(db.db);
      vi.spyOn(db.db, 'sync').mockImplementation((remote, options) => {
        const replication = sync(remote, options);
        const cancel = replication.cancel.bind(replication);
        replication.cancel = () => {
          cancelled += 1;
          cancel();
        };
        return replication;
      });
      return db;
    });
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    await service.saveUserSettings({ enabledPlayerDatabases: ['local'], theme: 'dark' });
    await service.savePlayer(player('player-AAAA'));
    await until(() => service.players().length === 1 && service.userSettings().theme === 'dark', 'the routed changes');
    session.users.next(null);
    await until(() => service.database === null, 'closing');
    expect(cancelled).toBe(1);
    expect(service.userSettings()).toEqual({ enabledPlayerDatabases: [], theme: 'system', anonymous: true });
    expect(service.players()).toEqual([]);
    expect(service.displayConfig()).toEqual({ screens: [], shipped: true });
    expect(service.userSettingsLoaded()).toBe(false);
    await expect(service.savePlayer(player(''))).rejects.toThrow('UserDB not initialized');
    await expect(service.generateUniquePlayerId()).rejects.toThrow('UserDB not initialized');
  });

  it("another user's settings and players are gone before the next user's database opens", async () => {
    const { service, session } = setUp();
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    await service.savePlayer(player('player-AAAA'));
    await until(() => service.players().length === 1, 'the player');
    const seen: number[] = [];
    const sub = service.players$.subscribe((players) => seen.push(players.length));
    session.users.next({ _id: 'cd-2', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the second user');
    sub.unsubscribe();
    expect(seen[0]).toBe(1);
    expect(seen.slice(1).every((n) => n === 0)).toBe(true);
    expect(service.players()).toEqual([]);
  });
});

describe('change routing', () => {
  it('routes settings, players and unknown-players changes to their state', async () => {
    const { service, session } = setUp({ sport: 'petanque' });
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    const unknown = firstValueFrom(service.unknownPlayersUpdate$);

    await service.saveUserSettings({ enabledPlayerDatabases: [], theme: 'light', anonymous: true });
    const stored = await service.savePlayer(player(''));
    await service.saveUnknownPlayers({
      _id: 'petanque-unknown-players-T1',
      tournamentId: 'T1',
      tournamentName: 'Cup',
      tournamentDate: '',
      players: [],
    });
    await unknown;
    await until(() => service.players().length === 1 && service.userSettings().theme === 'light', 'the routing');
    expect(stored._id).toMatch(/^petanque-player-[0-9A-Z]{4}$/);
    expect(service.players()[0]).toMatchObject({ _id: stored._id, sport: 'petanque', type: 'player' });
    const settingsDoc = await service.database!.get('petanque-zel-user-settings');
    expect(settingsDoc['type']).toBe('user-settings');
    expect(settingsDoc['anonymous']).toBeUndefined();
  });

  it('stores the display configuration under its own id, whatever id the configuration carries', async () => {
    const { service, session } = setUp();
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    await service.saveUserSettings({ enabledPlayerDatabases: ['local'], theme: 'dark' });
    const settingsRev = (await service.database!.get('zel-user-settings'))._rev;
    await service.saveDisplayConfig({ _id: 'zel-user-settings', _rev: settingsRev, screens: ['x'] } as never);
    await until(
      () => (service.displayConfig() as unknown as { screens: string[] }).screens[0] === 'x',
      'the display config',
    );
    expect((await service.database!.get('zel-user-settings'))['theme']).toBe('dark');
    expect((await service.database!.get('zel-display-config'))['type']).toBe('display-config');
  });
});

describe('player conflicts', () => {
  const revisions = (a: Record<string, unknown>, b: Record<string, unknown>) => [
    { _id: 'player-AAAA', source: 'local', tags: [], refs: [], categories: [], ...a },
    { _id: 'player-AAAA', source: 'local', tags: [], refs: [], categories: [], ...b },
  ];

  it.each([
    [
      'the later updatedAt',
      { _rev: '1-fff', firstName: 'Old', updatedAt: '2026-01-01T10:00:00.000Z' },
      { _rev: '1-aaa', firstName: 'New', updatedAt: '2026-01-01T10:01:00.000Z' },
      'New',
    ],
    [
      'with equal updatedAt the greater _rev text',
      { _rev: '2-abc', firstName: 'Lower', updatedAt: '2026-01-01T10:00:00.000Z' },
      { _rev: '2-abd', firstName: 'Higher', updatedAt: '2026-01-01T10:00:00.000Z' },
      'Higher',
    ],
    [
      'a missing updatedAt loses',
      { _rev: '1-zzz', firstName: 'None' },
      { _rev: '1-aaa', firstName: 'Dated', updatedAt: '2020' },
      'Dated',
    ],
  ])('%s survives, and no conflict remains', async (_case, a, b, survivor) => {
    const { service, session } = setUp();
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    const warn = vi.spyOn(AppLogger.get('UserDBService'), 'warn');
    await service.database!.db.bulkDocs(revisions(a, b), { new_edits: false });
    const players = await service.getPlayers();
    expect(players.map((p) => p.firstName)).toEqual([survivor]);
    expect(warn).toHaveBeenCalledWith('Player document has sync conflict', 'player-AAAA');
    const current = await service.database!.get('player-AAAA', { conflicts: true });
    expect(current._conflicts ?? []).toEqual([]);
    expect(current['firstName']).toBe(survivor);
  });

  it.each([
    [{ updatedAt: 'b', _rev: '1' }, { updatedAt: 'a', _rev: '9' }, 0],
    [{ updatedAt: 'a', _rev: '1' }, { updatedAt: 'b', _rev: '0' }, 1],
    [{ updatedAt: 'a', _rev: '10-x' }, { updatedAt: 'a', _rev: '9-x' }, 1],
    [{ _rev: '1-b' }, { updatedAt: '', _rev: '1-a' }, 0],
  ])('pickPlayerRevision(%j, %j) takes #%i', (a, b, index) => {
    expect(pickPlayerRevision(a, b)).toBe([a, b][index]);
  });
});

describe('unknown players', () => {
  const record = (players: string[]): UnknownPlayersRecord => ({
    _id: 'unknown-players-T1',
    tournamentId: 'T1',
    tournamentName: 'Cup',
    tournamentDate: '2026-05-01T10:00:00.000Z',
    players: players.map((id) => ({
      _id: id,
      name: id,
      disciplineName: 'Open',
      disciplineShortName: 'O',
      lastStageName: '',
      lastStageResult: -1,
    })),
  });

  it('deleting one player writes the record back; deleting the last one removes it', async () => {
    const { service, session } = setUp();
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    await service.saveUnknownPlayers(record(['p1', 'p2']));
    await service.deleteSingleUnknownPlayer('unknown-players-T1', 'p1');
    expect((await service.getUnknownPlayers()).map((r) => r.players.map((p) => p._id))).toEqual([['p2']]);
    await service.deleteSingleUnknownPlayer('unknown-players-T1', 'p2');
    expect(await service.getUnknownPlayers()).toEqual([]);
    await expect(service.deleteSingleUnknownPlayer('unknown-players-T1', 'p2')).resolves.toBeUndefined();
  });

  it('stores records with the sport and type', async () => {
    const { service, session } = setUp();
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => service.userSettingsLoaded(), 'the first pull');
    await service.saveUnknownPlayers(record(['p1']));
    const [stored] = await service.getUnknownPlayers();
    expect(stored).toMatchObject({ sport: 'table_soccer', type: 'unknown-players', tournamentId: 'T1' });
    const emitted = await firstValueFrom(service.players$.pipe(take(1), toArray()));
    expect(emitted).toEqual([[]]);
  });
});

describe('a failed load of the database client', () => {
  /** Signs ab-1 in with a database client that fails to load the first time. */
  async function signInWithoutClient() {
    const factory = new FlakyClientFactory();
    const { service, session } = setUp({ factory });
    const error = vi.spyOn(AppLogger.get('UserDBService'), 'error').mockImplementation(() => undefined);
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => error.mock.calls.length > 0, 'the failed opening');
    return { factory, service, session, error };
  }

  it.each([
    ['the players', (service: UserDBService) => service.getPlayers()],
    ['the settings', (service: UserDBService) => service.getUserSettings()],
    ['a new player', (service: UserDBService) => service.savePlayer(player(''))],
  ])('when the database client failed to load, asking for %s opens the database again', async (_case, ask) => {
    const { factory, service, error } = await signInWithoutClient();
    expect(error).toHaveBeenCalledExactlyOnceWith(
      'Error opening the user database',
      new Error('Failed to fetch dynamically imported module'),
    );
    expect(service.database).toBeNull();
    expect(factory.loads).toBe(1);

    await ask(service);
    expect(factory.loads).toBe(2);
    expect(factory.opened).toEqual(['userdb-ab-1']);
    expect(service.database).not.toBeNull();
    expect(factory.remotes).toEqual([`${COUCH_URL}/userdb-61622d31`]);
    await until(() => service.userSettingsLoaded(), 'the first pull');
    // Open now: asking again loads nothing.
    await ask(service);
    expect(factory.loads).toBe(2);
  });

  it('asking for the database of a user who signed out after a failed client load opens nothing', async () => {
    const { factory, service, session } = await signInWithoutClient();
    session.users.next(null);
    expect(await service.getPlayers()).toEqual([]);
    await expect(service.savePlayer(player(''))).rejects.toThrow('UserDB not initialized');
    expect(factory.loads).toBe(1);
    expect(factory.opened).toEqual([]);
  });

  it('two askers at once after a failed client load open the database once, and both get it', async () => {
    const { factory, service } = await signInWithoutClient();
    // The second asks while the first one's opening is under way: it waits for that opening.
    const [players, saved] = await Promise.all([service.getPlayers(), service.savePlayer(player(''))]);
    expect(players).toEqual([]);
    expect(saved._id).toBeTruthy();
    expect(factory.loads).toBe(2);
    expect(factory.opened).toEqual(['userdb-ab-1']);
  });
});
