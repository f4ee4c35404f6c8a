// Knock-out groups built with the real engine for the tests of the trees and brackets.
import {
  EliminationBracket,
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  type DrawRounds,
  type Match,
  type StageOptions,
  type TournamentModeId,
} from '@zel/engine';

/** Match-like records of a bracket's rounds: ids "m<round>-<index>", state "planned". */
export function bracketRecords(rounds: DrawRounds): Array<Array<{ _id: string; state: string; entries: unknown[] }>> {
  return rounds.map((round, r) =>
    round.map((sides, i) => ({ _id: `m${r}-${i}`, state: 'planned', entries: sides as unknown[] })),
  );
}

/** The filled single-elimination bracket of `count` entries e1, e2, ... */
export function eliminationRounds(count: number): Array<Array<{ _id: string; state: string; entries: unknown[] }>> {
  const seed = Array.from({ length: Math.max(1, count / 2) }, (_, i) =>
    count >= 2 ? [`e${2 * i + 1}`, `e${2 * i + 2}`] : [`e${i + 1}`],
  );
  return bracketRecords(EliminationBracket.updateBracket(seed));
}

export interface EngineGroup {
  manager: TournamentManager;
  persistence: PersistenceService;
  groupId: string;
  stageId: string;
  disciplineId: string;
  /** The group's rounds, each round's matches in order. */
  rounds(): Match[][];
  destroy(): void;
}

/** A started stage of `count` players in the given mode (one group). */
export async function startedGroup(
  mode: TournamentModeId,
  count: number,
  options: StageOptions = {},
  tournamentId = 'zel:trees',
): Promise<EngineGroup> {
  const store = new TournamentRepos(tournamentId, false);
  const persistence = new PersistenceService(store, { manualMode: true });
  const manager = new TournamentManager(tournamentId, persistence);
  await manager.createTournament('table_soccer', { name: 'Cup' });
  const discipline = await manager.addDisciplineWithStage(
    'Singles',
    'S',
    'Knock-out',
    'single',
    mode,
    { ...buildDefaultStageOptions(), ...options },
    {},
  );
  const disciplineId = discipline._id;
  await manager.prepareForCheckIn(4);
  const players = Array.from({ length: count }, (_, i) => ({
    _id: `p${i + 1}`,
    type: 'player' as const,
    firstName: 'Player',
    lastName: `${i + 1}`,
  }));
  await manager.addEntriesToDiscipline(players, disciplineId);
  const stageId = persistence.reader.stagesByDiscipline(disciplineId)[0]._id;
  await manager.startStages([stageId]);
  const groupId = persistence.reader.groupsByStage(stageId)[0]._id;
  return {
    manager,
    persistence,
    groupId,
    stageId,
    disciplineId,
    rounds: () =>
      persistence.reader.roundIdsByGroup(groupId).map((roundId) => persistence.reader.matchesByRound(roundId)),
    destroy: () => {
      persistence.destroy();
      store.destroy();
    },
  };
}
