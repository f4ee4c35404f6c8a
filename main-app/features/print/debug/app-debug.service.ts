// Repairs of the local tournament database for support staff: summaries
// recalculated, deleted tournaments listed and restored, broken chains relinked,
// and the user's players marked as local.
import { Injectable, inject } from '@angular/core';

import { AppLogger, type TournamentId } from '@zel/engine';
import { TournamentDbService, type StoredTransaction } from '../../../storage';

/** Recalculates one tournament's summary row (the tournament list binds its processor). */
@Injectable({ providedIn: 'root', useFactory: () => new NoSummaryProcessor() })
export abstract class DebugSummaryProcessor {
  abstract processTournamentUpdate(tournamentId: TournamentId): Promise<void>;
}

class NoSummaryProcessor extends DebugSummaryProcessor {
  async processTournamentUpdate(tournamentId: TournamentId): Promise<void> {
    AppLogger.get('DebugSummaryProcessor').warn('No summary processor bound, skipping', tournamentId);
  }
}

/** The user's player database as the source repair sees it. Unbound: no players. */
@Injectable({ providedIn: 'root', useFactory: () => new NoPlayerDatabase() })
export abstract class DebugPlayerDatabase {
  /** Sets `source` "local" on every player whose source differs, saves them; gives how many. */
  abstract markAllPlayersLocal(): Promise<number>;
}

class NoPlayerDatabase extends DebugPlayerDatabase {
  async markAllPlayersLocal(): Promise<number> {
    return 0;
  }
}

@Injectable({ providedIn: 'root' })
export class AppDebugService {
  private readonly logger = AppLogger.get('AppDebugService');
  private readonly db = inject(TournamentDbService);
  private readonly summaries = inject(DebugSummaryProcessor);
  private readonly players = inject(DebugPlayerDatabase);

  /** Recalculates the summary of every tournament with stored transactions, deleted ones included. */
  async recalculateMeta(): Promise<void> {
    this.logger.info('Recalculating meta');
    for (const id of await this.db.getTournamentIdsFromTransactions()) {
      await this.summaries.processTournamentUpdate(id);
    }
  }

  /** The first transactions of the deleted tournaments, newest first. */
  async getRemovedTournaments(): Promise<StoredTransaction[]> {
    const rows = await this.db.getRemovedFirstTransactions();
    return [...rows].sort((a, b) => b.timestamp - a.timestamp);
  }

  /** Flags every stored transaction of the tournament as not deleted. */
  async restoreTournament(tournamentId: TournamentId): Promise<void> {
    this.logger.info('restoreTournament', tournamentId);
    await this.db.restoreTournament(tournamentId);
  }

  /**
   * Relinks a linear log: every transaction whose `basedOn` is not the `internalId` of the one
   * before it is stored again with that link. A forked log (two transactions with one number)
   * is left as it is: its parent links are true, and the conflict dialog resolves forks.
   */
  async fixTournament(tournamentId: TournamentId): Promise<number> {
    this.logger.info('Fixing tournament', tournamentId);
    const rows = await this.db.getTransactions(tournamentId);
    const numbers = new Set<number>();
    for (const row of rows) {
      if (numbers.has(row.number)) {
        this.logger.warn(`The log of ${tournamentId} is forked at transaction ${row.number}; nothing changed`);
        return 0;
      }
      numbers.add(row.number);
    }
    let fixed = 0;
    for (let i = 1; i < rows.length; i++) {
      const previous = rows[i - 1];
      const row = rows[i];
      if (row.basedOn === previous.internalId) continue;
      this.logger.info('fixing', row._id);
      await this.db.updateTransaction(row._id, { ...row, basedOn: previous.internalId });
      fixed++;
    }
    return fixed;
  }

  /** Marks every player of the user's database whose source is not "local" as local. */
  async fixPlayerDBSource(): Promise<number> {
    this.logger.info('Fixing player DB source');
    return this.players.markAllPlayersLocal();
  }
}
