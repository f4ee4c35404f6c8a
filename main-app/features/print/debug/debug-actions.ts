// The debug actions that write: random results for every match on a court, and the
// pairing matrix of a stage (read only).
import type { Logger, Match, MatchSide, StageOptions, TournamentManager, TournamentReader } from '@zel/engine';

/** A number in [0, 1), as Math.random gives; tests pass a seeded source. */
export type RandomSource = () => number;

export const EVEN_SET_PROBABILITY = 0.3;

/**
 * One encounter of one set for a match to `points`: with probability 0.3 the even set
 * points − 1 : points − 1, otherwise one side (equal chances) wins points : x with x drawn
 * uniformly from 0 to points − 2 (points − 3 when draws are allowed).
 */
export function randomMatchResult(points: number, draws: boolean, random: RandomSource): number[][][] {
  if (random() < EVEN_SET_PROBABILITY) return [[[points - 1, points - 1]]];
  const firstWins = random() < 0.5;
  const highest = Math.max(0, draws ? points - 3 : points - 2);
  const x = Math.min(highest, Math.floor(random() * (highest + 1)));
  return [[firstWins ? [points, x] : [x, points]]];
}

/** The match options in force for a match: the stage's, overlaid by its group's. */
export function matchOptions(reader: TournamentReader, match: Match): StageOptions {
  const stage = reader.stageById(match.stageId);
  const group = reader.groupOrNullById(match.groupId);
  return { ...(stage.options ?? {}), ...(group?.options ?? {}) };
}

/**
 * Saves a random result for every match on a court (confirmed by the administrator). Each
 * save stands on its own: a failure is logged and the others go on. Gives the number saved.
 */
export async function playAllOpenMatches(
  reader: TournamentReader,
  manager: TournamentManager,
  random: RandomSource,
  logger: Logger,
): Promise<number> {
  const matchIds = [...new Set(reader.activeMatchesByTournament(reader.tournamentId()).map((a) => a.matchId))];
  let saved = 0;
  for (const matchId of matchIds) {
    try {
      const match = reader.matchById(matchId);
      const config = matchOptions(reader, match).matchConfigurations?.[0];
      const points = config?.numPoints;
      if (typeof points !== 'number' || points < 1) {
        logger.warn('No points to win for match', matchId);
        continue;
      }
      await manager.saveMatchResult(matchId, randomMatchResult(points, !!config?.draw, random), true);
      saved++;
    } catch (error) {
      logger.error('Could not save a random result for match', matchId, error);
    }
  }
  return saved;
}

export interface MatrixPlayer {
  id: string;
  name: string;
  totalMatches: number;
  byes: number;
}

export interface PairingMatrix {
  players: MatrixPlayer[];
  /** [i][j]: matches in which players i and j were on the same side. */
  with: number[][];
  /** [i][j]: matches in which players i and j were on opposite sides. */
  against: number[][];
}

function sideIds(side: MatchSide | undefined): string[] {
  if (side === null || side === undefined) return [];
  if (typeof side === 'string') return side ? [side] : [];
  return side.filter((id): id is string => typeof id === 'string' && id !== '');
}

/** Partners, opponents, matches and byes of every entry found in the matches, sorted by name. */
export function buildMatrix(
  matches: readonly Pick<Match, 'entries' | 'state'>[],
  nameOf: (id: string) => string | undefined,
): PairingMatrix {
  const ids = new Set<string>();
  for (const match of matches) for (const side of match.entries ?? []) for (const id of sideIds(side)) ids.add(id);
  const players = [...ids]
    .map((id) => ({ id, name: nameOf(id) || id, totalMatches: 0, byes: 0 }))
    .sort((a, b) => a.name.localeCompare(b.name) || a.id.localeCompare(b.id));
  const index = new Map(players.map((p, i) => [p.id, i]));
  const grid = () => players.map(() => players.map(() => 0));
  const together = grid();
  const against = grid();
  for (const match of matches) {
    const sides = (match.entries ?? []).map(sideIds);
    for (const side of sides) {
      for (const id of side) {
        const player = players[index.get(id)!];
        player.totalMatches++;
        if (match.state === 'bye') player.byes++;
      }
      for (let a = 0; a < side.length; a++)
        for (let b = a + 1; b < side.length; b++) {
          const i = index.get(side[a])!;
          const j = index.get(side[b])!;
          together[i][j]++;
          together[j][i]++;
        }
    }
    if (sides.length === 2) {
      for (const first of sides[0])
        for (const second of sides[1]) {
          const i = index.get(first)!;
          const j = index.get(second)!;
          against[i][j]++;
          against[j][i]++;
        }
    }
  }
  return { players, with: together, against };
}
