import { Injectable, inject } from '@angular/core';
import { Router } from '@angular/router';

import {
  AppLogger,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  validateTransactionChain,
  type TournamentId,
  type TournamentReader,
  type TournamentStreams,
  type TournamentWriter,
  type Transaction,
  type TransactionChainError,
} from '@zel/engine';

import { ConflictResolutionPort } from './ports';
import type { StoredTransaction } from './stored-transaction';
import { TimeSyncService } from './time-sync.service';
import {
  TournamentConflictCancelledError,
  TournamentConflictError,
  TournamentNotInDatabaseError,
} from './tournament-errors';
import { TournamentDbService } from './tournament-db.service';

/** A stored tournament replayed into an engine instance of its own. */
export interface LoadedTournament {
  manager: TournamentManager;
  persistence: PersistenceService;
  reader: TournamentReader;
  streams: TournamentStreams;
  writer: TournamentWriter;
  store: TournamentRepos;
  /** The chain error of the stored log, also when the tournament was loaded anyway. */
  error?: TransactionChainError;
  /** Frees the engine instance (its WebAssembly memory is not collected otherwise). */
  destroy(): void;
}

export interface LoadOptions {
  /** Offer the conflict dialog when the chain is broken. */
  resolveConflicts?: boolean;
  /** Load a broken chain as it is. */
  forceLoad?: boolean;
}

/** Milliseconds of the parts of the last load. */
export interface LoadTimings {
  read: number;
  check: number;
  replay: number;
}

/** The stored transaction as the engine takes it: without revision and sync data. */
function engineTransaction(row: StoredTransaction | Transaction): Transaction {
  const { _rev: _ignoredRev, sync: _ignoredSync, ...transaction } = row as StoredTransaction;
  return transaction;
}

/** Builds an engine instance for a stored tournament: reads, checks and replays its log. */
@Injectable({ providedIn: 'root' })
export class TournamentLoaderService {
  private readonly logger = AppLogger.get('TournamentLoaderService');
  private readonly db = inject(TournamentDbService);
  private readonly clock = inject(TimeSyncService);
  private readonly conflicts = inject(ConflictResolutionPort);
  private readonly router = inject(Router);

  /** The parts of the last completed load (for measurements). */
  lastLoadTimings: LoadTimings | undefined;

  async loadTournament(tournamentId: TournamentId, options: LoadOptions = {}): Promise<LoadedTournament> {
    AppLogger.time('loadTournament');
    const store = new TournamentRepos(tournamentId, false);
    const persistence = new PersistenceService(store, { timestampGenerator: this.clock });
    const manager = new TournamentManager(tournamentId, persistence, { timestampGenerator: this.clock });
    const destroy = () => {
      persistence.destroy();
      store.destroy();
    };
    try {
      const started = performance.now();
      const rows = await this.db.getTransactions(tournamentId);
      const read = performance.now();
      if (rows.length === 0) {
        this.logger.warn(`Tournament ${tournamentId} not found in database`);
        throw new TournamentNotInDatabaseError(tournamentId);
      }
      // The check reads only these fields; the list comes back sorted by number.
      const chain = rows.map(({ tournamentId: t, number, basedOn, internalId, _id }) => ({
        tournamentId: t,
        number,
        basedOn,
        internalId,
        _id,
      })) as Transaction[];
      const result = validateTransactionChain(chain, { fullChain: true });
      const byId = new Map(rows.map((row) => [row._id, row]));
      let transactions: Array<StoredTransaction | Transaction> = chain.map((t) => byId.get(t._id) ?? t);
      const checked = performance.now();
      if (!result.isValid && !options.forceLoad) {
        if (!options.resolveConflicts) {
          this.logger.info(`Tournament ${tournamentId} has conflicts, conflict resolution is disabled`);
          throw new TournamentConflictError(result.error!);
        }
        this.logger.info(`Tournament ${tournamentId} has conflicts, resolving them`);
        transactions = [...(await this.handleTournamentConflict(result.error!))].sort((a, b) => a.number - b.number);
      }
      const replayStarted = performance.now();
      persistence.loadTournament(transactions.map(engineTransaction), true);
      const done = performance.now();
      this.lastLoadTimings = { read: read - started, check: checked - read, replay: done - replayStarted };
      return {
        manager,
        persistence,
        reader: persistence.reader,
        streams: persistence.streams,
        writer: persistence.writer,
        store,
        ...(result.isValid ? {} : { error: result.error }),
        destroy,
      };
    } catch (error) {
      destroy();
      throw error;
    } finally {
      AppLogger.timeEnd('loadTournament');
    }
  }

  /** Opens the conflict dialog; resolves with the kept transactions or fails after "/list". */
  async handleTournamentConflict(error: TransactionChainError): Promise<StoredTransaction[]> {
    const result = await this.conflicts.resolveConflict(error);
    if (result?.action === 'resolved') return result.transactions;
    await this.router.navigate(['/list']);
    throw new TournamentConflictCancelledError();
  }
}
