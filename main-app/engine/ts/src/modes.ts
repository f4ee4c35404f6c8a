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
const eliminationBracketCommands = engineCommands('eliminationBracket', [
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
const roundRobinSchedulerCommands = engineCommands('roundRobinScheduler', ['getNumberOfRoundRobinRounds']);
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

export class EliminationBracket {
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

export class RoundRobinScheduler {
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
