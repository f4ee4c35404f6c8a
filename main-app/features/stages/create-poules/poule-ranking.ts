// The ranking a poule stage is drawn from and the poules drawn from it.
import {
  PouleDraw,
  StandingsCalculator,
  type StandingsColumn,
  type StandingsEntry,
  type TournamentReader,
} from '@zel/engine';

/** An entry of the source ranking with its 1-based rank. */
export interface RankedEntry {
  entryId: string;
  rank: number;
}

/**
 * One ranking over several groups: the first places of every group ordered by the standings
 * comparator, then the second places, and so on. One group keeps its own order.
 */
export function mergeGroupRankings(
  groups: readonly (readonly StandingsEntry[])[],
  columns: StandingsColumn[],
): StandingsEntry[] {
  if (groups.length <= 1) return [...(groups[0] ?? [])];
  const sorting = columns.filter((c) => c.sort);
  const longest = Math.max(0, ...groups.map((g) => g.length));
  const merged: StandingsEntry[] = [];
  for (let place = 0; place < longest; place++) {
    const rows = groups.filter((g) => place < g.length).map((g) => ({ ...g[place] }));
    merged.push(...StandingsCalculator.sortStandingsRows(rows, sorting, true, true, false));
  }
  return merged;
}

/** The source stage's ranking of its first discipline, deactivated entries left out. */
export function rankedEntries(reader: TournamentReader, stageId: string): RankedEntry[] {
  const stage = reader.stageById(stageId);
  const disciplineId = stage.disciplineIds[0];
  const grouped = reader.standingsByStageGrouped(stageId, { disciplineId });
  const groups = reader
    .groupsByStage(stageId)
    .map((g) => grouped[g._id])
    .filter((rows): rows is StandingsEntry[] => !!rows);
  const columns = StandingsCalculator.getSelectedColumns(
    stage.tournamentMode,
    stage.options ?? {},
    reader.standingsConfigByStage(stageId)?.columns ?? [],
  );
  return mergeGroupRankings(groups, columns)
    .filter((row) => !row.deactivated)
    .map((row, i) => ({ entryId: row.entryId, rank: i + 1 }));
}

/** Every count from 3 to the number of ranked entries that splits into poules of three and four. */
export function validPouleCounts(rankedCount: number): number[] {
  const counts: number[] = [];
  for (let n = 3; n <= rankedCount; n++) if (PouleDraw.isValidPouleEntryCount(n)) counts.push(n);
  return counts;
}

/** The first `count` ranked entries dealt into poules by snake draw; none for an invalid count. */
export function drawPoules(ranked: readonly RankedEntry[], count: number): RankedEntry[][] {
  if (count > ranked.length || !PouleDraw.isValidPouleEntryCount(count)) return [];
  const byId = new Map(ranked.map((r) => [r.entryId, r]));
  return PouleDraw.snakeDistribution(ranked.slice(0, count).map((r) => r.entryId)).map((poule) =>
    poule.map((id) => byId.get(id as string)!),
  );
}

/** A poule is valid with three or four entries. */
export const isValidPoule = (poule: readonly unknown[]) => poule.length >= 3 && poule.length <= 4;

/** The sizes part of the structure line: "2 × 4, 2 × 3" (only non-zero parts). */
export function pouleSizes(poules: readonly (readonly unknown[])[]): string {
  const fours = poules.filter((p) => p.length === 4).length;
  const threes = poules.filter((p) => p.length === 3).length;
  return [fours ? `${fours} × 4` : '', threes ? `${threes} × 3` : ''].filter(Boolean).join(', ');
}

/** The letter of the poule at this index: A, B, ... */
export const pouleLetter = (index: number) => String.fromCharCode(65 + index);
