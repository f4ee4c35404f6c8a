// What the setup and wizard forms read of the open tournament.
import type { EngineRecord, TournamentManager } from '@zel/engine';

import type { TournamentService } from '../../../storage';

export const MANAGER_NOT_INITIALIZED = 'Tournament manager not initialized';

/** The open tournament's manager; "Tournament manager not initialized" while none is open. */
export function managerOrFail(tournaments: TournamentService): TournamentManager {
  try {
    return tournaments.manager;
  } catch {
    throw new Error(MANAGER_NOT_INITIALIZED);
  }
}

/** The open tournament's record, or undefined while none is open. */
export function storedTournament(tournaments: TournamentService): EngineRecord | undefined {
  try {
    return tournaments.reader.tournamentById(tournaments.manager.tournamentId) as EngineRecord;
  } catch {
    return undefined;
  }
}

/**
 * A date field's value as the text the tournament stores: the date picker gives a date object,
 * which the engine would not take as text; a text stays as it is, an invalid date gives none.
 */
export function dateText(value: Date | string | null | undefined): string | undefined {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? undefined : value.toISOString();
  return value ?? undefined;
}
