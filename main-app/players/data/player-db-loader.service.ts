// The merged player list: the user's own players followed by the records of the federation
// databases, leaving out the records a local player links to. `players$` holds the enabled
// databases (check-in and entry search), `allPlayers` every available one.
import { DestroyRef, Injectable, inject, signal } from '@angular/core';
import { BehaviorSubject, debounceTime, merge, skip, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { AppConfigService } from '../../shell/providers';
import { ExternalPlayerDbService } from './external-player-db.service';
import { LocalPlayerDbService, type ExternalUpdate } from './local-player-db.service';
import { LOCAL_SOURCE, SearchPlayer, type DBPlayer, type LocalDBPlayer, type PlayerRef } from './player-records';
import { UserSettingsService } from './user-settings.service';

/** Quiet time after the last federation update before the list is rebuilt. */
export const FEDERATION_RELOAD_DEBOUNCE_MS = 1000;

export interface LoadOptions {
  forceReload?: boolean;
}

const sameList = (a: readonly string[] | null, b: readonly string[]) =>
  a !== null && a.length === b.length && a.every((x, i) => x === b[i]);

const sortedEqual = (a: readonly string[], b: readonly string[]) => {
  const x = [...a].sort();
  const y = [...b].sort();
  return x.length === y.length && x.every((v, i) => v === y[i]);
};

/** The take-over patch of a linked local player from its federation record (empty: nothing to do). */
export function federationPatch(player: LocalDBPlayer, record: DBPlayer): Partial<LocalDBPlayer> {
  const patch: Partial<LocalDBPlayer> = {};
  for (const field of ['firstName', 'lastName'] as const) {
    const mine = player[field] ?? '';
    const theirs = record[field] ?? '';
    if (mine !== theirs) patch[field] = theirs === '' ? undefined : theirs;
  }
  const categories = Array.isArray(record.categories) ? record.categories : [];
  if (!sortedEqual(Array.isArray(player.categories) ? player.categories : [], categories))
    patch.categories = [...categories];
  return patch;
}

@Injectable({ providedIn: 'root' })
export class PlayerDbLoaderService {
  private readonly log = AppLogger.get('PlayerDbLoaderService');
  private readonly config = inject(AppConfigService);
  private readonly settings = inject(UserSettingsService);
  private readonly external = inject(ExternalPlayerDbService);
  private readonly local = inject(LocalPlayerDbService);

  private readonly playersSubject = new BehaviorSubject<SearchPlayer[]>([]);
  private readonly allPlayersSubject = new BehaviorSubject<SearchPlayer[]>([]);
  /** The rows of the enabled databases. */
  readonly players$: Observable<SearchPlayer[]> = this.playersSubject.asObservable();
  /** The rows of every available database. */
  readonly allPlayers: Observable<SearchPlayer[]> = this.allPlayersSubject.asObservable();
  /** The federation databases currently loaded. */
  readonly loadedExternalDatabases = signal<string[]>([]);

  /** Loaded records by database name, each by id ("local": the local players). */
  private readonly loaded = new Map<string, Map<string, DBPlayer | LocalDBPlayer>>();
  private lastLoadedAll: string[] | null = null;
  private lastEnabled: string[] | null = null;
  private takeOverRun: Promise<void> | null = null;
  /** The last load asked for: every load waits for the one before it. */
  private loadChain: Promise<unknown> = Promise.resolve();

  constructor() {
    const federationUpdates = this.external.update$.pipe(debounceTime(FEDERATION_RELOAD_DEBOUNCE_MS));
    // The id map and the settings emit their current value at once: only later changes reload.
    const subscription = merge(
      federationUpdates,
      this.local.playerById.pipe(skip(1)),
      this.settings.userSettings$.pipe(skip(1)),
    ).subscribe(() => {
      this.load({ forceReload: true }).catch((error) => this.log.error('Error loading player databases', error));
    });
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  /** The federation databases to load: organisations with a document-store database that is available. */
  private federationDatabases(available: readonly string[]): string[] {
    return this.config
      .getOrganizations()
      .filter(
        (o) =>
          o.playerDatabase && (o.playerDatabaseType ?? 'couchdb') === 'couchdb' && available.includes(o.playerDatabase),
      )
      .map((o) => o.playerDatabase as string);
  }

  /**
   * Reads the available databases again (only when they changed, unless forced) and answers
   * their merged rows. Loads run one after another, so an earlier, slower read never overwrites
   * what a later one found.
   */
  loadAll(options: LoadOptions = {}): Promise<SearchPlayer[]> {
    return this.queued(() => this.readAll(options));
  }

  /** As `loadAll`, then the rows of the enabled databases, which `players$` then holds. */
  load(options: LoadOptions = {}): Promise<SearchPlayer[]> {
    return this.queued(() => this.readEnabled(options));
  }

  private queued<T>(run: () => Promise<T>): Promise<T> {
    const result = this.loadChain.then(run);
    this.loadChain = result.catch(() => undefined);
    return result;
  }

  private async readAll(options: LoadOptions): Promise<SearchPlayer[]> {
    const available = this.settings.availablePlayerDBs();
    const federation = this.federationDatabases(available);
    const withLocal = available.includes(LOCAL_SOURCE);
    if (!options.forceReload && !withLocal && sameList(this.lastLoadedAll, federation))
      return this.allPlayersSubject.value;

    for (const name of [...this.loaded.keys()]) if (name !== LOCAL_SOURCE) this.loaded.delete(name);
    await Promise.all(
      federation.map(async (name) => {
        try {
          const records = await this.external.getPlayers(name);
          this.loaded.set(name, new Map(records.map((r) => [r._id, r])));
        } catch (error) {
          this.log.error(`Error loading ${name}`, error);
          this.loaded.set(name, new Map());
        }
      }),
    );
    this.loadedExternalDatabases.set(federation);

    let localList: LocalDBPlayer[] = [];
    if (withLocal) {
      try {
        await this.takeOverFederationData();
        localList = [...this.local.playerMap.values()];
      } catch (error) {
        this.log.error('Error loading local players', error);
      }
      this.loaded.set(LOCAL_SOURCE, new Map(localList.map((p) => [p._id, p])));
    } else {
      this.loaded.delete(LOCAL_SOURCE);
    }
    const all = this.mergedList(localList, federation);
    this.allPlayersSubject.next(all);
    this.lastLoadedAll = federation;
    return all;
  }

  private async readEnabled(options: LoadOptions): Promise<SearchPlayer[]> {
    await this.readAll(options);
    const enabled = [...this.settings.enabledPlayerDBs()];
    if (!options.forceReload && sameList(this.lastEnabled, enabled)) return this.playersSubject.value;
    const localList = enabled.includes(LOCAL_SOURCE)
      ? ([...(this.loaded.get(LOCAL_SOURCE)?.values() ?? [])] as LocalDBPlayer[])
      : [];
    const players = this.mergedList(localList, enabled);
    this.lastEnabled = enabled;
    this.playersSubject.next(players);
    return players;
  }

  /** Local players first, then each federation database's records that no local player links to. */
  private mergedList(localList: readonly LocalDBPlayer[], databases: readonly string[]): SearchPlayer[] {
    const rows = localList.map((player) => SearchPlayer.fromLocalPlayer(player));
    for (const name of databases) {
      if (name === LOCAL_SOURCE) continue;
      const linked = new Set<string>();
      for (const player of localList)
        for (const ref of Array.isArray(player.refs) ? player.refs : []) if (ref.source === name) linked.add(ref._id);
      for (const record of this.loaded.get(name)?.values() ?? [])
        if (!linked.has(record._id)) rows.push(SearchPlayer.fromExternalPlayer(record as DBPlayer));
    }
    return rows;
  }

  /** Takes names and categories of linked players over from their federation records (one run at a time). */
  private takeOverFederationData(): Promise<void> {
    this.takeOverRun ??= this.runTakeOver().finally(() => (this.takeOverRun = null));
    return this.takeOverRun;
  }

  private async runTakeOver(): Promise<void> {
    if (!this.settings.localPlayerDBSettings()?.useExternalDatabase) return;
    const updates: ExternalUpdate[] = [];
    for (const player of this.local.playerMap.values()) {
      const ref = Array.isArray(player.refs) ? player.refs[0] : undefined;
      if (!ref) continue;
      const record = this.loaded.get(ref.source)?.get(ref._id) as DBPlayer | undefined;
      if (!record || (!record.firstName && !record.lastName)) continue;
      const patch = federationPatch(player, record);
      if (Object.keys(patch).length) updates.push({ _id: player._id, patch });
    }
    if (updates.length === 0) return;
    this.log.info(`Taking over ${updates.length} player update(s) from the federation databases`);
    await this.local.applyExternalUpdates(updates);
  }

  /** A local player for source "local", else the federation record. */
  getPlayer(source: string, id: string): DBPlayer | LocalDBPlayer | undefined {
    if (source === LOCAL_SOURCE) return this.local.getPlayer(id);
    return this.loaded.get(source)?.get(id) as DBPlayer | undefined;
  }

  /** The first local player linked to any of the refs. */
  getLocalPlayerByRefs(refs: readonly PlayerRef[]): LocalDBPlayer | undefined {
    for (const ref of refs) {
      const player = this.local.getPlayerByRef(ref);
      if (player) return player;
    }
    return undefined;
  }

  /**
   * A federation record: for a local player, the record of the desired database it links to;
   * otherwise the record with the id in the desired database, else in the source.
   */
  async getExternalPlayer(id: string, source: string | undefined, desiredDB?: string): Promise<DBPlayer | undefined> {
    if (source === LOCAL_SOURCE) {
      if (!desiredDB)
        throw new Error('Tried to get an external player from the local database without specifying `desiredDB`');
      const player = this.local.getPlayer(id);
      const ref = player?.refs?.find((r) => r.source === desiredDB);
      return ref ? (this.loaded.get(desiredDB)?.get(ref._id) as DBPlayer | undefined) : undefined;
    }
    const inDesired = desiredDB ? this.loaded.get(desiredDB)?.get(id) : undefined;
    if (inDesired) return inDesired as DBPlayer;
    return source ? (this.loaded.get(source)?.get(id) as DBPlayer | undefined) : undefined;
  }

  /** The records loaded for a database. */
  getPlayers(source: string): Array<DBPlayer | LocalDBPlayer> {
    return [...(this.loaded.get(source)?.values() ?? [])];
  }
}
