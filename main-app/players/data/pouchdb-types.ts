// The part of the document store client this feature uses.

export interface StoredDocument {
  _id: string;
  _rev?: string;
  _conflicts?: string[];
  _deleted?: boolean;
  [field: string]: unknown;
}

export interface AllDocsRow {
  id: string;
  key: string;
  value: { rev: string; deleted?: boolean };
  doc?: StoredDocument;
}

export interface AllDocsResult {
  total_rows: number;
  offset: number;
  rows: AllDocsRow[];
}

export interface WriteResult {
  ok: boolean;
  id: string;
  rev: string;
}

export interface ChangeEvent {
  id: string;
  seq: number | string;
  deleted?: boolean;
  changes: { rev: string }[];
}

/** A change feed or a replication: an event emitter that can be cancelled. */
export interface PouchEmitter {
  on(event: string, listener: (...args: any[]) => void): this; // eslint-disable-line @typescript-eslint/no-explicit-any -- each event has listeners of its own arguments
  cancel(): void;
}

export interface PouchDatabase {
  readonly name: string;
  get(id: string, options?: Record<string, unknown>): Promise<StoredDocument>;
  put(doc: StoredDocument, options?: Record<string, unknown>): Promise<WriteResult>;
  remove(id: string, rev: string): Promise<WriteResult>;
  bulkDocs(docs: StoredDocument[], options?: Record<string, unknown>): Promise<unknown[]>;
  allDocs(options?: Record<string, unknown>): Promise<AllDocsResult>;
  changes(options?: Record<string, unknown>): PouchEmitter;
  sync(remote: PouchDatabase | string, options?: Record<string, unknown>): PouchEmitter;
  replicate: {
    from(remote: PouchDatabase | string, options?: Record<string, unknown>): PouchEmitter;
    to(remote: PouchDatabase | string, options?: Record<string, unknown>): PouchEmitter;
  };
  info(): Promise<Record<string, unknown>>;
  close(): Promise<void>;
  destroy(): Promise<void>;
}

export interface PouchStatic {
  new (name: string, options?: Record<string, unknown>): PouchDatabase;
  plugin(plugin: unknown): PouchStatic;
  fetch(url: string | Request, options?: RequestInit): Promise<Response>;
}
