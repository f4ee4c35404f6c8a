// Binds the stage pages' result hand-off to the result-entry dialog of the match pages, and their
// played rows to the match pages' result badge; the result dialog names entries as the entry names do,
// and the tournament menu's print entry opens the print dialog.
import { Injectable, inject, type Provider } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import {
  ResultEntryNames,
  TournamentPrintDialogPort,
  ZelMatchResult,
  openPointsInputDialog,
} from '../features/matches';
import { PrintDialogOpener } from '../features/print';
import { MatchResultDialogPort, MatchResultViewPort } from '../features/stages';
import { EntryNameService } from '../players';

@Injectable({ providedIn: 'root' })
export class PointsInputDialogOpener extends MatchResultDialogPort {
  private readonly dialog = inject(MatDialog);

  open(matchId: string): void {
    openPointsInputDialog(this.dialog, matchId);
  }
}

export function provideMatchBindings(): Provider[] {
  return [
    { provide: MatchResultDialogPort, useExisting: PointsInputDialogOpener },
    { provide: MatchResultViewPort, useValue: { component: ZelMatchResult } },
    { provide: ResultEntryNames, useExisting: EntryNameService },
    { provide: TournamentPrintDialogPort, useExisting: PrintDialogOpener },
  ];
}
