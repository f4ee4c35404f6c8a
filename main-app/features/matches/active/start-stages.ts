// Starting stages from the tournament pages: a tournament made by a series wizard starts each
// stage through check-in, so that the wizard decides the stage's mode and rounds.
import type { StageId } from '@zel/engine';

import type { TournamentService } from '../../../storage';

/** The latest stage of every discipline that is planned or ready, as "start all" starts them. */
export function stagesToStartAll(service: TournamentService): StageId[] {
  const reader = service.reader;
  const ids: StageId[] = [];
  for (const discipline of reader.disciplinesByTournament(service.tournamentId)) {
    const latest = reader.latestStageOrNullByDiscipline(discipline._id);
    if (latest && (latest.state === 'planned' || latest.state === 'ready')) ids.push(latest._id);
  }
  return ids;
}

/** Starts the stages; with a wizard each one goes through check-in after its prerequisites are checked. */
export async function startStagesOfTournament(service: TournamentService, stageIds: StageId[] | 'all'): Promise<void> {
  const tournament = service.reader.tournamentById(service.tournamentId);
  if (!tournament.wizzard) {
    if (stageIds === 'all') await service.startAllStages();
    else await service.startStages(stageIds);
    return;
  }
  for (const stageId of stageIds === 'all' ? stagesToStartAll(service) : stageIds) {
    service.checkPrerequisitesForNextStage(stageId);
    await service.finishCheckInForStage(stageId, false);
  }
}
