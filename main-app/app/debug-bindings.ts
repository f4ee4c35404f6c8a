// Binds the debug shortcuts of the tournament pages, the tournament list and the player
// database to the debug dialogs.
import { Injectable, Injector, inject, type Provider } from '@angular/core';

import { PlayerDbDebugDialogPort } from '../features/player-db/providers';
import {
  openPlayerDbDebugDialog,
  openTournamentDbDialog,
  openTournamentListDebugDialog,
} from '../features/print/providers';
import { ListDebugDialogPort, TournamentDebugDialogPort } from '../features/tournament-list/providers';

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

@Injectable({ providedIn: 'root' })
export class PlayerDbDebugDialogOpener extends PlayerDbDebugDialogPort {
  private readonly injector = inject(Injector);

  open(): void {
    void openPlayerDbDebugDialog(this.injector);
  }
}

export function provideDebugBindings(): Provider[] {
  return [
    { provide: TournamentDebugDialogPort, useExisting: TournamentDebugDialogOpener },
    { provide: ListDebugDialogPort, useExisting: ListDebugDialogOpener },
    { provide: PlayerDbDebugDialogPort, useExisting: PlayerDbDebugDialogOpener },
  ];
}
