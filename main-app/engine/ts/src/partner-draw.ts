// Partner draws: teams drawn from single players (DYP, Monster DYP), the
// fixed-entry rounds of last one standing, their ratings, the bye penalty,
// single-match pre-draws and late check-in into a running round. Draws that use
// chance take an optional seed (repeatable draws); without it the engine's
// unseeded source is used.
import { engineCommands } from './bridge';
import type { DrawRound, DrawRounds, MatchSides, WinnerMatrix } from './modes';
import { DrawHistory, DrawMode, type DrawModeOptions, type PreDrawResult } from './swiss';

const drawRatingCommands = engineCommands('drawRating', [
  'getAgainstRating',
  'getTeamRating',
  'getMatchRating',
  'getRoundRating',
  'countRepeatedPartnerPairs',
  'getMatchSimilarityScore',
  'getMatchToRoundSimilarityScore',
  'getFairnessForMatch',
  'getFairnessForRound',
]);
const teamDrawCommands = engineCommands('teamDraw', [
  'calculateRound',
  'firstRound',
  'createTeamsFromPlayerList',
  'findBestRoundCombination',
  'calculateByePenalty',
  'repairRepeatedPartnerPairs',
  'optimizeMatchPairings',
  'canDrawWithoutByes',
  'createMatches',
]);
const monsterDypDrawCommands = engineCommands('monsterDypDraw', [
  'calculateMonsterDypRound',
  'createOneOnOneRound',
  'calculateLivesOffset',
  'lastRoundComplete',
]);
const lastOneStandingDrawCommands = engineCommands('lastOneStandingDraw', [
  'calculateTeamModeRound',
  'createFirstRound',
  'getTeamsForRound',
  'findBestRoundCombination',
  'getRoundRating',
]);
const monsterDypPreDrawCommands = engineCommands('monsterDypPreDraw', [
  'preDraw',
  'getRoundState',
  'roundComplete',
  'playersInRound',
  'drawRest',
  'predrawMatch',
  'findBestMatch',
  'selectByeCandidates',
]);
const monsterDypLateCheckInCommands = engineCommands('monsterDypLateCheckIn', ['fillRunningRound']);

/** A team: the ids of its players. */
export type Team = string[];

export interface PartnerDrawOptions {
  numPlayersPerTeam?: number;
  preventByes?: boolean;
  numRoundsPlanned?: number;
  maxLostMatches?: number;
  [option: string]: unknown;
}

const seedArg = (seed?: number) => (seed === undefined ? {} : { seed });
const lastRoundArg = (lastRound?: DrawRound | null) => (lastRound ? { lastRound } : {});

export class DrawRating {
  /** 25 x the earlier meetings of every player of side A with every player of side B. */
  static getAgainstRating(history: DrawHistory, match: MatchSides): number {
    return drawRatingCommands.getAgainstRating<number>({ history: history.toArgs(), match });
  }
  /** 50 when a side of a two-sided match of the last round holds every player of the team. */
  static getTeamRating(lastRound: DrawRound | null | undefined, team: Team): number {
    return drawRatingCommands.getTeamRating<number>({ ...lastRoundArg(lastRound), team });
  }
  static getMatchRating(history: DrawHistory, lastRound: DrawRound | null | undefined, match: MatchSides): number {
    return drawRatingCommands.getMatchRating<number>({
      history: history.toArgs(),
      ...lastRoundArg(lastRound),
      match,
    });
  }
  /** The match ratings of teams 1-2, 3-4, ... */
  static getRoundRating(history: DrawHistory, teams: Team[], lastRound?: DrawRound | null): number {
    return drawRatingCommands.getRoundRating<number>({
      history: history.toArgs(),
      teams,
      ...lastRoundArg(lastRound),
    });
  }
  static countRepeatedPartnerPairs(history: DrawHistory, teams: Team[]): number {
    return drawRatingCommands.countRepeatedPartnerPairs<number>({ history: history.toArgs(), teams });
  }
  /** The number of players two matches share. */
  static getMatchSimilarityScore(a: MatchSides, b: MatchSides): number {
    return drawRatingCommands.getMatchSimilarityScore<number>({ a, b });
  }
  static getMatchToRoundSimilarityScore(match: MatchSides, round: DrawRound): number {
    return drawRatingCommands.getMatchToRoundSimilarityScore<number>({ match, round });
  }
  /** The players of side A followed by those of side B (equal halves): the difference of their ranking positions. */
  static getFairnessForMatch(players: readonly string[], ranking: readonly string[]): number {
    return drawRatingCommands.getFairnessForMatch<number>({ players: [...players], ranking: [...ranking] });
  }
  static getFairnessForRound(teams: Team[], ranking: readonly string[]): number {
    return drawRatingCommands.getFairnessForRound<number>({ teams, ranking: [...ranking] });
  }
}

export interface RoundCombination {
  teams: Team[];
  resting: string[];
}

export class TeamDraw {
  static readonly MAX_SAMPLES = 20000;
  static readonly STAGNANT_SAMPLES = 2000;

  /** One round: the first from the player order, later ones by the sampled search. */
  static calculateRound(
    players: readonly string[],
    previousRounds: DrawRounds,
    teamSize: number,
    flexible: boolean,
    seed?: number,
  ): DrawRound {
    return teamDrawCommands.calculateRound<DrawRound>({
      players: [...players],
      rounds: previousRounds,
      teamSize,
      flexible,
      ...seedArg(seed),
    });
  }
  static firstRound(players: readonly string[], teamSize: number, flexible: boolean): DrawRound {
    return teamDrawCommands.firstRound<DrawRound>({ players: [...players], teamSize, flexible });
  }
  static createTeamsFromPlayerList(players: readonly string[], teamSize: number, flexible: boolean): Team[] {
    return teamDrawCommands.createTeamsFromPlayerList<Team[]>({ players: [...players], teamSize, flexible });
  }
  static findBestRoundCombination(
    history: DrawHistory,
    players: readonly string[],
    previousRounds: DrawRounds,
    teamSize: number,
    flexible: boolean,
    seed?: number,
  ): RoundCombination {
    return teamDrawCommands.findBestRoundCombination<RoundCombination>({
      history: history.toArgs(),
      players: [...players],
      rounds: previousRounds,
      teamSize,
      flexible,
      ...seedArg(seed),
    });
  }
  /**
   * Penalty of letting `byePlayers` rest in round `roundNumber` (1-based).
   * `players` defaults to the history's entries, `teamSize` to its team size.
   */
  static calculateByePenalty(
    byePlayers: readonly string[],
    history: DrawHistory,
    roundNumber: number,
    players: readonly string[] = history.entryIds,
    teamSize: number = history.playersPerTeam,
  ): number {
    return teamDrawCommands.calculateByePenalty<number>({
      byePlayers: [...byePlayers],
      history: history.toArgs(),
      roundNumber,
      players: [...players],
      teamSize,
    });
  }
  static repairRepeatedPartnerPairs(teams: Team[], history: DrawHistory): Team[] {
    return teamDrawCommands.repairRepeatedPartnerPairs<Team[]>({ teams, history: history.toArgs() });
  }
  static optimizeMatchPairings(teams: Team[], history: DrawHistory): Team[] {
    return teamDrawCommands.optimizeMatchPairings<Team[]>({ teams, history: history.toArgs() });
  }
  static canDrawWithoutByes(count: number, teamSize: number): boolean {
    return teamDrawCommands.canDrawWithoutByes<boolean>({ count, teamSize });
  }
  /** Teams 1-2, 3-4, ...; a last team alone is a bye. */
  static createMatches(teams: Team[]): DrawRound {
    return teamDrawCommands.createMatches<DrawRound>({ teams });
  }
}

export class MonsterDypDraw {
  /** Teams of two from 4 players on; 2 or 3 players play one against one. */
  static calculateMonsterDypRound(players: readonly string[], previousRounds: DrawRounds, seed?: number): DrawRound {
    return monsterDypDrawCommands.calculateMonsterDypRound<DrawRound>({
      players: [...players],
      rounds: previousRounds,
      ...seedArg(seed),
    });
  }
  static createOneOnOneRound(players: readonly string[], roundIndex: number): DrawRound {
    return monsterDypDrawCommands.createOneOnOneRound<DrawRound>({ players: [...players], roundIndex });
  }
  /** The lives offset of a late entrant: it starts with the average remaining lives. */
  static calculateLivesOffset(lives: readonly number[], maxLostMatches: number): number {
    return monsterDypDrawCommands.calculateLivesOffset<number>({ lives: [...lives], maxLostMatches });
  }
  static lastRoundComplete(rounds: DrawRounds, winners: WinnerMatrix): boolean {
    return monsterDypDrawCommands.lastRoundComplete<boolean>({ rounds, winners });
  }
}

export class LastOneStandingDraw {
  /** One round of fixed entries (rank order): who must play first, then the least repeated pairs. */
  static calculateTeamModeRound(entries: readonly string[], previousRounds: DrawRounds, seed?: number): DrawRound {
    return lastOneStandingDrawCommands.calculateTeamModeRound<DrawRound>({
      entries: [...entries],
      rounds: previousRounds,
      ...seedArg(seed),
    });
  }
  static createFirstRound(entries: readonly string[]): DrawRound {
    return lastOneStandingDrawCommands.createFirstRound<DrawRound>({ entries: [...entries] });
  }
  /** The entries ordered so that those who must play come first. */
  static getTeamsForRound(entries: readonly string[], history: DrawHistory): string[] {
    return lastOneStandingDrawCommands.getTeamsForRound<string[]>({
      entries: [...entries],
      history: history.toArgs(),
    });
  }
  static findBestRoundCombination(
    players: readonly string[],
    entries: readonly string[],
    history: DrawHistory,
    seed?: number,
  ): string[] {
    return lastOneStandingDrawCommands.findBestRoundCombination<string[]>({
      players: [...players],
      entries: [...entries],
      history: history.toArgs(),
      ...seedArg(seed),
    });
  }
  /** 5 x the earlier meetings of the pairs 1-2, 3-4, ... */
  static getRoundRating(order: readonly string[], history: DrawHistory): number {
    return lastOneStandingDrawCommands.getRoundRating<number>({ order: [...order], history: history.toArgs() });
  }
}

export interface MonsterDypRoundState {
  runningRound: number;
  partialRound: number;
  nextRound: number;
}

export class MonsterDypPreDraw {
  static readonly maxSamples = 2000;
  static readonly stagnantLimit = 300;

  /** A pre-drawn match while the round runs, the rest of the round once it is done, or null. */
  static preDraw(
    players: readonly string[],
    rounds: DrawRounds,
    winners: WinnerMatrix,
    options: PartnerDrawOptions = {},
    seed?: number,
  ): PreDrawResult | null {
    return monsterDypPreDrawCommands.preDraw<PreDrawResult | null>({
      players: [...players],
      rounds,
      winners,
      options,
      ...seedArg(seed),
    });
  }
  static getRoundState(players: readonly string[], rounds: DrawRounds): MonsterDypRoundState {
    return monsterDypPreDrawCommands.getRoundState<MonsterDypRoundState>({ players: [...players], rounds });
  }
  static roundComplete(rounds: DrawRounds, winners: WinnerMatrix, roundIndex: number): boolean {
    return monsterDypPreDrawCommands.roundComplete<boolean>({ rounds, winners, roundIndex });
  }
  static playersInRound(round: DrawRound): string[] {
    return monsterDypPreDrawCommands.playersInRound<string[]>({ round });
  }
  /** The players not yet in the partial round, drawn at once. */
  static drawRest(
    players: readonly string[],
    rounds: DrawRounds,
    options: PartnerDrawOptions = {},
    seed?: number,
  ): PreDrawResult | null {
    return monsterDypPreDrawCommands.drawRest<PreDrawResult | null>({
      players: [...players],
      rounds,
      options,
      ...seedArg(seed),
    });
  }
  static predrawMatch(
    players: readonly string[],
    rounds: DrawRounds,
    winners: WinnerMatrix,
    options: PartnerDrawOptions = {},
    seed?: number,
  ): PreDrawResult | null {
    return monsterDypPreDrawCommands.predrawMatch<PreDrawResult | null>({
      players: [...players],
      rounds,
      winners,
      options,
      ...seedArg(seed),
    });
  }
  static findBestMatch(
    free: readonly string[],
    players: readonly string[],
    history: DrawHistory,
    runningRound: DrawRound | null,
    teamSize: number,
    seed?: number,
  ): MatchSides | null {
    return monsterDypPreDrawCommands.findBestMatch<MatchSides | null>({
      free: [...free],
      players: [...players],
      history: history.toArgs(),
      ...(runningRound ? { runningRound } : {}),
      teamSize,
      ...seedArg(seed),
    });
  }
  /** The `count` candidates of lowest bye penalty (equal penalties drawn at random). */
  static selectByeCandidates(
    candidates: readonly string[],
    count: number,
    history: DrawHistory,
    players: readonly string[],
    roundNumber: number,
    teamSize: number,
    seed?: number,
  ): string[] {
    return monsterDypPreDrawCommands.selectByeCandidates<string[]>({
      candidates: [...candidates],
      count,
      history: history.toArgs(),
      players: [...players],
      roundNumber,
      teamSize,
      ...seedArg(seed),
    });
  }
}

export class MonsterDypLateCheckIn {
  /** The running round with the free and the new players drawn into it. */
  static fillRunningRound(
    players: readonly string[],
    rounds: DrawRounds,
    winners: WinnerMatrix,
    newPlayers: readonly string[],
    options: PartnerDrawOptions = {},
    seed?: number,
  ): DrawRounds {
    return fillRunningRound(players, rounds, winners, newPlayers, options, seed);
  }
}

/** Late check-in of `monster_dyp`: free and new players are drawn into the running round. */
export function fillRunningRound(
  players: readonly string[],
  rounds: DrawRounds,
  winners: WinnerMatrix,
  newPlayers: readonly string[],
  options: PartnerDrawOptions = {},
  seed?: number,
): DrawRounds {
  return monsterDypLateCheckInCommands.fillRunningRound<DrawRounds>({
    players: [...players],
    rounds,
    winners,
    newPlayers: [...newPlayers],
    options,
    ...seedArg(seed),
  });
}

/** The `monster_dyp` mode: new teams every round, pre-draws and late check-in. */
export class MonsterDypMode extends DrawMode {
  constructor(options: DrawModeOptions = {}) {
    super('monster_dyp', options);
  }
}

/** The `last_one_standing` mode: entries play until their lives are gone. */
export class LastOneStandingMode extends DrawMode {
  constructor(options: DrawModeOptions = {}) {
    super('last_one_standing', options);
  }
}
