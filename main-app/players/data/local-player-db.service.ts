// The user's own players: an id map, an index from federation references to players and the
// tag registry, rebuilt from the user database's player documents.
import { DestroyRef, Injectable, inject } from '@angular/core';
import { BehaviorSubject, combineLatest, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';

import type { LocalDBPlayer, PlayerRef } from './player-records';
import { PlayerSaveErrorDialog } from './player-save-error-dialog';
import { TagManager } from './tag-manager';
import { UserDBService } from './user-db.service';

export interface ExternalUpdate {
  _id: string;
  patch: Partial<LocalDBPlayer>;
}

@Injectable({ providedIn: 'root' })
export class LocalPlayerDbService {
  private readonly log = AppLogger.get('LocalPlayerDbService');
  private readonly userDb = inject(UserDBService);
  private readonly tags = inject(TagManager);
  private readonly saveErrorDialog = inject(PlayerSaveErrorDialog);

  private byId = new Map<string, LocalDBPlayer>();
  /** source → federation record id → local player (the first player mapped to a ref keeps it). */
  private byRef = new Map<string, Map<string, LocalDBPlayer>>();
  private readonly playerByIdSubject = new BehaviorSubject<Map<string, LocalDBPlayer>>(new Map());

  /** The local players by id (empty while the local database is not set up). */
  readonly playerById: Observable<Map<string, LocalDBPlayer>> = this.playerByIdSubject.asObservable();
  readonly players$ = this.userDb.players$;
  readonly players = this.userDb.players;

  constructor() {
    const subscription = combineLatest([this.userDb.players$, this.userDb.userSettings$]).subscribe(
      ([players, settings]) => {
        const enabled = settings.localDatabaseSettings !== undefined;
        this.rebuild(enabled ? players : []);
        this.log.info('localPlayerDB update: ', enabled ? players.length : 0, enabled ? 'enabled' : 'disabled');
      },
    );
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  /** The current id map. */
  get playerMap(): Map<string, LocalDBPlayer> {
    return this.playerByIdSubject.value;
  }

  private rebuild(players: LocalDBPlayer[]): void {
    this.byId = new Map();
    this.byRef = new Map();
    for (const player of players) {
      if (!player || typeof player._id !== 'string') continue;
      this.byId.set(player._id, player);
      this.indexRefs(player, false);
    }
    this.tags.collectTags([...this.byId.values()], true);
    this.emit();
  }

  private emit(): void {
    this.playerByIdSubject.next(new Map(this.byId));
  }

  private refsOf(player: LocalDBPlayer): PlayerRef[] {
    return Array.isArray(player.refs) ? player.refs : [];
  }

  /** Maps the player's refs to it; `replace` points refs already mapped to this player anew. */
  private indexRefs(player: LocalDBPlayer, replace: boolean): void {
    for (const ref of this.refsOf(player)) {
      let bySource = this.byRef.get(ref.source);
      if (!bySource) this.byRef.set(ref.source, (bySource = new Map()));
      const holder = bySource.get(ref._id);
      if (!holder || (replace && holder._id === player._id)) bySource.set(ref._id, player);
    }
  }

  private unindexRefs(playerId: string): void {
    for (const bySource of this.byRef.values())
      for (const [refId, holder] of [...bySource]) if (holder._id === playerId) bySource.delete(refId);
  }

  getPlayer(id: string): LocalDBPlayer | undefined {
    return this.byId.get(id);
  }

  getPlayerByRef(ref: PlayerRef): LocalDBPlayer | undefined {
    return this.byRef.get(ref.source)?.get(ref._id);
  }

  generatePlayerId(): Promise<string> {
    return this.userDb.generateUniquePlayerId();
  }

  private async store(player: LocalDBPlayer): Promise<LocalDBPlayer> {
    try {
      return await this.userDb.savePlayer(player);
    } catch (error) {
      this.log.error('Error saving player', AppLogger.errorToText(error));
      void this.saveErrorDialog.open(error);
      throw error;
    }
  }

  async updatePlayer(id: string, patch: Partial<LocalDBPlayer>, replace = false): Promise<LocalDBPlayer> {
    const old = this.byId.get(id);
    if (!old) throw new Error('Player not found');
    const next = (replace ? { ...patch, _id: id } : { ...old, ...patch, _id: id }) as LocalDBPlayer;
    const stored = await this.store(next);
    this.unindexRefs(id);
    this.byId.set(id, stored);
    this.indexRefs(stored, true);
    this.emit();
    return stored;
  }

  async addPlayer(player: LocalDBPlayer): Promise<LocalDBPlayer> {
    const stored = await this.store(player);
    this.byId.set(stored._id, stored);
    this.emit();
    this.indexRefs(stored, false);
    return stored;
  }

  /** Adds the player unless one of its refs is already linked to a local player (that one is returned). */
  async addPlayerIfNew(player: LocalDBPlayer): Promise<LocalDBPlayer> {
    for (const ref of this.refsOf(player)) {
      const existing = this.getPlayerByRef(ref);
      if (existing) {
        this.log.info('Player already in local DB, skipping add');
        return existing;
      }
    }
    return this.addPlayer(player);
  }

  async deletePlayer(id: string): Promise<void> {
    try {
      await this.userDb.deletePlayer(id);
    } catch (error) {
      this.log.error('Error deleting player', AppLogger.errorToText(error));
      void this.saveErrorDialog.open(error);
      throw error;
    }
    this.unindexRefs(id);
    this.byId.delete(id);
    this.emit();
  }

  /** Stores federation data taken over into linked players; a failed player is skipped. */
  async applyExternalUpdates(updates: readonly ExternalUpdate[]): Promise<void> {
    let changed = false;
    for (const { _id, patch } of updates) {
      const old = this.byId.get(_id);
      if (!old) continue;
      const next = { ...old, ...patch, _id } as LocalDBPlayer;
      for (const key of Object.keys(patch) as Array<keyof LocalDBPlayer>)
        if (patch[key] === undefined) delete next[key];
      let stored: LocalDBPlayer;
      try {
        stored = await this.userDb.savePlayer(next);
      } catch (error) {
        this.log.error(`Error applying federation data to player ${_id}`, AppLogger.errorToText(error));
        continue;
      }
      this.unindexRefs(_id);
      this.byId.set(_id, stored);
      this.indexRefs(stored, true);
      changed = true;
    }
    if (changed) this.emit();
  }
}
