// What the entries page takes from the match pages, bound by the application: the tournament's
// overflow menu and the conflict dialog, and from the account whether the registration import is
// offered. Unbound, the page shows none of them.
import { Injectable, signal, type Signal, type Type } from '@angular/core';

import type { TournamentId } from '@zel/engine';

/**
 * The page's header menu component. It takes the input `backToPreRegistration`: a function that
 * the menu offers as "Back to Pre-Registration", or null for no such item.
 */
export type EntriesMenuComponent = Type<unknown>;

@Injectable({ providedIn: 'root', useFactory: () => new NoEntriesPagePort() })
export abstract class EntriesPagePort {
  abstract readonly overflowMenu: EntriesMenuComponent | null;
  /** Opens the conflict dialog of the tournament; resolves when it closes. */
  abstract openConflictDialog(tournamentId: TournamentId): Promise<void>;
  /** Whether the signed-in user may import registrations (the user's flag `qvr`). */
  abstract readonly registrationImport: Signal<boolean>;
}

class NoEntriesPagePort extends EntriesPagePort {
  readonly overflowMenu = null;
  readonly registrationImport = signal(false).asReadonly();
  async openConflictDialog(): Promise<void> {}
}
