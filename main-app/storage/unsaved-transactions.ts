import type { TournamentId, Transaction } from '@zel/engine';

/** Local storage key of the transactions whose storing failed. */
export const UNSAVED_TRANSACTIONS_KEY = 'zel-unsaved-transactions';

interface UnsavedEntry {
  userId: string;
  tournamentId: TournamentId;
  transactions: Transaction[];
}

const isEntry = (value: unknown): value is UnsavedEntry => {
  const entry = value as UnsavedEntry | null;
  return (
    typeof entry?.userId === 'string' &&
    typeof entry.tournamentId === 'string' &&
    Array.isArray(entry.transactions) &&
    entry.transactions.every((t) => typeof t?._id === 'string' && t.tournamentId === entry.tournamentId)
  );
};

/**
 * Transactions whose storing failed, kept apart per user and tournament so that they are stored
 * only in their own user's database and under their own tournament. The list is mirrored to
 * local storage, so that a reload, a crash or a restart keeps it.
 */
export class UnsavedTransactions {
  private readonly entries = new Map<string, UnsavedEntry>();
  // Taken by a save that has not ended: still mirrored, so a crash meanwhile loses nothing.
  private readonly inFlight = new Set<UnsavedEntry>();

  constructor(private readonly storage: Storage) {
    for (const entry of this.read()) this.merge(entry.userId, entry.tournamentId, entry.transactions);
  }

  /** The pending transactions of this user and tournament (a copy). */
  get(userId: string, tournamentId: TournamentId): Transaction[] {
    return [...(this.entries.get(keyOf(userId, tournamentId))?.transactions ?? [])];
  }

  /**
   * Takes the pending transactions of this user and tournament for a save; `settle` ends the
   * save (on failure, add the transactions again first). Until then they stay mirrored.
   */
  take(userId: string, tournamentId: TournamentId): { transactions: Transaction[]; settle(): void } {
    const key = keyOf(userId, tournamentId);
    const entry = this.entries.get(key);
    if (!entry) return { transactions: [], settle: () => {} };
    this.entries.delete(key);
    this.inFlight.add(entry);
    return {
      transactions: [...entry.transactions],
      settle: () => {
        if (this.inFlight.delete(entry)) this.write();
      },
    };
  }

  /** Appends transactions whose storing failed. */
  add(userId: string, tournamentId: TournamentId, transactions: Transaction[]): void {
    if (transactions.length === 0) return;
    this.merge(userId, tournamentId, transactions);
    this.write();
  }

  private merge(userId: string, tournamentId: TournamentId, transactions: Transaction[]): void {
    const key = keyOf(userId, tournamentId);
    const entry = this.entries.get(key) ?? { userId, tournamentId, transactions: [] };
    // A transaction handed back twice is kept once.
    const known = new Set(entry.transactions.map((t) => t._id));
    entry.transactions.push(...transactions.filter((t) => !known.has(t._id)));
    this.entries.set(key, entry);
  }

  /** Every pending transaction of every user and tournament. */
  all(): Transaction[] {
    return [...this.entries.values(), ...this.inFlight].flatMap((entry) => entry.transactions);
  }

  private read(): UnsavedEntry[] {
    let parsed: unknown;
    try {
      const text = this.storage.getItem(UNSAVED_TRANSACTIONS_KEY);
      if (!text) return [];
      parsed = JSON.parse(text);
    } catch {
      parsed = undefined;
    }
    if (Array.isArray(parsed) && parsed.every(isEntry)) return parsed;
    // Unreadable: replaced by an empty list rather than failing every save.
    try {
      this.storage.removeItem(UNSAVED_TRANSACTIONS_KEY);
    } catch {
      // storage blocked
    }
    return [];
  }

  private write(): void {
    try {
      const list = [...this.entries.values(), ...this.inFlight];
      if (list.length === 0) this.storage.removeItem(UNSAVED_TRANSACTIONS_KEY);
      else this.storage.setItem(UNSAVED_TRANSACTIONS_KEY, JSON.stringify(list));
    } catch {
      // storage full or blocked: the list holds for this page's life
    }
  }
}

const keyOf = (userId: string, tournamentId: TournamentId) => JSON.stringify([userId, tournamentId]);
