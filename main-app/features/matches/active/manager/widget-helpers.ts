// What several manager widgets share: stage filters and the texts of names and durations.
import { type Observable } from 'rxjs';

import { type Stage } from '@zel/engine';

import { formatDuration } from '../../../../shell';
import { TournamentService } from '../../../../storage';

/** Names in brackets, comma-separated. */
export const bracketed = (names: string[]) => names.map((n) => `[${n}]`).join(',');

/**
 * Whether the Start widget offers a stage: a stage waits to be started while it is planned (as a
 * discipline's stage is from its creation through check-in) or ready.
 */
export const waitsForStart = (stage: Stage): boolean => stage.state === 'planned' || stage.state === 'ready';

/** The latest stage of every discipline not finished, planned stages included, in the disciplines' order. */
export function latestStages(tournaments: TournamentService, tournamentId: string): Observable<Stage[]> {
  return tournaments.streams.activeStages(tournamentId, { includePlanned: true, excludeFinishedDisciplines: true });
}

/** A duration as text; nothing yet shows as zero. */
export const formatted = (ms: number | undefined) =>
  typeof ms === 'number' && ms > 0 ? formatDuration(ms) : formatDuration(0);
