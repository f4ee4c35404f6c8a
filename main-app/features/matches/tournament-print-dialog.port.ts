import type { TournamentId } from '@zel/engine';

/** Opens the print dialog of a tournament. Until one is bound the menu offers no print entry. */
export abstract class TournamentPrintDialogPort {
  abstract open(data: { tournamentId: TournamentId }): void;
}
