import { ChangeDetectionStrategy, Component, inject } from '@angular/core';

import { TournamentService } from '../../storage';
import { ZelSnackBar } from '../../ui-kit';

/** The bar a finished tournament shows, with its resume action. */
@Component({
  selector: 'app-snackbar-tournament-finished',
  imports: [ZelSnackBar],
  template: `
    <zel-snack-bar
      icon="visibility"
      headline="TOURNAMENT-SNACKBAR_HEADLINE-TOURNAMENT_FINISHED"
      primaryAction="TOURNAMENT-SNACKBAR_BTN-RESUME_TOURNAMENT"
      (primaryActionClick)="resume()"
    />
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SnackbarTournamentFinishedComponent {
  private readonly tournaments = inject(TournamentService);

  /** Errors (a tournament that is not finished) reach the global error handling. */
  resume(): Promise<void> {
    return this.tournaments.manager.resumeTournament();
  }
}
