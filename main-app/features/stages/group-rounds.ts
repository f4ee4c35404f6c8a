// A group's rounds as live lists of matches, and the group's drawing settings.
import type { Group, Match, TournamentStreams } from '@zel/engine';
import { type Observable, combineLatest, of, switchMap } from 'rxjs';

/** The group's rounds in order, each its matches in order; again whenever a round or match changes. */
export function groupRounds(streams: TournamentStreams, groupId: string): Observable<Match[][]> {
  return streams
    .roundIdsByGroup(groupId)
    .pipe(
      switchMap((roundIds) =>
        roundIds.length ? combineLatest(roundIds.map((roundId) => streams.matchesByRound(roundId))) : of([]),
      ),
    );
}

/** The group's first match configuration's quick-entry flag, false when unset. */
export function quickEntryOf(group: Pick<Group, 'options'> | null | undefined): boolean {
  return group?.options?.matchConfigurations?.[0]?.quickEntry ?? false;
}
