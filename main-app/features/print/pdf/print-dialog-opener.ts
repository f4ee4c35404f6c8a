// The print dialog's opener, loading the dialog with its documents on first use. The application
// binds the tournament menu's print entry to it.
import { Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import type { TournamentId } from '@zel/engine';

@Injectable({ providedIn: 'root' })
export class PrintDialogOpener {
  private readonly dialog = inject(MatDialog);

  open(data: { tournamentId: TournamentId }): void {
    void import('./print-dialog.component').then(({ PrintDialogComponent }) =>
      this.dialog.open(PrintDialogComponent, { data, maxWidth: '560px', width: '100%' }),
    );
  }
}
