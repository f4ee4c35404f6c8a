import type { TournamentId } from '@zel/engine';

/** Opens the debug tools of the open tournament. Unbound, the frame only logs the request. */
export abstract class TournamentDebugDialogPort {
  abstract open(data: { tournamentId: TournamentId }): void;
}
