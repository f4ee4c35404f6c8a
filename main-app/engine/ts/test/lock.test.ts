import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ResourceLock, runLocked, withTournamentLock } from '../../dist/index.mjs';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** A promise with its resolve function, to hold an operation at its waiting point. */
function gate<T = void>() {
  let open!: (value: T) => void;
  const promise = new Promise<T>((resolve) => (open = resolve));
  return { promise, open };
}

describe('ResourceLock', () => {
  it('gives the lock at once when free and queues later callers in arrival order', async () => {
    const lock = new ResourceLock();
    const order: string[] = [];
    const first = await lock.acquireLock('t1');
    const second = lock.acquireLock('t1').then((release) => (order.push('second'), release));
    const third = lock.acquireLock('t1').then((release) => (order.push('third'), release));
    // another key is independent
    const other = await lock.acquireLock('t2');
    other();

    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual([]);
    first();
    (await second)();
    (await third)();
    expect(order).toEqual(['second', 'third']);
  });

  it('hands the lock over directly so that a newcomer cannot overtake the queue', async () => {
    const lock = new ResourceLock();
    const order: string[] = [];
    const first = await lock.acquireLock('t');
    const waiting = lock.acquireLock('t').then((release) => (order.push('waiter'), release));
    first();
    // arrives after the release, before the waiter has run
    const newcomer = lock.acquireLock('t').then((release) => (order.push('newcomer'), release));
    const waiterRelease = await waiting;
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(['waiter']);
    waiterRelease();
    (await newcomer)();
    expect(order).toEqual(['waiter', 'newcomer']);
  });

  it('fails a waiter after its time-out, 10,000 ms by default, and drops it from the queue', async () => {
    const lock = new ResourceLock();
    const holder = await lock.acquireLock('abc');
    const late = lock.acquireLock('abc');
    const failure = expect(late).rejects.toThrow(new Error('Timeout waiting for lock on resource abc'));
    await vi.advanceTimersByTimeAsync(9_999);
    const quick = lock.acquireLock('abc', 5);
    const quickFailure = expect(quick).rejects.toThrow('Timeout waiting for lock on resource abc');
    await vi.advanceTimersByTimeAsync(1);
    await failure;
    await vi.advanceTimersByTimeAsync(4);
    await quickFailure;

    // the timed-out waiters are gone: the next waiter gets the lock on release
    const next = lock.acquireLock('abc');
    holder();
    const release = await next;
    release();
    expect(await lock.acquireLock('abc')).toBeTypeOf('function');
  });

  it('ignores releases of keys that are not locked, and a second call of a release function', async () => {
    const lock = new ResourceLock();
    lock.releaseLock('never');
    const first = await lock.acquireLock('k');
    const second = lock.acquireLock('k');
    const third = lock.acquireLock('k', 100);
    first();
    await second;
    first(); // must not take the lock from the second holder
    const thirdFailure = expect(third).rejects.toThrow('Timeout waiting for lock on resource k');
    await vi.advanceTimersByTimeAsync(100);
    await thirdFailure;
  });
});

describe('runLocked', () => {
  it('runs three operations started together in the order they were started', async () => {
    const order: string[] = [];
    const gates = [gate(), gate(), gate()];
    const runs = gates.map((g, i) =>
      runLocked('tournament-a', async () => {
        order.push(`start ${i}`);
        await g.promise;
        order.push(`end ${i}`);
        return i;
      }),
    );
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(['start 0']);
    // the later ones are let go first; they still wait their turn
    gates[2].open();
    gates[1].open();
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(['start 0']);
    gates[0].open();
    expect(await Promise.all(runs)).toEqual([0, 1, 2]);
    expect(order).toEqual(['start 0', 'end 0', 'start 1', 'end 1', 'start 2', 'end 2']);
  });

  it('fails a second operation waiting longer than 5,000 ms while the first completes normally', async () => {
    const slow = gate<string>();
    const second = vi.fn(() => 'never');
    const first = runLocked('tournament-b', () => slow.promise);
    const waiting = runLocked('tournament-b', second);
    const failure = expect(waiting).rejects.toThrow('Timeout waiting for lock on resource tournament-b');
    await vi.advanceTimersByTimeAsync(4_999);
    expect(second).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await failure;
    slow.open('done');
    expect(await first).toBe('done');
    expect(second).not.toHaveBeenCalled();
  });

  it('passes an error on and releases the lock', async () => {
    await expect(
      runLocked('tournament-c', () => {
        throw new Error('broken operation');
      }),
    ).rejects.toThrow('broken operation');
    await expect(runLocked('tournament-c', async () => Promise.reject(new Error('async failure')))).rejects.toThrow(
      'async failure',
    );
    expect(await runLocked('tournament-c', () => 7)).toBe(7);
  });

  it('is not re-entrant: a holder waiting for a locked operation of its own key times out', async () => {
    const outer = runLocked('tournament-d', () => runLocked('tournament-d', () => 'inner'));
    const failure = expect(outer).rejects.toThrow('Timeout waiting for lock on resource tournament-d');
    await vi.advanceTimersByTimeAsync(5_000);
    await failure;
    // the outer operation's failure released the lock
    expect(await runLocked('tournament-d', () => 'free again')).toBe('free again');
  });
});

describe('withTournamentLock', () => {
  class Manager {
    readonly calls: string[] = [];
    constructor(readonly tournamentId: unknown) {}

    async operation(name: string, wait: Promise<void>): Promise<string> {
      this.calls.push(`start ${name}`);
      await wait;
      this.calls.push(`end ${name}`);
      return `${name} done`;
    }

    async failing(): Promise<never> {
      throw new Error('operation failed');
    }
  }
  for (const method of ['operation', 'failing'] as const) {
    const descriptor = Object.getOwnPropertyDescriptor(Manager.prototype, method)!;
    Object.defineProperty(Manager.prototype, method, withTournamentLock()(Manager.prototype, method, descriptor));
  }

  it('serialises the operations of one tournament and passes arguments and results on', async () => {
    const manager = new Manager('tournament-e');
    const g1 = gate();
    const first = manager.operation('one', g1.promise);
    const second = manager.operation('two', Promise.resolve());
    await vi.advanceTimersByTimeAsync(0);
    expect(manager.calls).toEqual(['start one']);
    g1.open();
    expect(await Promise.all([first, second])).toEqual(['one done', 'two done']);
    expect(manager.calls).toEqual(['start one', 'end one', 'start two', 'end two']);
  });

  it('locks on the tournament id as text, so other tournaments run alongside', async () => {
    const numeric = new Manager(42);
    const other = new Manager('tournament-f');
    const held = gate();
    const first = numeric.operation('held', held.promise);
    const alongside = await other.operation('alongside', Promise.resolve());
    expect(alongside).toBe('alongside done');
    const waiting = runLocked('42', () => 'after');
    const failure = expect(waiting).rejects.toThrow('Timeout waiting for lock on resource 42');
    await vi.advanceTimersByTimeAsync(5_000);
    await failure;
    held.open();
    await first;
  });

  it('releases the lock when the operation fails', async () => {
    const manager = new Manager('tournament-g');
    await expect(manager.failing()).rejects.toThrow('operation failed');
    expect(await manager.operation('next', Promise.resolve())).toBe('next done');
  });
});
