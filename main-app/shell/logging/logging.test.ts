import { TestBed } from '@angular/core/testing';
import { IDBFactory } from 'fake-indexeddb';
import 'fake-indexeddb/auto';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, type LogObject } from '@zel/engine';
import { DatabaseLogTransport, type DeferredLogFields } from './database-log-transport';
import { formatLogMessage } from './log-format';
import { toLoggableValue, valueAtCall } from './redact';
import {
  FAILED_LOGS_KEY,
  LOG_BLOCKS,
  LOG_BLOCK_ENTRIES,
  LOG_DATABASE,
  LogStorageService,
  berlinTime,
  type LogBlock,
  type LogEntry,
} from './log-storage.service';
import { setupLogging, startBanner } from './logging-setup';

const originalTz = process.env['TZ'];
beforeAll(() => {
  // The exports must not depend on the user's time zone.
  process.env['TZ'] = 'America/New_York';
  return () => {
    process.env['TZ'] = originalTz;
  };
});

/** Entries logged at the times from, from + step, ... before `to`, as the store makes them (ids differ by `from`). */
function entriesAt(from: number, to: number, step = 1): LogEntry[] {
  const entries: LogEntry[] = [];
  for (let t = from; t < to; t += step)
    entries.push({
      _id: `${new Date(t).toISOString()}-${from.toString(36)}z${t.toString(36)}`,
      timestamp: t,
      level: 'info',
      message: `at ${t}`,
      meta: { '0': `at ${t}` },
      argumentsArray: [`at ${t}`],
    });
  return entries;
}

function openBlocks(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(LOG_DATABASE);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
}

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

/** The stored blocks, oldest first. */
async function storedBlocks(): Promise<LogBlock[]> {
  const db = await openBlocks();
  const blocks = await request(db.transaction(LOG_BLOCKS).objectStore(LOG_BLOCKS).getAll() as IDBRequest<LogBlock[]>);
  db.close();
  return blocks;
}

/** Writes blocks as another window's store would have, into the database `store` makes. */
async function writeBlocks(store: LogStorageService, blocks: LogEntry[][]): Promise<void> {
  await store.getLogCount();
  const db = await openBlocks();
  const tx = db.transaction(LOG_BLOCKS, 'readwrite');
  blocks.forEach((entries, i) =>
    tx
      .objectStore(LOG_BLOCKS)
      .put({ entries }, [entries[0].timestamp, entries.at(-1)!.timestamp, entries.length, `b${i}`]),
  );
  await new Promise((resolve, reject) => {
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  db.close();
}

let stores: LogStorageService[] = [];
function newStore(): LogStorageService {
  const store = TestBed.runInInjectionContext(() => new LogStorageService());
  stores.push(store);
  return store;
}

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  localStorage.clear();
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  for (const store of stores) store.ngOnDestroy();
  stores = [];
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('formatLogMessage', () => {
  const cyclic: Record<string, unknown> = { a: 1 };
  cyclic['self'] = cyclic;
  const error = new TypeError('bad');
  error.stack = 'TypeError: bad\n    at here';
  it.each([
    { args: [], out: '' },
    { args: ['plain'], out: 'plain' },
    { args: ['Loaded %s of %d %% ', 'a', '7', 'x'], out: 'Loaded a of 7 %  x' },
    { args: ['Loaded %s of %d %%', 'a', 7, 'x'], out: 'Loaded a of 7 % x' },
    { args: ['%j and %s', { k: [1] }], out: '{"k":[1]} and %s' },
    { args: ['%d%%', 'x'], out: 'NaN%' },
    { args: ['%j', cyclic], out: '{"a":1,"self":"[Circular]"}' },
    { args: [{ a: 1 }], out: '{\n  "a": 1\n}' },
    { args: [1, null, undefined, true], out: '1 null undefined true' },
    { args: ['x', error], out: 'x TypeError: bad\nTypeError: bad\n    at here' },
    { args: [cyclic], out: '{\n  "a": 1,\n  "self": "[Circular]"\n}' },
  ])('$args gives $out', ({ args, out }) => {
    expect(formatLogMessage(args)).toBe(out);
  });

  it('writes *** for secret fields at any depth and in any case, in arrays too', () => {
    const text = formatLogMessage([
      'signIn',
      { email: 'a@b.c', Password: 'p1', nested: { deeper: { accessToken: 't' } }, list: [{ REFRESHTOKEN: 'r' }] },
      { authorization: 'Bearer x', idToken: 'i', token: 'k', passwordRepeat: 'p', oldPassword: 'o' },
    ]);
    expect(text).not.toMatch(/p1|"t"|"r"|Bearer|"i"|"k"|"p"|"o"/);
    expect(text).toContain('"email": "a@b.c"');
    expect(text.match(/\*\*\*/g)).toHaveLength(8);
  });
});

describe('DatabaseLogTransport', () => {
  const meta = { runtime: 'Browser', date: new Date(0), logLevelId: 5, logLevelName: 'ERROR', name: '[Sync]' };

  /** A store that keeps what the transport appends, with the fields made on demand. */
  function laterStore() {
    const added: Array<ReturnType<DeferredLogFields>> = [];
    return {
      added,
      addLogLater: (record: object, fields: DeferredLogFields) => added.push(fields(record)),
    };
  }

  it('hands level, message, meta, logger name and arguments to the store, secrets redacted', () => {
    const store = laterStore();
    new DatabaseLogTransport(store).write({
      '0': 'sign in %s',
      '1': 'anna',
      '2': { password: 'secret', n: 1 },
      _meta: meta,
    } as LogObject);
    expect(store.added).toEqual([
      {
        level: 'error',
        loggerName: '[Sync]',
        message: 'sign in anna {\n  "password": "***",\n  "n": 1\n}',
        meta: {
          '0': 'sign in %s',
          '1': 'anna',
          '2': { password: '***', n: 1 },
          path: undefined,
          runtime: 'Browser',
          date: new Date(0),
        },
        argumentsArray: ['sign in %s', 'anna', { password: '***', n: 1 }],
      },
    ]);
  });

  it('names the logger by its parents without a name, and drops a record without metadata', () => {
    const store = laterStore();
    const transport = new DatabaseLogTransport(store);
    transport.write({ '0': 'x', _m: { logLevelName: 'INFO', parentNames: ['A', 'B'] } });
    expect(store.added[0].loggerName).toBe('A.B');
    transport.write({ '0': 'x', _m: { level: 1 } });
    expect(store.added).toHaveLength(1);
    expect(console.warn).toHaveBeenCalledWith('DatabaseLogTransport: No metadata found in log object');
  });

  it('reports a failing store on the console and goes on', () => {
    const transport = new DatabaseLogTransport({
      addLogLater: () => {
        throw new Error('full');
      },
    });
    expect(() => transport.write({ '0': 'x', _meta: meta })).not.toThrow();
    expect(console.error).toHaveBeenCalledWith('DatabaseLogTransport error:', expect.any(Error));
  });

  it("writes the arguments as they were at the call, and leaves the logger's record as it was", async () => {
    const store = newStore();
    await store.ready;
    AppLogger.attachTransport(new DatabaseLogTransport(store).transport);
    const records: LogObject[] = [];
    AppLogger.attachTransport((record) => records.push(record));
    const match = { court: 3, sets: [[7, 5]], state: { name: 'running' } };
    const list = ['a', 'b'];
    const when = new Date(Date.UTC(2026, 2, 1));
    AppLogger.get('AtCall').warn('saved %s on %j', 'm1', match, list, when);
    // The caller goes on changing what it logged.
    match.court = 9;
    match.sets[0][1] = 6;
    match.state.name = 'played';
    list.push('c');
    when.setUTCFullYear(2030);
    await store.flush();
    const entry = (await store.exportLogs()).find((e) => e.loggerName?.startsWith('[AtCall]'))!;
    const atCall = { court: 3, sets: [[7, 5]], state: { name: 'running' } };
    expect(entry.message).toBe(
      `saved m1 on ${JSON.stringify(atCall)} ${JSON.stringify(['a', 'b'], null, 2)} ${JSON.stringify(new Date(Date.UTC(2026, 2, 1)))}`,
    );
    expect(entry.argumentsArray).toEqual(['saved %s on %j', 'm1', atCall, ['a', 'b'], new Date(Date.UTC(2026, 2, 1))]);
    expect(entry.meta['2']).toEqual(atCall);
    // Other transports get the logger's own record, with the caller's objects themselves.
    const record = records.find((r) => r._meta.name?.startsWith('[AtCall]'))!;
    expect(record['2']).toBe(match);
    expect(record['3']).toBe(list);
  });

  it.each([
    [
      "a logger's record (arguments by position)",
      (value: object) => ({ 0: 'saved', 1: value, _meta: { ...meta, time: 0 } }),
    ],
    ["another maker's record (arguments by key)", (value: object) => ({ 0: 'saved', 1: value, _log: meta })],
  ])('makes the entry of %s with its arguments as they were at the call', (_case, recordOf) => {
    const taken: Array<[object, DeferredLogFields]> = [];
    const transport = new DatabaseLogTransport({ addLogLater: (record, fields) => taken.push([record, fields]) });
    const match = { court: 3, sets: [7, 5] };
    const record = recordOf(match);
    transport.write(record);
    match.court = 9;
    match.sets.push(2);
    const [[pending, fields]] = taken;
    expect(fields(pending).argumentsArray).toEqual(['saved', { court: 3, sets: [7, 5] }]);
    // The caller's record keeps the caller's object.
    expect(record[1]).toBe(match);
  });

  it('writes a record with the time of its call, once, whether exported before the flush or not', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(Date.UTC(2026, 0, 15, 12, 0, 5));
    const store = newStore();
    await store.ready;
    const transport = new DatabaseLogTransport(store);
    transport.write({
      '0': 'Loaded %s of %d %%',
      '1': 'a',
      '2': 7,
      '3': 'x',
      _meta: { ...meta, logLevelName: 'INFO' },
    });
    vi.setSystemTime(Date.UTC(2026, 0, 15, 12, 0, 9));
    const [pending] = await store.exportLogs();
    await store.flush();
    const stored = await store.exportLogs();
    expect(stored).toEqual([pending]);
    expect(pending).toMatchObject({
      level: 'info',
      loggerName: '[Sync]',
      message: 'Loaded a of 7 % x',
      timestamp: Date.UTC(2026, 0, 15, 12, 0, 5),
      argumentsArray: ['Loaded %s of %d %%', 'a', 7, 'x'],
    });
    expect(pending._id.startsWith('2026-01-15T12:00:05.000Z-')).toBe(true);
  });
});

describe('valueAtCall', () => {
  class Money {
    constructor(readonly cents: number) {}
    toJSON() {
      return { euros: this.cents / 100 };
    }
  }
  class Plain {
    kind = 'plain';
    password = 'p';
  }
  const cyclic: Record<string, unknown> = { a: 1, list: [] };
  cyclic['self'] = cyclic;
  (cyclic['list'] as unknown[]).push(cyclic, { back: cyclic });
  const shared = { n: 1 };
  let deep: Record<string, unknown> = { leaf: true };
  for (let i = 0; i < 40; i++) deep = { next: deep };
  const nestedError = new RangeError('out');
  nestedError.stack = 'RangeError: out\n    at there';
  const throwing = Object.defineProperty({ kept: 1 }, 'broken', {
    enumerable: true,
    get: () => {
      throw new Error('no');
    },
  });
  const noProto = Object.assign(Object.create(null) as Record<string, unknown>, { x: [1, { y: 2 }] });
  // eslint-disable-next-line no-sparse-arrays
  const holes = [1, , 3];
  it.each([
    { name: 'nested plain objects and arrays', value: { a: { b: [1, [2, { c: 'd' }]] }, e: null, f: undefined } },
    { name: 'secret fields', value: { user: 'u', password: 'p', nested: [{ accessToken: 't' }] } },
    { name: 'cycles through objects and arrays', value: cyclic },
    { name: 'a value reached twice', value: { first: shared, second: shared, list: [shared] } },
    { name: 'nesting deeper than 32', value: deep },
    { name: 'dates', value: { at: new Date(Date.UTC(2026, 1, 3)), list: [new Date(0)] } },
    { name: 'objects with toJSON', value: { price: new Money(250), list: [new Money(5)] } },
    { name: 'class instances', value: { item: new Plain(), map: new Map([[1, 2]]) } },
    { name: 'a nested error', value: { failure: nestedError } },
    { name: 'a field that cannot be read', value: throwing },
    { name: 'an object without prototype', value: noProto },
    { name: 'functions, symbols and big integers', value: { f: function named() {}, s: Symbol('s'), b: 12n } },
    { name: 'an array with holes', value: holes },
    { name: 'a top-level class instance', value: new Money(99) },
    { name: 'a top-level date', value: new Date(5) },
  ])('is written as the value itself: $name', ({ value }) => {
    const atCall = valueAtCall(value);
    expect(toLoggableValue(atCall)).toEqual(toLoggableValue(value));
    const args = (v: unknown) => ['%s, %j and %d', v, v, v, v];
    expect(formatLogMessage(args(atCall))).toBe(formatLogMessage(args(value)));
  });

  it('keeps values that cannot change and errors as they are, and copies what can change', () => {
    const error = new Error('kept');
    const fn = () => undefined;
    for (const value of ['text', 7, true, null, undefined, 3n, fn, error]) expect(valueAtCall(value)).toBe(value);
    const value = { list: [1, { inner: 2 }] };
    const atCall = valueAtCall(value) as typeof value;
    expect(atCall).toEqual(value);
    expect(atCall).not.toBe(value);
    expect(atCall.list[1]).not.toBe(value.list[1]);
  });
});

describe('LogStorageService', () => {
  it('keeps the newest maxLogEntries of 6000 records, plus those sharing the cut-off time', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const store = newStore();
    store.configure({ maxLogEntries: 5000 });
    const start = Date.UTC(2026, 0, 1);
    for (let i = 0; i < 6000; i++) {
      // Records 999..1001 share one time, which is that of the 5000th newest: all three stay.
      vi.setSystemTime(start + (i >= 999 && i <= 1001 ? 999 : i));
      store.addLog('info', `m${i}`, {}, undefined, []);
    }
    await store.flush();
    expect(await store.getLogCount()).toBe(5001);
    const kept = await store.exportLogs();
    expect(
      kept
        .slice(0, 3)
        .map((e) => e.message)
        .sort(),
    ).toEqual(['m1000', 'm1001', 'm999']);
    expect(kept.at(-1)!.message).toBe('m5999');
    expect(console.log).toHaveBeenCalledWith('Rolling log: Deleted 999 oldest log entries');
  });

  it('stores entries in blocks: a batch fills the newest block up, then opens new ones', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(Date.UTC(2026, 0, 1));
    const store = newStore();
    const log = (n: number, from: number) => {
      for (let i = 0; i < n; i++) {
        vi.setSystemTime(Date.UTC(2026, 0, 1) + from + i);
        store.addLog('info', `m${from + i}`, {}, undefined, []);
      }
    };
    log(10, 0);
    await store.flush();
    log(LOG_BLOCK_ENTRIES, 10);
    await store.flush();
    expect((await storedBlocks()).map((b) => b.entries.length)).toEqual([LOG_BLOCK_ENTRIES, 10]);
    expect(await store.getLogCount()).toBe(LOG_BLOCK_ENTRIES + 10);
    const messages = (await store.exportLogs()).map((e) => e.message);
    expect(messages).toEqual(Array.from({ length: LOG_BLOCK_ENTRIES + 10 }, (_, i) => `m${i}`));
  });

  it.each([
    // Blocks in time order: the cut-off falls inside one block, older whole blocks go unread.
    {
      name: 'in order',
      blocks: [
        [0, 300],
        [300, 600],
        [600, 900],
      ],
      max: 500,
      kept: [401, 899],
    },
    // Two windows' blocks overlapping in time: the cut-off is found among the entries of both.
    {
      name: 'overlapping',
      blocks: [
        [0, 100],
        [0, 600, 2],
        [600, 700],
      ],
      max: 300,
      kept: [202, 699],
    },
    // The cut-off time (99) is in two blocks: the older block's entry of that time stays too.
    {
      name: 'shared cut-off',
      blocks: [
        [0, 100],
        [99, 200],
      ],
      max: 102,
      kept: [99, 199],
      extra: 1,
    },
  ])('keeps the newest entries over blocks ($name)', async ({ blocks, max, kept, extra = 0 }) => {
    const store = newStore();
    await store.ready;
    await writeBlocks(
      store,
      blocks.map(([from, to, step = 1]) => entriesAt(from, to, step)),
    );
    store.configure({ maxLogEntries: max });
    // One more entry, newer than every other, starts the limit check.
    store.addLog('info', 'last', {}, undefined, []);
    await store.flush();
    const entries = await store.exportLogs();
    expect(entries).toHaveLength(max + extra);
    expect(entries[0].timestamp).toBe(kept[0]);
    expect(entries.at(-2)!.timestamp).toBe(kept[1]);
    expect(entries.at(-1)!.message).toBe('last');
    expect(await store.getLogCount()).toBe(max + extra);
  });

  it('moves the entries of a version-1 database into blocks at opening, all of them in key order', async () => {
    const count = LOG_BLOCK_ENTRIES * 2 + 7;
    await new Promise<void>((resolve, reject) => {
      const open = indexedDB.open(LOG_DATABASE, 1);
      open.onupgradeneeded = () => {
        const table = open.result.createObjectStore('logs', { keyPath: '_id' });
        table.createIndex('timestamp', 'timestamp');
        // Written out of order: the key (the creation time) gives the order.
        for (let i = count - 1; i >= 0; i--) table.put(entriesAt(i, i + 1)[0]);
      };
      open.onsuccess = () => {
        open.result.close();
        resolve();
      };
      open.onerror = () => reject(open.error);
    });
    const store = newStore();
    await store.ready;
    expect(await store.getLogCount()).toBe(count);
    const entries = await store.exportLogs();
    expect(entries.map((e) => e.timestamp)).toEqual(Array.from({ length: count }, (_, i) => i));
    expect(entries[3]).toEqual(entriesAt(3, 4)[0]);
    const db = await openBlocks();
    expect(Array.from({ length: db.objectStoreNames.length }, (_, i) => db.objectStoreNames.item(i))).toEqual([
      LOG_BLOCKS,
    ]);
    db.close();
    // New entries go on behind the migrated ones.
    store.addLog('info', 'after', {}, undefined, []);
    await store.flush();
    expect((await store.exportLogs()).at(-1)!.message).toBe('after');
    expect(await store.getLogCount()).toBe(count + 1);
  });

  it('lets go of its database when a newer page upgrades it, and writes again once that page is gone', async () => {
    const store = newStore();
    store.addLog('info', 'before', {}, undefined, []);
    await store.flush();
    const newer = await new Promise<IDBDatabase>((resolve, reject) => {
      const open = indexedDB.open(LOG_DATABASE, 99);
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    expect(newer.version).toBe(99);
    newer.close();
    // This page's next write opens again and fails (the database is newer than it knows): the
    // batch is parked, and the export gives what this page can still read.
    store.addLog('info', 'refused', {}, undefined, []);
    await store.flush();
    expect((await store.exportLogs()).map((e) => e.message)).toEqual(['refused']);
    // ... and once that database is gone, writes into a new one.
    await request(indexedDB.deleteDatabase(LOG_DATABASE));
    store.addLog('info', 'after', {}, undefined, []);
    await store.flush();
    expect((await store.exportLogs()).map((e) => e.message)).toContain('after');
  });

  it('exports the entries of every block in key order, each once, as the problem report takes them', async () => {
    const store = newStore();
    await store.ready;
    const twice = entriesAt(2, 3)[0];
    // This window's block and another window's, interleaved in time; one entry written twice.
    await writeBlocks(store, [[...entriesAt(0, 6, 2), twice], entriesAt(1, 6, 2)]);
    await writeBlocks(store, [[twice]]);
    expect((await store.exportLogs()).map((e) => e.timestamp)).toEqual([0, 1, 2, 2, 3, 4, 5]);
    expect(new Set((await store.exportLogs()).map((e) => e._id)).size).toBe(7);
    const text = await store.exportLogsAsText();
    expect(text.split('\n').slice(0, 2)).toEqual([
      '1970-01-01 01:00:00 - INFO  at 0',
      '1970-01-01 01:00:00 - INFO  at 1',
    ]);
    expect(text.split('\n')).toHaveLength(7);
  });

  it('leaves the blocks as they were when a write fails, and parks the whole batch', async () => {
    const store = newStore();
    await store.ready;
    await writeBlocks(store, [entriesAt(0, 5)]);
    for (let i = 0; i < 3; i++) store.addLog('info', `new${i}`, {}, undefined, []);
    // The put of the topped-up block fails: its transaction is undone.
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await store.flush();
    put.mockRestore();
    expect((await storedBlocks()).map((b) => b.entries.length)).toEqual([5]);
    expect(JSON.parse(localStorage.getItem(FAILED_LOGS_KEY)!).map((e: LogEntry) => e.message)).toEqual([
      'new0',
      'new1',
      'new2',
    ]);
  });

  it('flush takes the pending list at once: records logged during a write join the next batch', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const store = newStore();
    store.addLog('info', 'first', {}, undefined, []);
    const flushing = store.flush();
    vi.setSystemTime(Date.now() + 1);
    store.addLog('info', 'second', {}, undefined, []);
    await flushing;
    expect(await store.getLogCount()).toBe(1);
    await store.flush();
    expect((await store.exportLogs()).map((e) => e.message)).toEqual(['first', 'second']);
  });

  it('parks a batch it cannot write and writes it at the next start', async () => {
    const store = newStore();
    store.addLog('error', 'lost?', { '0': 'lost?' }, '[X]', ['lost?']);
    const broken = vi.spyOn(globalThis.indexedDB, 'open').mockImplementation(() => {
      throw new Error('disk gone');
    });
    await store.flush();
    expect(console.error).toHaveBeenCalledWith('Failed to save logs to database:', expect.any(Error));
    expect(JSON.parse(localStorage.getItem(FAILED_LOGS_KEY)!)).toHaveLength(1);
    expect(await store.getLogCount()).toBe(0);
    // Exports still carry the parked entry.
    expect((await store.exportLogs()).map((e) => e.message)).toEqual(['lost?']);
    broken.mockRestore();

    const next = newStore();
    await next.ready;
    expect(localStorage.getItem(FAILED_LOGS_KEY)).toBeNull();
    expect(await next.getLogCount()).toBe(1);
    expect(console.log).toHaveBeenCalledWith('Successfully retried 1 logs from localStorage to database');
  });

  it('keeps the newest maxLocalStorageEntries parked entries and reads an unreadable list as empty', async () => {
    localStorage.setItem(FAILED_LOGS_KEY, '{not json');
    const store = newStore();
    await store.ready;
    store.configure({ maxLocalStorageEntries: 3 });
    vi.spyOn(globalThis.indexedDB, 'open').mockImplementation(() => {
      throw new Error('no');
    });
    for (let i = 0; i < 5; i++) store.addLog('info', `p${i}`, {}, undefined, []);
    await store.flush();
    expect(JSON.parse(localStorage.getItem(FAILED_LOGS_KEY)!).map((e: LogEntry) => e.message)).toEqual([
      'p2',
      'p3',
      'p4',
    ]);
  });

  it('exports stored, then parked, then pending entries; the text in Berlin time with details of errors', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const store = newStore();
    vi.setSystemTime(Date.UTC(2026, 0, 15, 12, 0, 5));
    store.addLog('info', 'stored', {}, '[A]', []);
    await store.flush();
    localStorage.setItem(
      FAILED_LOGS_KEY,
      JSON.stringify([
        {
          _id: 'p',
          timestamp: Date.UTC(2026, 6, 1, 22, 30, 0),
          level: 'error',
          message: 'parked',
          meta: { k: 1 },
          argumentsArray: ['a'],
        },
      ]),
    );
    store.addLog('warn', 'pending', {}, '[B]', []);
    expect((await store.exportLogs()).map((e) => e.message)).toEqual(['stored', 'parked', 'pending']);
    expect(new Date(2026, 0, 1).getTimezoneOffset()).toBe(300);
    expect(await store.exportLogsAsText()).toBe(
      [
        '2026-01-15 13:00:05 - INFO [A] stored',
        '2026-07-02 00:30:00 - ERROR  parked',
        'Arguments:',
        ' ["a"]',
        'Meta:',
        ' {"k":1}',
        '2026-01-15 13:00:05 - WARN [B] pending',
        'Arguments:',
        ' []',
        'Meta:',
        ' {}',
      ].join('\n'),
    );
  });

  it.each([
    { at: Date.UTC(2026, 0, 31, 23, 59, 59), text: '2026-02-01 00:59:59' },
    { at: Date.UTC(2026, 7, 15, 3, 4, 5), text: '2026-08-15 05:04:05' },
  ])('Berlin time of $at is $text', ({ at, text }) => {
    expect(berlinTime(at)).toBe(text);
  });

  it('flushes every batch interval', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const store = newStore();
    store.configure({ batchIntervalMs: 50 });
    const flush = vi.spyOn(store, 'flush');
    vi.advanceTimersByTime(120);
    expect(flush).toHaveBeenCalledTimes(2);
  });
});

describe('setupLogging', () => {
  const config = {
    getAppName: () => 'Morvalen 3',
    getAppVersion: () => '3.0.0+9',
    getBuildTime: () => '2026-10-28T10:00:00Z',
    isDevMode: () => false,
    getSport: () => 'table_soccer',
    getPlatform: () => 'html' as const,
    getBackendUrl: () => 'http://backend',
    getCouchDb: () => 'http://couch',
    getLiveResultsUrl: () => 'http://live',
    getFeatureFlags: () => ({ forcedLogin: true, darkMode: false }) as never,
  };

  it('writes the banner', () => {
    expect(startBanner(config)).toBe(
      [
        '',
        '=========================',
        'Morvalen 3 Started!',
        '=========================',
        'Version: 3.0.0+9',
        'Build Time: 2026-10-28T10:00:00Z',
        'Dev Mode: false',
        'Sport: table_soccer',
        'Platform: html',
        'Backend URL: http://backend',
        'CouchDB URL: http://couch',
        'Live Page: http://live',
        'Feature Flags:',
        '  forcedLogin: true',
        '  darkMode: false',
      ].join('\n'),
    );
  });

  it('sets level and limit, and every logger, later ones too, writes to the store', async () => {
    const store = newStore();
    setupLogging({ production: true, store, config });
    expect(store.config).toEqual({ maxLogEntries: 5000, batchIntervalMs: 1000, maxLocalStorageEntries: 1000 });
    AppLogger.get('LaterLogger').debug('hidden in production');
    AppLogger.get('LaterLogger').info('kept', { token: 'abc' });
    await store.flush();
    const entries = await store.exportLogs();
    // Entries of one millisecond are in key order, which is random among them.
    expect(entries.map((e) => e.message).sort()).toEqual([
      startBanner(config),
      'Database logging initialized {\n  "production": true,\n  "maxLogEntries": 5000\n}',
      'kept {\n  "token": "***"\n}',
    ]);
    expect(entries.find((e) => e.message.startsWith('kept'))!.loggerName).toBe('[LaterLogger]'.padEnd(22));
    expect(JSON.stringify(entries)).not.toContain('abc');
  });
});
