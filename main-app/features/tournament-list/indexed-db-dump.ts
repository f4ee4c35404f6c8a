// Developer download of every indexed database of the origin, store by store.

export const DATABASE_DOES_NOT_EXIST = 'Database does not exist';
export const COULD_NOT_OPEN_DATABASE = 'Could not open the database';
export const TRANSACTION_ERROR = 'Transaction error';

export interface DatabaseDump {
  database: string;
  content: Record<string, unknown[]>;
}

/** Fails when opening would create the database (the creation is aborted). */
function assertExists(factory: IDBFactory, name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    let upgrade = false;
    const request = factory.open(name);
    request.onupgradeneeded = () => {
      upgrade = true;
      request.transaction?.abort();
    };
    request.onsuccess = () => {
      request.result.close();
      resolve();
    };
    // An aborted creation ends here too; any other open error counts as existing.
    request.onerror = (event) => {
      event.preventDefault();
      if (upgrade) reject(new Error(DATABASE_DOES_NOT_EXIST));
      else resolve();
    };
  });
}

function open(factory: IDBFactory, name: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(name);
    request.onsuccess = () => resolve(request.result);
    request.onerror = (event) => {
      event.preventDefault();
      reject(new Error(COULD_NOT_OPEN_DATABASE));
    };
  });
}

/** Every store of the database as {store name: its records in key order}. */
export async function dumpIndexedDatabase(
  name: string,
  factory: IDBFactory = indexedDB,
): Promise<Record<string, unknown[]>> {
  await assertExists(factory, name);
  const db = await open(factory, name);
  try {
    const storeNames = Array.from(db.objectStoreNames);
    if (storeNames.length === 0) return {};
    return await new Promise((resolve, reject) => {
      const result: Record<string, unknown[]> = {};
      let pending = storeNames.length;
      const tx = db.transaction(storeNames, 'readonly');
      tx.onerror = () => reject(new Error(TRANSACTION_ERROR));
      tx.onabort = () => reject(new Error(TRANSACTION_ERROR));
      for (const storeName of storeNames) {
        const records: unknown[] = [];
        result[storeName] = records;
        const cursor = tx.objectStore(storeName).openCursor();
        cursor.onsuccess = () => {
          const current = cursor.result;
          if (current) {
            records.push(current.value);
            current.continue();
          } else if (--pending === 0) resolve(result);
        };
      }
    });
  } finally {
    db.close();
  }
}

/** Every named database of the origin; on any failure the console gets it and the list is empty. */
export async function dumpAllIndexedDatabases(factory: IDBFactory = indexedDB): Promise<DatabaseDump[]> {
  try {
    const dumps: DatabaseDump[] = [];
    for (const info of await factory.databases())
      if (info.name) dumps.push({ database: info.name, content: await dumpIndexedDatabase(info.name, factory) });
    return dumps;
  } catch (error) {
    console.error('Failed to dump database:', error);
    return [];
  }
}

/** The zip entry name of one store. */
export function dumpEntryName(database: string, store: string): string {
  return `${database}-${store}.json`;
}
