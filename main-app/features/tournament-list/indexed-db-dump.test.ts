import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it, vi } from 'vitest';

import {
  DATABASE_DOES_NOT_EXIST,
  dumpAllIndexedDatabases,
  dumpEntryName,
  dumpIndexedDatabase,
} from './indexed-db-dump';

function create(factory: IDBFactory, name: string, stores: Record<string, Array<{ id: string }>>): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = factory.open(name, 1);
    request.onupgradeneeded = () => {
      for (const store of Object.keys(stores)) request.result.createObjectStore(store, { keyPath: 'id' });
    };
    request.onsuccess = () => {
      const db = request.result;
      const names = Object.keys(stores);
      if (names.length === 0) {
        db.close();
        return resolve();
      }
      const tx = db.transaction(names, 'readwrite');
      for (const [store, rows] of Object.entries(stores)) for (const row of rows) tx.objectStore(store).put(row);
      tx.oncomplete = () => {
        db.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
    request.onerror = () => reject(request.error);
  });
}

describe('indexed database dump', () => {
  it('reads every store in key order', async () => {
    const factory = new IDBFactory();
    await create(factory, 'zel-database-anonymous', {
      tournamentMeta: [{ id: 'b' }, { id: 'a' }],
      tournamentTransactions: [{ id: 't1' }],
    });
    await create(factory, 'empty', {});
    expect(await dumpIndexedDatabase('zel-database-anonymous', factory)).toEqual({
      tournamentMeta: [{ id: 'a' }, { id: 'b' }],
      tournamentTransactions: [{ id: 't1' }],
    });
    expect(await dumpIndexedDatabase('empty', factory)).toEqual({});
    const all = await dumpAllIndexedDatabases(factory);
    expect(all.map((d) => d.database).sort()).toEqual(['empty', 'zel-database-anonymous']);
    expect(dumpEntryName('zel-database-anonymous', 'tournamentMeta')).toBe(
      'zel-database-anonymous-tournamentMeta.json',
    );
  });

  it('refuses a database that does not exist without creating it', async () => {
    const factory = new IDBFactory();
    await expect(dumpIndexedDatabase('missing', factory)).rejects.toThrow(DATABASE_DOES_NOT_EXIST);
    expect(await factory.databases()).toEqual([]);
  });

  it('gives an empty list and tells the console when listing fails', async () => {
    const factory = new IDBFactory();
    vi.spyOn(factory, 'databases').mockRejectedValueOnce(new Error('blocked'));
    const console = vi.spyOn(globalThis.console, 'error').mockImplementation(() => undefined);
    expect(await dumpAllIndexedDatabases(factory)).toEqual([]);
    expect(console).toHaveBeenCalledWith('Failed to dump database:', expect.any(Error));
    console.mockRestore();
  });
});
