import type { AppLogger, Transaction } from '@zel/engine';

import type { StoredTransaction } from './stored-transaction';
import { transactionKey } from './tournament-db.service';

type Logger = ReturnType<typeof AppLogger.get>;

/** An answer or message of the online service that does not have the expected form. */
export class MalformedSyncAnswerError extends Error {
  override readonly name = 'MalformedSyncAnswerError';
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** A row that can be stored as received: the fields the index and the chain check read. */
function isStoredTransaction(value: unknown): value is StoredTransaction {
  if (!isObject(value)) return false;
  const sync = value['sync'];
  return (
    typeof value['_id'] === 'string' &&
    typeof value['_rev'] === 'string' &&
    typeof value['tournamentId'] === 'string' &&
    typeof value['internalId'] === 'string' &&
    Number.isSafeInteger(value['number']) &&
    (value['number'] as number) >= 0 &&
    (value['basedOn'] === null || typeof value['basedOn'] === 'string') &&
    Array.isArray(value['changes']) &&
    isObject(sync) &&
    [0, 1, true, false].includes(sync['deleted'] as number)
  );
}

/**
 * The rows of an answer or message that may be stored for the tournament. A list that is not
 * a list of transaction rows fails as a whole (nothing of it is stored). Rows of another
 * tournament, and rows whose `_id` is not the one their tournament, number and internal id
 * give, are dropped and logged: a wrong answer must not write into another tournament's log.
 */
export function rowsForTournament(
  tournamentId: string,
  rows: unknown,
  logger: Logger,
  what: string,
): StoredTransaction[] {
  if (!Array.isArray(rows)) throw new MalformedSyncAnswerError(`${what}: expected a list of transactions`);
  const bad = rows.findIndex((row) => !isStoredTransaction(row));
  if (bad >= 0) throw new MalformedSyncAnswerError(`${what}: entry ${bad} is not a stored transaction`);
  const kept: StoredTransaction[] = [];
  for (const row of rows as StoredTransaction[]) {
    if (row.tournamentId === tournamentId && row._id === transactionKey(tournamentId, row.number, row.internalId))
      kept.push(row);
    else logger.warn(`${what}: dropped transaction ${row._id} that does not belong to tournament ${tournamentId}`);
  }
  return kept;
}

/** The fields the chain check reads (the engine call then carries no changes). */
export function chainFields(rows: readonly Transaction[]): Transaction[] {
  return rows.map(({ tournamentId, number, basedOn, internalId, _id }) => ({
    tournamentId,
    number,
    basedOn,
    internalId,
    _id,
  })) as Transaction[];
}
