import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { PersistenceService, TournamentManager, TournamentRepos } from '@zel/engine';

import { TournamentDbService, type StoredTournamentMeta } from '../../storage';
import { freshIndexedDb, loadTestEngine, storageProviders } from '../../storage/testing';
import { TournamentListRows } from './tournament-list-rows';

let db: TournamentDbService;
let user$: ReturnType<typeof storageProviders>['user$'];

beforeAll(loadTestEngine);
beforeEach(() => {
  freshIndexedDb();
  ({ user$ } = storageProviders());
  db = TestBed.inject(TournamentDbService);
});
afterEach(() => db.close());

/** The summary of a new tournament with the given fields. */
async function meta(id: string, fields: Record<string, unknown>) {
  const store = new TournamentRepos(id, false);
  const persistence = new PersistenceService(store, { manualMode: true });
  try {
    const manager = new TournamentManager(id, persistence);
    await manager.createTournament('table_soccer', fields);
    return manager.getMeta('table_soccer');
  } finally {
    persistence.destroy();
    store.destroy();
  }
}

describe('TournamentListRows', () => {
  it('reads every summary, dating rows without start by their creation, and again after changes', async () => {
    const a = await meta('zel:rowsTournamA', { name: 'A' });
    await db.saveTournamentMeta({ ...a, startTime: undefined }, 0, 'x');
    const seen: StoredTournamentMeta[][] = [];
    const subscription = TestBed.inject(TournamentListRows).rows$.subscribe((rows) => seen.push(rows));
    await vi.waitFor(() => expect(seen).toHaveLength(1));
    expect(seen[0][0].name).toBe('A');
    expect(seen[0][0].startTime).toBe(seen[0][0].createdAt);

    const b = await meta('zel:rowsTournamB', { name: 'B', startTime: '2025-05-05T10:00:00.000Z' });
    await db.saveTournamentMeta(b, 0, 'y');
    await vi.waitFor(() => expect(seen).toHaveLength(2));
    expect(seen[1].map((r) => r.name).sort()).toEqual(['A', 'B']);

    // Another user has a database of their own.
    user$.next({ _id: 'someone' });
    await vi.waitFor(() => expect(seen).toHaveLength(3));
    expect(seen[2]).toEqual([]);
    subscription.unsubscribe();
  });
});
