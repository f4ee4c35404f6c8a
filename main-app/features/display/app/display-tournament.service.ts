import { DestroyRef, Injectable, inject } from '@angular/core';
import { BehaviorSubject, Subject } from 'rxjs';

import {
  AppLogger,
  PersistenceService,
  TournamentRepos,
  type TournamentReader,
  type TournamentSnapshot,
  type TournamentStreams,
  type Transaction,
} from '@zel/engine';
import { TournamentServiceBase } from '../../../storage';

export const MIRROR_NOT_INITIALIZED = 'Tournament Service not Initialized';

interface Mirror {
  store: TournamentRepos;
  persistence: PersistenceService;
}

/** A display window's replica of the tournament: built from a snapshot, fed by every new transaction. */
@Injectable()
export class DisplayTournamentService extends TournamentServiceBase {
  private readonly logger = AppLogger.get('DisplayTournamentService');
  private mirror: Mirror | undefined;
  readonly currentTournamentId$ = new BehaviorSubject<string>('');
  private readonly destroyed = new Subject<string>();
  readonly tournamentDestroyed$ = this.destroyed.asObservable();

  constructor() {
    super();
    inject(DestroyRef, { optional: true })?.onDestroy(() => this.drop());
  }

  get tournamentId(): string {
    return this.currentTournamentId$.value;
  }
  get reader(): TournamentReader {
    return this.face().persistence.reader;
  }
  get streams(): TournamentStreams {
    return this.face().persistence.streams;
  }
  /** The number of the last transaction the mirror holds; -1 without one. */
  get lastTransactionNumber(): number {
    return this.mirror ? this.mirror.persistence.changeHandler.lastTransactionNumber : -1;
  }

  /** Reloads the mirror in place for its own tournament; otherwise replaces it. */
  loadDump(snapshot: TournamentSnapshot): void {
    if (this.mirror && snapshot.tournamentId === this.tournamentId) {
      this.logger.info('Reloading the mirror of ' + snapshot.tournamentId);
      this.mirror.persistence.reloadFromDump(snapshot);
      return;
    }
    const previous = this.tournamentId;
    this.drop();
    if (previous) this.destroyed.next(previous);
    const store = TournamentRepos.createFromDump(snapshot, true);
    try {
      const persistence = new PersistenceService(store);
      // Whole transactions come in: their courts' new matches are answered before the rest of them.
      persistence.streams.endQuietPeriodsWithGroups();
      persistence.changeHandler.setTransactionState(
        snapshot.transactionNumber,
        snapshot.transactionTimestamp,
        snapshot.transactionInternalId,
      );
      this.mirror = { store, persistence };
    } catch (error) {
      store.destroy();
      throw error;
    }
    this.currentTournamentId$.next(snapshot.tournamentId);
  }

  /** Replays new transactions of the mirrored tournament; those already applied are skipped. */
  async handleNewTransactions(transactions: Transaction[]): Promise<void> {
    this.logger.info('<-- Received ' + transactions.length + ' new transactions');
    if (transactions.length && transactions[0].tournamentId !== this.tournamentId) {
      this.logger.warn(
        'Received transaction for different tournament',
        transactions[0].tournamentId,
        this.tournamentId,
      );
      return;
    }
    const mirror = this.face();
    try {
      await mirror.persistence.changeHandler.replayTransactions(transactions, { emit: true });
    } finally {
      // Each transaction came in whole: its courts are drawn with the rest of it, not after their
      // quiet time in a frame of their own.
      if (this.mirror === mirror) mirror.persistence.streams.answerQuiet();
    }
  }

  /** Drops the mirror and tells who follows it. */
  destroy(): void {
    const id = this.tournamentId;
    this.drop();
    this.destroyed.next(id);
    if (this.currentTournamentId$.value !== '') this.currentTournamentId$.next('');
  }

  private drop(): void {
    const mirror = this.mirror;
    this.mirror = undefined;
    if (!mirror) return;
    mirror.persistence.destroy();
    mirror.store.destroy();
  }

  private face(): Mirror {
    if (!this.mirror) throw new Error(MIRROR_NOT_INITIALIZED);
    return this.mirror;
  }
}
