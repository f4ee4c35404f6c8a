// Engine errors that users see: a CoreError's message is a translation key
// beginning with "ZEL_CORE-ERROR-" and its details are the named values of the
// text. The engine raises them by class name; every class here is registered
// with the bridge, so an engine error arrives as an instance of the class of
// the same name, with `message` = the key and the engine's `details`.
import { EngineError, registerEngineError, type EngineErrorInfo } from './bridge';

export type CoreErrorDetails = Record<string, unknown>;

/** Anything that translates a key at once with named parameters (the app's translate service). */
export interface InstantTranslator {
  instant(key: string, params?: CoreErrorDetails): string;
}

export class CoreError extends EngineError {
  constructor(key: string, details: CoreErrorDetails = {}) {
    super('CoreError', key, details);
  }

  /** The key, a blank and the details as JSON in parentheses. */
  override toString(): string {
    return `${this.message} (${JSON.stringify(this.details)})`;
  }

  /** The translator's instant translation of the key with the details as parameters. */
  translatedMessage(translator: InstantTranslator): string {
    return translator.instant(this.message, this.details);
  }
}

export class InvalidTournamentStateError extends CoreError {
  constructor(state: string) {
    super('ZEL_CORE-ERROR-INVALID_TOURNAMENT_STATE', { state });
    this.name = 'InvalidTournamentStateError';
  }
}

export class LateCheckInNotPossibleError extends CoreError {
  constructor() {
    super('ZEL_CORE-ERROR-LATE_CHECK_IN_NOT_POSSIBLE', { message: 'Check-in is not possible anymore' });
    this.name = 'LateCheckInNotPossibleError';
  }
}

export class NotEnoughEntriesError extends CoreError {
  /** Takes `name` and `shortName` of the discipline. */
  constructor(discipline: { name?: string; shortName?: string }) {
    super('ZEL_CORE-ERROR-NOT_ENOUGH_ENTRIES', {
      disciplineName: discipline.name ?? '',
      disciplineShortName: discipline.shortName ?? '',
    });
    this.name = 'NotEnoughEntriesError';
  }
}

export class NoNewRoundPossibleError extends CoreError {
  constructor() {
    super('ZEL_CORE-ERROR-NO_NEW_ROUND_POSSIBLE', {});
    this.name = 'NoNewRoundPossibleError';
  }
}

export class InvalidPouleSizeError extends CoreError {
  constructor(pouleName: string, count: number) {
    super('ZEL_CORE-ERROR-INVALID_POULE_SIZE', { pouleName, count });
    this.name = 'InvalidPouleSizeError';
  }
}

export class InvalidPoulesEntryCountError extends CoreError {
  constructor(count: number) {
    super('ZEL_CORE-ERROR-INVALID_POULES_ENTRY_COUNT', { count });
    this.name = 'InvalidPoulesEntryCountError';
  }
}

/** A handle that names no live engine object (never created, or destroyed). */
export class UnknownHandleError extends EngineError {
  constructor(kind: string, handle: number) {
    super('UnknownHandleError', `Unknown ${kind} handle: ${handle}`, { kind, handle });
  }
}

/** A value outside a closed list. */
export class UnreachableCaseError extends Error {
  constructor(value: unknown) {
    super(`Unreachable case: ${JSON.stringify(value)}`);
    this.name = 'UnreachableCaseError';
  }
}

/** Throws InvalidTournamentStateError with the actual state unless it is one of the allowed ones. */
export function assertTournamentState(state: string, ...allowed: string[]): void {
  if (!allowed.includes(state)) throw new InvalidTournamentStateError(state);
}

// The engine's errors by class name. Each is rebuilt through its own constructor and then
// carries exactly the engine's message and details.
const rebuild =
  (make: (details: CoreErrorDetails) => Error) =>
  (info: EngineErrorInfo): Error => {
    const details = info.details ?? {};
    const error = make(details);
    error.message = info.message;
    if (error instanceof EngineError) Object.assign(error, { details });
    return error;
  };

const text = (value: unknown): string => (typeof value === 'string' ? value : String(value ?? ''));
const count = (value: unknown): number => (typeof value === 'number' ? value : Number(value ?? 0));

registerEngineError(
  'CoreError',
  rebuild(() => new CoreError('')),
);
registerEngineError(
  'InvalidTournamentStateError',
  rebuild((d) => new InvalidTournamentStateError(text(d['state']))),
);
registerEngineError(
  'LateCheckInNotPossibleError',
  rebuild(() => new LateCheckInNotPossibleError()),
);
registerEngineError(
  'NotEnoughEntriesError',
  rebuild(
    (d) => new NotEnoughEntriesError({ name: text(d['disciplineName']), shortName: text(d['disciplineShortName']) }),
  ),
);
registerEngineError(
  'NoNewRoundPossibleError',
  rebuild(() => new NoNewRoundPossibleError()),
);
registerEngineError(
  'InvalidPouleSizeError',
  rebuild((d) => new InvalidPouleSizeError(text(d['pouleName']), count(d['count']))),
);
registerEngineError(
  'InvalidPoulesEntryCountError',
  rebuild((d) => new InvalidPoulesEntryCountError(count(d['count']))),
);
registerEngineError(
  'UnknownHandleError',
  rebuild((d) => new UnknownHandleError(text(d['kind']), count(d['handle']))),
);
registerEngineError(
  'UnreachableCaseError',
  rebuild(() => new UnreachableCaseError(null)),
);
// A count beyond one of the engine's limits: JavaScript's own RangeError, carrying the
// engine's message and details.
registerEngineError('RangeError', (info) =>
  Object.assign(new RangeError(info.message), { details: info.details ?? {} }),
);
