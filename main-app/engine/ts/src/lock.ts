// The per-tournament lock: operations of one tournament (manager operations,
// replays of incoming transactions) run one at a time although each of them
// awaits asynchronous steps. Waiters are served strictly in arrival order. The
// lock is not re-entrant: a holder that waits for another locked operation of
// the same key waits for itself until its time-out.

/** Gives the lock back; call it exactly once. */
export type ReleaseFunction = () => void;

interface Waiter {
  grant(): void;
}

interface LockEntry {
  locked: boolean;
  queue: Waiter[];
}

export class ResourceLock {
  // An entry exists only while its key is locked or waited for.
  private readonly entries = new Map<string, LockEntry>();

  /** Waits for the lock on `key` and gives its release function; fails after `timeoutMs`. */
  acquireLock(key: string, timeoutMs = 10_000): Promise<ReleaseFunction> {
    let entry = this.entries.get(key);
    if (!entry) {
      entry = { locked: false, queue: [] };
      this.entries.set(key, entry);
    }
    if (!entry.locked) {
      entry.locked = true;
      return Promise.resolve(this.releaseFunction(key));
    }
    const queue = entry.queue;
    return new Promise<ReleaseFunction>((resolve, reject) => {
      const waiter: Waiter = {
        grant: () => {
          clearTimeout(timer);
          resolve(this.releaseFunction(key));
        },
      };
      const timer = setTimeout(() => {
        const at = queue.indexOf(waiter);
        if (at >= 0) queue.splice(at, 1);
        reject(new Error(`Timeout waiting for lock on resource ${key}`));
      }, timeoutMs);
      queue.push(waiter);
    });
  }

  /** Hands the lock to the first waiter (the key stays locked) or frees the key; nothing when not locked. */
  releaseLock(key: string): void {
    const entry = this.entries.get(key);
    if (!entry || !entry.locked) return;
    const next = entry.queue.shift();
    if (next) next.grant();
    else this.entries.delete(key);
  }

  private releaseFunction(key: string): ReleaseFunction {
    // A second call would release the lock of the next holder.
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.releaseLock(key);
    };
  }
}

/** The lock shared by every tournament of the application, keyed by tournament id. */
export const tournamentLock = new ResourceLock();

/** Runs `fn` holding the lock on `key`, released when it ends either way; its result or error is passed on. */
export async function runLocked<T>(key: string, fn: () => T | Promise<T>, timeoutMs = 5_000): Promise<T> {
  const release = await tournamentLock.acquireLock(String(key), timeoutMs);
  try {
    return await fn();
  } finally {
    release();
  }
}

/**
 * Method decorator: the operation runs under the lock on its object's `tournamentId` (as text),
 * with its arguments; the lock is released when it ends, normally or with an error.
 */
export function withTournamentLock(timeoutMs = 5_000) {
  return function <T extends (this: { tournamentId: unknown }, ...args: never[]) => unknown>(
    _target: object,
    _propertyKey: string | symbol,
    descriptor: TypedPropertyDescriptor<T>,
  ): TypedPropertyDescriptor<T> {
    const operation = descriptor.value;
    if (!operation) return descriptor;
    descriptor.value = function (this: { tournamentId: unknown }, ...args: Parameters<T>) {
      return runLocked(String(this.tournamentId), () => operation.apply(this, args), timeoutMs);
    } as T;
    return descriptor;
  };
}
