// Lists the page's indexed databases with the entry count of every store. Each
// database is opened without a version and counted in one read-only
// transaction; one that does not answer in time is listed with the time-out.
export interface ProbedStore {
  name: string;
  count: number;
}

export interface ProbedDatabase {
  name: string;
  version: number | undefined;
  stores: ProbedStore[];
  error?: string;
}

export const PROBE_TIMEOUT_MS = 3000;

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error ?? new Error('IndexedDB request failed'));
  });
}

function openWithoutVersion(factory: IDBFactory, name: string, late: (db: IDBDatabase) => void): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const req = factory.open(name);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error ?? new Error('Could not open ' + name));
    req.onblocked = () => undefined;
    // An opening that answers after the time-out is closed at once.
    req.addEventListener('success', () => late(req.result));
  });
}

async function countStores(db: IDBDatabase): Promise<ProbedStore[]> {
  const names = Array.from(db.objectStoreNames).sort();
  if (names.length === 0) return [];
  const tx = db.transaction(names, 'readonly');
  const counts = await Promise.all(names.map((name) => request(tx.objectStore(name).count())));
  return names.map((name, i) => ({ name, count: counts[i] }));
}

function describe(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  if (typeof DOMException !== 'undefined' && error instanceof DOMException) return error.message || error.name;
  return String(error);
}

async function probeOne(factory: IDBFactory, name: string, version: number | undefined, timeoutMs: number) {
  let timedOut = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      timedOut = true;
      reject(new Error(`timed out after ${timeoutMs}ms`));
    }, timeoutMs);
  });
  const work = (async () => {
    const db = await openWithoutVersion(factory, name, (late) => {
      if (timedOut) late.close();
    });
    try {
      return await countStores(db);
    } finally {
      db.close();
    }
  })();
  try {
    const stores = await Promise.race([work, timeout]);
    return { name, version, stores } satisfies ProbedDatabase;
  } catch (error) {
    work.catch(() => undefined);
    return { name, version, stores: [], error: describe(error) } satisfies ProbedDatabase;
  } finally {
    clearTimeout(timer);
  }
}

/** Every named database, probed at the same time; undefined when the browser cannot list them. */
export async function probeDatabases(
  factory: IDBFactory | undefined = globalThis.indexedDB,
  timeoutMs = PROBE_TIMEOUT_MS,
): Promise<ProbedDatabase[] | undefined> {
  if (!factory || typeof factory.databases !== 'function') return undefined;
  let listed: IDBDatabaseInfo[];
  try {
    listed = await factory.databases();
  } catch {
    return undefined;
  }
  const named = listed.filter((info): info is IDBDatabaseInfo & { name: string } => !!info.name);
  return Promise.all(named.map((info) => probeOne(factory, info.name, info.version, timeoutMs)));
}
