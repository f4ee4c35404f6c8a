// Binds the tournament pages' and the tournament list's debug shortcuts to the debug dialogs.
import { Injectable, Injector, inject, type Provider } from '@angular/core';

import { openTournamentDbDialog, openTournamentListDebugDialog } from '../features/print';
import { ListDebugDialogPort, TournamentDebugDialogPort } from '../features/tournament-list';

/** The open tournament's debug dialog; it reads the tournament the tournament service holds. */
@Injectable({ providedIn: 'root' })
export class TournamentDebugDialogOpener extends TournamentDebugDialogPort {
  private readonly injector = inject(Injector);

  open(): void {
    void openTournamentDbDialog(this.injector);
  }
}

@Injectable({ providedIn: 'root' })
export class ListDebugDialogOpener extends ListDebugDialogPort {
  private readonly injector = inject(Injector);

  open(): void {
    void openTournamentListDebugDialog(this.injector);
  }
}

export function provideDebugBindings(): Provider[] {
  return [
    { provide: TournamentDebugDialogPort, useExisting: TournamentDebugDialogOpener },
    { provide: ListDebugDialogPort, useExisting: ListDebugDialogOpener },
  ];
}
