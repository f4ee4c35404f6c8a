// The rules of result entry: filling the other side of a set, the quick-entry choice,
// and how the set rows of an encounter follow an edit.
import {
  setCountChange,
  type EncounterSets,
  type MatchConfiguration,
  type MatchEncounters,
  type MatchResultOptions,
  type MatchSet,
  type SetValue,
} from '@zel/engine';

export type Side = 0 | 1;
export type QuickChoice = 'left' | 'right' | 'draw';

const isValue = (value: SetValue): value is number => typeof value === 'number' && Number.isFinite(value);

/** The points that win a set of this configuration (1 under quick entry). */
export function setTarget(config: MatchConfiguration): number {
  return config.quickEntry ? 1 : (config.numPoints ?? 0);
}

/** The value the other side takes when one side chose `points` and the other side is empty. */
export function completedOtherSide(points: number, config: MatchConfiguration): SetValue {
  const target = setTarget(config);
  if (points === target - 1 && config.draw) return target - 1;
  if (points < target) return target;
  if (points > target && config.twoAhead) return points - 2;
  return undefined;
}

/** A new set after `points` was chosen on `side`; an empty other side is filled where the rule says. */
export function choosePoints(set: MatchSet, side: Side, points: number, config: MatchConfiguration): MatchSet {
  const next: MatchSet = [set[0], set[1]];
  next[side] = points;
  const other: Side = side === 0 ? 1 : 0;
  if (!isValue(next[other])) {
    const completed = completedOtherSide(points, config);
    next[other] = completed === undefined ? set[other] : completed;
  }
  return next;
}

/** The quick-entry item a set selects: none while both sides are empty or 0. */
export function quickChoiceOf(set: MatchSet | undefined): QuickChoice | null {
  const left = set?.[0];
  const right = set?.[1];
  if (!left && !right) return null;
  const a = left ?? 0;
  const b = right ?? 0;
  return a > b ? 'left' : a < b ? 'right' : 'draw';
}

/** The set a quick-entry choice stores. */
export function quickChoiceSet(choice: QuickChoice): MatchSet {
  return choice === 'left' ? [1, 0] : choice === 'right' ? [0, 1] : [1, 1];
}

/** The options results are entered with: the stage's options overlaid by the group's. */
export function effectiveOptions(
  stageOptions: object | undefined,
  groupOptions: object | undefined,
): MatchResultOptions {
  return { ...(stageOptions ?? {}), ...(groupOptions ?? {}) } as MatchResultOptions;
}

const isEmptyRow = (set: MatchSet | undefined) => !set || (!isValue(set[0]) && !isValue(set[1]));
const isCompleteRow = (set: MatchSet) => isValue(set[0]) && isValue(set[1]) && set[0] >= 0 && set[1] >= 0;

/** Asks for the row count again after every added or removed row until it stays. */
function settleFixedRows(sets: EncounterSets, config: MatchConfiguration): void {
  for (let guard = Math.max(sets.length, config.numSets ?? 0) + 2; guard > 0; guard--) {
    const change = setCountChange(sets, config);
    if (change === 1) sets.push([null, null]);
    else if (change === -1 && sets.length > 0) sets.pop();
    else return;
  }
}

/**
 * The rows an encounter needs after an edit. The filled rows are judged without the empty rows
 * after them, again after every removed row until the answer stays, so a correction that
 * decides an encounter early drops every row after it (and a decided encounter keeps no empty
 * row); an undecided encounter keeps one empty row, and at least as many rows as its sets to
 * win. A row left unfinished before the end keeps the rows as they are.
 */
function settleRows(sets: EncounterSets, config: MatchConfiguration): EncounterSets {
  if (config.draw) {
    settleFixedRows(sets, config);
    return sets;
  }
  let end = sets.length;
  while (end > 0 && isEmptyRow(sets[end - 1])) end--;
  const filled = sets.slice(0, end);
  if (!filled.every(isCompleteRow)) return sets;
  let needsRow = false;
  for (let guard = filled.length + 1; guard > 0; guard--) {
    const change = setCountChange(filled, config);
    if (change === -1 && filled.length > 0) filled.pop();
    else {
      needsRow = change === 1;
      break;
    }
  }
  if (needsRow) {
    const rows = Math.max(config.numSets ?? 0, filled.length + 1);
    while (filled.length < rows) filled.push([null, null]);
  }
  return filled;
}

/**
 * Stores `set` at row `setIndex` of encounter `encounterIndex` and brings the encounter's rows
 * to what its result needs. Gives a new list; `encounters` is left as it was.
 */
export function applySetChange(
  encounters: MatchEncounters,
  configurations: MatchConfiguration[] | undefined,
  encounterIndex: number,
  setIndex: number,
  set: MatchSet,
): MatchEncounters {
  const config = configurations?.[encounterIndex];
  if (!config) throw new Error('No config found for encounter ' + encounterIndex);
  const next = encounters.map((sets) => sets.map((s) => [...s]));
  while (next.length <= encounterIndex) next.push([]);
  next[encounterIndex][setIndex] = [set[0], set[1]];
  next[encounterIndex] = settleRows(next[encounterIndex], config);
  return next;
}
