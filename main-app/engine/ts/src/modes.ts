// Tournament modes: the static configuration of the twelve modes, the stage
// kind of a mode, and the bracket and poule helpers the pages and displays use.
// Every answer comes from the engine.
import { engineCommands } from './bridge';

const modesCommands = engineCommands('modes', [
  'modeIds',
  'lookupModeConfig',
  'stageKindOfMode',
  'isEliminationMode',
  'distinctEntriesOfRounds',
  'generateRoundName',
  'isCheckInValid',
]);
const listHelpersCommands = engineCommands('listHelpers', ['buildMatchesByStyle', 'dealIntoGroups', 'interleave']);
const eliminationBracketCommands = engineCommands('eliminationBracket', [
  'seedElimination',
  'updateBracket',
  'createEmptyWinners',
  'getWinner',
  'getLoser',
  'winnerBracketColumns',
  'matchesInWinnerColumn',
  'loserBracketColumns',
  'matchesInLoserColumn',
  'powerOfTwoAtLeast',
]);
const doubleEliminationBracketCommands = engineCommands('doubleEliminationBracket', [
  'roundsToBrackets',
  'bracketToRounds',
]);
const eliminationSeederCommands = engineCommands('eliminationSeeder', ['createFromTable', 'createFromGroups']);
const directPlayoffsSeederCommands = engineCommands('directPlayoffsSeeder', ['createSeedFromGroups']);
const separationSeederCommands = engineCommands('separationSeeder', ['createSeparationOrder']);
const roundRobinSchedulerCommands = engineCommands('roundRobinScheduler', [
  'getNumberOfRoundRobinRounds',
  'roundRobinRound',
]);
const roundRobinDrawCommands = engineCommands('roundRobinDraw', ['calculateRound', 'calculateFull']);
const pouleBracketCommands = engineCommands('pouleBracket', ['updateBracket']);
const snakeDrawServiceCommands = engineCommands('snakeDrawService', ['calculateRound']);
const pouleDrawCommands = engineCommands('pouleDraw', [
  'isValidPouleEntryCount',
  'snakeDistribution',
  'calculatePouleSizes',
  'pouleName',
  'createPouleSeed',
  'createFinalsOrder',
]);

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
/** Per round and match: 0 or 1 for the winning side, -1 for a draw, null while unplayed. */
export type WinnerMatrix = Array<Array<number | null>>;

/** How `buildMatchesByStyle` cuts an ordered list into groups. */
export type MatchStyle =
  'firstWithSecond' | 'firstWithMiddle' | 'firstWithLast' | 'random' | 'lhm' | 'firstHalfWithRandom';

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
  return modesCommands.modeIds<TournamentModeId[]>({});
}

/** The static configuration of a mode; an unknown id throws "Unknown mode <id>". */
export function lookupModeConfig(modeId: string): ModeConfig {
  return modesCommands.lookupModeConfig<ModeConfig>({ modeId });
}

/** "elimination" for knock-out modes, "poules" for poule brackets, else "qualifying". */
export function stageKindOfMode(modeId: string): StageKind {
  return modesCommands.stageKindOfMode<StageKind>({ modeId });
}

/** The mode's `elimination` flag; false when no mode is given. */
export function isEliminationMode(modeId?: string | null): boolean {
  return modesCommands.isEliminationMode<boolean>(modeId ? { modeId } : {});
}

/** The entries of a seed, each once (player lists as team ids, or one by one with flattenTeams). */
export function distinctEntriesOfRounds(matches: MatchSides[], flattenTeams = false): string[] {
  return modesCommands.distinctEntriesOfRounds<string[]>({ matches, flattenTeams });
}

/** The round name a mode gives round `roundIndex` of `numRounds`, or null. */
export function generateRoundName(modeId: string, roundIndex: number, numRounds: number): RoundName | null {
  return modesCommands.generateRoundName<RoundName | null>({ modeId, roundIndex, numRounds });
}

/** Whether the entries suffice to start a stage of this mode. */
export function isCheckInValid(modeId: string, entryType: string, entryIds: string[]): boolean {
  return modesCommands.isCheckInValid<boolean>({ modeId, entryType, entryIds });
}

/**
 * Cuts an ordered list into groups of `size`; with `keepRest` the elements beyond the last
 * whole group form one further, shorter group. An unknown style throws UnreachableCaseError.
 */
export function buildMatchesByStyle<T>(list: readonly T[], style: MatchStyle, size: number, keepRest = false): T[][] {
  return listHelpersCommands.buildMatchesByStyle<T[][]>({ list, style, size, keepRest });
}

/** Element i goes to group i mod n. */
export function dealIntoGroups<T>(list: readonly T[], n: number): T[][] {
  return listHelpersCommands.dealIntoGroups<T[][]>({ list, n });
}

/** The first elements of every list in list order, then the second elements, and so on. */
export function interleave<T>(lists: ReadonlyArray<readonly T[]>): T[] {
  return listHelpersCommands.interleave<T[]>({ lists });
}

export class EliminationBracket {
  /** An empty bracket of the seed's size with the seed as its first column. */
  static seedElimination(seed: MatchSides[]): DrawRounds {
    return eliminationBracketCommands.seedElimination<DrawRounds>({ seed });
  }
  /** The bracket filled from the seed and the winners (winners of byes move on at once). */
  static updateBracket(seed: MatchSides[], winners: WinnerMatrix = []): DrawRounds {
    return eliminationBracketCommands.updateBracket<DrawRounds>({ seed, winners });
  }
  /** The empty winner matrix of a bracket of `size` first-round slots. */
  static createEmptyWinners(size: number): WinnerMatrix {
    return eliminationBracketCommands.createEmptyWinners<WinnerMatrix>({ size });
  }
  /** The side of a bye, else the side the winner value names; null for a draw or an open match. */
  static getWinner(match: MatchSides, winner?: number | null): MatchSide | null {
    return eliminationBracketCommands.getWinner<MatchSide | null>({ match, winner });
  }
  /** Null for a bye, else the other side once the winner is known. */
  static getLoser(match: MatchSides, winner?: number | null): MatchSide | null {
    return eliminationBracketCommands.getLoser<MatchSide | null>({ match, winner });
  }
  static winnerBracketColumns(size: number): number {
    return eliminationBracketCommands.winnerBracketColumns<number>({ size });
  }
  static matchesInWinnerColumn(column: number, columnCount: number): number {
    return eliminationBracketCommands.matchesInWinnerColumn<number>({ column, columnCount });
  }
  static loserBracketColumns(size: number): number {
    return eliminationBracketCommands.loserBracketColumns<number>({ size });
  }
  static matchesInLoserColumn(column: number, columnCount: number): number {
    return eliminationBracketCommands.matchesInLoserColumn<number>({ column, columnCount });
  }
  static powerOfTwoAtLeast(n: number): number {
    return eliminationBracketCommands.powerOfTwoAtLeast<number>({ n });
  }
}

export class DoubleEliminationBracket {
  /** Stored rounds split into [winner bracket, loser bracket] (third-place column put back empty). */
  static roundsToBrackets(rounds: DrawRounds): [DrawRounds, DrawRounds] {
    return doubleEliminationBracketCommands.roundsToBrackets<[DrawRounds, DrawRounds]>({ rounds });
  }
  static bracketToRounds(winnerBracket: DrawRounds, loserBracket: DrawRounds): DrawRounds {
    return doubleEliminationBracketCommands.bracketToRounds<DrawRounds>({ winnerBracket, loserBracket });
  }
}

export class EliminationSeeder {
  /** Standard seeding with byes for the best seeds. */
  static createFromTable(entries: MatchSide[], size?: number): MatchSides[] {
    return eliminationSeederCommands.createFromTable<MatchSides[]>(size ? { entries, size } : { entries });
  }
  /** Seeding that keeps entries of one group apart as long as possible. */
  static createFromGroups(groups: MatchSide[][]): MatchSides[] {
    return eliminationSeederCommands.createFromGroups<MatchSides[]>({ groups });
  }
}

export class DirectPlayoffsSeeder {
  static createSeedFromGroups(groups: MatchSide[][]): MatchSides[] {
    return directPlayoffsSeederCommands.createSeedFromGroups<MatchSides[]>({ groups });
  }
}

export class SeparationSeeder {
  /** One ranked list in which entries of the same group meet as late as possible. */
  static createSeparationOrder(groups: MatchSide[][]): MatchSide[] {
    return separationSeederCommands.createSeparationOrder<MatchSide[]>({ groups });
  }
}

export class RoundRobinDraw {
  /** The matches of round `roundIndex`, and a one-sided match for every entry it leaves out. */
  static calculateRound(entries: readonly string[], roundIndex: number): DrawRound {
    return roundRobinDrawCommands.calculateRound<DrawRound>({ entries, roundIndex });
  }
  /** The rounds of one whole cycle from `startRound` on. */
  static calculateFull(entries: readonly string[], startRound: number): DrawRounds {
    return roundRobinDrawCommands.calculateFull<DrawRounds>({ entries, startRound });
  }
}

export class PouleBracket {
  /** The three rounds of a poule from its two-match seed and the winners. */
  static updateBracket(seed: MatchSides[], winners: WinnerMatrix = []): DrawRounds {
    return pouleBracketCommands.updateBracket<DrawRounds>({ seed, winners });
  }
}

export class SnakeDrawService {
  /** One round pairing the two buckets (weights 0, 1 or 2 per entry) with group 2 rotated by the round. */
  static calculateRound(entries: readonly string[], weights: readonly number[], roundIndex: number): DrawRound {
    return snakeDrawServiceCommands.calculateRound<DrawRound>({ entries, weights, roundIndex });
  }
}

export class RoundRobinScheduler {
  /** The matches (pairs only) of round `roundIndex` of the round-robin table. */
  static roundRobinRound(entries: readonly string[], roundIndex: number): DrawRound {
    return roundRobinSchedulerCommands.roundRobinRound<DrawRound>({ entries, roundIndex });
  }
  static getNumberOfRoundRobinRounds(n: number): number {
    return roundRobinSchedulerCommands.getNumberOfRoundRobinRounds<number>({ n });
  }
}

export class PouleDraw {
  static isValidPouleEntryCount(count: number): boolean {
    return pouleDrawCommands.isValidPouleEntryCount<boolean>({ count });
  }
  /** Ranked entries dealt into poules of three or four; throws InvalidPoulesEntryCountError. */
  static snakeDistribution<T extends MatchSide>(entries: T[]): T[][] {
    return pouleDrawCommands.snakeDistribution<T[][]>({ entries });
  }
  static calculatePouleSizes(count: number): number[] {
    return pouleDrawCommands.calculatePouleSizes<number[]>({ count });
  }
  /** "A", "B", ... */
  static pouleName(index: number): string {
    return pouleDrawCommands.pouleName<string>({ index });
  }
  static createPouleSeed(entries: MatchSide[]): MatchSides[] {
    return pouleDrawCommands.createPouleSeed<MatchSides[]>({ entries });
  }
  /** Poule finishers (each poule listed by place) in knock-out order; null for other than 2-4 poules. */
  static createFinalsOrder(
    places: MatchSide[][],
    tree: 'principale' | 'complementaire' = 'principale',
  ): MatchSide[] | null {
    return pouleDrawCommands.createFinalsOrder<MatchSide[] | null>({ places, tree });
  }
}
