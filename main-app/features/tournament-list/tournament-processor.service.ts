import { DestroyRef, Injectable, InjectionToken, inject } from '@angular/core';
import { asyncScheduler, debounceTime, tap, type SchedulerLike } from 'rxjs';

import { AppLogger, type TournamentId, type TournamentManager, type TransactionChainError } from '@zel/engine';
import {
  StorageAppConfig,
  TournamentConflictError,
  TournamentDbService,
  TournamentLoaderService,
  TournamentNotInDatabaseError,
  TournamentService,
  type LoadedTournament,
} from '../../storage';

/** Quiet time after the last stored transaction before the summaries are recomputed. */
export const PROCESS_DELAY_MS = 100;

/** The clock the quiet time runs on (tests drive it by hand). */
export const PROCESS_SCHEDULER = new InjectionToken<SchedulerLike>('PROCESS_SCHEDULER', {
  providedIn: 'root',
  factory: () => asyncScheduler,
});

/**
 * Keeps the tournament summaries of the list current: every tournament whose stored
 * transactions changed gets its summary recomputed from the tournament itself (the open one
 * from its live manager, any other loaded afresh), or loses it when no transaction is left.
 * Runs follow one another; ids arriving during a run wait for the next one.
 */
@Injectable({ providedIn: 'root' })
export class TournamentProcessorService {
  private readonly logger = AppLogger.get('TournamentProcessorService');
  private readonly db = inject(TournamentDbService);
  private readonly loader = inject(TournamentLoaderService);
  private readonly tournaments = inject(TournamentService);
  private readonly config = inject(StorageAppConfig);

  private readonly waiting = new Set<TournamentId>();
  private lastRun: Promise<void> = Promise.resolve();

  constructor() {
    const subscription = this.db.transactionsUpdated$
      .pipe(
        tap((id) => this.waiting.add(id)),
        debounceTime(PROCESS_DELAY_MS, inject(PROCESS_SCHEDULER)),
      )
      .subscribe(() => {
        this.lastRun = this.lastRun
          .then(() => this.processUpdates())
          .catch((error) => this.logger.error('Error processing tournament updates', error));
      });
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  /** Resolves once every run started so far has ended (tests, debug tools). */
  whenIdle(): Promise<void> {
    return this.lastRun;
  }

  /** Processes every waiting tournament, one after the other. */
  async processUpdates(): Promise<void> {
    const ids = [...this.waiting];
    this.waiting.clear();
    this.logger.info('Processing ' + ids.length + ' tournaments');
    for (const id of ids) await this.processTournamentUpdate(id);
  }

  /** Recomputes and stores one tournament's summary; never fails. */
  async processTournamentUpdate(tournamentId: TournamentId): Promise<void> {
    this.logger.info('Processing tournament update for ' + tournamentId);
    let loaded: LoadedTournament | undefined;
    try {
      if (this.isOpen(tournamentId)) {
        await this.updateTournamentMeta(this.tournaments.manager);
      } else {
        loaded = await this.loader.loadTournament(tournamentId, { forceLoad: true });
        await this.updateTournamentMeta(loaded.manager, loaded.error);
      }
    } catch (error) {
      await this.handleError(tournamentId, error);
    } finally {
      loaded?.destroy();
    }
  }

  /** Stores the summary of the manager's tournament with its last transaction and the chain error. */
  async updateTournamentMeta(manager: TournamentManager, error?: TransactionChainError): Promise<void> {
    const meta = manager.getMeta(this.config.getSport());
    const snapshot = manager.getSnapshot(this.config.getAppVersion(), this.config.getSport());
    await this.db.saveTournamentMeta(meta, snapshot.transactionNumber, snapshot.transactionInternalId, error ?? null);
  }

  private isOpen(tournamentId: TournamentId): boolean {
    try {
      return this.tournaments.tournamentId === tournamentId && this.tournaments.manager.tournamentId === tournamentId;
    } catch {
      return false;
    }
  }

  private async handleError(tournamentId: TournamentId, error: unknown): Promise<void> {
    if (error instanceof TournamentNotInDatabaseError) {
      this.logger.info('Tournament not in db, deleting meta', tournamentId);
      try {
        await this.db.deleteTournamentMeta(tournamentId);
      } catch (deleteError) {
        this.logger.error('Error deleting tournament meta ' + tournamentId, AppLogger.errorToText(deleteError));
      }
    } else if (error instanceof TournamentConflictError) {
      this.logger.info('Tournament conflict, saving error', tournamentId);
      try {
        await this.db.saveTournamentSyncError(tournamentId, error.error);
      } catch (saveError) {
        this.logger.error('Error saving the sync error of ' + tournamentId, AppLogger.errorToText(saveError));
      }
    } else {
      this.logger.error('Error processing tournament update for ' + tournamentId, error);
    }
  }
}
