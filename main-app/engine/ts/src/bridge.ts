// The one call convention between the web app and the engine module: a command
// name and a JSON argument object go in; a JSON envelope comes back carrying the
// result or the error, plus the events and log lines the command produced.

export interface EngineModule {
  call(name: string, argsJson: string): string;
  /** The same command with its arguments as `argsLength` UTF-8 bytes at `argsAt` in the module's memory. */
  callUtf8?(name: string, argsAt: number, argsLength: number): string;
  _malloc?(bytes: number): number;
  _free?(at: number): void;
  HEAPU8?: Uint8Array;
}

/** Loads the compiled engine module (its JavaScript glue plus the `.wasm`). */
export type EngineModuleFactory = (options: Record<string, unknown>) => Promise<EngineModule>;

export interface EngineLoadOptions {
  /** The module's bytes; used under Node, where nothing is fetched. */
  wasmBinary?: ArrayBuffer | Uint8Array;
  /** Where the browser fetches the `.wasm` from. */
  wasmUrl?: string;
}

export interface EngineErrorInfo {
  name: string;
  message: string;
  details?: Record<string, unknown>;
}

export interface EngineLogLine {
  level: 'silly' | 'trace' | 'debug' | 'info' | 'warn' | 'error' | 'fatal';
  name: string;
  message: string;
}

interface Envelope {
  ok?: unknown;
  error?: EngineErrorInfo;
  events: unknown[];
  logs: EngineLogLine[];
}

/** An engine error that has no JavaScript class of its own. */
export class EngineError extends Error {
  constructor(
    name: string,
    message: string,
    readonly details: Record<string, unknown> = {},
  ) {
    super(message);
    this.name = name;
  }
}

type ErrorFactory = (info: EngineErrorInfo) => Error;

const errorFactories = new Map<string, ErrorFactory>();
const eventListeners = new Set<(event: unknown) => void>();
const batchListeners = new Set<(events: readonly unknown[]) => void>();
const logListeners = new Set<(line: EngineLogLine) => void>();

let engine: EngineModule | undefined;
let loading: Promise<void> | undefined;

/** Errors named `name` by the engine are raised through `factory` (for example CoreError subclasses). */
export function registerEngineError(name: string, factory: ErrorFactory): void {
  errorFactories.set(name, factory);
}

/** Loads the module once; later calls wait for the first load. */
export function loadEngine(factory: EngineModuleFactory, options: EngineLoadOptions = {}): Promise<void> {
  if (!loading) {
    const moduleOptions: Record<string, unknown> = {};
    if (options.wasmBinary) moduleOptions['wasmBinary'] = options.wasmBinary;
    if (options.wasmUrl) {
      const url = options.wasmUrl;
      moduleOptions['locateFile'] = (file: string) => (file.endsWith('.wasm') ? url : file);
    }
    loading = factory(moduleOptions).then((module) => {
      engine = module;
    });
    loading.catch(() => {
      loading = undefined;
    });
  }
  return loading;
}

export function isEngineLoaded(): boolean {
  return engine !== undefined;
}

/** The size of the module's linear memory in bytes (it never shrinks); undefined before loading. */
export function engineMemoryBytes(): number | undefined {
  return (engine as { HEAP8?: Int8Array } | undefined)?.HEAP8?.byteLength;
}

/**
 * The engine module threw instead of answering (a WebAssembly.Exception or a
 * runtime error of the module itself); `cause` is what it threw.
 */
export class EngineModuleError extends Error {
  constructor(
    readonly command: string,
    cause: unknown,
  ) {
    super(`The engine module failed in ${command}: ${describeFailure(cause)}`, { cause });
    this.name = 'EngineModuleError';
  }
}

function describeFailure(cause: unknown): string {
  const wasm = (globalThis as { WebAssembly?: { Exception?: abstract new (...args: never[]) => unknown } }).WebAssembly;
  if (wasm?.Exception && cause instanceof wasm.Exception) return 'WebAssembly.Exception';
  if (cause instanceof Error) return cause.message ? `${cause.name}: ${cause.message}` : cause.name;
  return String(cause);
}

/** Calls an engine command synchronously; the engine must have been loaded. */
export function engineCall<T = unknown>(name: string, args: object = {}): T {
  if (!engine) throw new Error('The engine module is not loaded');
  return callEngineModule<T>(engine, name, args);
}

/**
 * One command on a given module: what engineCall does once the module is
 * loaded. Whatever the module throws arrives as an EngineModuleError.
 */
export function callEngineModule<T = unknown>(module: EngineModule, name: string, args: object = {}): T {
  const argsJson = JSON.stringify(args);
  let text: string;
  try {
    text = callWithText(module, name, argsJson);
  } catch (failure) {
    throw new EngineModuleError(name, failure);
  }
  const envelope = JSON.parse(text) as Envelope;
  for (const line of envelope.logs) for (const listener of logListeners) listener(line);
  try {
    for (const event of envelope.events) for (const listener of eventListeners) listener(event);
  } finally {
    if (envelope.events.length) for (const listener of batchListeners) listener(envelope.events);
  }
  if (envelope.error) {
    const factory = errorFactories.get(envelope.error.name);
    if (factory) throw factory(envelope.error);
    throw new EngineError(envelope.error.name, envelope.error.message, envelope.error.details ?? {});
  }
  return envelope.ok as T;
}

const utf8 = new TextEncoder();
/** Arguments shorter than this go as a string: the buffer's round trip costs more than it saves. */
const BYTES_FROM = 4096;

/**
 * Hands the argument text to the module: a long one encoded straight into module memory (no
 * string conversion inside the module's glue), a short one or one the module has no room for as
 * a string.
 */
function callWithText(module: EngineModule, name: string, argsJson: string): string {
  if (argsJson.length < BYTES_FROM || !module.callUtf8 || !module._malloc || !module._free) {
    return module.call(name, argsJson);
  }
  // Mostly ASCII: an eighth more than the length holds nearly every text; UTF-8 takes at most three
  // bytes per UTF-16 unit, the second try's room.
  for (const capacity of [argsJson.length + (argsJson.length >> 3) + 16, argsJson.length * 3]) {
    const at = module._malloc(capacity);
    if (!at) break;
    try {
      // Read after the allocation: a grown memory has a new buffer.
      const { read, written } = utf8.encodeInto(argsJson, module.HEAPU8!.subarray(at, at + capacity));
      if (read === argsJson.length) return module.callUtf8(name, at, written);
    } finally {
      module._free(at);
    }
  }
  return module.call(name, argsJson);
}

// Every engine command the facade reaches, once per facade entry that reaches it.
const facadeEntries: string[] = [];

/**
 * Declares the facade's entry for the engine command `name` (each command has exactly one) and
 * gives the function that calls it.
 */
export function engineCommand(name: string): <T = unknown>(args?: object) => T {
  facadeEntries.push(name);
  return <T>(args: object = {}) => engineCall<T>(name, args);
}

/** Declares the entries `<prefix>.<method>` of one engine object; gives their callers by method. */
export function engineCommands<const Methods extends readonly string[]>(
  prefix: string,
  methods: Methods,
): { [M in Methods[number]]: <T = unknown>(args?: object) => T } {
  const callers: Record<string, <T>(args?: object) => T> = {};
  for (const method of methods) {
    const name = `${prefix}.${method}`;
    facadeEntries.push(name);
    callers[method] = <T>(args: object = {}) => engineCall<T>(name, args);
  }
  return callers as { [M in Methods[number]]: <T = unknown>(args?: object) => T };
}

// Engine objects whose facade class takes its methods from the engine's declarations: every
// command `<prefix>.<method>` (but the ones named in `except`) is one method of the class.
const objectEntries: Array<{ prefix: string; except: readonly string[] }> = [];

/**
 * Declares the facade class of the engine object `prefix`: one method per declared command
 * `<prefix>.<method>` but the ones in `except` (declared elsewhere). Gives those declarations.
 */
export function engineObjectCommands(prefix: string, except: readonly string[] = []): () => EngineCommandInfo[] {
  objectEntries.push({ prefix, except });
  let declared: EngineCommandInfo[] | undefined;
  return () =>
    (declared ??= engineCommandList().filter(
      (command) => command.name.startsWith(`${prefix}.`) && !except.includes(command.name.slice(prefix.length + 1)),
    ));
}

/** The engine commands the facade reaches, each as often as the facade declares it. */
export function facadeEngineCommands(): readonly string[] {
  const objects = objectEntries.flatMap(({ prefix, except }) =>
    engineCommandList()
      .map((command) => command.name)
      .filter((name) => name.startsWith(`${prefix}.`) && !except.includes(name.slice(prefix.length + 1))),
  );
  return [...facadeEntries, ...objects];
}

/** One argument of an engine command as the engine declares it. */
export interface EngineCommandArgument {
  name: string;
  type: 'text' | 'int' | 'number' | 'bool' | 'ids' | 'list' | 'record' | 'json';
  optional: boolean;
}

export interface EngineCommandInfo {
  name: string;
  /** The declared arguments, in order (absent for a command that reads its arguments itself). */
  args?: EngineCommandArgument[];
  /** The declared result type. */
  result?: string;
}

const listCommands = engineCommand('bridge.commands');

/** The engine's command list, by name. */
export function engineCommandList(): EngineCommandInfo[] {
  return listCommands<EngineCommandInfo[]>();
}

/** Subscribes to events the engine emits (store notifications and the like). */
export function onEngineEvent(listener: (event: unknown) => void): () => void {
  eventListeners.add(listener);
  return () => eventListeners.delete(listener);
}

/**
 * Subscribes to the events of each engine command at once, after every `onEngineEvent`
 * listener has heard them one by one: a command's notifications come as one list.
 */
export function onEngineEvents(listener: (events: readonly unknown[]) => void): () => void {
  batchListeners.add(listener);
  return () => batchListeners.delete(listener);
}

/** Subscribes to the engine's own log lines. */
export function onEngineLog(listener: (line: EngineLogLine) => void): () => void {
  logListeners.add(listener);
  return () => logListeners.delete(listener);
}
