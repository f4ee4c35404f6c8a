// The one call convention between the web app and the engine module: a command
// name and a JSON argument object go in; a JSON envelope comes back carrying the
// result or the error, plus the events and log lines the command produced.

export interface EngineModule {
  call(name: string, argsJson: string): string;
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
    text = module.call(name, argsJson);
  } catch (failure) {
    throw new EngineModuleError(name, failure);
  }
  const envelope = JSON.parse(text) as Envelope;
  for (const line of envelope.logs) for (const listener of logListeners) listener(line);
  for (const event of envelope.events) for (const listener of eventListeners) listener(event);
  if (envelope.error) {
    const factory = errorFactories.get(envelope.error.name);
    if (factory) throw factory(envelope.error);
    throw new EngineError(envelope.error.name, envelope.error.message, envelope.error.details ?? {});
  }
  return envelope.ok as T;
}

/** Subscribes to events the engine emits (store notifications and the like). */
export function onEngineEvent(listener: (event: unknown) => void): () => void {
  eventListeners.add(listener);
  return () => eventListeners.delete(listener);
}

/** Subscribes to the engine's own log lines. */
export function onEngineLog(listener: (line: EngineLogLine) => void): () => void {
  logListeners.add(listener);
  return () => logListeners.delete(listener);
}
