// Tournaments built with the real engine for the unit tests of this feature.
import { PersistenceService, TournamentManager, TournamentRepos, type Transaction } from '@zel/engine';

/**
 * The transactions of a new tournament: its creation, then one transaction per step
 * (each step's changes are flushed into a transaction of their own).
 */
export async function buildTransactions(
  tournamentId: string,
  steps: Array<(manager: TournamentManager) => Promise<unknown>> = [],
): Promise<Transaction[]> {
  const store = new TournamentRepos(tournamentId, false);
  const persistence = new PersistenceService(store, { manualMode: true });
  const manager = new TournamentManager(tournamentId, persistence);
  try {
    await manager.createTournament('table_soccer');
    const transactions = persistence.createTransaction();
    for (const step of steps) {
      await step(manager);
      transactions.push(...persistence.createTransaction());
    }
    return transactions;
  } finally {
    persistence.destroy();
    store.destroy();
  }
}

/** Steps that rename the tournament, one transaction each. */
export function renames(count: number, prefix = 'Name'): Array<(manager: TournamentManager) => Promise<unknown>> {
  return Array.from(
    { length: count },
    (_, i) => (manager: TournamentManager) => manager.updateTournament({ name: `${prefix} ${i + 1}` }),
  );
}
