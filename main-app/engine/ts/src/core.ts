// The tournament store and its engine objects, over the engine module's
// commands (declared in engine/src/bridge/store_commands.cpp): TournamentRepos,
// PersistenceService with its reader, changeHandler, writer and streams,
// TournamentReader, validateTransactionChain and the snapshot functions.
//
// The change handler's 100 ms batch timer runs here: the engine asks for it
// with "flushTimer" events and PersistenceService keeps one setTimeout per
// store, which calls persistence.timerFired when it runs out unrestarted.
import { engineCall, engineCommands, engineObjectCommands, onEngineEvent, type EngineCommandInfo } from './bridge';
import type { TournamentId } from './ids';
import { runLocked } from './lock';
import { engineTournamentStreams } from './streams-engine';
import type { TournamentReaderQueries } from './reader-queries';
import type {
  ActiveMatch,
  Court,
  CourtAssignment,
  Discipline,
  Entry,
  EntryFeePayment,
  EntryRelation,
  Group,
  Match,
  PreRegistration,
  Reannouncement,
  Round,
  Stage,
  Tournament,
} from './records';
import type { StandingsEntry } from './standings';
import type { TournamentStreams } from './streams';
import type { TournamentWriterOperations } from './writer-operations';

const chainCommands = engineCommands('chain', ['validateTransactionChain']);
const reposCommands = engineCommands('repos', [
  'create',
  'createFromDump',
  'destroy',
  'name',
  'getTournamentId',
  'clear',
  'setStreamsEnabled',
  'getStreamsEnabled',
  'notifyAllChanged',
  'dump',
  'loadFromDump',
]);
const snapshotCommands = engineCommands('snapshot', ['export']);
const changesCommands = engineCommands('changes', ['types']);
const transactionsCommands = engineCommands('transactions', ['names']);
const changeHandlerCommands = engineCommands('changeHandler', [
  'applyChange',
  'prepareTransaction',
  'createTransaction',
  'replayTransaction',
  'replayTransactions',
  'getNewTransactions',
  'getTransactionLog',
  'setTransactionState',
  'reset',
  'state',
]);
const persistenceCommands = engineCommands('persistence', [
  'create',
  'init',
  'prepareTransaction',
  'setStreamsEnabled',
  'getCurrentTransactionNumber',
  'loadTournament',
  'reloadFromDump',
  'dump',
  'createTransaction',
  'recalculateStandings',
  'setClockOffset',
  'timerFired',
]);

/** A plain tournament record as the engine stores it (field order kept). */
export interface EngineRecord {
  _id?: string;
  [field: string]: unknown;
}

export interface Change extends EngineRecord {
  change: string;
  transient?: boolean;
}

export interface Transaction {
  tournamentId: TournamentId;
  timestamp: number;
  changes: Change[];
  format: number;
  number: number;
  basedOn: string | null;
  name: string;
  internalId: string;
  _id: string;
  [field: string]: unknown;
}

export interface TournamentSnapshot {
  tournamentId: TournamentId;
  transactionNumber: number;
  transactionTimestamp: number;
  transactionInternalId: string;
  appVersion: string;
  formatVersion: number;
  sport: string;
  exportDate: string;
  tournaments: Tournament[];
  disciplines: Discipline[];
  stages: Stage[];
  groups: Group[];
  entries: Entry[];
  entryRelations: EntryRelation[];
  preRegistrations: PreRegistration[];
  rounds: Round[];
  matches: Match[];
  standings: StandingsEntry[];
  courts: Court[];
  courtAssignments: CourtAssignment[];
  activeMatches: ActiveMatch[];
  reannouncements: Reannouncement[];
  entryFeePayments: EntryFeePayment[];
}

export type TransactionChainErrorDetail =
  | 'BASE-TRANSACTION-NUMBER'
  | 'BASE-TRANSACTION-BASED-ON'
  | 'GAP-IN-TRANSACTION-NUMBERS'
  | 'TRANSACTION-BASED-ON-INVALID-TRANSACTION'
  | 'DUPLICATE-TRANSACTION-REFERENCE';

export interface TransactionChainError {
  tournamentId: TournamentId;
  errorDetail: TransactionChainErrorDetail;
  lastValidTransactionId: string | null;
  lastValidTransactionNumber: number | null;
}

export interface TransactionChainResult {
  isValid: boolean;
  error?: TransactionChainError;
}

/** The engine's clock: milliseconds since 1970. */
export interface EngineClock {
  now(): number;
}

export interface ChangeHandlerOptions {
  timestampGenerator?: EngineClock;
  manualMode?: boolean;
  transactionNumber?: number;
  transactionTimestamp?: number;
  internalId?: string;
}

/**
 * JSON has no undefined: a patch field set to undefined (which removes the field) travels as
 * {"$undefined": true}. Every own key is kept as it is, "__proto__" too (defined, not assigned,
 * so that it stays a field instead of becoming the copy's prototype).
 */
export function encodeUndefined(value: unknown): unknown {
  if (Array.isArray(value)) return value.map((item) => (item === undefined ? null : encodeUndefined(item)));
  if (value && typeof value === 'object') {
    const out: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(value))
      Object.defineProperty(out, key, {
        value: item === undefined ? { $undefined: true } : encodeUndefined(item),
        enumerable: true,
        writable: true,
        configurable: true,
      });
    return out;
  }
  return value;
}

/** The engine's change types, each once (a change record's `change`). */
export function changeTypes(): string[] {
  return changesCommands.types<string[]>();
}

/** Every name a transaction can carry (a transaction's `name`). */
export function transactionNames(): string[] {
  return transactionsCommands.names<string[]>();
}

/**
 * Sorts the list in place by number (the caller's own objects, equal numbers in their given
 * order) and checks that it forms one chain (numbers consecutive, each based on its predecessor,
 * no repeated internal id); `fullChain` also asks for number 0 without `basedOn` at the start.
 */
export function validateTransactionChain(
  transactions: Transaction[],
  options: { fullChain?: boolean } = {},
): TransactionChainResult {
  // Only the fields of the chain travel; the changes are not read.
  const links = transactions.map(({ tournamentId, number, basedOn, internalId, _id }) => ({
    tournamentId,
    number,
    basedOn,
    internalId,
    _id,
  }));
  const answer = chainCommands.validateTransactionChain<{ result: TransactionChainResult; order: number[] }>({
    transactions: links,
    fullChain: options.fullChain ?? true,
  });
  const given = transactions.slice();
  answer.order.forEach((from, to) => {
    transactions[to] = given[from];
  });
  return answer.result;
}

/** One tournament store in the engine; `destroy` frees it. */
export class TournamentRepos {
  private destroyed = false;

  constructor(tournamentId: TournamentId, streamsEnabled = true, handle?: number) {
    this.handle = handle ?? reposCommands.create<number>({ tournamentId, streamsEnabled });
  }

  readonly handle: number;

  /** A new store filled from a snapshot. */
  static createFromDump(snapshot: TournamentSnapshot, streamsEnabled = true): TournamentRepos {
    const handle = reposCommands.createFromDump<number>({ snapshot, streamsEnabled });
    return new TournamentRepos(snapshot.tournamentId, streamsEnabled, handle);
  }

  get name(): string {
    return this.call<string>('name');
  }
  getTournamentId(): TournamentId | null {
    return this.call<TournamentId | null>('getTournamentId');
  }
  clear(): void {
    this.call('clear');
  }
  setStreamsEnabled(enabled: boolean): void {
    this.call('setStreamsEnabled', { enabled });
  }
  getStreamsEnabled(): boolean {
    return this.call<boolean>('getStreamsEnabled');
  }
  notifyAllChanged(): void {
    this.call('notifyAllChanged');
  }
  dump(
    appVersion: string,
    sport: string,
    transactionNumber = -1,
    transactionTimestamp = -1,
    transactionInternalId = '',
  ): TournamentSnapshot {
    return this.call('dump', { appVersion, sport, transactionNumber, transactionTimestamp, transactionInternalId });
  }
  loadFromDump(snapshot: TournamentSnapshot): void {
    this.call('loadFromDump', { snapshot });
  }
  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    reposCommands.destroy({ store: this.handle });
  }

  private call<T = unknown>(method: keyof typeof reposCommands, args: object = {}): T {
    return reposCommands[method]<T>({ store: this.handle, ...args });
  }
}

/** Exports the store's snapshot at the given chain position. */
export function exportSnapshot(
  store: TournamentRepos,
  appVersion: string,
  sport: string,
  tournamentId: TournamentId,
  transactionNumber: number,
  transactionTimestamp: number,
  transactionInternalId: string,
): TournamentSnapshot {
  return snapshotCommands.export({
    store: store.handle,
    appVersion,
    sport,
    tournamentId,
    transactionNumber,
    transactionTimestamp,
    transactionInternalId,
  });
}

export const createFromDump = TournamentRepos.createFromDump;

export function loadFromDump(store: TournamentRepos, snapshot: TournamentSnapshot): void {
  store.loadFromDump(snapshot);
}

/** A store as the reader and writer address it. */
export interface StoreHandle {
  readonly handle: number;
}

// The clock of each reader and writer object (kept off the objects, so their only members are
// the store and the queries or operations).
const clocks = new WeakMap<object, { store: StoreHandle; clock?: () => number | undefined }>();

// Installs, once, one ordinary prototype method per declared command `<prefix>.<method>`:
// positional values are sent by the declaration's argument names; a value left undefined is not
// sent.
const bound = new WeakSet<object>();
function bindDeclared(
  prototype: object,
  declarations: () => EngineCommandInfo[],
  answer: 'at once' | 'as a promise',
): void {
  if (bound.has(prototype)) return;
  bound.add(prototype);
  for (const declaration of declarations()) {
    const name = declaration.name.slice(declaration.name.indexOf('.') + 1);
    const argNames = (declaration.args ?? []).map((arg) => arg.name);
    const command = declaration.name;
    const run = function (this: object, ...values: unknown[]) {
      const target = clocks.get(this);
      if (!target) throw new TypeError(`${command} called on an object that is not a ${command.split('.')[0]}`);
      const args: Record<string, unknown> = {};
      argNames.forEach((argName, i) => {
        if (values[i] !== undefined) args[argName] = values[i];
      });
      return engineCall(command, {
        store: target.store.handle,
        ...(encodeUndefined(args) as object),
        ...nowArg(target.clock),
      });
    };
    // A writer operation applies its changes before it returns; its promise carries the answer or the error.
    const promised = function (this: object, ...values: unknown[]) {
      try {
        return Promise.resolve(run.apply(this, values));
      } catch (error) {
        return Promise.reject(error);
      }
    };
    Object.defineProperty(prototype, name, {
      configurable: true,
      writable: true,
      enumerable: false,
      value: answer === 'at once' ? run : promised,
    });
  }
}

const readerDeclarations = engineObjectCommands('reader');
const writerDeclarations = engineObjectCommands('writer');

/** Every synchronous query about one store (see the engine's reader for the answers). */
export interface TournamentReader extends TournamentReaderQueries {}
// eslint-disable-next-line @typescript-eslint/no-unsafe-declaration-merging -- the interface declares the methods the prototype gets from the engine's command list
export class TournamentReader {
  constructor(
    readonly store: StoreHandle,
    clock?: () => number | undefined,
  ) {
    bindDeclared(TournamentReader.prototype, readerDeclarations, 'at once');
    clocks.set(this, { store, clock });
  }
}

/**
 * Turns the managers' requests into change records: every operation checks its ids first and
 * applies its changes before it returns; it answers with a promise (errors as rejections).
 */
export interface TournamentWriter extends TournamentWriterOperations {}
// eslint-disable-next-line @typescript-eslint/no-unsafe-declaration-merging -- the interface declares the methods the prototype gets from the engine's command list
export class TournamentWriter {
  constructor(
    readonly store: StoreHandle,
    clock?: () => number | undefined,
  ) {
    bindDeclared(TournamentWriter.prototype, writerDeclarations, 'as a promise');
    clocks.set(this, { store, clock });
  }
}

function nowArg(clock?: () => number | undefined): { now?: number } {
  const now = clock?.();
  return now === undefined ? {} : { now };
}

export interface ReplayOptions {
  /** Apply and report a transaction out of sequence, skip a change that fails. */
  force?: boolean;
  /** Emit the replayed transaction on the transaction stream (default true). */
  emit?: boolean;
  /** Close the pending batch of local changes first, under the same lock. */
  flushPending?: boolean;
}

/** Applies, batches and replays the change records of one store. */
export class ChangeHandler {
  constructor(
    private readonly store: TournamentRepos,
    private readonly clock?: () => number | undefined,
  ) {}

  applyChange(change: Change, log = true): void {
    this.call('applyChange', { change: encodeUndefined(change), log });
  }
  prepareTransaction(name: string): void {
    this.call('prepareTransaction', { name });
  }
  createTransaction(): Transaction | undefined {
    return this.call<Transaction | null>('createTransaction') ?? undefined;
  }
  /**
   * Replays an incoming transaction under the tournament lock of its tournament
   * (time-out 5,000 ms), so it never interleaves with a manager operation.
   * With `flushPending` the batch of local changes still waiting for its timer is
   * closed into a transaction first, in the same locked step, so local changes
   * are never logged after an incoming transaction applied after them.
   * Resolves true when applied, false when skipped.
   */
  replayTransaction(transaction: Transaction, options: ReplayOptions = {}): Promise<boolean> {
    const { flushPending, ...replayOptions } = options;
    return runLocked(transaction.tournamentId, () => {
      if (flushPending) this.createTransaction();
      return this.call<boolean>('replayTransaction', { transaction, ...replayOptions });
    });
  }
  /**
   * Replays the list in order under the lock as above, each run of one tournament's transactions
   * in one step: the standings they change are recalculated once, after the run's last, and the
   * streams answer once for the run. A transaction that fails stops the list; those before it stay.
   */
  async replayTransactions(transactions: Transaction[], options: ReplayOptions = {}): Promise<void> {
    const { flushPending, ...replayOptions } = options;
    for (let start = 0; start < transactions.length;) {
      const tournamentId = transactions[start].tournamentId;
      let end = start + 1;
      while (end < transactions.length && transactions[end].tournamentId === tournamentId) end++;
      const run = transactions.slice(start, end);
      await runLocked(tournamentId, () => {
        if (flushPending) this.createTransaction();
        this.call('replayTransactions', { transactions: run, ...replayOptions });
      });
      start = end;
    }
  }
  getNewTransactions(options: { clear?: boolean } = {}): Transaction[] {
    return this.call<Transaction[]>('getNewTransactions', options);
  }
  getTransactionLog(): Transaction[] {
    return this.call<Transaction[]>('getTransactionLog');
  }
  setTransactionState(number: number, timestamp: number, internalId?: string): void {
    this.call('setTransactionState', { number, timestamp, internalId });
  }
  reset(): void {
    this.call('reset');
  }
  get lastTransactionNumber(): number {
    return this.state().lastTransactionNumber;
  }
  get lastTransactionTimestamp(): number {
    return this.state().lastTransactionTimestamp;
  }
  get lastInternalId(): string | undefined {
    return this.state().lastInternalId ?? undefined;
  }

  private state() {
    return this.call<{
      lastTransactionNumber: number;
      lastTransactionTimestamp: number;
      lastInternalId: string | null;
    }>('state');
  }
  private call<T = unknown>(method: keyof typeof changeHandlerCommands, args: object = {}): T {
    const now = this.clock?.();
    return changeHandlerCommands[method]<T>({
      store: this.store.handle,
      ...args,
      ...(now === undefined ? {} : { now }),
    });
  }
}

interface FlushTimerEvent {
  type: 'flushTimer';
  store: number;
  action: 'schedule' | 'cancel';
  delayMs?: number;
}

const isFlushTimer = (event: unknown, store: number): event is FlushTimerEvent =>
  typeof event === 'object' &&
  event !== null &&
  (event as FlushTimerEvent).type === 'flushTimer' &&
  (event as FlushTimerEvent).store === store;

/** One engine instance over one store: reader, streams, change handler and writer. */
export class PersistenceService {
  readonly reader: TournamentReader;
  readonly writer: TournamentWriter;
  readonly changeHandler: ChangeHandler;
  readonly streams: TournamentStreams;
  /** The clock given at construction (absent: the system clock); every transaction is stamped by it. */
  readonly timestampGenerator: EngineClock | undefined;
  private readonly clock: (() => number | undefined) | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly stopTimerEvents: () => void;

  constructor(
    readonly store: TournamentRepos,
    options: ChangeHandlerOptions = {},
  ) {
    const { timestampGenerator, ...handlerOptions } = options;
    const clock = timestampGenerator ? () => timestampGenerator.now() : undefined;
    this.timestampGenerator = timestampGenerator;
    this.clock = clock;
    // Timer requests may come with the answer of persistence.create itself.
    this.stopTimerEvents = onEngineEvent((event) => {
      if (!isFlushTimer(event, store.handle)) return;
      if (this.timer !== undefined) clearTimeout(this.timer);
      this.timer = undefined;
      if (event.action === 'schedule') {
        this.timer = setTimeout(() => {
          this.timer = undefined;
          persistenceCommands.timerFired({ store: store.handle, ...nowArg(clock) });
        }, event.delayMs ?? 100);
      }
    });
    persistenceCommands.create({ store: store.handle, options: handlerOptions });
    this.reader = new TournamentReader(store, clock);
    this.writer = new TournamentWriter(store, clock);
    this.changeHandler = new ChangeHandler(store, clock);
    this.streams = engineTournamentStreams(store.handle, this.reader);
  }

  init(): void {
    this.call('init');
  }
  prepareTransaction(name: string): void {
    this.call('prepareTransaction', { name });
  }
  setStreamsEnabled(enabled: boolean): void {
    this.call('setStreamsEnabled', { enabled });
  }
  getCurrentTransactionNumber(): number {
    return this.call<number>('getCurrentTransactionNumber');
  }
  loadTournament(transactions: Transaction[], force = false): void {
    this.call('loadTournament', { transactions, force });
  }
  reloadFromDump(snapshot: TournamentSnapshot): void {
    this.call('reloadFromDump', { snapshot });
  }
  dump(appVersion: string, sport: string): TournamentSnapshot {
    return this.call('dump', { appVersion, sport });
  }
  /** Flushes and hands out (and forgets) every new transaction. */
  createTransaction(): Transaction[] {
    return this.call<Transaction[]>('createTransaction');
  }
  recalculateStandings(): void {
    this.call('recalculateStandings');
  }
  /** Stops the batch timer and the streams; the store itself is destroyed by its owner. */
  destroy(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
    this.stopTimerEvents();
    this.streams.destroy();
  }

  private call<T = unknown>(method: keyof typeof persistenceCommands, args: object = {}): T {
    return persistenceCommands[method]<T>({ store: this.store.handle, ...args, ...nowArg(this.clock) });
  }
}
