// Match checks shared by the bracket boxes, the match rows and result entry.
import type { MatchSide, MatchState } from '@zel/engine';

/** Whether a result may be entered for a match in this state. */
export function isResultEditable(state: MatchState | string | null | undefined): boolean {
  return state !== 'bye' && state !== 'incomplete';
}

function isSet(value: unknown): boolean {
  return value !== null && value !== undefined && value !== '';
}

function isSlotFilled(slot: MatchSide | unknown): boolean {
  if (Array.isArray(slot)) return slot.length > 0 && slot.every(isSet);
  return isSet(slot);
}

/** Whether both (all) entry slots of a match are filled; a team slot needs every player. */
export function hasCompleteEntries(match: { entries?: readonly unknown[] | null } | null | undefined): boolean {
  const entries = match?.entries;
  if (!entries || entries.length < 2) return false;
  return entries.every(isSlotFilled);
}
