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
  date: Date;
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
    const date = new Date();
    const levelName = UPPER_LEVEL_NAMES[level];
    const prefix = this.prefix(date, levelName);
    // console.log separates its arguments by a blank, which stands in for the prefix's last one.
    if (args.length === 0) console.log(prefix.full);
    else console.log(prefix.trimmed, ...args);

    // The metadata made whole at once (one shape for named loggers, one for the root).
    const meta: LogMeta =
      this.name === undefined
        ? { runtime: runtimeName(), date, logLevelId: levelId, logLevelName: levelName }
        : { runtime: runtimeName(), date, logLevelId: levelId, logLevelName: levelName, name: this.name };
    const logObject: LogObject = { _meta: meta };
    for (let i = 0; i < args.length; i++) logObject[i] = args[i];
    const transports = this.transports;
    for (let i = 0; i < transports.length; i++) transports[i](logObject);
  }

  private prefix(date: Date, levelName: string): { full: string; trimmed: string } {
    const second = Math.floor(date.getTime() / 1000);
    if (this.lastPrefix.second !== second || this.lastPrefix.levelName !== levelName) {
      const full = formatLogPrefix(date, levelName, this.name, true);
      this.lastPrefix = { second, levelName, full, trimmed: full.slice(0, -1) };
    }
    return this.lastPrefix;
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
