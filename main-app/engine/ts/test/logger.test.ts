import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, formatLogPrefix, loggerDisplayName, type LogObject } from '../../dist/index.mjs';

// Console lines carry ANSI styles; the tests read the plain text.
const plain = (text: unknown) => String(text).replace(/\u001b\[[0-9;]*m/g, '');

let logSpy: ReturnType<typeof vi.spyOn>;
let counter = 0;
/** A logger name no other test has used (the logger cache lives for the process). */
const freshName = (base: string) => `${base}${++counter}`;

beforeEach(() => {
  logSpy = vi.spyOn(console, 'log').mockImplementation(() => {});
});

afterEach(() => {
  AppLogger.setLogLevel('info');
  vi.restoreAllMocks();
});

describe('display names', () => {
  it.each([
    ['ChangeHandler', '[ChangeHandler]       '],
    ['12345678901234567890', '[12345678901234567890]'],
    ['123456789012345678901', '[1234567890123456789.]'],
    ['a'.repeat(25), `[${'a'.repeat(19)}.]`],
  ])('%s is shown as %j', (name, expected) => {
    expect(loggerDisplayName(name)).toBe(expected);
    expect(expected).toHaveLength(22);
    expect(AppLogger.get(name).name).toBe(expected);
  });

  it('gives the same logger for names that are equal after cutting', () => {
    const a = AppLogger.get('VeryLongServiceNameNumberOne');
    const b = AppLogger.get('VeryLongServiceNameNumberTwo');
    expect(a).toBe(b);
    expect(AppLogger.get('ChangeHandler')).toBe(AppLogger.get('ChangeHandler'));
  });
});

describe('line prefix', () => {
  it('is time, level and padded name, then a blank', () => {
    const date = new Date(2026, 0, 2, 3, 4, 5);
    expect(formatLogPrefix(date, 'INFO', '[ChangeHandler]       ')).toBe('03:04:05 INFO [ChangeHandler]        ');
    expect(formatLogPrefix(date, 'WARN')).toBe('03:04:05 WARN ');
    expect(plain(formatLogPrefix(date, 'INFO', '[X]', true))).toBe('03:04:05 INFO [X] ');
  });

  it('styles the level names', () => {
    const date = new Date(2026, 0, 2, 3, 4, 5);
    expect(formatLogPrefix(date, 'INFO', undefined, true)).toContain('\u001b[1m\u001b[34mINFO\u001b[0m');
    expect(formatLogPrefix(date, 'FATAL', undefined, true)).toContain('\u001b[1m\u001b[91mFATAL\u001b[0m');
    expect(formatLogPrefix(date, 'OTHER', undefined, true)).toContain(
      '\u001b[1m\u001b[30m\u001b[107m\u001b[2mOTHER\u001b[0m',
    );
  });

  it('writes the prefix followed by the arguments to the console', () => {
    vi.useFakeTimers({ now: new Date(2026, 5, 7, 8, 9, 10) });
    try {
      AppLogger.get('Console').info('hello', { a: 1 });
    } finally {
      vi.useRealTimers();
    }
    expect(logSpy).toHaveBeenCalledTimes(1);
    const [prefix, ...rest] = logSpy.mock.calls[0];
    // console.log adds the blank that ends the prefix
    expect(plain(prefix) + ' ').toBe(`08:09:10 INFO ${'[Console]'.padEnd(22)} `);
    expect(rest).toEqual(['hello', { a: 1 }]);
  });
});

describe('levels', () => {
  const levels = ['silly', 'trace', 'debug', 'info', 'warn', 'error', 'fatal'] as const;

  it.each(levels.map((level, n) => [level, n] as const))('%s is level %i', (level, n) => {
    expect(AppLogger.toMinLevel(level)).toBe(n);
  });

  it('writes only records at or above the minimum level, info by default', () => {
    const logger = AppLogger.get(freshName('Levels'));
    const seen: string[] = [];
    AppLogger.attachTransport((record) => {
      if (record._meta.name === logger.name) seen.push(record._meta.logLevelName);
    });
    for (const level of levels) logger[level]('x');
    expect(seen).toEqual(['INFO', 'WARN', 'ERROR', 'FATAL']);

    seen.length = 0;
    expect(AppLogger.setLogLevel('warn')).toBe(4);
    for (const level of levels) logger[level]('x');
    expect(seen).toEqual(['WARN', 'ERROR', 'FATAL']);

    seen.length = 0;
    AppLogger.setLogLevel('silly');
    const later = AppLogger.get(freshName('Later'));
    later.silly('y');
    expect(later.level).toBe(0);
  });

  it('logs an unknown level name as an error and sets info', () => {
    const errors: unknown[] = [];
    AppLogger.attachTransport((record) => {
      if (record._meta.logLevelName === 'ERROR') errors.push(record['0']);
    });
    AppLogger.setLogLevel('debug');
    expect(AppLogger.setLogLevel('verbose')).toBe(3);
    expect(errors).toContain('Invalid log level verbose');
    expect(AppLogger.get(freshName('AfterVerbose')).level).toBe(3);
    expect(AppLogger.root.level).toBe(3);
  });

  it('defaults setLogLevel to info', () => {
    AppLogger.setLogLevel('fatal');
    expect(AppLogger.setLogLevel()).toBe(3);
  });
});

describe('transports', () => {
  it('reach existing and later sub-loggers with the arguments by position and the metadata', () => {
    const before = AppLogger.get(freshName('Before'));
    const records: LogObject[] = [];
    AppLogger.attachTransport((record) => records.push(record));
    const after = AppLogger.get(freshName('After'));

    before.warn('first', 2);
    after.error({ x: 1 });
    AppLogger.root.info('root line');

    const mine = records.filter((r) => [before.name, after.name, undefined].includes(r._meta.name));
    expect(mine.map((r) => [r._meta.name, r._meta.logLevelName, r._meta.logLevelId, r['0'], r['1']])).toEqual([
      [before.name, 'WARN', 4, 'first', 2],
      [after.name, 'ERROR', 5, { x: 1 }, undefined],
      [undefined, 'INFO', 3, 'root line', undefined],
    ]);
    expect(mine[0]._meta.runtime).toBe('Nodejs');
    expect(mine[0]._meta.date).toBeInstanceOf(Date);
    expect(Object.keys(mine[0]).sort()).toEqual(['0', '1', '_meta']);
  });
});

describe('records and console lines by number of arguments', () => {
  it.each([0, 1, 2, 3, 4, 5, 7])('%i arguments reach the console and the record, by position', (count) => {
    const logger = AppLogger.get(freshName('Arity'));
    const records: LogObject[] = [];
    AppLogger.attachTransport((record) => {
      if (record._meta.name === logger.name) records.push(record);
    });
    const args = Array.from({ length: count }, (_, i) => (i % 2 ? { n: i } : `a${i}`));
    const before = Date.now();
    logger.info(...args);
    const after = Date.now();

    const [prefix, ...rest]: unknown[] = logSpy.mock.calls.at(-1)!;
    // Without arguments the line is the whole prefix, its last blank included.
    expect(plain(prefix).endsWith(count === 0 ? `${logger.name} ` : `${logger.name}`)).toBe(true);
    expect(rest).toHaveLength(count);
    rest.forEach((arg: unknown, i: number) => expect(arg).toBe(args[i]));

    expect(records).toHaveLength(1);
    const [record] = records;
    expect(Object.keys(record)).toEqual([...args.keys()].map(String).concat('_meta'));
    args.forEach((arg, i) => expect(record[i]).toBe(arg));
    const { time, date } = record._meta;
    expect(time).toBeGreaterThanOrEqual(before);
    expect(time).toBeLessThanOrEqual(after);
    expect(date).toBeInstanceOf(Date);
    expect(date.getTime()).toBe(time);
    expect(record._meta.date).toBe(date);
  });

  it("gives the root logger's records no name", () => {
    const records: LogObject[] = [];
    AppLogger.attachTransport((record) => records.push(record));
    AppLogger.root.warn('root only');
    const record = records.find((r) => r['0'] === 'root only')!;
    expect('name' in record._meta).toBe(false);
    expect(record._meta).toMatchObject({ runtime: 'Nodejs', logLevelId: 4, logLevelName: 'WARN' });
  });
});

describe('time and timeEnd', () => {
  it('do nothing at level info', () => {
    const time = vi.spyOn(console, 'time').mockImplementation(() => {});
    const timeEnd = vi.spyOn(console, 'timeEnd').mockImplementation(() => {});
    AppLogger.time('load');
    AppLogger.timeEnd('load');
    expect(time).not.toHaveBeenCalled();
    expect(timeEnd).not.toHaveBeenCalled();
  });

  it.each(['debug', 'silly'])('run the console timer at level %s', (level) => {
    const time = vi.spyOn(console, 'time').mockImplementation(() => {});
    const timeEnd = vi.spyOn(console, 'timeEnd').mockImplementation(() => {});
    AppLogger.setLogLevel(level);
    AppLogger.time('load');
    AppLogger.timeEnd('load');
    expect(time).toHaveBeenCalledWith('load');
    expect(timeEnd).toHaveBeenCalledWith('load');
  });
});

describe('errorToText', () => {
  class Custom {}
  it.each([
    [new Error('broken'), 'broken'],
    ['plain text', 'plain text'],
    [{ message: 'm', errorMessage: 'e' }, 'm'],
    [{ errorMessage: 'e', name: 'n' }, 'e'],
    [{ message: null, name: 'n', error: 'x' }, 'n'],
    [{ error: 'x' }, 'x'],
    [{ error: { message: 'inner' } }, 'inner'],
    [new Custom(), 'Custom'],
    [{}, 'Object'],
    [42, 'Unknown error: 42'],
    [undefined, 'Unknown error: undefined'],
    [null, 'Unknown error: null'],
  ])('%j gives %j', (value, expected) => {
    expect(AppLogger.errorToText(value)).toBe(expected);
  });
});
