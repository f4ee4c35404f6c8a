import { Injectable, inject } from '@angular/core';
import { Observable, concatMap, filter, from, startWith } from 'rxjs';

import { AppLogger, type TournamentId } from '@zel/engine';

import type { ConflictResolutionResult } from './ports';
import type { StoredTransaction } from './stored-transaction';
import { SyncState } from './sync-state';
import { TournamentDbService } from './tournament-db.service';

/**
 * The non-visual side of the conflict dialog: the tournament's stored rows for its graph, and
 * resolving by keeping one path from transaction 0 and flagging every other row deleted.
 */
@Injectable({ providedIn: 'root' })
export class ConflictResolutionService {
  private readonly logger = AppLogger.get('ConflictResolutionService');
  private readonly db = inject(TournamentDbService);
  private readonly state = inject(SyncState);

  /** All stored rows of the tournament, deleted ones too; read anew whenever its rows change. */
  transactions(tournamentId: TournamentId): Observable<StoredTransaction[]> {
    return this.db.transactionsUpdated$.pipe(
      filter((id) => id === tournamentId),
      startWith(tournamentId),
      concatMap(() => from(this.db.getTransactions(tournamentId, { includeDeleted: true }))),
    );
  }

  /**
   * Keeps the rows whose internal ids are given (the chosen path) and flags all others deleted,
   * then asks the full synchronisation to push the result. With nothing to keep nothing
   * changes and the answer is nothing.
   */
  async resolve(
    tournamentId: TournamentId,
    keptInternalIds: readonly string[],
  ): Promise<Extract<ConflictResolutionResult, { action: 'resolved' }> | undefined> {
    const rows = await this.db.getTransactions(tournamentId, { includeDeleted: true });
    const path = new Set(keptInternalIds);
    const keep = rows.filter((row) => path.has(row.internalId));
    const discard = rows.filter((row) => !path.has(row.internalId));
    if (keep.length === 0) {
      this.logger.warn('Prevented resolving conflicts with no transactions to keep');
      return undefined;
    }
    await this.db.resolveConflicts(tournamentId, keep, discard);
    this.state.triggerFullTournamentSync(tournamentId);
    return { action: 'resolved', transactions: keep };
  }
}
