// The transaction log as blocks: each record of the block store holds a run of one tournament's
// rows as JSON text, so that opening or synchronising a long tournament reads a few dozen records
// instead of one per transaction. The rows of a tournament are ordered as the compound index
// orders them without the deleted flag: by number, equal numbers by `_id`. Blocks cover disjoint
// runs of that order, and a block's key carries the tournament id, the number and `_id` of its
// first row and its row count, so the keys alone are the tournament's directory.
import type { StoredTransaction } from './stored-transaction';

/** Rows a block is cut to; a block grows to twice that before it is split. */
export const BLOCK_SIZE = 500;

/** One record of the block store. */
export interface StoredBlock {
  tournamentId: string;
  /** Number of the first row. */
  number: number;
  /** `_id` of the first row. */
  first: string;
  /** Rows in `rows`. */
  size: number;
  /** The rows, in log order, as a JSON list. */
  rows: string;
}

/** The key of a block: tournament id, first number, first `_id`, row count. */
export type BlockKey = [string, number, string, number];

export const BLOCK_KEY_PATH = ['tournamentId', 'number', 'first', 'size'];

/** The log order: by number, equal numbers by `_id`. */
export function compareRows(a: StoredTransaction, b: StoredTransaction): number {
  return a.number - b.number || (a._id < b._id ? -1 : a._id > b._id ? 1 : 0);
}

/** Whether a row with this number and `_id` lies before the block starting at `key` (or at it: 0). */
function compareToKey(number: number, id: string, key: BlockKey): number {
  return number - key[1] || (id < key[2] ? -1 : id > key[2] ? 1 : 0);
}

/** Every block of the tournament. */
export const blocksOf = (id: string) => IDBKeyRange.bound([id], [id, []]);

/** The blocks of the tournament from the one starting at `key` on. */
export const blocksFrom = (key: BlockKey) => IDBKeyRange.bound(key, [key[0], []]);

/**
 * The position in `directory` (the tournament's block keys in order) of the block a row with this
 * number and `_id` belongs to: the last block starting at or before it, the first block for a row
 * before every block; -1 without blocks.
 */
export function blockFor(directory: readonly BlockKey[], number: number, id: string): number {
  let low = 0;
  let high = directory.length - 1;
  let found = 0;
  if (high < 0) return -1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (compareToKey(number, id, directory[middle]) >= 0) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

/** The rows of a block. */
export function blockRows(block: StoredBlock): StoredTransaction[] {
  return JSON.parse(block.rows) as StoredTransaction[];
}

/** The rows of consecutive blocks, in log order. */
export function rowsOfBlocks(blocks: readonly StoredBlock[]): StoredTransaction[] {
  if (blocks.length === 0) return [];
  if (blocks.length === 1) return blockRows(blocks[0]);
  // One parse of the joined lists instead of one per block and a concatenation.
  return JSON.parse('[' + blocks.map((block) => block.rows.slice(1, -1)).join(',') + ']') as StoredTransaction[];
}

/**
 * Cuts rows in log order into blocks: runs of `BLOCK_SIZE`, the last one up to twice that, so
 * that the tail block grows by appending until it is split.
 */
export function packBlocks(tournamentId: string, rows: readonly StoredTransaction[]): StoredBlock[] {
  const blocks: StoredBlock[] = [];
  let start = 0;
  while (rows.length - start > 2 * BLOCK_SIZE) {
    blocks.push(makeBlock(tournamentId, rows.slice(start, start + BLOCK_SIZE)));
    start += BLOCK_SIZE;
  }
  if (rows.length > start) blocks.push(makeBlock(tournamentId, rows.slice(start)));
  return blocks;
}

function makeBlock(tournamentId: string, rows: readonly StoredTransaction[]): StoredBlock {
  return { tournamentId, number: rows[0].number, first: rows[0]._id, size: rows.length, rows: JSON.stringify(rows) };
}

export function blockKey(block: StoredBlock): BlockKey {
  return [block.tournamentId, block.number, block.first, block.size];
}

/** A row's deleted flag as a number, also when it came as a boolean. */
export const deletedFlag = (value: unknown): 0 | 1 => (value === 1 || value === true ? 1 : 0);
