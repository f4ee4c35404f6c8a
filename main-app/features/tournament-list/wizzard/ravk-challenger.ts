// The challenger series: a preliminary swiss (or round robin for small fields) with round
// counts by field size, then knock-out divisions by standings.
import { AppLogger, type TournamentReader } from '@zel/engine';

import type { PreliminaryHookResult } from '../../../storage';
import { RAVK_SERIES_FORMAT } from './series-wizard-helpers';
import type { EliminationTreePreset, EliminationTreesConfig, WizzardDefinition } from './wizzard.model';

export const RAVK_SETTINGS_URL = 'wizard/ravk-challenger/settings';

/** The tree every challenger division starts from. */
const TREE_PRESET: EliminationTreePreset = {
  thirdPlace: false,
  createTeams: false,
  koMode: 'elimination',
  hasMatchConfiguration: false,
  numEncounters: 1,
  matchConfigurations: [{ draw: false, numPoints: 1, numSets: 1, quickEntry: true, name: 'Encounter 1' }],
};

function tree(
  name: string,
  fromPlace: number,
  toPlace: number,
  extra: EliminationTreePreset = {},
): EliminationTreePreset {
  return {
    ...TREE_PRESET,
    matchConfigurations: TREE_PRESET.matchConfigurations!.map((c) => ({ ...c })),
    name,
    fromPlace,
    toPlace,
    ...extra,
  };
}

/** Mode and planned rounds of the preliminary stage by the number of entries of its disciplines. */
export function ravkBeforePreliminaryHook(reader: TournamentReader, stageId: string): PreliminaryHookResult {
  const disciplineIds = reader.disciplineIdsByStage(stageId) as string[];
  const n = (reader.entriesByDisciplines(disciplineIds) as unknown[]).length;
  if (n <= 8) {
    return {
      mode: 'round_robin',
      options: {
        preDrawMatches: false,
        numRoundsPlanned: undefined,
        minPlannedRounds: undefined,
        maxPlannedRounds: undefined,
      },
      skipGroupCreation: true,
    };
  }
  const rounds = n <= 16 ? 4 : n <= 24 ? 5 : 6;
  return {
    mode: 'swiss',
    options: {
      preDrawMatches: true,
      numRoundsPlanned: rounds,
      minPlannedRounds: rounds,
      maxPlannedRounds: n <= 16 ? 5 : 6,
    },
    skipGroupCreation: true,
  };
}

/** The knock-out divisions of a discipline after its preliminary stage. */
export function ravkBeforeEliminationHook(
  reader: TournamentReader,
  discipline: { _id: string },
  stageId: string,
): EliminationTreesConfig {
  const r = (reader.entryIdsByDisciplineAndStage(discipline._id, stageId) as string[]).length;
  if (r <= 8) {
    return { trees: [tree('Finale', 1, 4, { koMode: 'direct_playoffs' })], mutable: false, mutableFields: [] };
  }
  if (r <= 24) {
    const f = Math.floor(r / 2);
    return {
      trees: [tree('A-Division', 1, f), tree('B-Division', f + 1, r)],
      mutable: false,
      mutableFields: ['thirdPlace'],
    };
  }
  const rows = (reader.standingsByStage(stageId) as Array<Array<{ matchesWon: number }>>).flat();
  let a = rows.filter((row) => row.matchesWon >= 4).length;
  let b = rows.filter((row) => row.matchesWon === 3).length;
  let c = rows.length - a - b;
  if (a === 0) {
    AppLogger.get('RavkChallengerWizzard').warn('No one has 4 or more wins, falling back to 3-way division');
    a = Math.floor(r / 3);
    b = Math.floor(r / 3);
    c = r - a - b;
  }
  const trees: EliminationTreePreset[] = [];
  if (a > 0) trees.push(tree('A-Division', 1, a));
  if (b > 0) trees.push(tree('B-Division', a + 1, a + b));
  if (c > 0) trees.push(tree('C-Division', a + b + 1, a + b + c));
  return { trees, mutable: false, mutableFields: ['thirdPlace'] };
}

export const RAVK_CHALLENGER: WizzardDefinition = {
  name: RAVK_SERIES_FORMAT,
  settingsUrl: RAVK_SETTINGS_URL,
  beforePreliminaryHook: ravkBeforePreliminaryHook,
  beforeEliminationHook: ravkBeforeEliminationHook,
};
