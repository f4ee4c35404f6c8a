import { HttpClient, HttpErrorResponse, HttpHeaders } from '@angular/common/http';
import { DestroyRef, Injectable, inject } from '@angular/core';
import { filter, firstValueFrom, merge, type Subscription } from 'rxjs';

import { AppLogger, validateTransactionChain, type TournamentId } from '@zel/engine';

import { AppStateService } from './app-state.service';
import { OnlineStateService } from './online-state.service';
import { StorageAppConfig } from './ports';
import { MalformedSyncAnswerError, chainFields, rowsForTournament } from './received-rows';
import { missingTransactionsPath, tournamentListPath, tournamentSyncPath } from './service-paths';
import type { StoredTransaction } from './stored-transaction';
import { SyncState } from './sync-state';
import { TournamentDbService } from './tournament-db.service';

/** The tournament's merged log is inconsistent, or the service refused it as conflicting. */
export class ZelLocalConflictError extends Error {
  override readonly name = 'ZelLocalConflictError';
  constructor() {
    super('Conflict detected, skipping tournament');
  }
}

/** One stored transaction as the tournament request reports it. */
export interface TransactionSyncSummary {
  id: string;
  rev: string;
  basedOn: string | null;
  deleted: 0 | 1;
  /** Position in the request's list (not the transaction's number). */
  number: number;
}

/** The answer of the tournament request. */
export interface TournamentSyncResponse {
  newTransactions: StoredTransaction[];
  missingTransactions: string[];
}

/** The body of the missing-transactions request. */
export interface MissingTransactionsRequest {
  machineId: string;
  transactions: StoredTransaction[];
}

/** The marker the authorisation interceptor replaces by the access token. */
const AUTH_MARKER = new HttpHeaders({ auth: 'true' });

const isStringList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((item) => typeof item === 'string');

/**
 * A request body as JSON bytes: a long text given as a string is copied to the network in the
 * page's thread while it is sent, a blob is handed over whole.
 */
export function jsonBlob(body: unknown): Blob {
  return new Blob([JSON.stringify(body)], { type: 'application/json' });
}

/** The tournament request's body: every stored row in the database's order, numbered by position. */
export function transactionSummaries(rows: readonly StoredTransaction[]): TransactionSyncSummary[] {
  return rows.map((row, position) => ({
    id: row.internalId,
    rev: row._rev,
    basedOn: row.basedOn ?? null,
    deleted: row.sync?.deleted ? 1 : 0,
    number: position,
  }));
}

/** The non-deleted rows of `stored` with `received` put over them by `_id`, by number. */
export function mergedLog(
  stored: readonly StoredTransaction[],
  received: readonly StoredTransaction[],
): StoredTransaction[] {
  const byId = new Map<string, StoredTransaction>();
  for (const row of stored) byId.set(row._id, row);
  for (const row of received) byId.set(row._id, row);
  return [...byId.values()].filter((row) => !row.sync?.deleted);
}

/**
 * The full synchronisation: makes the local database and the online service agree on every
 * tournament of the signed-in user by comparing transaction logs over HTTP. It only moves
 * transactions; a merged log that fails the chain check is left for the conflict dialog and
 * not uploaded.
 */
@Injectable({ providedIn: 'root' })
export class FullSyncService {
  private readonly logger = AppLogger.get('FullSyncService');
  private readonly http = inject(HttpClient);
  private readonly config = inject(StorageAppConfig);
  private readonly db = inject(TournamentDbService);
  private readonly state = inject(SyncState);
  private readonly appState = inject(AppStateService);
  private readonly online = inject(OnlineStateService);

  constructor() {
    const subscriptions: Subscription[] = [
      merge(this.state.triggerFullSync$, this.online.isOnline$.pipe(filter(Boolean)))
        .pipe(filter(() => this.online.isOnline()))
        .subscribe(() => this.performSync().catch((error) => this.logger.error('Error performing sync', error))),
      this.state.triggerFullTournamentSync$.subscribe((id) =>
        this.syncTournament(id).catch((error) => this.logger.error('Error syncing tournament', error)),
      ),
    ];
    inject(DestroyRef).onDestroy(() => subscriptions.forEach((s) => s.unsubscribe()));
  }

  /** Synchronises every tournament the service names as differing. */
  async performSync(): Promise<void> {
    const endRun = this.state.startRun();
    AppLogger.time('full-sync');
    this.state.fullSyncProgress.set(0);
    this.state.fullSyncProgressMax.set(0);
    try {
      const body = await this.tournamentListBody();
      const answer = await firstValueFrom(
        this.http.post<unknown>(this.url(tournamentListPath(this.config.getSport())), body, { headers: AUTH_MARKER }),
      );
      if (!isStringList(answer)) throw new MalformedSyncAnswerError('Tournament list answer: expected a list of ids');
      if (answer.length === 0) {
        this.logger.info('All tournaments are in sync');
      } else {
        this.logger.info(`Need to sync ${answer.length} tournaments`);
        this.state.fullSyncProgressMax.set(answer.length);
        if (answer.length > 10) this.state.initialSyncRunning.set(true);
        for (const [index, id] of answer.entries()) {
          this.state.fullSyncProgress.set(index + 1);
          try {
            await this.syncTournament(id);
          } catch (error) {
            if (!(error instanceof ZelLocalConflictError)) throw error;
            this.logger.warn('Conflict detected, skipping tournament', id);
          }
        }
      }
      this.state.lastFullSync.set(new Date());
    } catch (error) {
      this.logger.error('Initial sync failed', error);
      throw error;
    } finally {
      this.state.initialSyncRunning.set(false);
      AppLogger.timeEnd('full-sync');
      endRun();
    }
  }

  /**
   * Synchronises one tournament; fails with `ZelLocalConflictError` on a conflict. True when the
   * service sent rows this machine did not hold as they are (the stored log changed), false when
   * only uploads, or nothing, were needed.
   */
  async syncTournament(tournamentId: TournamentId): Promise<boolean> {
    this.logger.info(`syncTournament(${tournamentId})`);
    const endRun = this.state.startRun();
    try {
      const sport = this.config.getSport();
      const stored = await this.db.getTransactions(tournamentId, { includeDeleted: true });
      const answer = await firstValueFrom(
        this.http.post<unknown>(
          this.url(tournamentSyncPath(sport, tournamentId)),
          jsonBlob(transactionSummaries(stored)),
          { headers: AUTH_MARKER },
        ),
      );
      const response = answer as Partial<TournamentSyncResponse> | null;
      if (typeof response !== 'object' || response === null || !isStringList(response.missingTransactions))
        throw new MalformedSyncAnswerError('Tournament answer: expected newTransactions and missingTransactions');
      const received = rowsForTournament(tournamentId, response.newTransactions, this.logger, 'Tournament answer');
      const storedRevs = new Map(stored.map((row) => [row._id, row._rev]));
      const changed = received.some((row) => storedRevs.get(row._id) !== row._rev);
      if (received.length > 0) await this.db.saveAllTransactionsFromSync(received);

      // The stored rows with the received ones written over them by `_id`: what the database now
      // holds for the tournament, without reading it again.
      const merged = mergedLog(stored, received);
      // An empty log (a tournament deleted everywhere) has nothing to check.
      if (merged.length > 0) {
        const chain = chainFields(merged).sort((a, b) => a.number - b.number);
        if (!validateTransactionChain(chain, { fullChain: true }).isValid) {
          this.logger.warn('Conflict detected, skipping tournament');
          throw new ZelLocalConflictError();
        }
      }

      const missing = new Set(response.missingTransactions);
      const upload = stored.filter((row) => missing.has(row.internalId));
      if (upload.length > 0) {
        const body: MissingTransactionsRequest = { machineId: this.appState.machineId() ?? '', transactions: upload };
        try {
          await firstValueFrom(
            this.http.post(this.url(missingTransactionsPath(sport, tournamentId)), jsonBlob(body), {
              headers: AUTH_MARKER,
            }),
          );
        } catch (error) {
          if (error instanceof HttpErrorResponse && error.status === 409) {
            this.logger.debug('Conflict detected, trying to resolve');
            throw new ZelLocalConflictError();
          }
          throw error;
        }
      }
      return changed;
    } finally {
      endRun();
    }
  }

  /** One text per listed tournament with a non-deleted row: "<latest _id>:<count of all rows>". */
  private async tournamentListBody(): Promise<string[]> {
    const metas = await this.db.listTournamentMeta();
    const ids = metas.map((meta) => meta._id).sort((a, b) => a.localeCompare(b));
    const texts: string[] = [];
    for (const id of ids) {
      const latest = await this.db.getLatestTransaction(id);
      if (!latest) continue;
      texts.push(`${latest._id}:${await this.db.getTransactionCount(id)}`);
    }
    return texts;
  }

  private url(path: string): string {
    return this.config.getBackendUrl().replace(/\/+$/, '') + path;
  }
}
