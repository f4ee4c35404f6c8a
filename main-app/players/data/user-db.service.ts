// The signed-in user's document database: a local copy replicated live in both directions
// with the user's database in the document store; every change is routed to the state it
// belongs to.
import { DestroyRef, Injectable, inject, signal } from '@angular/core';
import { BehaviorSubject, Subject, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { AppConfigService, DisplayConfigService, type ZelDisplayConfig } from '../../shell/providers';
import type { LocalDBPlayer, UnknownPlayersRecord } from './player-records';
import type { PouchEmitter, StoredDocument, WriteResult } from './pouchdb-types';
import { UserSettings } from './user-settings';
import { DocumentDatabaseFactory, ZelDocumentDatabase } from './zel-document-database';

const PLAYER_ID_CHARS = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';

/** The ids of the user database's documents for a sport (table soccer has no prefix). */
export function userDbIds(sport: string) {
  const prefix = sport === 'table_soccer' ? '' : `${sport}-`;
  return {
    userSettings: `${prefix}zel-user-settings`,
    displayConfig: `${prefix}zel-display-config`,
    playerPrefix: `${prefix}player-`,
    unknownPlayersPrefix: `${prefix}unknown-players-`,
    unknownPlayers: (tournamentId: string) => `${prefix}unknown-players-${tournamentId}`,
  };
}

export const userDbName = (userId: string) => `userdb-${userId}`;
export const remoteUserDbName = (userId: string) => `userdb-${ZelDocumentDatabase.convertUserNameToHex(userId)}`;

/** Who is signed in, and the access token the document store's requests carry (the application binds the account). */
export abstract class UserDbSession {
  abstract readonly user$: Observable<{ _id: string; groups: string[] } | null>;
  abstract getAccessToken(): Promise<string>;
}

/** Adds the bearer token (taken for each request) and the offline cache's bypass parameter; sends no cookies. */
export function authorizedFetch(
  session: UserDbSession,
  fetch: (url: string | Request, init?: RequestInit) => Promise<Response>,
): (url: string | Request, init?: RequestInit) => Promise<Response> {
  return async (url, init = {}) => {
    const token = await session.getAccessToken();
    const address = new URL(typeof url === 'string' ? url : url.url);
    address.searchParams.set('ngsw-bypass', 'true');
    const headers = new Headers(init.headers);
    headers.set('Authorization', `Bearer ${token}`);
    // The bearer token is the only credential: no cookies go to the document store.
    return fetch(address.toString(), { ...init, headers, credentials: 'omit' });
  };
}

/** Which of two revisions of a player survives: the later `updatedAt`, then the greater `_rev`, as text. */
export function pickPlayerRevision<T extends { updatedAt?: unknown; _rev?: string }>(a: T, b: T): T {
  const at = typeof a.updatedAt === 'string' ? a.updatedAt : '';
  const bt = typeof b.updatedAt === 'string' ? b.updatedAt : '';
  if (at !== bt) return at > bt ? a : b;
  return (a._rev ?? '') >= (b._rev ?? '') ? a : b;
}

@Injectable({ providedIn: 'root' })
export class UserDBService {
  private readonly log = AppLogger.get('UserDBService');
  private readonly config = inject(AppConfigService);
  private readonly displayConfigs = inject(DisplayConfigService);
  private readonly session = inject(UserDbSession);
  private readonly factory = inject(DocumentDatabaseFactory);

  private db: ZelDocumentDatabase | null = null;
  private userId: string | null = null;
  private replication: PouchEmitter | null = null;
  private changeFeed: PouchEmitter | null = null;
  private resolving: Promise<void> = Promise.resolve();
  /** Counts the stops: an opening that waited for the database client is stale once it moved on. */
  private stops = 0;
  /** The user whose database did not open because the database client failed to load. */
  private waiting: string | null = null;
  /** The opening of the waiting user's database under way. */
  private reopening: Promise<void> | undefined;

  private readonly displayConfigSubject = new BehaviorSubject<ZelDisplayConfig>(this.defaultDisplayConfig());
  private readonly userSettingsSubject = new BehaviorSubject<UserSettings>(UserSettings.anonymousDefaults());
  private readonly playersSubject = new BehaviorSubject<LocalDBPlayer[]>([]);
  private readonly unknownPlayersSubject = new Subject<void>();

  readonly displayConfig = signal<ZelDisplayConfig>(this.displayConfigSubject.value);
  readonly displayConfig$: Observable<ZelDisplayConfig> = this.displayConfigSubject.asObservable();
  readonly userSettings = signal<UserSettings>(this.userSettingsSubject.value);
  readonly userSettings$: Observable<UserSettings> = this.userSettingsSubject.asObservable();
  readonly userSettingsLoaded = signal(false);
  readonly players = signal<LocalDBPlayer[]>([]);
  readonly players$: Observable<LocalDBPlayer[]> = this.playersSubject.asObservable();
  readonly unknownPlayersUpdate$: Observable<void> = this.unknownPlayersSubject.asObservable();

  constructor() {
    const subscription = this.session.user$.subscribe((user) => {
      this.initializeUserDb(user?._id).catch((error) => this.log.error('Error opening the user database', error));
    });
    inject(DestroyRef).onDestroy(() => {
      subscription.unsubscribe();
      this.stop();
    });
  }

  private get ids() {
    return userDbIds(this.config.getSport());
  }

  /** The open database (tests and the debug tools read it). */
  get database(): ZelDocumentDatabase | null {
    return this.db;
  }

  private defaultDisplayConfig(): ZelDisplayConfig {
    try {
      return this.displayConfigs.getDisplayConfig();
    } catch {
      return {} as ZelDisplayConfig;
    }
  }

  private setDisplayConfig(config: ZelDisplayConfig): void {
    this.displayConfig.set(config);
    this.displayConfigSubject.next(config);
  }

  private setUserSettings(settings: UserSettings): void {
    this.userSettings.set(settings);
    this.userSettingsSubject.next(settings);
  }

  private setPlayers(players: LocalDBPlayer[]): void {
    this.players.set(players);
    this.playersSubject.next(players);
  }

  private stop(): void {
    this.stops++;
    this.waiting = null;
    this.replication?.cancel();
    this.replication = null;
    this.changeFeed?.cancel();
    this.changeFeed = null;
    const db = this.db;
    this.db = null;
    this.userId = null;
    if (db) db.close().catch(() => undefined);
  }

  async initializeUserDb(userId?: string | null): Promise<void> {
    const id = userId || null;
    if (id !== null && id === this.userId && this.db) return;
    const hadUser = this.userId !== null;
    this.stop();
    this.userSettingsLoaded.set(false);
    // Another account's settings, players and display configuration never outlive its session.
    if (hadUser) {
      this.setUserSettings(UserSettings.anonymousDefaults());
      this.setPlayers([]);
      this.setDisplayConfig(this.defaultDisplayConfig());
    }
    if (id === null) return;

    // The database client loads with the first signed-in user; another user or signing out
    // meanwhile makes this opening stale.
    const stops = this.stops;
    try {
      await this.factory.ready();
    } catch (error) {
      // The next time the database is asked for, it is opened again (the client load with it).
      if (stops === this.stops) this.waiting = id;
      throw error;
    }
    if (stops !== this.stops) return;
    const db = this.factory.open(userDbName(id));
    this.db = db;
    this.userId = id;
    const remoteUrl = `${this.config.getCouchDb()}/${remoteUserDbName(id)}`;
    const remote = this.factory.remote(
      remoteUrl,
      authorizedFetch(this.session, (u, i) => this.factory.fetch(u, i)),
    );
    const replication = db.db.sync(remote, { live: true, retry: true });
    this.replication = replication;
    replication
      .on('change', (info: { direction?: string }) => this.log.debug('replication change', info?.direction))
      .on('paused', (error: unknown) => this.log.debug('replication paused', error ? 'with error' : ''))
      .on('active', () => this.log.debug('replication resumed'))
      .on('complete', () => this.log.debug('replication complete'))
      .on('denied', (error: unknown) => this.log.error('replication denied', describe(error)))
      .on('error', (error: unknown) => this.log.error('replication error', describe(error)));
    const pull = (replication as unknown as { pull?: PouchEmitter }).pull;
    pull?.on('paused', (error: unknown) => {
      if (error || this.db !== db || this.userSettingsLoaded()) return;
      void this.getUserSettings().then((settings) => {
        if (this.db !== db || this.userSettingsLoaded()) return;
        this.setUserSettings(settings);
        this.userSettingsLoaded.set(true);
      });
    });

    this.startChangeRouting(db);

    let loaded: [ZelDisplayConfig, LocalDBPlayer[], UserSettings | undefined];
    try {
      loaded = await Promise.all([this.getDisplayConfig(), this.getPlayers(), this.loadUserSettingsDoc()]);
    } catch (error) {
      // Signed out or switched while reading: the closed database's answers no longer matter.
      if (this.db !== db) return;
      throw error;
    }
    if (this.db !== db) return;
    const [displayConfig, players, settingsDoc] = loaded;
    this.setDisplayConfig(displayConfig);
    this.setPlayers(players);
    if (!this.userSettingsLoaded()) {
      this.setUserSettings(settingsDoc ?? UserSettings.defaults());
      if (settingsDoc) this.userSettingsLoaded.set(true);
    }
  }

  /**
   * The open database; when the database client failed to load for the signed-in user, this
   * opening tries again (one try at a time, none without a call). Null when there is none.
   */
  private async openDb(): Promise<ZelDocumentDatabase | null> {
    if (this.db) return this.db;
    // The opening under way has cleared the waiting user already: every asker waits for it.
    if (this.reopening) {
      await this.reopening;
      return this.db;
    }
    if (this.waiting === null) return null;
    const id = this.waiting;
    this.reopening ??= this.initializeUserDb(id)
      .catch((error: unknown) => this.log.error('Error opening the user database', error))
      .finally(() => (this.reopening = undefined));
    await this.reopening;
    return this.db;
  }

  private startChangeRouting(db: ZelDocumentDatabase): void {
    const ids = this.ids;
    this.changeFeed = db.db.changes({ since: 'now', live: true, include_docs: false });
    this.changeFeed
      .on('change', (change: { id: string }) => {
        if (this.db !== db) return;
        const id = change.id;
        if (id === ids.displayConfig) {
          this.getDisplayConfig().then(
            (config) => this.db === db && this.setDisplayConfig(config),
            (error) => this.log.error('Error loading user display config', error),
          );
        } else if (id === ids.userSettings) {
          this.getUserSettings().then(
            (settings) => this.db === db && this.setUserSettings(settings),
            (error) => this.log.error('Error loading user settings', error),
          );
        } else if (id.startsWith(ids.playerPrefix)) {
          this.getPlayers().then(
            (players) => this.db === db && this.setPlayers(players),
            (error) => this.log.error('Error loading players', error),
          );
        } else if (id.startsWith(ids.unknownPlayersPrefix)) {
          this.unknownPlayersSubject.next();
        }
      })
      .on('error', (error: unknown) => this.log.error('change feed error', describe(error)));
  }

  async getDisplayConfig(): Promise<ZelDisplayConfig> {
    const db = await this.openDb();
    if (!db) return this.defaultDisplayConfig();
    try {
      return (await db.get(this.ids.displayConfig, { attachments: true })) as unknown as ZelDisplayConfig;
    } catch (error) {
      if (!ZelDocumentDatabase.isNotFound(error)) this.log.error('Error loading user display config', error);
      return this.defaultDisplayConfig();
    }
  }

  async loadUserSettingsDoc(): Promise<UserSettings | undefined> {
    const db = await this.openDb();
    if (!db) return undefined;
    try {
      return UserSettings.fromJson(await db.get(this.ids.userSettings));
    } catch (error) {
      if (!ZelDocumentDatabase.isNotFound(error)) this.log.error('Error loading user settings', error);
      return undefined;
    }
  }

  async getUserSettings(): Promise<UserSettings> {
    return (await this.loadUserSettingsDoc()) ?? UserSettings.defaults();
  }

  /** Stores the configuration under the sport's display-config id, whatever `_id` it carries. */
  async saveDisplayConfig(config: ZelDisplayConfig): Promise<void> {
    const db = await this.openDb();
    if (!db) return;
    const id = this.ids.displayConfig;
    const { _id, ...doc } = config as unknown as Record<string, unknown>;
    if (_id !== id) delete doc['_rev'];
    await db.upsert(id, { ...doc, type: 'display-config' });
  }

  async saveUserSettings(settings: UserSettings): Promise<void> {
    const db = await this.openDb();
    if (!db) return;
    const { anonymous: _inMemoryOnly, ...doc } = settings;
    await db.upsert(this.ids.userSettings, { ...doc, type: 'user-settings' });
  }

  private async requireDb(): Promise<ZelDocumentDatabase> {
    const db = await this.openDb();
    if (!db) throw new Error('UserDB not initialized');
    return db;
  }

  async generateUniquePlayerId(): Promise<string> {
    const db = await this.requireDb();
    const prefix = this.ids.playerPrefix;
    for (;;) {
      let id = prefix;
      for (let i = 0; i < 4; i++) id += PLAYER_ID_CHARS[Math.floor(Math.random() * PLAYER_ID_CHARS.length)];
      try {
        await db.get(id);
      } catch (error) {
        if (ZelDocumentDatabase.isNotFound(error)) return id;
        throw error;
      }
    }
  }

  /** Stores the player (a new id when it has none) and gives the stored record. */
  async savePlayer(player: LocalDBPlayer): Promise<LocalDBPlayer> {
    const db = await this.requireDb();
    const id = player._id || (await this.generateUniquePlayerId());
    const doc: LocalDBPlayer = {
      ...player,
      _id: id,
      sport: player.sport ?? this.config.getSport(),
      updatedAt: new Date().toISOString(),
      type: 'player',
    };
    const result = await db.upsert(id, doc as unknown as Record<string, unknown>);
    return { ...doc, _rev: result.rev };
  }

  async deletePlayer(id: string): Promise<void> {
    await (await this.openDb())?.removeById(id);
  }

  /** All player documents, sync conflicts resolved. */
  async getPlayers(): Promise<LocalDBPlayer[]> {
    const db = await this.openDb();
    if (!db) return [];
    const prefix = this.ids.playerPrefix;
    const docs = await db.allDocsWithPrefix<LocalDBPlayer & StoredDocument>(prefix, { conflicts: true });
    let resolved = false;
    for (const doc of docs) {
      if (!doc._conflicts?.length) continue;
      this.log.warn('Player document has sync conflict', doc._id);
      await this.resolvePlayerConflict(doc._id);
      resolved = true;
    }
    const players = resolved ? await db.allDocsWithPrefix<LocalDBPlayer & StoredDocument>(prefix) : docs;
    return players.map(({ _conflicts: _c, ...player }) => player as LocalDBPlayer);
  }

  /** Resolves one player's sync conflict; resolutions run one after another. */
  resolvePlayerConflict(id: string): Promise<void> {
    const run = this.resolving.then(() => this.resolveOnePlayerConflict(id));
    this.resolving = run.catch(() => undefined);
    return run;
  }

  private async resolveOnePlayerConflict(id: string): Promise<void> {
    const db = await this.requireDb();
    const current = await db.get(id, { conflicts: true });
    const conflicts = current._conflicts ?? [];
    if (conflicts.length === 0) return;
    const revisions: StoredDocument[] = [current];
    for (const rev of conflicts) revisions.push(await db.get(id, { rev }));
    const winner = revisions.reduce((a, b) => pickPlayerRevision(a, b));
    const losers = revisions.filter((r) => r !== winner).map((r) => r._rev);
    this.log.info('Resolving player conflict', id, winner._rev, losers);
    if (winner._rev !== current._rev) {
      const { _conflicts: _c, _rev: _r, ...content } = winner;
      await db.db.put({ ...content, _id: id, _rev: current._rev });
    }
    for (const rev of conflicts) await db.db.remove(id, rev);
  }

  async saveUnknownPlayers(record: UnknownPlayersRecord): Promise<WriteResult | undefined> {
    const db = await this.openDb();
    if (!db) return undefined;
    return db.upsert(record._id, {
      ...record,
      sport: record.sport ?? this.config.getSport(),
      type: 'unknown-players',
    } as unknown as Record<string, unknown>);
  }

  async deleteUnknownPlayers(recordId: string): Promise<void> {
    await (await this.openDb())?.removeById(recordId);
  }

  async getUnknownPlayers(): Promise<UnknownPlayersRecord[]> {
    const db = await this.openDb();
    if (!db) return [];
    return db.allDocsWithPrefix<UnknownPlayersRecord>(this.ids.unknownPlayersPrefix);
  }

  /** Removes one player from a record; the record goes when no player is left. */
  async deleteSingleUnknownPlayer(recordId: string, playerId: string): Promise<void> {
    const db = await this.openDb();
    if (!db) return;
    let record: UnknownPlayersRecord;
    try {
      record = (await db.get(recordId)) as unknown as UnknownPlayersRecord;
    } catch (error) {
      if (ZelDocumentDatabase.isNotFound(error)) return;
      throw error;
    }
    const players = (Array.isArray(record.players) ? record.players : []).filter((p) => p._id !== playerId);
    if (players.length === 0) {
      await db.removeById(recordId);
      return;
    }
    await db.upsert(recordId, {
      ...record,
      players,
      sport: record.sport ?? this.config.getSport(),
      type: 'unknown-players',
    } as unknown as Record<string, unknown>);
  }
}

/** A failure's status and name only: never a header, token or document body. */
function describe(error: unknown): string {
  if (typeof error !== 'object' || error === null) return String(error);
  const { status, name, message } = error as { status?: unknown; name?: unknown; message?: unknown };
  return [status, name, typeof message === 'string' ? message : undefined].filter((x) => x !== undefined).join(' ');
}
