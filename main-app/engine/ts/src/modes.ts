// Tournament modes: the static configuration of the twelve modes, the stage
// kind of a mode, and the bracket and poule helpers the pages and displays use.
// Every answer comes from the engine.
import { engineCall } from './bridge';

export type TournamentModeId =
  | 'direct_playoffs'
  | 'round_robin'
  | 'rounds'
  | 'double_elimination'
  | 'elimination'
  | 'last_one_standing'
  | 'lord_have_mercy'
  | 'monster_dyp'
  | 'poules'
  | 'snake_draw'
  | 'swiss'
  | 'whist';

export type DisciplineEntryType = 'single' | 'byp' | 'team_name' | 'dyp' | 'monster_dyp';

/** One side of a match: an entry id, a list of player ids (a drawn team), or null (an open place). */
export type MatchSide = string | Array<string | null> | null;
/** A match: no sides (empty), one side (a bye) or two. */
export type MatchSides = MatchSide[];
export type DrawRound = MatchSides[];
export type DrawRounds = DrawRound[];

export interface BucketCategory {
  categoryId: string;
  buckets: Array<{ bucketId: string; name?: string; code?: string; color?: string }>;
}

/** Static flags of a mode; an absent flag means false. */
export interface ModeConfig {
  supportedEntryTypes: DisciplineEntryType[];
  drawAllowed?: boolean;
  removeLastRoundAllowed?: boolean;
  fixedRoundLength?: boolean;
  elimination?: boolean;
  extraThirdPlaceMatch?: boolean;
  groupsSupported?: boolean;
  seedOnGroupStart?: boolean;
  autoManagedRounds?: boolean;
  transientTeams?: boolean;
  supportsByeRating?: boolean;
  supportsRandomizeEntries?: boolean;
  requiresSeedingOrder?: boolean;
  reverseRoundOrder?: boolean;
  supportsLateCheckIn?: boolean;
  supportsPreDraw?: boolean;
  userDefinedPreDraw?: boolean;
  supportsDynamicEntryCount?: boolean;
  supportsPairingStyle?: boolean;
  pouleBracket?: boolean;
  bucketCategories?: BucketCategory[];
}

export type StageKind = 'elimination' | 'poules' | 'qualifying';

export interface RoundName {
  name: string;
  nameParams: Record<string, number>;
}

/** The twelve mode ids. */
export function modeIds(): TournamentModeId[] {
  return engineCall<TournamentModeId[]>('modes.modeIds');
}

/** The static configuration of a mode; an unknown id throws "Unknown mode <id>". */
export function lookupModeConfig(modeId: string): ModeConfig {
  return engineCall<ModeConfig>('modes.lookupModeConfig', { modeId });
}

/** "elimination" for knock-out modes, "poules" for poule brackets, else "qualifying". */
export function stageKindOfMode(modeId: string): StageKind {
  return engineCall<StageKind>('modes.stageKindOfMode', { modeId });
}

/** The mode's `elimination` flag; false when no mode is given. */
export function isEliminationMode(modeId?: string | null): boolean {
  return engineCall<boolean>('modes.isEliminationMode', modeId ? { modeId } : {});
}

/** The entries of a seed, each once (player lists as team ids, or one by one with flattenTeams). */
export function distinctEntriesOfRounds(matches: MatchSides[], flattenTeams = false): string[] {
  return engineCall<string[]>('modes.distinctEntriesOfRounds', { matches, flattenTeams });
}

/** The round name a mode gives round `roundIndex` of `numRounds`, or null. */
export function generateRoundName(modeId: string, roundIndex: number, numRounds: number): RoundName | null {
  return engineCall<RoundName | null>('modes.generateRoundName', { modeId, roundIndex, numRounds });
}

/** Whether the entries suffice to start a stage of this mode. */
export function isCheckInValid(modeId: string, entryType: string, entryIds: string[]): boolean {
  return engineCall<boolean>('modes.isCheckInValid', { modeId, entryType, entryIds });
}

export class EliminationBracket {
  static winnerBracketColumns(size: number): number {
    return engineCall<number>('eliminationBracket.winnerBracketColumns', { size });
  }
  static matchesInWinnerColumn(column: number, columnCount: number): number {
    return engineCall<number>('eliminationBracket.matchesInWinnerColumn', { column, columnCount });
  }
  static loserBracketColumns(size: number): number {
    return engineCall<number>('eliminationBracket.loserBracketColumns', { size });
  }
  static matchesInLoserColumn(column: number, columnCount: number): number {
    return engineCall<number>('eliminationBracket.matchesInLoserColumn', { column, columnCount });
  }
  static powerOfTwoAtLeast(n: number): number {
    return engineCall<number>('eliminationBracket.powerOfTwoAtLeast', { n });
  }
}

export class DoubleEliminationBracket {
  /** Stored rounds split into [winner bracket, loser bracket] (third-place column put back empty). */
  static roundsToBrackets(rounds: DrawRounds): [DrawRounds, DrawRounds] {
    return engineCall<[DrawRounds, DrawRounds]>('doubleEliminationBracket.roundsToBrackets', { rounds });
  }
  static bracketToRounds(winnerBracket: DrawRounds, loserBracket: DrawRounds): DrawRounds {
    return engineCall<DrawRounds>('doubleEliminationBracket.bracketToRounds', { winnerBracket, loserBracket });
  }
}

export class EliminationSeeder {
  /** Standard seeding with byes for the best seeds. */
  static createFromTable(entries: MatchSide[], size?: number): MatchSides[] {
    return engineCall<MatchSides[]>('eliminationSeeder.createFromTable', size ? { entries, size } : { entries });
  }
  /** Seeding that keeps entries of one group apart as long as possible. */
  static createFromGroups(groups: MatchSide[][]): MatchSides[] {
    return engineCall<MatchSides[]>('eliminationSeeder.createFromGroups', { groups });
  }
}

export class DirectPlayoffsSeeder {
  static createSeedFromGroups(groups: MatchSide[][]): MatchSides[] {
    return engineCall<MatchSides[]>('directPlayoffsSeeder.createSeedFromGroups', { groups });
  }
}

export class RoundRobinScheduler {
  static getNumberOfRoundRobinRounds(n: number): number {
    return engineCall<number>('roundRobinScheduler.getNumberOfRoundRobinRounds', { n });
  }
}

export class PouleDraw {
  static isValidPouleEntryCount(count: number): boolean {
    return engineCall<boolean>('pouleDraw.isValidPouleEntryCount', { count });
  }
  /** Ranked entries dealt into poules of three or four; throws InvalidPoulesEntryCountError. */
  static snakeDistribution<T extends MatchSide>(entries: T[]): T[][] {
    return engineCall<T[][]>('pouleDraw.snakeDistribution', { entries });
  }
  static calculatePouleSizes(count: number): number[] {
    return engineCall<number[]>('pouleDraw.calculatePouleSizes', { count });
  }
  /** "A", "B", ... */
  static pouleName(index: number): string {
    return engineCall<string>('pouleDraw.pouleName', { index });
  }
  static createPouleSeed(entries: MatchSide[]): MatchSides[] {
    return engineCall<MatchSides[]>('pouleDraw.createPouleSeed', { entries });
  }
  /** Poule finishers (each poule listed by place) in knock-out order; null for other than 2-4 poules. */
  static createFinalsOrder(
    places: MatchSide[][],
    tree: 'principale' | 'complementaire' = 'principale',
  ): MatchSide[] | null {
    return engineCall<MatchSide[] | null>('pouleDraw.createFinalsOrder', { places, tree });
  }
}
