// Shared set-up of the storage unit tests: the engine module, a fresh fake IndexedDB per test
// and the app configuration face.
import { TestBed } from '@angular/core/testing';
import { IDBFactory } from 'fake-indexeddb';
import 'fake-indexeddb/auto';
import { readFileSync } from 'node:fs';
import { BehaviorSubject } from 'rxjs';

import { loadEngine, type Transaction } from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';

import { StorageAppConfig, StorageAuth, type StorageUser } from '../ports';
import { transactionKey } from '../tournament-db.service';

export function loadTestEngine(): Promise<void> {
  return loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
}

export function freshIndexedDb(): void {
  globalThis.indexedDB = new IDBFactory();
}

/** Providers of the configuration (sport given) and a user stream the test drives. */
export function storageProviders(sport = 'table_soccer') {
  const user$ = new BehaviorSubject<StorageUser | null>(null);
  TestBed.configureTestingModule({
    providers: [
      {
        provide: StorageAppConfig,
        useValue: {
          getSport: () => sport,
          getBackendUrl: () => 'https://backend.test',
          getAppVersion: () => '3.0.0+9',
        },
      },
      { provide: StorageAuth, useValue: { user$ } },
    ],
  });
  return { user$ };
}

/** A transaction of tournament `t` with the given number, based on `basedOn`. */
export function tx(t: string, number: number, internalId: string, basedOn: string | null, name = 'TEST'): Transaction {
  return {
    tournamentId: t,
    timestamp: 1_700_000_000_000 + number,
    changes: [],
    format: 2,
    number,
    basedOn,
    name,
    internalId,
    _id: transactionKey(t, number, internalId),
  };
}

/** A chain 0..n-1 with internal ids "i0", "i1", ... */
export function chain(t: string, n: number, prefix = 'i'): Transaction[] {
  return Array.from({ length: n }, (_, k) => tx(t, k, `${prefix}${k}`, k === 0 ? null : `${prefix}${k - 1}`));
}
