import type { TournamentMeta, Transaction, TransactionChainError } from '@zel/engine';

/** Who stored a transaction row and whether it is deleted. */
export interface TransactionSyncInfo {
  /** Server-synchronised milliseconds when the row was stored or flagged deleted. */
  timestamp: number;
  /** 1 = removed from the tournament (the row stays). Always a number: it is part of the index key. */
  deleted: 0 | 1;
  userId: string;
  machineId: string;
}

/** One row of the transaction store: the transaction unchanged plus revision and sync data. */
export interface StoredTransaction extends Transaction {
  _rev: string;
  sync: TransactionSyncInfo;
}

/** One row of the summary store. */
export interface StoredTournamentMeta extends TournamentMeta {
  ownerId: string;
  lastTransactionNumber: number;
  lastTransactionId: string;
  syncError: TransactionChainError | null;
}

/** The stored log of one tournament as a file. */
export interface TournamentDump {
  name: string;
  meta?: StoredTournamentMeta;
  transactions: StoredTransaction[];
}
