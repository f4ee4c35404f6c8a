// Which round cards a round list shows, and which of them is the newest.
import { lookupModeConfig, type ModeConfig, type StageOptions } from '@zel/engine';

/** The flags of a mode; an unknown or missing mode counts as `round_robin`. */
export function modeFlags(mode: string | null | undefined): ModeConfig {
  try {
    return lookupModeConfig(mode || 'round_robin');
  } catch {
    return lookupModeConfig('round_robin');
  }
}

/**
 * A knock-out mode with its own third-place match whose options leave that match out: its
 * second-to-last round (the third-place round) is not shown.
 */
export function hidesThirdPlaceRound(
  mode: string | null | undefined,
  options: StageOptions | null | undefined,
): boolean {
  return !!modeFlags(mode).extraThirdPlaceMatch && !options?.eliminationThirdPlace;
}

/** The round ids of one group, each as its own entry; the third-place round dropped when hidden. */
export function groupRoundEntries(roundIds: readonly string[], hideThirdPlace: boolean): string[][] {
  const entries = roundIds.map((id) => [id]);
  if (hideThirdPlace && entries.length >= 2) entries.splice(entries.length - 2, 1);
  return entries;
}

/** A group of a stage as the stage-wide list needs it: its rounds in order and whether its third-place round is hidden. */
export interface RoundListGroup {
  roundIds: readonly string[];
  hideThirdPlace: boolean;
}

/**
 * The stage's columns of parallel rounds, with each group's hidden third-place round removed
 * from its own column (each group's mode and options decide); columns left empty are dropped.
 */
export function stageRoundEntries(
  columns: readonly (readonly string[])[],
  groups: readonly RoundListGroup[],
): string[][] {
  const hidden = new Set<string>();
  for (const group of groups) {
    if (group.hideThirdPlace && group.roundIds.length >= 2) hidden.add(group.roundIds[group.roundIds.length - 2]);
  }
  return columns.map((column) => column.filter((id) => !hidden.has(id))).filter((column) => column.length > 0);
}

/** The index of the newest entry: the first when the mode lists rounds newest first, else the last. */
export function lastEntryIndex(count: number, reverseRoundOrder: boolean | undefined): number {
  if (count === 0) return -1;
  return reverseRoundOrder ? 0 : count - 1;
}

/** The match ids of parallel rounds, interleaved: the first of each round, then the second, ... */
export function interleaveMatchIds(lists: readonly (readonly string[])[]): string[] {
  const result: string[] = [];
  const longest = Math.max(0, ...lists.map((l) => l.length));
  for (let i = 0; i < longest; i++) for (const list of lists) if (i < list.length) result.push(list[i]);
  return result;
}

/** The digest an entry is tracked by. */
export const entryDigest = (roundIds: readonly string[]) => roundIds.join('|');
