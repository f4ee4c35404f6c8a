import { Injectable } from '@angular/core';

import { AppLogger } from '@zel/engine';

/**
 * Opens the result-entry dialog of a match. The match pages bind their dialog here; unbound, a
 * click on a result is only logged.
 */
@Injectable({ providedIn: 'root', useFactory: () => new UnboundMatchResultDialog() })
export abstract class MatchResultDialogPort {
  abstract open(matchId: string): void;
}

class UnboundMatchResultDialog extends MatchResultDialogPort {
  open(matchId: string): void {
    AppLogger.get('MatchResultDialogPort').warn('No result dialog bound for match', matchId);
  }
}
