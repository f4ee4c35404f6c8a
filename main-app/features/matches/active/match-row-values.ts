// The texts of a match row, followed live: the courts it is on, its discipline and its round.
import { TranslateService } from '@ngx-translate/core';
import { combineLatest, map, of, type Observable } from 'rxjs';

import type { Court, Match, Round, TournamentStreams } from '@zel/engine';

import { keepUnchanged, sameData } from '../../../storage';
import { disciplineText } from './match-texts';

export interface MatchRowTexts {
  courts: string;
  discipline: string;
  round: Round | null;
}

/** Court names joined by ",": a court without a name shows its number. */
export function courtNames(courts: readonly Court[]): string {
  return courts.map((court) => court.name || String(court.number)).join(',');
}

/**
 * The new list of matches with the earlier copy of every match that did not change: a list is
 * answered anew on every match change, and rows handed the same object stay as they are.
 */
export function reuseUnchanged(previous: readonly Match[], next: Match[]): readonly Match[] {
  return keepUnchanged(previous, next, sameData);
}

/** Whether two copies of a match give the same row texts (`courts` as for `matchRowTexts`). */
export function sameTextSources(a: Match, b: Match, courts: 'active' | 'own' = 'active'): boolean {
  if (a === b) return true;
  if (a._id !== b._id || a.roundId !== b.roundId || a.groupId !== b.groupId) return false;
  if (a.stageId !== b.stageId || a.tournamentId !== b.tournamentId) return false;
  if (courts === 'active') return true;
  const own = (m: Match) => m.courts ?? [];
  return own(a).length === own(b).length && own(a).every((id, i) => id === own(b)[i]);
}

/** The row texts of `match`; `courts` picks where the court list comes from. */
export function matchRowTexts(
  streams: TournamentStreams,
  translate: TranslateService,
  match: Match,
  courts: 'active' | 'own' = 'active',
): Observable<MatchRowTexts> {
  const courts$ =
    courts === 'active'
      ? streams.courtsByMatch(match._id)
      : match.courts?.length
        ? streams.courtsByIds(match.courts)
        : of([] as Court[]);
  return combineLatest([
    courts$,
    streams.roundById(match.roundId),
    streams.groupById(match.groupId),
    streams.disciplineNameByStage(match.stageId),
    streams.tournament(match.tournamentId),
  ]).pipe(
    map(([courtList, round, group, names, tournament]) => ({
      courts: courtNames(courtList),
      round,
      discipline: disciplineText(translate, !!tournament.options?.multiDisciplineTournament, names?.shortName, group),
    })),
  );
}
