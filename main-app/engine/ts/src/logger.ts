// The application's one logging facade: a root logger and one named sub-logger
// per class or service, sharing the level and the outputs (transports). The
// engine's own log lines arrive through the bridge and are written by the
// sub-logger of the name the engine gives.
import { onEngineLog } from './bridge';

export type LogLevelName = 'silly' | 'trace' | 'debug' | 'info' | 'warn' | 'error' | 'fatal';

export const LOG_LEVELS: Readonly<Record<LogLevelName, number>> = {
  silly: 0,
  trace: 1,
  debug: 2,
  info: 3,
  warn: 4,
  error: 5,
  fatal: 6,
};

const LEVEL_NAMES = Object.keys(LOG_LEVELS) as LogLevelName[];

/** Level number of the default (production) minimum level. */
export const DEFAULT_LOG_LEVEL = LOG_LEVELS.info;

/** Metadata every record carries under `_meta`. */
export interface LogMeta {
  runtime: string;
  /** The time of the call; made when first read. */
  readonly date: Date;
  /** The time of the call in milliseconds since the epoch (the loggers' records carry it). */
  time?: number;
  logLevelId: number;
  logLevelName: string;
  /** The logger's display name; absent for the root logger. */
  name?: string;
  parentNames?: string[];
}

/** One log record as transports receive it: the call's arguments under "0", "1", ... and `_meta`. */
export interface LogObject {
  [position: string]: unknown;
  _meta: LogMeta;
}

export type LogTransport = (logObject: LogObject) => void;

const NAME_WIDTH = 22;
const NAME_MAX = 20;

/** "[Name]" padded with blanks to 22 characters; names over 20 characters become their first 19 and ".". */
export function loggerDisplayName(name: string): string {
  const cut = name.length > NAME_MAX ? `${name.slice(0, NAME_MAX - 1)}.` : name;
  return `[${cut}]`.padEnd(NAME_WIDTH, ' ');
}

const ESC = '\u001b[';
const RESET = `${ESC}0m`;
const style = (codes: number[], text: string) => `${codes.map((c) => `${ESC}${c}m`).join('')}${text}${RESET}`;

const LEVEL_STYLES: Record<string, number[]> = {
  SILLY: [1, 37],
  TRACE: [1, 97],
  DEBUG: [1, 32],
  INFO: [1, 34],
  WARN: [1, 33],
  ERROR: [1, 31],
  FATAL: [1, 91],
};
const OTHER_LEVEL_STYLE = [1, 30, 107, 2];
const TIME_STYLE = [37, 2];
const NAME_STYLE = [37, 1];

const two = (n: number) => String(n).padStart(2, '0');

/**
 * The console line prefix "{{hh}}:{{MM}}:{{ss}} {{logLevelName}}{{nameWithDelimiterPrefix}} ":
 * local time, the upper-case level name, a blank and the display name (none for the root), a blank.
 */
export function formatLogPrefix(date: Date, levelName: string, displayName?: string, styled = false): string {
  const time = [date.getHours(), date.getMinutes(), date.getSeconds()]
    .map((n) => (styled ? style(TIME_STYLE, two(n)) : two(n)))
    .join(':');
  const level = levelName.toUpperCase();
  const levelText = styled ? style(LEVEL_STYLES[level] ?? OTHER_LEVEL_STYLE, level) : level;
  const name = displayName ? ` ${styled ? style(NAME_STYLE, displayName) : displayName}` : '';
  return `${time} ${levelText}${name} `;
}

let runtime: string | undefined;

function runtimeName(): string {
  if (runtime === undefined) {
    const g = globalThis as { process?: { versions?: { node?: string } }; window?: unknown };
    runtime = g.process?.versions?.node ? 'Nodejs' : g.window !== undefined ? 'Browser' : 'Unknown';
  }
  return runtime;
}

const UPPER_LEVEL_NAMES = Object.fromEntries(
  Object.keys(LOG_LEVELS).map((name) => [name, name.toUpperCase()]),
) as Record<LogLevelName, string>;

export class Logger {
  private minLevel: number;
  private readonly transports: LogTransport[];
  /** The console prefix changes once a second: the last one made, by second and level. */
  private lastPrefix = { second: NaN, levelName: '', full: '', trimmed: '' };
  /** The metadata of the last record. */
  private lastMeta: RecordMeta | undefined;

  constructor(
    /** The display name; undefined for the root logger. */
    readonly name: string | undefined,
    minLevel: number,
    transports: LogTransport[] = [],
  ) {
    this.minLevel = minLevel;
    this.transports = [...transports];
  }

  get level(): number {
    return this.minLevel;
  }

  setMinLevel(level: number): void {
    this.minLevel = level;
  }

  attachTransport(transport: LogTransport): void {
    this.transports.push(transport);
  }

  silly(...args: unknown[]): void {
    this.log('silly', args);
  }
  trace(...args: unknown[]): void {
    this.log('trace', args);
  }
  debug(...args: unknown[]): void {
    this.log('debug', args);
  }
  info(...args: unknown[]): void {
    this.log('info', args);
  }
  warn(...args: unknown[]): void {
    this.log('warn', args);
  }
  error(...args: unknown[]): void {
    this.log('error', args);
  }
  fatal(...args: unknown[]): void {
    this.log('fatal', args);
  }

  private log(level: LogLevelName, args: unknown[]): void {
    const levelId = LOG_LEVELS[level];
    if (levelId < this.minLevel) return;
    // One clock reading per call; the metadata's date is made from it only when read.
    const time = Date.now();
    const levelName = UPPER_LEVEL_NAMES[level];
    writeConsole(this.prefix(time, levelName), args);
    // Records of one millisecond and level share their metadata (it is never changed).
    let meta = this.lastMeta;
    if (meta === undefined || meta.time !== time || meta.logLevelId !== levelId) {
      meta = new RecordMeta(time, levelId, levelName, this.name);
      this.lastMeta = meta;
    }
    const record = recordOf(args, meta);
    const transports = this.transports;
    for (let i = 0; i < transports.length; i++) transports[i](record);
  }

  private prefix(time: number, levelName: string): { full: string; trimmed: string } {
    const second = Math.floor(time / 1000);
    if (this.lastPrefix.second !== second || this.lastPrefix.levelName !== levelName) {
      const full = formatLogPrefix(new Date(time), levelName, this.name, true);
      this.lastPrefix = { second, levelName, full, trimmed: full.slice(0, -1) };
    }
    return this.lastPrefix;
  }
}

/** The metadata of one record; its date is made on first reading (most records are never asked). */
class RecordMeta implements LogMeta {
  readonly runtime = runtimeName();
  declare name?: string;
  private madeDate: Date | undefined = undefined;

  constructor(
    readonly time: number,
    readonly logLevelId: number,
    readonly logLevelName: string,
    name: string | undefined,
  ) {
    // The root logger's records carry no name at all.
    if (name !== undefined) this.name = name;
  }

  get date(): Date {
    return (this.madeDate ??= new Date(this.time));
  }
}

/**
 * The console line: the prefix and the call's arguments. console.log separates its arguments by
 * a blank, which stands in for the prefix's last one. Calls of up to four arguments pass them
 * one by one (no spread list made).
 */
function writeConsole(prefix: { full: string; trimmed: string }, args: unknown[]): void {
  switch (args.length) {
    case 0:
      return console.log(prefix.full);
    case 1:
      return console.log(prefix.trimmed, args[0]);
    case 2:
      return console.log(prefix.trimmed, args[0], args[1]);
    case 3:
      return console.log(prefix.trimmed, args[0], args[1], args[2]);
    case 4:
      return console.log(prefix.trimmed, args[0], args[1], args[2], args[3]);
    default:
      return console.log(prefix.trimmed, ...args);
  }
}

/** The record of a call: its arguments under "0", "1", ... and the metadata, made whole at once. */
function recordOf(args: unknown[], meta: LogMeta): LogObject {
  switch (args.length) {
    case 0:
      return { _meta: meta };
    case 1:
      return { 0: args[0], _meta: meta };
    case 2:
      return { 0: args[0], 1: args[1], _meta: meta };
    case 3:
      return { 0: args[0], 1: args[1], 2: args[2], _meta: meta };
    case 4:
      return { 0: args[0], 1: args[1], 2: args[2], 3: args[3], _meta: meta };
    default: {
      const record: LogObject = { _meta: meta };
      for (let i = 0; i < args.length; i++) record[i] = args[i];
      return record;
    }
  }
}

class AppLoggerFacade {
  /** The root logger: minimum level info, no name. */
  readonly root = new Logger(undefined, DEFAULT_LOG_LEVEL);
  private readonly rootTransports: LogTransport[] = [];
  private readonly loggers = new Map<string, Logger>();

  /** The sub-logger for `name` (cut and padded to its display name), created on first use. */
  get(name: string): Logger {
    const displayName = loggerDisplayName(name);
    let logger = this.loggers.get(displayName);
    if (!logger) {
      logger = new Logger(displayName, this.root.level, this.rootTransports);
      this.loggers.set(displayName, logger);
    }
    return logger;
  }

  /** Adds an output to the root and every sub-logger; later sub-loggers take it over too. */
  attachTransport(transport: LogTransport): void {
    this.rootTransports.push(transport);
    this.root.attachTransport(transport);
    for (const logger of this.loggers.values()) logger.attachTransport(transport);
  }

  /** Sets the minimum level of the root and every sub-logger; gives its number. */
  setLogLevel(level: string = 'info'): number {
    const minLevel = this.toMinLevel(level);
    this.root.setMinLevel(minLevel);
    for (const logger of this.loggers.values()) logger.setMinLevel(minLevel);
    return minLevel;
  }

  /** The number of a level name; an unknown name is logged as an error and gives info (3). */
  toMinLevel(level: string): number {
    if ((LEVEL_NAMES as string[]).includes(level)) return LOG_LEVELS[level as LogLevelName];
    this.root.error(`Invalid log level ${level}`);
    return DEFAULT_LOG_LEVEL;
  }

  /** Starts a console timer, only while the level is debug or lower. */
  time(label: string): void {
    if (this.root.level <= LOG_LEVELS.debug) console.time(label);
  }

  timeEnd(label: string): void {
    if (this.root.level <= LOG_LEVELS.debug) console.timeEnd(label);
  }

  /** A readable text for anything thrown. */
  errorToText(value: unknown): string {
    if (value instanceof Error) return value.message;
    if (typeof value === 'string') return value;
    if (typeof value === 'object' && value !== null) {
      const record = value as Record<string, unknown>;
      for (const key of ['message', 'errorMessage', 'name', 'error']) {
        const field = record[key];
        if (field === undefined || field === null) continue;
        if (typeof field === 'string') return field;
        return typeof field === 'object' ? this.errorToText(field) : String(field);
      }
      return (value as { constructor?: { name?: string } }).constructor?.name ?? 'Object';
    }
    return `Unknown error: ${String(value)}`;
  }
}

export const AppLogger = new AppLoggerFacade();

// The engine's log lines ("ChangeHandler", "PersistenceService", ...) go through
// the sub-logger of their name, with its level and transports.
onEngineLog((line) => AppLogger.get(line.name)[line.level](line.message));
