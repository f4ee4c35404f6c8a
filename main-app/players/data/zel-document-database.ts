// A document database with a conflict-tolerant upsert and prefix listing, on the browser's
// indexed database (old revisions compacted automatically).
import { Injectable } from '@angular/core';

import { AppLogger } from '@zel/engine';

import type { PouchDatabase, PouchStatic, StoredDocument, WriteResult } from './pouchdb-types';

const log = AppLogger.get('ZelDocumentDatabase');

/** Conflicts retried after the first write: an upsert writes at most four times. */
const MAX_UPSERT_RETRIES = 3;

export interface DocumentDbError {
  status: number;
  name?: string;
  message?: string;
}

export interface ZelDocumentDatabaseOptions {
  /** The client constructor: the factory's loaded one (tests pass one with an in-memory adapter). */
  pouch: PouchStatic;
  [option: string]: unknown;
}

export class ZelDocumentDatabase {
  readonly db: PouchDatabase;

  constructor(
    readonly name: string,
    options: ZelDocumentDatabaseOptions,
  ) {
    const { pouch, ...rest } = options;
    this.db = new pouch(name, { ...rest, auto_compaction: true });
  }

  /** The hexadecimal form of a user id: each character's code in lower-case hex, unpadded. */
  static convertUserNameToHex(userName: string): string {
    let hex = '';
    for (let i = 0; i < userName.length; i++) hex += userName.charCodeAt(i).toString(16);
    return hex;
  }

  /** Errors of the document store carry a non-empty `status`. */
  static isDocumentDbError(value: unknown): value is DocumentDbError {
    if (typeof value !== 'object' || value === null) return false;
    const status = (value as { status?: unknown }).status;
    return status !== undefined && status !== null && status !== '' && status !== 0;
  }

  static isNotFound(value: unknown): boolean {
    return ZelDocumentDatabase.isDocumentDbError(value) && value.status === 404;
  }

  static isConflict(value: unknown): boolean {
    return ZelDocumentDatabase.isDocumentDbError(value) && (value.status === 409 || value.name === 'conflict');
  }

  get(id: string, options: Record<string, unknown> = {}): Promise<StoredDocument> {
    return this.db.get(id, options);
  }

  /**
   * Writes the document under the id, creating or replacing it. A write conflict is retried
   * against a freshly read revision; the fourth conflict fails with the store's error.
   */
  async upsert(id: string, document: Record<string, unknown>, tryCount = 0): Promise<WriteResult> {
    let rev = typeof document['_rev'] === 'string' ? (document['_rev'] as string) : undefined;
    if (rev === undefined) {
      try {
        rev = (await this.db.get(id))._rev;
      } catch {
        rev = undefined;
      }
    }
    const doc: StoredDocument = { ...document, _id: id };
    if (rev === undefined) delete doc._rev;
    else doc._rev = rev;
    try {
      return await this.db.put(doc);
    } catch (error) {
      if (!ZelDocumentDatabase.isConflict(error)) throw error;
      log.warn('Document write conflict, retrying', id, tryCount);
      if (tryCount >= MAX_UPSERT_RETRIES) throw error;
      const { _rev: _dropped, ...withoutRev } = document;
      return this.upsert(id, withoutRev, tryCount + 1);
    }
  }

  /** Deletes the current revision; a missing document is no failure. */
  async removeById(id: string): Promise<void> {
    let current: StoredDocument;
    try {
      current = await this.db.get(id);
    } catch (error) {
      if (ZelDocumentDatabase.isNotFound(error)) return;
      throw error;
    }
    try {
      await this.db.remove(id, current._rev as string);
    } catch (error) {
      if (ZelDocumentDatabase.isNotFound(error)) return;
      throw error;
    }
  }

  /** Every document whose id starts with the prefix, in id order. */
  async allDocsWithPrefix<T = StoredDocument>(prefix: string, options: { conflicts?: boolean } = {}): Promise<T[]> {
    const result = await this.db.allDocs({
      include_docs: true,
      startkey: prefix,
      endkey: `${prefix}\uffff`,
      ...(options.conflicts ? { conflicts: true } : {}),
    });
    return result.rows.filter((row) => row.doc).map((row) => row.doc as T);
  }

  close(): Promise<void> {
    return this.db.close();
  }
}

/**
 * Opens the document databases of the feature: local ones on the indexed database, remote
 * ones through the given fetch. Tests bind a factory over an in-memory adapter. The client's code
 * loads with `ready` (it stays out of the first download): `open` and `remote` need it loaded.
 */
@Injectable({ providedIn: 'root' })
export class DocumentDatabaseFactory {
  private client: PouchStatic | undefined;
  private loading: Promise<void> | undefined;

  /** Loads the client once; a failed load is tried again by the next call. */
  ready(): Promise<void> {
    const loading = (this.loading ??= this.loadClient().then((client) => {
      this.client = client;
    }));
    loading.catch(() => {
      if (this.loading === loading) this.loading = undefined;
    });
    return loading;
  }

  /** The client constructor local databases use. */
  protected loadClient(): Promise<PouchStatic> {
    return import('pouchdb-browser').then((m) => m.default);
  }

  /** The loaded client constructor. */
  protected get pouch(): PouchStatic {
    if (!this.client) throw new Error('The document database client is not loaded yet');
    return this.client;
  }

  open(name: string): ZelDocumentDatabase {
    return new ZelDocumentDatabase(name, { pouch: this.pouch });
  }

  /** A remote database at the address; every request goes through `fetch`. */
  remote(url: string, fetch: (url: string | Request, init?: RequestInit) => Promise<Response>): PouchDatabase {
    return new this.pouch(url, { fetch });
  }

  /** The plain fetch of the client, which `remote`'s fetch wraps. */
  async fetch(url: string | Request, init?: RequestInit): Promise<Response> {
    await this.ready();
    return this.pouch.fetch(url, init);
  }
}
