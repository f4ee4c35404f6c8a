// Starting stages from the stage pages; a tournament run by a series wizard lets the wizard decide.
import type { StageId } from '@zel/engine';

import type { TournamentService } from '../../storage';

/**
 * Starts the stages together; in a tournament with a wizard each stage goes through the
 * check-in finish (after its prerequisites are checked) so the wizard's hook sets mode and rounds.
 */
export async function startNewStages(
  tournament: Pick<
    TournamentService,
    'reader' | 'startStages' | 'checkPrerequisitesForNextStage' | 'finishCheckInForStage'
  >,
  stageIds: StageId[],
  options: { skipGroupCreation?: boolean },
): Promise<void> {
  const reader = tournament.reader;
  const wizzard = reader.tournamentById(reader.tournamentId()).wizzard;
  if (!wizzard) {
    await tournament.startStages(stageIds, options);
    return;
  }
  for (const stageId of stageIds) {
    tournament.checkPrerequisitesForNextStage(stageId);
    await tournament.finishCheckInForStage(stageId, false);
  }
}
