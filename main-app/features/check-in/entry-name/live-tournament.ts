import type { TournamentId, TournamentManager } from '@zel/engine';
import { type TournamentServiceBase } from '../../../storage';

/** The open tournament as the organiser's window holds it: with the manager that changes it. */
export type LiveTournament = TournamentServiceBase & {
  readonly manager: TournamentManager;
  readonly tournamentId: TournamentId;
};
