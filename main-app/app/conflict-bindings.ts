// Binds storage's conflict hand-off to the conflict dialog of the match pages, loaded on first use.
import { Injectable, inject, type Provider } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { firstValueFrom } from 'rxjs';

import type { TransactionChainError } from '@zel/engine';

import { ConflictResolutionPort, type ConflictResolutionResult } from '../storage';

/** Opens the conflict dialog with the chain error and answers its close value. */
@Injectable({ providedIn: 'root' })
export class ConflictDialogOpener extends ConflictResolutionPort {
  private readonly dialog = inject(MatDialog);

  async resolveConflict(error: TransactionChainError): Promise<ConflictResolutionResult | undefined> {
    const { openConflictResulutionDialog } = await import('../features/matches');
    return firstValueFrom(openConflictResulutionDialog(this.dialog, { ...error }).afterClosed());
  }
}

export function provideConflictBindings(): Provider[] {
  return [{ provide: ConflictResolutionPort, useExisting: ConflictDialogOpener }];
}
