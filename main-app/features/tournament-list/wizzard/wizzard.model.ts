import type { TournamentReader } from '@zel/engine';

import type { PreliminaryHookResult } from '../../../storage';

/** One knock-out tree as a wizard presets it (a partial tree form of the create-elimination page). */
export interface EliminationTreePreset {
  name?: string;
  fromPlace?: number;
  toPlace?: number;
  thirdPlace?: boolean;
  createTeams?: boolean;
  koMode?: string;
  hasMatchConfiguration?: boolean;
  numEncounters?: number;
  matchConfigurations?: Array<{ name: string; draw: boolean; numPoints: number; numSets: number; quickEntry: boolean }>;
}

/** The initial set-up of the create-elimination page. */
export interface EliminationTreesConfig {
  trees: EliminationTreePreset[];
  mutable?: boolean;
  mutableFields?: string[];
  immutableFields?: string[];
}

export type BeforePreliminaryHookFn = (
  reader: TournamentReader,
  stageId: string,
) => PreliminaryHookResult | Promise<PreliminaryHookResult>;

export type BeforeEliminationHookFn = (
  reader: TournamentReader,
  discipline: { _id: string },
  stageId: string,
) => EliminationTreesConfig;

/** A series wizard: its own settings page and the decisions it takes for its tournaments. */
export interface WizzardDefinition {
  name: string;
  /** The settings address below the tournament. */
  settingsUrl: string;
  beforePreliminaryHook?: BeforePreliminaryHookFn;
  beforeEliminationHook?: BeforeEliminationHookFn;
}
