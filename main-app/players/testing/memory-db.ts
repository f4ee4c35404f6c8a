// Test set-up of the player database: document databases in memory (a "remote" database per
// address, shared by the test's machines), a session the test drives, and the configuration.
import { TestBed } from '@angular/core/testing';
import { readFileSync } from 'node:fs';
import memoryAdapter from 'pouchdb-adapter-memory';
import PouchDB from 'pouchdb-browser';
import { BehaviorSubject } from 'rxjs';

import { loadEngine } from '@zel/engine';
import { engineModuleFactory } from '../../engine/ts/src/module';

import { AppConfigService, DisplayConfigService } from '../../shell';
import type { PouchDatabase, PouchStatic } from '../data/pouchdb-types';
import { UserDbSession } from '../data/user-db.service';
import { DocumentDatabaseFactory, ZelDocumentDatabase } from '../data/zel-document-database';

export function loadTestEngine(): Promise<void> {
  return loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') });
}

const Memory: PouchStatic = PouchDB.plugin(memoryAdapter);
let run = 0;

/** Databases in memory; names are kept apart per test run. */
export class MemoryDatabaseFactory extends DocumentDatabaseFactory {
  readonly space = `t${++run}-${Math.random().toString(36).slice(2, 8)}`;
  readonly opened: string[] = [];
  readonly remotes: string[] = [];
  /** The machine this factory stands for: local databases are its own. */
  constructor(readonly machine = 'a') {
    super();
  }

  protected override loadClient(): Promise<PouchStatic> {
    return Promise.resolve(Memory);
  }

  override open(name: string): ZelDocumentDatabase {
    this.opened.push(name);
    return new ZelDocumentDatabase(`${this.space}-${this.machine}-${name}`, { pouch: Memory, adapter: 'memory' });
  }

  override remote(url: string): PouchDatabase {
    this.remotes.push(url);
    return remoteDb(this.space, url);
  }
}

/** Databases in memory whose client fails to load while `failing` holds (the first time, else as set). */
export class FlakyClientFactory extends MemoryDatabaseFactory {
  loads = 0;
  failing: boolean | undefined;

  protected override loadClient(): Promise<PouchStatic> {
    const fails = this.failing ?? this.loads === 0;
    this.loads++;
    return fails ? Promise.reject(new Error('Failed to fetch dynamically imported module')) : super.loadClient();
  }
}

/** The store's database at the address, as every machine of the run sees it. */
export function remoteDb(space: string, url: string): PouchDatabase {
  // An address in the name would be read as an adapter prefix: keep letters and digits only.
  return new Memory(`${space}-remote-${url.replace(/[^A-Za-z0-9]/g, '_')}`, { adapter: 'memory' });
}

export class FakeSession extends UserDbSession {
  readonly users = new BehaviorSubject<{ _id: string; groups: string[] } | null>(null);
  readonly user$ = this.users.asObservable();
  tokens = 0;
  async getAccessToken(): Promise<string> {
    this.tokens += 1;
    return `token-${this.tokens}`;
  }
}

export const COUCH_URL = 'https://store.test/couchdb';

export interface Organisation {
  id: string;
  group: string;
  playerDatabase?: string;
  playerDatabaseType?: string;
}

/** Providers of the player database over memory databases. */
export function playerDbProviders(
  options: { sport?: string; organizations?: Organisation[]; factory?: MemoryDatabaseFactory } = {},
) {
  const session = new FakeSession();
  const factory = options.factory ?? new MemoryDatabaseFactory();
  const config = {
    getSport: () => options.sport ?? 'table_soccer',
    getCouchDb: () => COUCH_URL,
    getOrganizations: () => options.organizations ?? [],
    getSupportedLanguages: () => ['en', 'de'],
  };
  TestBed.configureTestingModule({
    providers: [
      { provide: AppConfigService, useValue: config },
      { provide: DisplayConfigService, useValue: { getDisplayConfig: () => ({ screens: [], shipped: true }) } },
      { provide: UserDbSession, useValue: session },
      { provide: DocumentDatabaseFactory, useValue: factory },
    ],
  });
  return { session, factory, config };
}

/** Waits until the check holds (polling; the databases work asynchronously). */
export async function until(
  check: () => boolean | Promise<boolean>,
  what = 'condition',
  timeoutMs = 5000,
): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}
