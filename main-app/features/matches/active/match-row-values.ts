// The texts of a match row, followed live: the courts it is on, its discipline and its round.
import { TranslateService } from '@ngx-translate/core';
import { combineLatest, map, of, type Observable } from 'rxjs';

import type { Court, Match, Round, TournamentStreams } from '@zel/engine';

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
