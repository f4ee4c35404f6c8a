import type { TournamentId, TournamentReader } from '@zel/engine';

import type { CourtsData } from './courts-form.model';

/** Reads what the courts page edits: courts, running disciplines with their latest groups, assignments. */
export function loadCourtsData(reader: TournamentReader, tournamentId: TournamentId): CourtsData {
  const disciplines = reader.runningDisciplinesByTournament(tournamentId, { excludeFinished: true }).map((d) => {
    const stage = reader.latestStageOrNullByDiscipline(d._id);
    const groups = stage ? reader.groupsByStage(stage._id) : [];
    return {
      _id: d._id,
      shortName: d.shortName ?? d.name ?? '',
      groups: groups.map((g) => ({ _id: g._id, order: g.order })),
    };
  });
  return {
    tournamentId,
    courts: reader.courtsByTournament(tournamentId),
    disciplines,
    assignments: reader.courtAssignmentsByTournament(tournamentId),
    multiDiscipline: !!reader.tournamentById(tournamentId).options?.multiDisciplineTournament,
  };
}
