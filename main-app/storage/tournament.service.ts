import { DestroyRef, Injectable, inject } from '@angular/core';
import { Router } from '@angular/router';
import {
  BehaviorSubject,
  Subject,
  debounceTime,
  filter,
  map,
  startWith,
  type Observable,
  type Subscription,
} from 'rxjs';

import {
  AppLogger,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  TournamentStatistics,
  newId,
  type DisciplineId,
  type Stage,
  type StageId,
  type Tournament,
  type TournamentId,
  type TournamentReader,
  type TournamentSnapshot,
  type TournamentStreams,
  type Transaction,
} from '@zel/engine';

import {
  AppReloader,
  ConfirmationPort,
  FastSyncPort,
  StorageAppConfig,
  TournamentServiceBase,
  UnknownPlayersPort,
  WizzardRegistry,
} from './ports';
import type { StoredTransaction } from './stored-transaction';
import { SyncState } from './sync-state';
import { TimeSyncService } from './time-sync.service';
import { TournamentDbService } from './tournament-db.service';
import { TournamentLoaderService } from './tournament-loader.service';
import { TournamentNavigator } from './tournament-navigator';
import { afterNextPaint } from './after-paint';
import { LOCAL_STORAGE, WINDOW } from './browser-storage';
import { UnsavedTransactions } from './unsaved-transactions';

export const NOT_INITIALIZED = 'Tournament Service not Initialized';

/** Translation keys of the dialog shown when storing fails. */
export const SAVE_ERROR_DIALOG = {
  headline: 'TOURNAMENT-DIALOG_HEADLINE-TOURNAMENT_SAVE_ERROR',
  message: 'TOURNAMENT-DIALOG_MESSAGE-TOURNAMENT_SAVE_ERROR',
  mainButtonLabel: 'TOURNAMENT-DIALOG_BTN-TOURNAMENT_SAVE_ERROR',
  cancelButtonLabel: 'COMMON-BTN-CLOSE',
} as const;

/** One engine instance over the open tournament. */
interface OpenTournament {
  store: TournamentRepos;
  persistence: PersistenceService;
  manager: TournamentManager;
  reader: TournamentReader;
  streams: TournamentStreams;
  statistics: TournamentStatistics;
  navigator: TournamentNavigator;
}

/** The transaction as the engine takes it: without revision and sync data. */
function engineTransaction(row: StoredTransaction): Transaction {
  const { _rev: _ignoredRev, sync: _ignoredSync, ...transaction } = row;
  return transaction;
}

/**
 * The open tournament: one engine instance at a time, created new or loaded from the local
 * database, saved on every transaction (autosave), and kept up to date with transactions that
 * reach the database from elsewhere (synchronisation).
 */
@Injectable({ providedIn: 'root' })
export class TournamentService extends TournamentServiceBase {
  private readonly logger = AppLogger.get('TournamentService');
  private readonly db = inject(TournamentDbService);
  private readonly loader = inject(TournamentLoaderService);
  private readonly clock = inject(TimeSyncService);
  private readonly config = inject(StorageAppConfig);
  private readonly fastSync = inject(FastSyncPort);
  private readonly confirmation = inject(ConfirmationPort);
  private readonly reloader = inject(AppReloader);
  private readonly router = inject(Router);
  private readonly syncState = inject(SyncState);
  private readonly wizzards = inject(WizzardRegistry);
  private readonly unknownPlayers = inject(UnknownPlayersPort);

  private readonly pending = new UnsavedTransactions(inject(LOCAL_STORAGE));
  /** The tournament's report follows a change after the frame that shows the change. */
  private readonly statisticsSchedule = afterNextPaint(inject(WINDOW));
  /** Running saves and what each stores. */
  private readonly savesInFlight = new Map<
    Promise<unknown>,
    { userId: string; tournamentId: TournamentId; list: Transaction[] }
  >();
  private currentId$ = new BehaviorSubject<TournamentId>('');
  private readonly loaded$ = new Subject<TournamentId>();
  private readonly destroyed$ = new Subject<TournamentId>();
  private open: OpenTournament | undefined;
  private autosave: Subscription | undefined;
  private reloadTrigger: Subscription | undefined;
  private catchUp: Subscription | undefined;
  private saveErrorShown = false;

  /** Emits the id after a stored tournament finished loading. */
  readonly tournamentLoaded$: Observable<TournamentId> = this.loaded$.asObservable();
  /** Emits the id of the tournament being closed. */
  readonly tournamentDestroyed$: Observable<TournamentId> = this.destroyed$.asObservable();

  constructor() {
    super();
    const onPageHide = () => this.keepLastBatchOnPageHide();
    const view = inject(WINDOW);
    view?.addEventListener('pagehide', onPageHide);
    inject(DestroyRef).onDestroy(() => view?.removeEventListener('pagehide', onPageHide));
  }

  /** The open tournament's id (the empty id when none); a new stream after every close. */
  get currentTournamentId$(): BehaviorSubject<TournamentId> {
    return this.currentId$;
  }
  get tournamentId(): TournamentId {
    return this.currentId$.value;
  }
  get streams(): TournamentStreams {
    return this.face().streams;
  }
  get manager(): TournamentManager {
    return this.face().manager;
  }
  get reader(): TournamentReader {
    return this.face().reader;
  }
  get statistics(): TournamentStatistics {
    return this.face().statistics;
  }
  get persistence(): PersistenceService {
    return this.face().persistence;
  }
  get navigate(): TournamentNavigator {
    return this.face().navigator;
  }
  /** The engine's in-memory store of the open tournament (debug tools). */
  get database(): TournamentRepos {
    return this.face().persistence.store;
  }
  /** Transactions of the open tournament whose storing failed; stored first by the next save. */
  get unsavedTransactions(): Transaction[] {
    return this.open ? this.pending.get(this.db.currentUserId, this.open.manager.tournamentId) : [];
  }

  /** A new empty engine instance with live streams; does not change `currentTournamentId$`. */
  init(tournamentId: TournamentId): void {
    this.logger.info('init', tournamentId);
    const store = new TournamentRepos(tournamentId, true);
    const persistence = new PersistenceService(store, { timestampGenerator: this.clock });
    const manager = new TournamentManager(tournamentId, persistence, { timestampGenerator: this.clock });
    this.takeOver(store, persistence, manager);
  }

  /** Opens a stored tournament (conflicts go to the conflict dialog); gives the tournament record. */
  async loadTournament(tournamentId: TournamentId): Promise<Tournament> {
    this.logger.info('loadTournament', tournamentId);
    this.disableAutosave();
    // Transactions of this tournament and user that failed to store go in before the log is read.
    await this.storeUnsaved(tournamentId).catch((error) =>
      this.logger.error('Unable to store the unsaved transactions of ' + tournamentId, error),
    );
    const loaded = await this.loader.loadTournament(tournamentId, { resolveConflicts: true });
    this.takeOver(loaded.store, loaded.persistence, loaded.manager);
    loaded.persistence.setStreamsEnabled(true);
    if (this.currentId$.value !== tournamentId) this.currentId$.next(tournamentId);
    this.loaded$.next(tournamentId);
    return loaded.reader.tournamentById(tournamentId);
  }

  /**
   * Creates a tournament in a new engine instance; it is stored once a second transaction exists.
   * The creation is closed into its transaction at once: a change made right after it (the
   * settings form names the tournament it has just created) would otherwise share its batch,
   * and a lone first transaction is never stored.
   */
  async newTournament(options: { id?: string; wizzard?: string } = {}): Promise<void> {
    this.logger.info('newTournament', options);
    this.disableAutosave();
    let id = options.id;
    if (id && !id.startsWith('zel:') && !id.startsWith('QVR')) id = 'zel:' + id;
    id ||= newId();
    this.init(id);
    const manager = this.manager;
    await manager.createTournament(this.config.getSport(), options.wizzard ? { wizzard: options.wizzard } : undefined);
    this.persistence.changeHandler.createTransaction();
    if (this.currentId$.value !== manager.tournamentId) this.currentId$.next(manager.tournamentId);
  }

  enableAutosave(): void {
    this.logger.info('enableAutosave');
    this.disableAutosave();
    const open = this.face();
    this.autosave = open.streams.transactionStream.subscribe(() => {
      if (this.open !== open) return;
      const fresh = open.persistence.changeHandler.getNewTransactions();
      // A freshly created tournament is stored once a second transaction exists.
      if (fresh.length === 1 && fresh[0].number === 0) return;
      if (fresh.length === 0 && this.unsavedTransactions.length === 0) return;
      this.persistTournament().catch((error) => this.logger.error('Autosave failed', error));
    });
  }

  disableAutosave(): void {
    if (this.autosave) this.logger.info('disableAutosave');
    this.autosave?.unsubscribe();
    this.autosave = undefined;
  }

  /**
   * Stores the pending transactions now: first those of this tournament and user whose storing
   * failed, then the change handler's new ones, in one call. A failure keeps them all pending
   * (also in local storage), opens the save-error dialog and is passed on.
   */
  persistTournament(): Promise<void> {
    this.logger.info('persistTournament');
    const open = this.face();
    const tournamentId = open.manager.tournamentId;
    if (this.currentId$.value !== tournamentId) this.currentId$.next(tournamentId);
    const userId = this.db.currentUserId;
    const unsaved = this.pending.take(userId, tournamentId);
    const list = [...unsaved.transactions, ...open.persistence.createTransaction()];
    if (list.length === 0) {
      unsaved.settle();
      return Promise.resolve();
    }
    const save = (async () => {
      try {
        const rows = await this.db.saveTournament(tournamentId, list);
        unsaved.settle();
        this.fastSync
          .emitNewTransactions(tournamentId, rows)
          .catch((error) => this.logger.error('Unable to push the stored transactions', error));
      } catch (error) {
        this.pending.add(userId, tournamentId, list);
        unsaved.settle();
        this.logger.error('Unable to save transaction', error);
        void this.showSaveError(error);
        throw error;
      }
    })();
    this.savesInFlight.set(save, { userId, tournamentId, list });
    void save.catch(() => undefined).finally(() => this.savesInFlight.delete(save));
    return save;
  }

  checkPrerequisitesForAllStages(): void {
    this.logger.info('checkPrerequisitesForAllStages');
    for (const stage of this.plannedStages()) this.manager.checkPrerequisitesForNextStage(stage._id);
  }

  checkPrerequisitesForNextStage(stageId: StageId): boolean {
    this.logger.info('checkPrerequisitesForNextStage', stageId);
    return this.manager.checkPrerequisitesForNextStage(stageId);
  }

  /** Finishes check-in for every planned stage (last to first), then opens the first one's main view. */
  async finishCheckInForAll(): Promise<void> {
    this.logger.info('finishCheckInForAll');
    const planned = this.plannedStages();
    if (planned.length === 0) return;
    for (let i = planned.length - 1; i >= 0; --i) await this.finishCheckInForStage(planned[i]._id, false);
    await this.openStageMain(planned[0]._id);
  }

  async finishCheckInForStage(stageId: StageId, navigate = true): Promise<void> {
    this.logger.info('finishCheckInForStage', stageId, navigate);
    const reader = this.reader;
    const tournament = reader.tournamentById(this.manager.tournamentId);
    const stage = reader.stageById(stageId);
    let skipGroupCreation = false;
    const hook = tournament.wizzard ? this.wizzards.getBeforePreliminaryHook(tournament.wizzard) : undefined;
    if (hook) {
      const result = (await hook(reader, stageId)) ?? {};
      await this.manager.updateStageAndGroups(
        stageId,
        result.mode ?? stage.tournamentMode,
        reader.standingsConfigByStage(stageId) ?? {},
        { ...(stage.options ?? {}), ...(result.options ?? {}) },
        true,
        reader.disciplineIdsByStage(stageId),
      );
      skipGroupCreation = result.skipGroupCreation ?? false;
    }
    await this.switchOffAutomaticAnnouncement([stageId]);
    await this.manager.startStages([stageId], { skipGroupCreation });
    if (navigate) await this.openStageMain(stageId);
  }

  /** Starts the latest stage of every discipline whose latest stage is planned or ready. */
  async startAllStages(): Promise<void> {
    this.logger.info('startAllStages');
    await this.startStages(this.latestStagesToStart());
  }

  /**
   * Starts the chosen stages ("all": the latest planned or ready stage of every discipline). In a
   * tournament run by a series wizard each one goes through the check-in finish after its
   * prerequisites are checked, so that the wizard's hook decides its mode and rounds; starting
   * the stages together would never reach the hook. Every stage is checked before the first one
   * starts, so that a discipline short of entries starts none of them rather than some.
   */
  async startChosenStages(stageIds: StageId[] | 'all', options: { skipGroupCreation?: boolean } = {}): Promise<void> {
    this.logger.info('startChosenStages', stageIds, options);
    const ids = stageIds === 'all' ? this.latestStagesToStart() : stageIds;
    if (!this.reader.tournamentById(this.manager.tournamentId).wizzard) return this.startStages(ids, options);
    for (const stageId of ids) this.checkPrerequisitesForNextStage(stageId);
    for (const stageId of ids) await this.finishCheckInForStage(stageId, false);
  }

  private latestStagesToStart(): StageId[] {
    const reader = this.reader;
    const stageIds: StageId[] = [];
    for (const discipline of reader.disciplinesByTournament(this.manager.tournamentId)) {
      const latest = reader.latestStageOrNullByDiscipline(discipline._id);
      if (latest && (latest.state === 'planned' || latest.state === 'ready')) stageIds.push(latest._id);
    }
    return stageIds;
  }

  async startStages(stageIds: StageId[], options: { skipGroupCreation?: boolean } = {}): Promise<void> {
    this.logger.info('startStages', stageIds, options);
    await this.switchOffAutomaticAnnouncement(stageIds);
    await this.manager.startStages(stageIds, { skipGroupCreation: options.skipGroupCreation ?? false });
  }

  async endTournamentWithSideEffects(): Promise<void> {
    this.logger.info('endTournamentWithSideEffects');
    await this.manager.endTournament();
    await this.unknownPlayers.saveUnknownPlayersFromTournament(this.reader);
  }

  async finishDiscipline(disciplineId: DisciplineId): Promise<void> {
    this.logger.info('finishDiscipline', disciplineId);
    await this.manager.finishDiscipline(disciplineId);
  }

  async resumeDiscipline(disciplineId: DisciplineId): Promise<void> {
    this.logger.info('resumeDiscipline', disciplineId);
    await this.manager.resumeDiscipline(disciplineId);
  }

  async finishGroupCreation(stageId: StageId): Promise<void> {
    this.logger.info('finishGroupCreation', stageId);
    await this.switchOffAutomaticAnnouncement([stageId]);
    await this.manager.startStages([stageId]);
    await this.openStageMain(stageId);
  }

  /** The in-memory log, newest first, read again on every transaction. */
  getTransactions(): Observable<Transaction[]> {
    this.logger.info('getTransactions');
    const open = this.face();
    return open.streams.transactionStream.pipe(
      startWith(undefined),
      map(() => open.persistence.changeHandler.getTransactionLog().reverse()),
    );
  }

  /** Closes the tournament (its pending changes stored first) and opens it again through its route. */
  async reloadTournament(): Promise<void> {
    const tournamentId = this.tournamentId || this.open?.manager.tournamentId || '';
    this.logger.info('reloadTournament', tournamentId);
    await this.destroy();
    await this.router.navigateByUrl('/' + tournamentId);
  }

  /** Cuts the stored history back to transaction n and reloads; pending changes are stored first. */
  async resetTournamentToVersion(n: number): Promise<void> {
    this.logger.info('resetTournamentToVersion', n);
    const tournamentId = this.manager.tournamentId;
    await this.settleSaves();
    await this.persistTournament();
    await this.db.deleteTransactionAfter(tournamentId, n);
    await this.reloadTournament();
  }

  /**
   * A snapshot of the open tournament. The batch of changes still waiting for its timer is closed
   * into a transaction first (autosave stores it as usual), so the snapshot's transaction number
   * covers every change it holds: a display that continues from it never replays them again.
   */
  getDump(): TournamentSnapshot {
    this.logger.info('getDump');
    const persistence = this.persistence;
    persistence.changeHandler.createTransaction();
    return persistence.dump(this.config.getAppVersion(), this.config.getSport());
  }

  getTransactionsSince(n: number): Promise<StoredTransaction[]> {
    this.logger.info('getTransactionsSince', n);
    return this.db.getTransactionsSince(this.manager.tournamentId, n);
  }

  /**
   * Closes the open tournament. Its last batch of changes and every save still running are
   * stored first; then the catch-up, autosave and reload trigger stop and the engine instance is
   * freed. Transactions whose storing failed stay pending for the next save.
   */
  async destroy(): Promise<void> {
    this.logger.info('destroy');
    const open = this.open;
    if (!open) return;
    await this.flushForClose();
    if (this.open !== open) return;
    this.stopFollowing();
    this.disableAutosave();
    const tournamentId = this.currentId$.value;
    this.release(open);
    this.open = undefined;
    this.destroyed$.next(tournamentId);
    this.currentId$ = new BehaviorSubject<TournamentId>('');
  }

  // ---- inside

  private face(): OpenTournament {
    if (!this.open) throw new Error(NOT_INITIALIZED);
    return this.open;
  }

  /** Holds a new engine instance (freeing the one it replaces) and starts following the database. */
  private takeOver(store: TournamentRepos, persistence: PersistenceService, manager: TournamentManager): void {
    this.stopFollowing();
    this.disableAutosave();
    if (this.open) this.release(this.open);
    const reader = persistence.reader;
    const streams = persistence.streams;
    this.open = {
      store,
      persistence,
      manager,
      reader,
      streams,
      statistics: new TournamentStatistics(streams, reader, {
        timestampGenerator: this.clock,
        schedule: this.statisticsSchedule,
      }),
      navigator: new TournamentNavigator(manager.tournamentId, reader, this.router, this.wizzards),
    };
    const open = this.open;
    this.reloadTrigger = this.syncState
      .tournamentReloadFeed(manager.tournamentId)
      .subscribe(() => void this.reloadTournament().catch((error) => this.logger.error('Reload failed', error)));
    this.catchUp = this.db.transactionsUpdated$
      .pipe(
        filter((id) => id === manager.tournamentId),
        debounceTime(50),
      )
      .subscribe(() => void this.catchUpFromDatabase(open));
  }

  private stopFollowing(): void {
    this.catchUp?.unsubscribe();
    this.reloadTrigger?.unsubscribe();
    this.catchUp = this.reloadTrigger = undefined;
  }

  /** Frees an engine instance: WebAssembly memory is not collected by itself. */
  private release(open: OpenTournament): void {
    open.statistics.destroy();
    open.persistence.destroy();
    open.store.destroy();
  }

  /**
   * Replays the stored transactions after the open tournament's last one. Each replay first
   * closes a pending local batch under the same lock, so local changes are never logged after an
   * incoming transaction that was applied after them: such changes fork the log instead, and the
   * reload that follows hands the fork to the conflict dialog.
   */
  private async catchUpFromDatabase(open: OpenTournament): Promise<void> {
    try {
      if (this.open !== open) throw new Error(NOT_INITIALIZED);
      const handler = open.persistence.changeHandler;
      const rows = await this.db.getTransactionsSince(open.manager.tournamentId, handler.lastTransactionNumber);
      if (this.open !== open) throw new Error(NOT_INITIALIZED);
      if (rows.length === 0) return;
      await handler.replayTransactions(rows.map(engineTransaction), { emit: true, flushPending: true });
    } catch (error) {
      if (AppLogger.errorToText(error).includes(NOT_INITIALIZED)) return;
      this.logger.error('Catching up from the database failed, reloading', error);
      if (this.open === open) await this.reloadTournament().catch((e) => this.logger.error('Reload failed', e));
    }
  }

  /**
   * A closing page may not live to see a database write complete: the last batch is put among
   * the unsaved transactions first (local storage is written at once), then stored as usual.
   * Whatever does not make it is stored when the tournament is opened next.
   */
  private keepLastBatchOnPageHide(): void {
    const open = this.open;
    if (open) {
      try {
        // Closing the open batch announces a transaction, and autosave may take it into a save
        // at once: that save is among those kept below.
        const fresh = open.persistence.changeHandler.getNewTransactions();
        const loneNew = fresh.length === 1 && fresh[0].number === 0 && this.unsavedTransactions.length === 0;
        if (!loneNew)
          this.pending.add(this.db.currentUserId, open.manager.tournamentId, open.persistence.createTransaction());
      } catch (error) {
        this.logger.error('Unable to keep the last changes', error);
      }
    }
    // Saves still running may never complete: their lists are kept too (storing one twice is harmless).
    for (const { userId, tournamentId, list } of this.savesInFlight.values())
      this.pending.add(userId, tournamentId, list);
    if (open && this.unsavedTransactions.length > 0) void this.persistTournament().catch(() => undefined);
  }

  /** Stores the pending batch (unless it is a lone new tournament) and awaits every save. */
  private async flushForClose(): Promise<void> {
    const open = this.open;
    if (!open) return;
    try {
      const fresh = open.persistence.changeHandler.getNewTransactions();
      const loneNew = fresh.length === 1 && fresh[0].number === 0 && this.unsavedTransactions.length === 0;
      if (!loneNew && (fresh.length > 0 || this.unsavedTransactions.length > 0)) await this.persistTournament();
    } catch (error) {
      this.logger.error('Unable to store the last changes', error);
    }
    await this.settleSaves();
  }

  private async settleSaves(): Promise<void> {
    while (this.savesInFlight.size > 0) await Promise.allSettled([...this.savesInFlight.keys()]);
  }

  /** Stores the failed transactions of this tournament and the current user, if any. */
  private async storeUnsaved(tournamentId: TournamentId): Promise<void> {
    const userId = this.db.currentUserId;
    const unsaved = this.pending.take(userId, tournamentId);
    if (unsaved.transactions.length === 0) return unsaved.settle();
    try {
      const rows = await this.db.saveTournament(tournamentId, unsaved.transactions);
      unsaved.settle();
      this.fastSync
        .emitNewTransactions(tournamentId, rows)
        .catch((error) => this.logger.error('Unable to push the stored transactions', error));
    } catch (error) {
      this.pending.add(userId, tournamentId, unsaved.transactions);
      unsaved.settle();
      throw error;
    }
  }

  private async showSaveError(error: unknown): Promise<void> {
    if (this.saveErrorShown) return;
    this.saveErrorShown = true;
    try {
      const reload = await this.confirmation.confirm({
        headline: SAVE_ERROR_DIALOG.headline,
        message: SAVE_ERROR_DIALOG.message,
        messageParams: { error: AppLogger.errorToText(error) },
        mainButtonLabel: SAVE_ERROR_DIALOG.mainButtonLabel,
        cancelButtonLabel: SAVE_ERROR_DIALOG.cancelButtonLabel,
      });
      if (reload === true) this.reloader.reload();
    } finally {
      this.saveErrorShown = false;
    }
  }

  private plannedStages(): Stage[] {
    return this.reader.plannedStagesByTournament(this.manager.tournamentId);
  }

  private async openStageMain(stageId: StageId): Promise<void> {
    const [disciplineId] = this.reader.disciplineIdsByStage(stageId);
    if (disciplineId) await this.navigate.toDisciplineMain(disciplineId, stageId);
  }

  /**
   * With automatic announcement, starting a stage that is not the first of one of its
   * disciplines switches announcement to manual first (a failure is logged).
   */
  private async switchOffAutomaticAnnouncement(stageIds: StageId[]): Promise<void> {
    const reader = this.reader;
    const tournament = reader.tournamentById(this.manager.tournamentId);
    if (tournament.options?.matchAnnouncement !== 'automatic') return;
    const followUp = stageIds.some((stageId) =>
      reader
        .disciplineIdsByStage(stageId)
        .some(
          (disciplineId) => reader.stagesByDiscipline(disciplineId).findIndex((stage) => stage._id === stageId) >= 1,
        ),
    );
    if (!followUp) return;
    try {
      await this.manager.updateTournamentSettings({ matchAnnouncement: 'manual' });
    } catch (error) {
      this.logger.error('Unable to switch match announcement to manual', error);
    }
  }
}
