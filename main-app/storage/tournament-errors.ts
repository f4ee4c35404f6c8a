import type { TournamentId, TransactionChainError } from '@zel/engine';

/** The tournament has no non-deleted stored transaction. */
export class TournamentNotInDatabaseError extends Error {
  override readonly name = 'TournamentNotInDatabaseError';
  constructor(readonly tournamentId: TournamentId) {
    super(`Tournament ${tournamentId} not in database`);
  }
}

/** The stored chain is broken and conflict resolution was not asked for. */
export class TournamentConflictError extends Error {
  override readonly name = 'TournamentConflictError';
  constructor(readonly error: TransactionChainError) {
    super('TournamentConflictError');
  }
}

/** The user closed the conflict dialog without resolving. */
export class TournamentConflictCancelledError extends Error {
  override readonly name = 'TournamentConflictCancelledError';
  constructor() {
    super('Tournament conflict resolution cancelled');
  }
}
