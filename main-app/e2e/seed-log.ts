// Tournament logs for the browser tests, made in Node by the real engine through the manager's
// own operations, one transaction set per operation, as the app would have written them; and
// stored logs read back by the same engine.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  PersistenceService,
  TournamentManager,
  TournamentRepos,
  buildDefaultStageOptions,
  loadEngine,
  type TournamentReader,
  type Transaction,
} from '../engine/ts/src/index';
import { engineModuleFactory } from '../engine/ts/src/module';

const APP = join(import.meta.dirname, '..');

export interface LogSeeding {
  manager: TournamentManager;
  reader: PersistenceService['reader'];
  /** Runs one manager operation and appends the transactions it made to the log. */
  step(operation: () => Promise<unknown>): Promise<void>;
}

/** The log of tournament `tournamentId` after `build` has run its steps, and what `build` returned. */
export async function seedLog<T>(
  tournamentId: string,
  build: (seeding: LogSeeding) => Promise<T>,
): Promise<{ log: Transaction[]; result: T }> {
  await loadEngine(engineModuleFactory, { wasmBinary: readFileSync(join(APP, 'engine', 'dist', 'zel-engine.wasm')) });
  const store = new TournamentRepos(tournamentId, false);
  const persistence = new PersistenceService(store, { manualMode: true });
  const manager = new TournamentManager(tournamentId, persistence);
  const log: Transaction[] = [];
  const step = async (operation: () => Promise<unknown>) => {
    await operation();
    log.push(...persistence.createTransaction());
  };
  try {
    const result = await build({ manager, reader: persistence.reader, step });
    return { log, result };
  } finally {
    persistence.destroy();
    store.destroy();
  }
}

/** Reads the log of tournament `tournamentId` with the engine (loaded by `seedLog`) and hands its reader to `read`. */
export function readLog<T>(tournamentId: string, log: Transaction[], read: (reader: TournamentReader) => T): T {
  const store = new TournamentRepos(tournamentId, false);
  const persistence = new PersistenceService(store, { manualMode: true });
  try {
    persistence.loadTournament(log);
    return read(persistence.reader);
  } finally {
    persistence.destroy();
    store.destroy();
  }
}

/** Players "Player 01", "Player 02", ... with the ids p1, p2, ... */
export function numberedPlayers(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    _id: `p${i + 1}`,
    type: 'player' as const,
    firstName: 'Player',
    lastName: String(i + 1).padStart(2, '0'),
  }));
}

/**
 * A tournament of one discipline "Open" whose swiss stage has all `rounds` rounds played: the
 * left side wins each match 7 to (match order mod 6) + 1.
 */
export async function seedPlayedSwiss(
  tournamentId: string,
  options: { sport: 'table_soccer' | 'petanque'; name: string; courts: number; players: number; rounds: number },
): Promise<{ log: Transaction[]; disciplineId: string; stageId: string }> {
  const { log, result } = await seedLog(tournamentId, async ({ manager, reader, step }) => {
    await step(() => manager.createTournament(options.sport, { name: options.name }));
    await step(() => manager.prepareForCheckIn(options.courts));
    let disciplineId = '';
    await step(async () => {
      const stageOptions = { ...buildDefaultStageOptions(), numRoundsPlanned: options.rounds };
      disciplineId = (await manager.addDisciplineWithStage('Open', 'O', 'Swiss', 'single', 'swiss', stageOptions, {}))
        ._id;
    });
    await step(() => manager.addEntriesToDiscipline(numberedPlayers(options.players), disciplineId));
    const stageId = reader.stagesByDiscipline(disciplineId)[0]._id;
    await step(() => manager.startStages([stageId]));
    const groupId = reader.groupsByStage(stageId)[0]._id;
    for (let round = 0; round < options.rounds; round++) {
      if (round > 0) await step(() => manager.newRound(stageId));
      const roundIds = reader.roundIdsByGroup(groupId);
      for (const match of reader.matchesByRound(roundIds[roundIds.length - 1]))
        if (match.entries.length === 2)
          await step(() => manager.saveMatchResult(match._id, [[[7, (match.order % 6) + 1]]], true));
    }
    return { disciplineId, stageId };
  });
  return { log, ...result };
}
