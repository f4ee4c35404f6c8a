import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { ConflictResolutionService } from './conflict-resolution.service';
import type { StoredTransaction } from './stored-transaction';
import { SyncState } from './sync-state';
import { chain, freshIndexedDb, loadTestEngine, storageProviders, tx } from './testing/helpers';
import { TournamentDbService } from './tournament-db.service';

const T = 'zel:conflictTourn1';
let db: TournamentDbService;
let service: ConflictResolutionService;
let triggers: string[];

/** A fork at 3: 0-1-2-3a-4a stored here, 3b from another machine, and a long-deleted 2x. */
async function forked(): Promise<void> {
  await db.saveTournament(T, [...chain(T, 3), tx(T, 3, 'a3', 'i2'), tx(T, 4, 'a4', 'a3')]);
  const other = (number: number, id: string, basedOn: string, deleted: 0 | 1) =>
    ({
      ...tx(T, number, id, basedOn),
      _rev: '1-' + 'c'.repeat(64),
      sync: { timestamp: 1, deleted, userId: 'u', machineId: 'B' },
    }) as StoredTransaction;
  await db.saveAllTransactionsFromSync([other(3, 'b3', 'i2', 0), other(2, 'x2', 'i1', 1)]);
}

const live = async () => (await db.getTransactions(T)).map((r) => r.internalId);

beforeAll(loadTestEngine);

beforeEach(() => {
  freshIndexedDb();
  storageProviders();
  db = TestBed.inject(TournamentDbService);
  service = TestBed.inject(ConflictResolutionService);
  triggers = [];
  TestBed.inject(SyncState).triggerFullTournamentSync$.subscribe((id) => triggers.push(id));
});

afterEach(async () => {
  await db.close();
  TestBed.resetTestingModule();
});

describe('ConflictResolutionService', () => {
  it("lists every row, deleted ones too, and again whenever the tournament's rows change", async () => {
    await forked();
    const lists: string[][] = [];
    const subscription = service.transactions(T).subscribe((rows) => lists.push(rows.map((r) => r.internalId)));
    await new Promise((r) => setTimeout(r, 20));
    await db.saveTournament('zel:elsewhere', chain('zel:elsewhere', 1));
    await db.saveTournament(T, [tx(T, 5, 'a5', 'a4')]);
    await new Promise((r) => setTimeout(r, 20));
    subscription.unsubscribe();
    expect(lists).toEqual([
      ['i0', 'i1', 'i2', 'a3', 'b3', 'a4', 'x2'],
      ['i0', 'i1', 'i2', 'a3', 'b3', 'a4', 'a5', 'x2'],
    ]);
  });

  it('keeps exactly the chosen path, flags all else deleted and asks for the sync', async () => {
    await forked();
    const result = await service.resolve(T, ['i0', 'i1', 'i2', 'b3']);
    expect(result?.action).toBe('resolved');
    expect(result?.transactions.map((r) => r.internalId)).toEqual(['i0', 'i1', 'i2', 'b3']);
    expect(await live()).toEqual(['i0', 'i1', 'i2', 'b3']);
    expect(triggers).toEqual([T]);
  });

  it('restores a deleted row on the chosen path', async () => {
    await forked();
    await service.resolve(T, ['i0', 'i1', 'x2']);
    expect(await live()).toEqual(['i0', 'i1', 'x2']);
  });

  it('refuses a path with nothing to keep and changes nothing', async () => {
    await forked();
    expect(await service.resolve(T, ['unknown'])).toBeUndefined();
    expect(await live()).toEqual(['i0', 'i1', 'i2', 'a3', 'b3', 'a4']);
    expect(triggers).toEqual([]);
  });
});
