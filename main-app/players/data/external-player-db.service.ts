// The federation player databases: each one a local copy pulled live (one way) from the
// document store's database of the same name.
import { DestroyRef, Injectable, inject } from '@angular/core';
import { Subject, combineLatest, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { AppConfigService } from '../../shell/providers';
import { LOCAL_SOURCE, type DBPlayer } from './player-records';
import type { PouchEmitter } from './pouchdb-types';
import { UserDbSession, authorizedFetch } from './user-db.service';
import { UserSettingsService } from './user-settings.service';
import { DocumentDatabaseFactory, type ZelDocumentDatabase } from './zel-document-database';

interface ActiveDatabase {
  db: ZelDocumentDatabase;
  replication: PouchEmitter;
}

@Injectable({ providedIn: 'root' })
export class ExternalPlayerDbService {
  private readonly log = AppLogger.get('ExternalPlayerDbService');
  private readonly config = inject(AppConfigService);
  private readonly session = inject(UserDbSession);
  private readonly factory = inject(DocumentDatabaseFactory);
  private readonly settings = inject(UserSettingsService);

  private readonly active = new Map<string, ActiveDatabase>();
  private readonly updates = new Subject<string>();
  /** Counts the sets of names asked for. */
  private wanted = 0;
  /** The set of names that did not open because the database client failed to load. */
  private waiting: readonly string[] | null = null;
  /** The opening of the waiting set under way. */
  private reopening: Promise<void> | undefined;
  /** Names of databases whose content changed (opened, or a replication caught up). */
  readonly update$: Observable<string> = this.updates.asObservable();

  constructor() {
    const subscription = combineLatest([this.settings.availablePlayerDBs$, this.session.user$]).subscribe(
      ([databases, user]) => void this.whenClientReady(user ? databases : []),
    );
    inject(DestroyRef).onDestroy(() => {
      subscription.unsubscribe();
      // A set still waiting for the client opens nothing.
      this.wanted++;
      this.waiting = null;
      this.stopAllReplications();
    });
  }

  /**
   * Opens the databases once the database client has loaded (no load for none); a later set of
   * names makes a waiting one stale. Should the client fail to load, the set waits for the next
   * time one of its databases is asked for, which tries again.
   */
  private whenClientReady(names: readonly string[]): Promise<void> {
    const wanted = ++this.wanted;
    this.waiting = null;
    if (names.every((name) => name === LOCAL_SOURCE)) {
      this.initializeDBs(names);
      return Promise.resolve();
    }
    return this.factory.ready().then(
      () => {
        if (wanted === this.wanted) this.initializeDBs(names);
      },
      (error: unknown) => {
        this.log.error('The database client could not be loaded', error);
        if (wanted === this.wanted) this.waiting = names;
      },
    );
  }

  /** Opens the waiting set of names again when it holds the name (one try at a time). */
  private async reopen(name: string): Promise<void> {
    // The opening under way has cleared the waiting set already: every asker waits for it.
    if (this.reopening) {
      await this.reopening;
      return;
    }
    const waiting = this.waiting;
    if (!waiting?.includes(name)) return;
    this.reopening ??= this.whenClientReady(waiting).finally(() => (this.reopening = undefined));
    await this.reopening;
  }

  /**
   * Opens and replicates the named federation databases (not "local") when the set changed; the
   * database client must be loaded (`DocumentDatabaseFactory.ready`).
   */
  initializeDBs(names: readonly string[]): void {
    const wanted = [...new Set(names.filter((name) => name !== LOCAL_SOURCE))];
    if (wanted.length === this.active.size && wanted.every((name) => this.active.has(name))) return;
    this.stopAllReplications();
    const fetch = authorizedFetch(this.session, (url, init) => this.factory.fetch(url, init));
    for (const name of wanted) {
      const db = this.factory.open(name);
      const remote = this.factory.remote(`${this.config.getCouchDb()}/${name}`, fetch);
      const replication = db.db.replicate.from(remote, { live: true, retry: true });
      replication
        .on('paused', (error: unknown) => {
          if (error) this.log.debug('replication paused with error', name);
          else this.updates.next(name);
        })
        .on('denied', () => this.log.error('replication denied', name))
        .on('error', (error: unknown) => this.log.error('replication error', name, statusOf(error)));
      this.active.set(name, { db, replication });
      this.updates.next(name);
    }
  }

  stopAllReplications(): void {
    for (const { db, replication } of this.active.values()) {
      replication.cancel();
      db.close().catch(() => undefined);
    }
    this.active.clear();
  }

  /** The records of a database's local copy (design documents left out). */
  async getPlayers(name: string): Promise<DBPlayer[]> {
    if (!this.active.has(name)) await this.reopen(name);
    const active = this.active.get(name);
    if (!active) {
      this.log.warn('Unknown player database', name);
      return [];
    }
    try {
      const result = await active.db.db.allDocs({ include_docs: true });
      return result.rows
        .filter((row) => !row.id.startsWith('_') && row.doc)
        .map((row) => {
          const { _rev: _r, ...record } = row.doc as unknown as DBPlayer & { _rev?: string };
          return { ...record, source: typeof record.source === 'string' ? record.source : name };
        });
    } catch (error) {
      this.log.error('Error reading player database', name, statusOf(error));
      return [];
    }
  }
}

function statusOf(error: unknown): string {
  if (typeof error !== 'object' || error === null) return String(error);
  const { status, name } = error as { status?: unknown; name?: unknown };
  return `${status ?? ''} ${name ?? ''}`.trim();
}
