// StandingsCalculator over the engine: the standings columns of a mode and its
// options, the ranking comparator and sorts shared with qualification seeding
// and the standings widgets, and the recalculation of a store's standings
// (written by the engine as transient changes).
import { engineCommands } from './bridge';
import type { PersistenceService, Transaction } from './core';
import type { DisciplineId, EntryId, GroupId, StageId, TournamentId } from './ids';

const standingsCalculatorCommands = engineCommands('standingsCalculator', [
  'listAllColumns',
  'getSelectedColumns',
  'getAvailableColumns',
  'sortOrder',
  'compareStandingsRows',
  'recalculateGroup',
  'recalculateTournament',
  'recalculateFromTransaction',
]);

export type StandingsColumnId =
  | 'rank'
  | 'result'
  | 'prelimResult'
  | 'lives'
  | 'lastRound'
  | 'correctedPointsPerMatch'
  | 'pointsPerMatch'
  | 'points'
  | 'bh1'
  | 'bh2'
  | 'averageBh1'
  | 'averageBh2'
  | 'sb'
  | 'goalsDiff'
  | 'goalsIn'
  | 'goals'
  | 'setsDiff'
  | 'setsWon'
  | 'setsLost'
  | 'matches'
  | 'matchesDiff'
  | 'matchesDraw'
  | 'matchesLost'
  | 'matchesWon'
  | 'encounterDiff'
  | 'encounterDraw'
  | 'encounterWon'
  | 'encounterLost'
  | 'name';

export type StandingsColumnRenderer = 'place' | 'lms-lives' | 'int' | 'corrected' | 'float' | 'name';

/** A column of a stage's standings configuration; list order is display and tie-break order. */
export interface StandingsColumnConfig {
  _id: StandingsColumnId;
  visible: boolean;
  sort: boolean;
}

/** Field `standingsConfig` of a stage. */
export interface StandingsConfig {
  columns: StandingsColumnConfig[];
  /** With "rtl" tables show the configured columns from right to left. */
  direction: 'ltr' | 'rtl';
  hidePaused: boolean;
  hideRemoved: boolean;
}

/** A catalogue column as the calculator hands it out. */
export interface StandingsColumn {
  _id: StandingsColumnId;
  renderer: StandingsColumnRenderer;
  /** Ascending sort. */
  reversed: boolean;
  visible: boolean;
  sort: boolean;
  /** Set on the first selected column. */
  main?: boolean;
}

export interface StandingsStats {
  matches: number;
  points: number;
  pointsPerMatch: number;
  correctedPointsPerMatch: number;
  hasCorrectedValue: boolean;
  matchesWon: number;
  matchesLost: number;
  matchesDraw: number;
  matchesDiff: number;
  setsWon: number;
  setsLost: number;
  setsDiff: number;
  encounterWon: number;
  encounterLost: number;
  encounterDraw: number;
  encounterDiff: number;
  goals: number;
  goalsIn: number;
  goalsDiff: number;
  bh1: number;
  bh2: number;
  averageBh1: number;
  averageBh2: number;
  sb: number;
  /** Opponent key to net result: +1 for each win over that opponent, -1 for each loss. */
  opponents: Record<string, number>;
  lives: number;
  /** 1-based position after sorting (-1 before). */
  rank: number;
  /** Place; in knock-out modes 0 while the entry is still in the bracket. */
  result: number;
  prelimResult: number;
  lastRound: number;
  firstRound: number;
  finalResult: boolean;
}

/** A standings row (collection `standings`): `_id` is the group id, "_" and the entry id. */
export interface StandingsEntry extends StandingsStats {
  _id: string;
  entryId: EntryId;
  tournamentId: TournamentId;
  stageId: StageId;
  disciplineId: DisciplineId;
  groupId: GroupId;
  startIndex: number;
  order: number;
  deactivated: boolean;
  paused: boolean;
  /** The digest of the row without its hash. */
  hash: string;
  /** Fields of the entry's assignment meta (`bucketAssignments`, `maxLostMatchesOffset`, ...). */
  [meta: string]: unknown;
}

/** A standings row with only what a table draws of it. */
export type ShownStandingsRow = Pick<StandingsEntry, 'entryId' | 'result' | 'finalResult' | 'lives'> &
  Record<string, unknown>;

/** A row as the comparator reads it: any subset of the stats plus the tie-break fields. */
export type StandingsRowLike = Partial<StandingsEntry> & Record<string, unknown>;

/** The merged stage options the column availability is decided from. */
export type StandingsModeOptions = Record<string, unknown>;

export class StandingsCalculator {
  /** Every available column in catalogue order, merged with its configured entry (else hidden, not sorting). */
  static listAllColumns(
    mode: string,
    options: StandingsModeOptions,
    configuredColumns: StandingsColumnConfig[] = [],
  ): StandingsColumn[] {
    return standingsCalculatorCommands.listAllColumns<StandingsColumn[]>({ mode, options, configuredColumns });
  }

  /** The configured columns that are available, in configured order; the first one is `main`. */
  static getSelectedColumns(
    mode: string,
    options: StandingsModeOptions,
    configuredColumns: StandingsColumnConfig[] = [],
  ): StandingsColumn[] {
    return standingsCalculatorCommands.getSelectedColumns<StandingsColumn[]>({
      mode,
      options,
      configuredColumns,
    });
  }

  /** The available columns except `name`, visible and not sorting (edition defaults). */
  static getAvailableColumns(mode: string, options: StandingsModeOptions): StandingsColumn[] {
    return standingsCalculatorCommands.getAvailableColumns<StandingsColumn[]>({ mode, options });
  }

  /** Sorts the rows in place as the group recalculation does. */
  static sortStandings<T extends StandingsRowLike>(
    rows: T[],
    standingsConfig: Partial<StandingsConfig>,
    selectedColumns: StandingsColumnConfig[] | StandingsColumn[],
  ): T[] {
    const order = standingsCalculatorCommands.sortOrder<number[]>({
      rows,
      columns: selectedColumns,
      standingsConfig: standingsConfig ?? {},
    });
    return reorder(rows, order);
  }

  /** Sorts the rows in place with the comparator and its three flags. */
  static sortStandingsRows<T extends StandingsRowLike>(
    rows: T[],
    columns: StandingsColumnConfig[] | StandingsColumn[],
    zeroMatchesLast = false,
    deactivatedLast = false,
    pausedLast = false,
  ): T[] {
    const order = standingsCalculatorCommands.sortOrder<number[]>({
      rows,
      columns,
      zeroMatchesLast,
      deactivatedLast,
      pausedLast,
    });
    return reorder(rows, order);
  }

  /** Negative when `a` ranks first, positive when `b` does, 0 for the same place. */
  static compareStandingsRows(
    columns: StandingsColumnConfig[] | StandingsColumn[],
    a: StandingsRowLike,
    b: StandingsRowLike,
    zeroMatchesLast = false,
    deactivatedLast = false,
    pausedLast = false,
  ): number {
    return standingsCalculatorCommands.compareStandingsRows<number>({
      columns,
      a,
      b,
      zeroMatchesLast,
      deactivatedLast,
      pausedLast,
    });
  }

  /** Recomputes one group's rows; fails with "Group not found" or "Stage not found". */
  static recalculateGroup(p: PersistenceService, groupId: GroupId): void {
    standingsCalculatorCommands.recalculateGroup({ store: p.store.handle, groupId });
  }

  /** Every group of the tournament, one after the other. */
  static recalculateTournament(p: PersistenceService, tournamentId: TournamentId): void {
    standingsCalculatorCommands.recalculateTournament({ store: p.store.handle, tournamentId });
  }

  /** The whole tournament, when the transaction holds a change type that can affect standings. */
  static recalculateFromTransaction(p: PersistenceService, transaction: Transaction): void {
    standingsCalculatorCommands.recalculateFromTransaction({ store: p.store.handle, transaction });
  }
}

// Puts the caller's own row objects in the engine's order (positions into the list).
function reorder<T>(rows: T[], order: number[]): T[] {
  const sorted = order.map((position) => rows[position]);
  rows.splice(0, rows.length, ...sorted);
  return rows;
}
