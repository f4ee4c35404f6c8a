import { Injectable, inject } from '@angular/core';
import { Router } from '@angular/router';

import { AppLogger, type TournamentId } from '@zel/engine';

import { ConfirmationPort, SyncState, TournamentDbService, TournamentService } from '../../storage';
import { RAVK_SERIES_FORMAT } from './wizzard/series-wizard-helpers';

/** Translation keys of the dialog shown when deleting fails. */
export const DELETE_ERROR_DIALOG = {
  headline: 'TOURNAMENT-DIALOG_HEADLINE-TOURNAMENT_DELETE_ERROR',
  message: 'TOURNAMENT-DIALOG_MESSAGE-TOURNAMENT_DELETE_ERROR',
  mainButtonLabel: 'TOURNAMENT-DIALOG_BTN-TOURNAMENT_DELETE_ERROR',
  cancelButtonLabel: 'COMMON-BTN-CLOSE',
} as const;

/** What the tournament list does with its rows: create, open and delete tournaments. */
@Injectable({ providedIn: 'root' })
export class TournamentListActions {
  private readonly logger = AppLogger.get('TournamentListComponent');
  private readonly tournaments = inject(TournamentService);
  private readonly db = inject(TournamentDbService);
  private readonly syncState = inject(SyncState);
  private readonly confirmation = inject(ConfirmationPort);
  private readonly router = inject(Router);

  /** A new tournament, then its settings pages; a failure is logged. */
  async newTournament(): Promise<void> {
    this.logger.info('newTournament');
    await this.create({});
  }

  /** A new challenger tournament, then the wizard's own settings page. */
  async createRavkChallenger(): Promise<void> {
    this.logger.info('createRavkChallenger');
    await this.create({ wizzard: RAVK_SERIES_FORMAT });
  }

  /** Opens the tournament; the id travels as one segment, so ids with ":" survive. */
  openTournament(row: { _id: TournamentId }): Promise<boolean> {
    this.logger.info('openTournament', row._id);
    return this.router.navigate(['/', row._id]);
  }

  /**
   * Flags every stored transaction of the tournament deleted and synchronises it; the row
   * goes once the summary processor finds nothing left. A failure is logged and shown.
   */
  async onDelete(row: { _id: TournamentId }): Promise<void> {
    this.logger.info('onDelete', row._id);
    try {
      await this.db.deleteAllTransactions(row._id);
      this.syncState.triggerFullTournamentSync(row._id);
    } catch (error) {
      this.logger.error('Error deleting tournament', error);
      await this.confirmation.confirm({
        headline: DELETE_ERROR_DIALOG.headline,
        message: DELETE_ERROR_DIALOG.message,
        messageParams: { error: AppLogger.errorToText(error) },
        mainButtonLabel: DELETE_ERROR_DIALOG.mainButtonLabel,
        cancelButtonLabel: DELETE_ERROR_DIALOG.cancelButtonLabel,
      });
    }
  }

  private async create(options: { wizzard?: string }): Promise<void> {
    try {
      await this.tournaments.newTournament(options);
      await this.tournaments.navigate.toSettings();
    } catch (error) {
      this.logger.error('Error creating new tournament', error);
    }
  }
}
