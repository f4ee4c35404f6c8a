// Streams of the open tournament for the entries page: re-subscribed when the tournament changes,
// and a fallback value while none is open or the query fails.
import { type Observable, catchError, defer, of, switchMap } from 'rxjs';

import type { Discipline, TournamentId } from '@zel/engine';

import { type TournamentServiceBase } from '../../../storage';

export function tournamentStream<T>(
  tournament: Pick<TournamentServiceBase, 'currentTournamentId$'>,
  query: (tournamentId: TournamentId) => Observable<T>,
  fallback: T,
): Observable<T> {
  return tournament.currentTournamentId$.pipe(
    switchMap((id) => (id ? defer(() => query(id)).pipe(catchError(() => of(fallback))) : of(fallback))),
  );
}

/** A stream that answers the fallback instead of failing. */
export function safeStream<T>(query: () => Observable<T>, fallback: T): Observable<T> {
  return defer(query).pipe(catchError(() => of(fallback)));
}

/** "[short name]" of a discipline. */
export function shortLabel(discipline: Pick<Discipline, 'shortName'> | null | undefined): string {
  return `[${discipline?.shortName ?? ''}]`;
}

/** The largest limit: no waiting list. */
export const NO_LIMIT = Number.MAX_SAFE_INTEGER;
