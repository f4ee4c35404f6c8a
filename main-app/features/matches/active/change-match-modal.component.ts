import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { TranslateService } from '@ngx-translate/core';

import { TournamentService } from '../../../storage';
import { ZelCard, ZelDialog, ZelDialogContent, ZelDialogHeader } from '../../../ui-kit';
import { PassiveMatchRowComponent } from './passive-match-row.component';

export interface ChangeMatchData {
  tournamentId: string;
  courtId: string;
  /** The match now on the court, left out of the choice. */
  matchId?: string;
}

/** Picks the match that replaces the one on a court; closes with the chosen match's id. */
@Component({
  selector: 'app-change-match-modal',
  imports: [ZelCard, ZelDialog, ZelDialogContent, ZelDialogHeader, PassiveMatchRowComponent],
  template: `
    <zel-dialog>
      <zel-dialog-header [title]="title" (close)="dialogRef.close()" />
      <zel-dialog-content>
        <zel-card class="matches-list">
          @for (match of matches; track match._id) {
            <app-passive-match-row
              class="choosable"
              data-testid="change-match-row"
              [matchId]="match._id"
              [showTime]="false"
              [nonInteractive]="true"
              (click)="dialogRef.close(match._id)"
            />
          }
        </zel-card>
      </zel-dialog-content>
    </zel-dialog>
  `,
  styles: `
    .choosable {
      cursor: pointer;
    }
    .choosable:hover {
      background: rgba(var(--accent-primary-rgb, 0, 0, 0), 0.08);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ChangeMatchModalComponent {
  private readonly data = inject<ChangeMatchData>(MAT_DIALOG_DATA);
  protected readonly dialogRef = inject<MatDialogRef<ChangeMatchModalComponent, string | undefined>>(MatDialogRef);
  private readonly tournaments = inject(TournamentService);

  protected readonly matches = this.tournaments.reader
    .nextMatchesByCourt(this.data.tournamentId, this.data.courtId, { includeBlocked: true })
    .filter((match) => match._id !== this.data.matchId);
  protected readonly title: string;

  constructor() {
    const court = this.tournaments.reader.courtById(this.data.courtId);
    this.title = inject(TranslateService).instant('TOURNAMENT-DIALOG_HEADLINE-CHANGE_MATCH', {
      tableName: court?.name || court?.number,
    });
  }
}
