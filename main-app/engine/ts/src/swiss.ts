// Swiss pairing: the draw history, the exact matching search, dutch score
// groups, the pairing and its pre-draw, the swiss mode and its debug data.
// Every answer comes from the engine; functions passed in (allowed pairs,
// scores, accept) are evaluated here and their values handed to the engine.
import { engineCommands, engineCommand } from './bridge';
import type { TournamentReader } from './core';
import type {
  DisciplineEntryType,
  DrawRound,
  DrawRounds,
  MatchSides,
  ModeConfig,
  RoundName,
  TournamentModeId,
  WinnerMatrix,
} from './modes';

const drawHistoryCommands = engineCommands('drawHistory', ['build']);
const swissPairingCommands = engineCommands('swissPairing', [
  'firstRound',
  'calculateSwissSystem',
  'completeMatching',
  'probeForcedBye',
  'searchWithByePreference',
  'createByeOrders',
  'improveStandingsCloseness',
  'isCompleteRound',
  'getEntriesWithNoByes',
  'sortMatchesByStandings',
  'buildGraph',
  'matchingCounters',
]);
const swissPreDrawCommands = engineCommands('swissPreDraw', [
  'getLastAndCurrentRound',
  'roundComplete',
  'getFreeEntries',
  'getPlayingMatches',
  'isRoundCompletable',
  'getBestMatch',
  'predrawMatch',
  'getMissingEntriesForCurrentRound',
]);
const drawModeCommands = engineCommands('drawMode', [
  'create',
  'destroy',
  'getConfig',
  'generateRoundName',
  'lateCheckInEnabled',
  'createLateCheckInMeta',
  'lateCheckIn',
  'preDrawMatches',
  'partialRoundIndex',
  'isCheckInValid',
  'filterStandings',
  'initializeFromSeed',
  'newRound',
]);
const swissDebugReaderCommands = engineCommands('swissDebugReader', [
  'getSwissFairnessRounds',
  'getContext',
  'getSwissSigmaData',
]);
const swissModeCommands = engineCommands('swissMode', ['resolveStyle', 'drawsWithLookahead']);
const findMatchingCommand = engineCommand('findMatching');
const dutchScoreGroupsCommand = engineCommand('dutchScoreGroups');
const dutchDeviationCommand = engineCommand('dutchDeviation');

// ---- exchange types -------------------------------------------------------------

/** Single matches drawn before a round is complete, for the round `roundIndex`. */
export interface PreDrawResult {
  matches: MatchSides[];
  roundIndex: number;
}

/** Entry id to {bucketAssignments} from the standings rows. */
export type EntryMetaMap = Record<string, { bucketAssignments?: Array<{ categoryId: string; bucketId: string }> }>;

/** Mode options: the stage's options overlaid with the group's. */
export type DrawOptions = Record<string, unknown>;

export type PairingStyle = 'monrad' | 'dutch';

// ---- callbacks -------------------------------------------------------------------

type FacadeCallback = (kind: string, payload: string) => boolean;

/**
 * Runs one engine command that calls back into a function of ours. An error
 * thrown by the function ends the command and is raised here unchanged.
 * The function must not call the engine itself.
 */
function withCallback<T>(callback: FacadeCallback, run: () => T): T {
  const scope = globalThis as { zelDrawCallback?: FacadeCallback };
  const previous = scope.zelDrawCallback;
  let failure: { error: unknown } | undefined;
  scope.zelDrawCallback = (kind, payload) => {
    try {
      return callback(kind, payload);
    } catch (error) {
      failure = { error };
      throw error;
    }
  };
  try {
    return run();
  } catch (error) {
    if (failure) throw failure.error;
    throw error;
  } finally {
    scope.zelDrawCallback = previous;
  }
}

// ---- draw history ------------------------------------------------------------------

/** Symmetric counts per pair of ids; pairs without a count are left out. */
export type PairCounts = Record<string, Record<string, number>>;

export interface EntryStats {
  firstRound: number;
  numMatches: number;
  byeCount: number;
  lastBye: number;
  consecutiveMatches: number;
}

export interface DrawHistoryData {
  againstMatrix: PairCounts;
  withMatrix: PairCounts;
  points: Record<string, number>;
  entryStats: Record<string, EntryStats>;
}

/** Who met whom, who partnered whom, points and bye statistics over earlier rounds. */
export class DrawHistory implements DrawHistoryData {
  readonly againstMatrix: PairCounts;
  readonly withMatrix: PairCounts;
  readonly points: Record<string, number>;
  readonly entryStats: Record<string, EntryStats>;

  constructor(
    readonly entryIds: readonly string[],
    readonly rounds: DrawRounds = [],
    readonly winners: WinnerMatrix = [],
    readonly playersPerTeam = 1,
  ) {
    const data = drawHistoryCommands.build<DrawHistoryData>(this.toArgs());
    this.againstMatrix = data.againstMatrix;
    this.withMatrix = data.withMatrix;
    this.points = data.points;
    this.entryStats = data.entryStats;
  }

  /** How often two ids met as opponents. */
  against(a: string, b: string): number {
    return this.againstMatrix[a]?.[b] ?? 0;
  }
  /** How often two ids played as partners. */
  partnered(a: string, b: string): number {
    return this.withMatrix[a]?.[b] ?? 0;
  }
  pointsOf(id: string): number {
    return this.points[id] ?? 0;
  }

  /** What the engine rebuilds the history from. */
  toArgs(): { entries: string[]; rounds: DrawRounds; winners: WinnerMatrix; playersPerTeam: number } {
    return {
      entries: [...this.entryIds],
      rounds: this.rounds,
      winners: this.winners,
      playersPerTeam: this.playersPerTeam,
    };
  }
}

// ---- matching search -------------------------------------------------------------------

export interface FindMatchingOptions<T> {
  /** Step cap of the search (default 200000). */
  maxSteps?: number;
  /** For an odd count: the entries that may take the bye. */
  byeCandidates?: readonly T[];
  /** With bye candidates none of which is present: answer "infeasible" instead of any bye. */
  strictBye?: boolean;
  /** Order in which partners are tried, lower first. */
  partnerScore?: (a: T, b: T) => number;
  /** Must approve a complete matching, else the search backtracks. */
  accept?: (pairs: Array<[T, T]>, bye: T | null) => boolean;
}

export interface Matching<T> {
  matching: Array<[T, T]>;
  bye: T | null;
}

export type MatchingResult<T> = Matching<T> | 'infeasible' | 'cap-exceeded';

interface IndexMatching {
  matching: Array<[number, number]>;
  bye: number | null;
}

/**
 * A perfect matching of the entries under `allowed`, with exactly one bye for
 * an odd count, or why there is none.
 */
export function findMatching<T>(
  entries: readonly T[],
  allowed: (a: T, b: T) => boolean,
  options: FindMatchingOptions<T> = {},
): MatchingResult<T> {
  const n = entries.length;
  const rows: number[][] = [];
  const scores: number[][] = [];
  for (let i = 0; i < n; ++i) {
    const row: number[] = [];
    const scoreRow: number[] = [];
    for (let j = 0; j < n; ++j) {
      if (j === i || !allowed(entries[i], entries[j])) continue;
      row.push(j);
      if (options.partnerScore) scoreRow.push(options.partnerScore(entries[i], entries[j]));
    }
    rows.push(row);
    scores.push(scoreRow);
  }
  const args: Record<string, unknown> = { count: n, allowed: rows };
  if (options.partnerScore) args['scores'] = scores;
  if (options.maxSteps !== undefined) args['maxSteps'] = options.maxSteps;
  if (options.strictBye) args['strictBye'] = true;
  if (options.byeCandidates) {
    const candidates = new Set(options.byeCandidates);
    args['byeCandidates'] = entries.flatMap((e, i) => (candidates.has(e) ? [i] : []));
  }
  const toEntries = (pairs: Array<[number, number]>): Array<[T, T]> => pairs.map(([a, b]) => [entries[a], entries[b]]);
  const call = () => findMatchingCommand<IndexMatching | 'infeasible' | 'cap-exceeded'>(args);
  let answer: IndexMatching | 'infeasible' | 'cap-exceeded';
  if (options.accept) {
    const accept = options.accept;
    args['accept'] = true;
    answer = withCallback((_kind, payload) => {
      const { pairs, bye } = JSON.parse(payload) as { pairs: Array<[number, number]>; bye: number | null };
      return accept(toEntries(pairs), bye === null ? null : entries[bye]);
    }, call);
  } else {
    answer = call();
  }
  if (typeof answer === 'string') return answer;
  return { matching: toEntries(answer.matching), bye: answer.bye === null ? null : entries[answer.bye] };
}

// ---- dutch score groups ------------------------------------------------------------------

export interface DutchPlace {
  blockIndex: number;
  rankInBlock: number;
  blockSize: number;
  position: number;
}

/** The place of every pooled entry in its score group, and the pool size. */
export interface DutchModel<T> {
  places: Map<T, DutchPlace>;
  poolSize: number;
}

/** Blocks of equal half-points (best first); an odd block takes the first entry of the next. */
export function dutchScoreGroups<T>(
  pool: readonly T[],
  halfPoints: (entry: T) => number,
  position: (entry: T) => number,
): DutchModel<T> {
  const answer = dutchScoreGroupsCommand<{ places: Array<DutchPlace | null>; poolSize: number }>({
    halfPoints: pool.map(halfPoints),
    position: pool.map(position),
  });
  const places = new Map<T, DutchPlace>();
  answer.places.forEach((place, i) => {
    if (place) places.set(pool[i], place);
  });
  return { places, poolSize: answer.poolSize };
}

/**
 * Distance of a pair from the ideal dutch pairing; an entry outside the pool
 * throws "dutchDev: entry is not part of the model pool".
 */
export function dutchDeviation<T>(model: DutchModel<T>, a: T, b: T): number {
  const keys = [...model.places.keys()];
  return dutchDeviationCommand<number>({
    places: [...model.places.values()],
    poolSize: model.poolSize,
    a: keys.indexOf(a),
    b: keys.indexOf(b),
  });
}

// ---- swiss pairing --------------------------------------------------------------------------

export interface SwissPairingOptions {
  style?: PairingStyle;
  /** All entries of the group: enables the lookahead over the following round. */
  allEntries?: readonly string[];
}

/** Entries in rank order with the rounds so far: what the searches of one pass work on. */
export interface SwissContextInput {
  entries: readonly string[];
  rounds?: DrawRounds;
  winners?: WinnerMatrix;
  style?: PairingStyle;
}

export interface SwissMatching {
  matching: Array<[string, string]>;
  bye: string | null;
}

export type SwissMatchingResult = SwissMatching | 'infeasible' | 'cap-exceeded';

/** An entry of the debug views: its id, or its id and name. */
export type DebugEntry = string | { id: string; name?: string };

export interface PairingGraphNode {
  id: string;
  label: string;
  x: number;
  y: number;
  size: number;
  color: string;
}

export interface PairingGraphEdge {
  id: string;
  source: string;
  target: string;
  label: string;
  color: string;
  size: number;
}

export interface PairingGraph {
  nodes: PairingGraphNode[];
  edges: PairingGraphEdge[];
}

const contextArgs = (context: SwissContextInput) => ({
  entries: [...context.entries],
  rounds: context.rounds ?? [],
  winners: context.winners ?? [],
  style: context.style ?? 'monrad',
});

const pairingOptions = (options: SwissPairingOptions) => ({
  ...(options.style ? { style: options.style } : {}),
  ...(options.allEntries ? { allEntries: [...options.allEntries] } : {}),
});

export class SwissPairing {
  static readonly MAX_BYE_PREFERENCE_ATTEMPTS = 8;
  static readonly BYE_PREFERENCE_MAX_STEPS = 20000;
  static readonly MAX_CLOSENESS_SWEEPS = 50;

  /** dutch: position i against m + i; monrad: 2i against 2i + 1; an odd last entry gets the bye. */
  static firstRound(entries: readonly string[], style: PairingStyle = 'monrad'): DrawRound {
    return swissPairingCommands.firstRound<DrawRound>({ entries: [...entries], style });
  }

  /** One round, matches ordered by standings; empty when no rematch-free pairing exists. */
  static calculateSwissSystem(
    entries: readonly string[],
    previousRounds: DrawRounds,
    winners: WinnerMatrix,
    options: SwissPairingOptions = {},
  ): DrawRound {
    return swissPairingCommands.calculateSwissSystem<DrawRound>({
      entries: [...entries],
      rounds: previousRounds,
      winners,
      options: pairingOptions(options),
    });
  }

  /** The pairs and bye of the next round before sorting, or null when every pass failed. */
  static completeMatching(
    entries: readonly string[],
    history: DrawHistory,
    options: SwissPairingOptions = {},
  ): SwissMatching | null {
    return swissPairingCommands.completeMatching<SwissMatching | null>({
      entries: [...entries],
      historyEntries: [...history.entryIds],
      rounds: history.rounds,
      winners: history.winners,
      options: pairingOptions(options),
    });
  }

  /** A matching in which `byeEntry` takes the bye, pairs within `window` half-points. */
  static probeForcedBye(
    context: SwissContextInput,
    byeEntry: string,
    window: number,
    maxSteps: number = SwissPairing.BYE_PREFERENCE_MAX_STEPS,
  ): SwissMatchingResult {
    return swissPairingCommands.probeForcedBye<SwissMatchingResult>({
      ...contextArgs(context),
      byeEntry,
      window,
      maxSteps,
    });
  }

  /** Up to 8 forced-bye probes along `byeOrder`, then a free search. */
  static searchWithByePreference(
    context: SwissContextInput,
    byeOrder: readonly string[],
    window: number,
    strict: boolean,
  ): SwissMatchingResult {
    return swissPairingCommands.searchWithByePreference<SwissMatchingResult>({
      ...contextArgs(context),
      byeOrder: [...byeOrder],
      window,
      strict,
    });
  }

  /** Strict bye order (no-bye entries, lowest position first) and the non-strict order. */
  static createByeOrders(context: SwissContextInput): { strict: string[]; nonStrict: string[] } {
    return swissPairingCommands.createByeOrders(contextArgs(context));
  }

  /**
   * Swaps between pairs of positions that bring opponents closer in score,
   * then in standing; `accept` must approve every swapped round.
   */
  static improveStandingsCloseness(
    pairs: ReadonlyArray<readonly [number, number]>,
    allowed: (a: number, b: number) => boolean,
    halfPoints: readonly number[],
    accept: ((pairs: Array<[number, number]>) => boolean) | undefined,
    closeness: (a: number, b: number) => number,
  ): Array<[number, number]> {
    const n = halfPoints.length;
    const allowedRows: boolean[][] = [];
    const closenessRows: number[][] = [];
    for (let i = 0; i < n; ++i) {
      const a: boolean[] = [];
      const c: number[] = [];
      for (let j = 0; j < n; ++j) {
        a.push(i !== j && allowed(i, j));
        c.push(i === j ? 0 : closeness(i, j));
      }
      allowedRows.push(a);
      closenessRows.push(c);
    }
    const args = {
      pairs: pairs.map(([a, b]) => [a, b]),
      halfPoints: [...halfPoints],
      allowed: allowedRows,
      closeness: closenessRows,
      accept: accept !== undefined,
    };
    const call = () => swissPairingCommands.improveStandingsCloseness<Array<[number, number]>>(args);
    if (!accept) return call();
    return withCallback(
      (_kind, payload) => accept((JSON.parse(payload) as { pairs: Array<[number, number]> }).pairs),
      call,
    );
  }

  /**
   * Throws "swiss matching bug: entry placed twice within one round" or
   * "swiss matching bug: round covers <covered> of <total> entries".
   */
  static isCompleteRound(entries: readonly string[], round: DrawRound): void {
    swissPairingCommands.isCompleteRound({ entries: [...entries], round });
  }

  /** The entries that never stood alone in a match. */
  static getEntriesWithNoByes(entries: readonly string[], rounds: DrawRounds): string[] {
    return swissPairingCommands.getEntriesWithNoByes<string[]>({ entries: [...entries], rounds });
  }

  /** Two-sided matches before the bye, then by the better position of the two. */
  static sortMatchesByStandings(round: DrawRound, entries: readonly string[]): DrawRound {
    return swissPairingCommands.sortMatchesByStandings<DrawRound>({ round, entries: [...entries] });
  }

  /** The pairing graph of the debug view: who may still meet whom, and the pairs drawn now. */
  static buildGraph(
    entries: readonly DebugEntry[],
    rounds: DrawRounds,
    winners: WinnerMatrix,
    options: DrawOptions = {},
  ): PairingGraph {
    return swissPairingCommands.buildGraph<PairingGraph>({ entries: [...entries], rounds, winners, options });
  }
}

/** Totals of the engine's matching searches: how many ran, their steps, how many a step cap ended. */
export interface SwissSearchCounters {
  searches: number;
  steps: number;
  capped: number;
}

/** The search totals since the last reset; `reset` starts them again from zero. */
export function swissSearchCounters(reset = false): SwissSearchCounters {
  return swissPairingCommands.matchingCounters<SwissSearchCounters>({ reset });
}

// ---- pre-draw -------------------------------------------------------------------------------

export class SwissPreDraw {
  static readonly MIN_FREE_ENTRIES_FOR_PREDRAW = 10;

  /** -1 for none; a round with fewer than floor(n / 2) matches is the current (partial) round. */
  static getLastAndCurrentRound(
    entries: readonly string[],
    rounds: DrawRounds,
  ): { lastRound: number; currentRound: number } {
    return swissPreDrawCommands.getLastAndCurrentRound({ entries: [...entries], rounds });
  }

  /** Every match of the round has a winner or is a bye. */
  static roundComplete(rounds: DrawRounds, winners: WinnerMatrix, roundIndex: number): boolean {
    return swissPreDrawCommands.roundComplete<boolean>({ rounds, winners, roundIndex });
  }

  /** Entries neither in the partial round nor in an unfinished match of the last round, in rank order. */
  static getFreeEntries(entries: readonly string[], rounds: DrawRounds, winners: WinnerMatrix): string[] {
    return swissPreDrawCommands.getFreeEntries<string[]>({ entries: [...entries], rounds, winners });
  }

  /** The unfinished two-sided matches of the last round. */
  static getPlayingMatches(
    entries: readonly string[],
    rounds: DrawRounds,
    winners: WinnerMatrix,
  ): Array<[string, string]> {
    return swissPreDrawCommands.getPlayingMatches({ entries: [...entries], rounds, winners });
  }

  /** Whether the round can still be completed within `window` points for every result of the running matches. */
  static isRoundCompletable(
    fixed: readonly [string, string] | null,
    free: readonly string[],
    running: ReadonlyArray<readonly [string, string]>,
    history: DrawHistory,
    window: number,
  ): boolean {
    return swissPreDrawCommands.isRoundCompletable<boolean>({
      ...(fixed ? { fixed: [...fixed] } : {}),
      free: [...free],
      running: running.map((m) => [...m]),
      entries: [...history.entryIds],
      rounds: history.rounds,
      winners: history.winners,
      window,
    });
  }

  /** The pre-drawn match of free entries within `maxDiff` points, or null. */
  static getBestMatch(
    free: readonly string[],
    maxDiff: number,
    running: ReadonlyArray<readonly [string, string]>,
    history: DrawHistory,
    entries: readonly string[],
    style: PairingStyle = 'monrad',
  ): [string, string] | null {
    return swissPreDrawCommands.getBestMatch({
      free: [...free],
      maxDiff,
      running: running.map((m) => [...m]),
      entries: [...entries],
      rounds: history.rounds,
      winners: history.winners,
      style,
    });
  }

  /** One match for entries already free while the round runs; null with fewer than 10 free entries. */
  static predrawMatch(
    entries: readonly string[],
    rounds: DrawRounds,
    winners: WinnerMatrix,
    style: PairingStyle = 'monrad',
  ): PreDrawResult | null {
    return swissPreDrawCommands.predrawMatch<PreDrawResult | null>({
      entries: [...entries],
      rounds,
      winners,
      style,
    });
  }

  static getMissingEntriesForCurrentRound(entries: readonly string[], rounds: DrawRounds): string[] {
    return swissPreDrawCommands.getMissingEntriesForCurrentRound<string[]>({ entries: [...entries], rounds });
  }
}

// ---- live modes ------------------------------------------------------------------------------

export interface DrawModeOptions {
  /** Seeds the mode's random source: the same seed repeats the same draws. Unseeded without it. */
  seed?: number;
}

const liveModes = new FinalizationRegistry<number>((handle) => {
  try {
    drawModeCommands.destroy({ handle });
  } catch {
    // The engine may already be gone.
  }
});

/**
 * A mode object of the engine with its own random source, kept across draws.
 * `destroy` frees it (it is also freed once this object is collected).
 */
export class DrawMode {
  private handle: number | undefined;

  constructor(
    readonly _id: TournamentModeId,
    options: DrawModeOptions = {},
  ) {
    const handle = drawModeCommands.create<number>({
      modeId: _id,
      ...(options.seed !== undefined ? { seed: options.seed } : {}),
    });
    this.handle = handle;
    liveModes.register(this, handle, this);
  }

  getConfig(): ModeConfig {
    return this.call<ModeConfig>('getConfig');
  }
  /** The name of round `roundIndex` (from 0) of a group that will have `numRounds` rounds, or null. */
  generateRoundName(roundIndex: number, numRounds: number): RoundName | null {
    return this.call<RoundName | null>('generateRoundName', { roundIndex, numRounds });
  }
  lateCheckInEnabled(entryIds: readonly string[], rounds: DrawRounds, options: DrawOptions = {}): boolean {
    return this.call<boolean>('lateCheckInEnabled', { entryIds: [...entryIds], rounds, options });
  }
  createLateCheckInMeta(standingsRows: readonly object[], options: DrawOptions = {}): Record<string, unknown> {
    return this.call('createLateCheckInMeta', { standingsRows, options });
  }
  lateCheckIn(
    entryIds: readonly string[],
    rounds: DrawRounds,
    newEntryIds: readonly string[],
    options: DrawOptions = {},
    winners: WinnerMatrix = [],
  ): DrawRounds {
    return this.call<DrawRounds>('lateCheckIn', {
      entryIds: [...entryIds],
      rounds,
      newEntryIds: [...newEntryIds],
      options,
      winners,
    });
  }
  async preDrawMatches(
    entryIds: readonly string[],
    rounds: DrawRounds,
    winners: WinnerMatrix,
    entryType: DisciplineEntryType = 'single',
    options: DrawOptions = {},
  ): Promise<PreDrawResult | null> {
    return this.call<PreDrawResult | null>('preDrawMatches', {
      entryIds: [...entryIds],
      rounds,
      winners,
      entryType,
      options,
    });
  }
  partialRoundIndex(entryIds: readonly string[], rounds: DrawRounds): number | null {
    return this.call<number | null>('partialRoundIndex', { entryIds: [...entryIds], rounds });
  }
  isCheckInValid(entryType: string, entries: readonly string[]): boolean {
    return this.call<boolean>('isCheckInValid', { entryType, entries: [...entries] });
  }
  filterStandings<R extends object>(standingsRows: readonly R[]): R[] {
    return this.call<R[]>('filterStandings', { standingsRows });
  }
  initializeFromSeed(seed: MatchSides[], options: DrawOptions = {}): DrawRounds {
    return this.call<DrawRounds>('initializeFromSeed', { seed, options });
  }
  async newRound(
    entryIds: readonly string[],
    rounds: DrawRounds,
    winners: WinnerMatrix,
    options: DrawOptions = {},
    entryType: DisciplineEntryType = 'single',
    entryMeta: EntryMetaMap = {},
  ): Promise<DrawRounds> {
    return this.call<DrawRounds>('newRound', {
      entryIds: [...entryIds],
      rounds,
      winners,
      options,
      entryType,
      entryMeta,
    });
  }

  destroy(): void {
    if (this.handle === undefined) return;
    liveModes.unregister(this);
    drawModeCommands.destroy({ handle: this.handle });
    this.handle = undefined;
  }

  private call<T>(method: Exclude<keyof typeof drawModeCommands, 'create' | 'destroy'>, args: object = {}): T {
    if (this.handle === undefined) throw new Error(`The ${this._id} mode was destroyed`);
    return drawModeCommands[method]<T>({ handle: this.handle, ...args });
  }
}

/** The `swiss` mode: one swiss round per draw, pre-draws while a round runs, late check-in in the first round. */
export class SwissMode extends DrawMode {
  static readonly defaultStyle: PairingStyle = 'monrad';

  constructor(options: DrawModeOptions = {}) {
    super('swiss', options);
  }

  /** The option `pairingStyle`, else "monrad". */
  static resolveStyle(options: DrawOptions = {}): PairingStyle {
    return swissModeCommands.resolveStyle<PairingStyle>({ options });
  }

  /** False once the round being drawn is the last planned one or a later one. */
  static drawsWithLookahead(entries: readonly string[], rounds: DrawRounds, numRoundsPlanned?: number): boolean {
    return swissModeCommands.drawsWithLookahead<boolean>({
      entries: [...entries],
      rounds,
      ...(numRoundsPlanned !== undefined && Number.isFinite(numRoundsPlanned) ? { numRoundsPlanned } : {}),
    });
  }
}

/** A tournament mode: the draws of one mode id with its own random source (see DrawMode). */
export type TournamentMode = DrawMode;

/**
 * A new mode object of the mode `modeId` ("swiss" gives a SwissMode); an unknown id throws
 * "Unknown mode <id>". `destroy` frees it.
 */
export function createMode(modeId: TournamentModeId, options: DrawModeOptions = {}): TournamentMode {
  return modeId === 'swiss' ? new SwissMode(options) : new DrawMode(modeId, options);
}

// ---- debug data ------------------------------------------------------------------------------

export interface SwissFairnessEntry {
  id: string;
  name: string;
  points: number;
}

export interface SwissFairnessMatch {
  entryA: SwissFairnessEntry;
  entryB?: SwissFairnessEntry;
  pointsDiff: number;
  isBye: boolean;
}

export interface SwissFairnessRound {
  roundIndex: number;
  matches: SwissFairnessMatch[];
  maxDiff: number;
  avgDiff: number;
  numUnequal: number;
}

/**
 * The swiss debug page's data of one group, read from the store behind a
 * reader (the store needs its PersistenceService).
 */
export class SwissDebugInfo {
  constructor(readonly reader: TournamentReader) {}

  /** One row per round: the points difference of every match before that round. */
  getSwissFairnessRounds(groupId: string): SwissFairnessRound[] {
    return this.call<SwissFairnessRound[]>('getSwissFairnessRounds', groupId);
  }
  /** The draw history of all rounds of the group. */
  getContext(groupId: string): DrawHistoryData {
    return this.call<DrawHistoryData>('getContext', groupId);
  }
  /** The pairing graph: every entry on a circle, an edge for every pair that has not met. */
  getSwissSigmaData(groupId: string): PairingGraph {
    return this.call<PairingGraph>('getSwissSigmaData', groupId);
  }

  private call<T>(query: keyof typeof swissDebugReaderCommands, groupId: string): T {
    return swissDebugReaderCommands[query]<T>({ store: this.reader.store.handle, groupId });
  }
}
