// The print dialog's opener, loading the dialog with its documents on first use. The application
// binds the tournament menu's print entry to it.
import { Injectable, Injector, inject } from '@angular/core';

import type { TournamentId } from '@zel/engine';

import { loadDialogService } from '../../../ui-kit/providers';

@Injectable({ providedIn: 'root' })
export class PrintDialogOpener {
  private readonly injector = inject(Injector);

  open(data: { tournamentId: TournamentId }): void {
    void Promise.all([import('./print-dialog.component'), loadDialogService(this.injector)]).then(
      ([{ PrintDialogComponent }, dialog]) =>
        dialog.open(PrintDialogComponent, { data, maxWidth: '560px', width: '100%' }),
    );
  }
}
