// Binds the stage pages' result hand-off to the result-entry dialog of the match pages (loaded on
// first use); the result dialog names entries as the entry names do, and the tournament menu's print
// entry opens the print dialog. The played rows' result badge is bound with the tournament pages
// (tournament-page-bindings.ts).
import { Injectable, Injector, inject, type Provider } from '@angular/core';

import { ResultEntryNames, TournamentPrintDialogPort } from '../features/matches/providers';
import { PrintDialogOpener } from '../features/print/providers';
import { MatchResultDialogPort } from '../features/stages/providers';
import { EntryNameService } from '../players/providers';
import { loadDialogService } from '../ui-kit/providers';

@Injectable({ providedIn: 'root' })
export class PointsInputDialogOpener extends MatchResultDialogPort {
  private readonly injector = inject(Injector);

  open(matchId: string): void {
    void Promise.all([import('../features/matches'), loadDialogService(this.injector)]).then(
      ([{ openPointsInputDialog }, dialog]) => openPointsInputDialog(dialog, matchId),
    );
  }
}

export function provideMatchBindings(): Provider[] {
  return [
    { provide: MatchResultDialogPort, useExisting: PointsInputDialogOpener },
    { provide: ResultEntryNames, useExisting: EntryNameService },
    { provide: TournamentPrintDialogPort, useExisting: PrintDialogOpener },
  ];
}
