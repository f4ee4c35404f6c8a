// Binds storage's conflict hand-off to the conflict dialog of the match pages, loaded on first use.
import { Injectable, Injector, inject, type Provider } from '@angular/core';
import { firstValueFrom } from 'rxjs';

import type { TransactionChainError } from '@zel/engine';

import { ConflictResolutionPort, type ConflictResolutionResult } from '../storage';
import { loadDialogService } from '../ui-kit/providers';

/** Opens the conflict dialog with the chain error and answers its close value. */
@Injectable({ providedIn: 'root' })
export class ConflictDialogOpener extends ConflictResolutionPort {
  private readonly injector = inject(Injector);

  async resolveConflict(error: TransactionChainError): Promise<ConflictResolutionResult | undefined> {
    const [{ openConflictResulutionDialog }, dialog] = await Promise.all([
      import('../features/matches'),
      loadDialogService(this.injector),
    ]);
    return firstValueFrom(openConflictResulutionDialog(dialog, { ...error }).afterClosed());
  }
}

export function provideConflictBindings(): Provider[] {
  return [{ provide: ConflictResolutionPort, useExisting: ConflictDialogOpener }];
}
