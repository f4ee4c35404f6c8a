// The tournament menu's print entry: opens the print dialog, loaded with its documents on first use.
import { Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import type { TournamentId } from '@zel/engine';
import { TournamentPrintDialogPort } from '../../matches';

@Injectable()
export class PrintDialogOpener extends TournamentPrintDialogPort {
  private readonly dialog = inject(MatDialog);

  open(data: { tournamentId: TournamentId }): void {
    void import('./print-dialog.component').then(({ PrintDialogComponent }) =>
      this.dialog.open(PrintDialogComponent, { data, maxWidth: '560px', width: '100%' }),
    );
  }
}

/** Binds the tournament menu's print entry to the print dialog. */
export function providePrintDialog() {
  return [{ provide: TournamentPrintDialogPort, useClass: PrintDialogOpener }];
}
