// Pure helpers that judge and summarise a match result (the engine's
// "results.*" commands): completeness, the set rows the entry form needs, the
// summary shown in lists and brackets, padding, equality and confirmations.
import { engineCommands } from './bridge';

const resultsCommands = engineCommands('results', [
  'isEncounterComplete',
  'isMatchResultComplete',
  'summarizeMatchResult',
  'setCountChange',
  'padEncounters',
  'encountersEqual',
  'isEncounterConfirmed',
]);

/** Points of one side in a set; an empty place while a result is being entered. */
export type SetValue = number | null | undefined;
/** One set: [points of side A, points of side B]. */
export type MatchSet = [SetValue, SetValue] | SetValue[];
/** The sets of one encounter (one per match configuration of the match). */
export type EncounterSets = MatchSet[];
export type MatchEncounters = EncounterSets[];

export interface MatchConfiguration {
  name?: string;
  /** Draws allowed in this encounter. */
  draw?: boolean;
  numPoints?: number;
  /** Sets a side must win (with draws on: the sets played). */
  numSets?: number;
  twoAhead?: boolean;
  quickEntry?: boolean;
  [field: string]: unknown;
}

/** The merged stage options as the result helpers read them. */
export interface MatchResultOptions {
  matchConfigurations?: MatchConfiguration[];
  [field: string]: unknown;
}

/** [A, B]: points, won sets or won encounters of each side; [null, null] without encounters. */
export type MatchSummary = [number | null, number | null];

/** +1: the form needs one more set row; -1: remove the last row; 0: keep. */
export type SetCountChange = -1 | 0 | 1;

/** The parts of a match that confirmations are judged on. */
export interface ConfirmableMatch {
  entries?: Array<string | Array<string | null> | null>;
  confirmations?: string[][];
  [field: string]: unknown;
}

export function isEncounterComplete(sets: EncounterSets, noDraw: boolean, configuration: MatchConfiguration): boolean {
  return resultsCommands.isEncounterComplete<boolean>({ sets, noDraw, configuration });
}

export function isMatchResultComplete(
  encounters: MatchEncounters,
  noDraw = false,
  options: MatchResultOptions = {},
): boolean {
  return resultsCommands.isMatchResultComplete<boolean>({ encounters, noDraw, options });
}

export function summarizeMatchResult(encounters: MatchEncounters | null | undefined): MatchSummary {
  return resultsCommands.summarizeMatchResult<MatchSummary>({ encounters: encounters ?? [] });
}

export function setCountChange(sets: EncounterSets, configuration: MatchConfiguration): SetCountChange {
  return resultsCommands.setCountChange<SetCountChange>({ sets, configuration });
}

/** One set list per match configuration, each filled up with empty sets to `numSets` rows. */
export function padEncounters(
  encounters: MatchEncounters | null | undefined,
  options: MatchResultOptions,
): MatchEncounters {
  return resultsCommands.padEncounters<MatchEncounters>({ encounters: encounters ?? [], options });
}

export function encountersEqual(a: EncounterSets, b: EncounterSets): boolean {
  return resultsCommands.encountersEqual<boolean>({ a, b });
}

export function isEncounterConfirmed(match: ConfirmableMatch, encounterIndex: number): boolean {
  return resultsCommands.isEncounterConfirmed<boolean>({ match, encounterIndex });
}
