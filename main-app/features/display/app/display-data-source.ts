// Where a display window gets its tournament, configuration and state from: the master over the
// broadcast channel, or a partner service.
import type { Observable } from 'rxjs';

import type { TournamentSnapshot, Transaction } from '@zel/engine';
import type { DisplayMainConfig, DisplayState, ZelDisplayConfig } from '../../../shell';

export interface DisplayDataSource {
  init(): void;
  registerDisplay(displayId: string, state: DisplayState | null, tournamentId?: string | null): void;
  registerEditor(editorId: string): void;
  sendCurrentState(displayId: string, state: DisplayState | null): void;
  unregisterDisplay(displayId: string): void;
  requestTournamentFullTournament(displayId: string, tournamentId: string): void | Promise<void>;
  requestTransactionsSince(displayId: string, tournamentId: string, transactionNumber: number): void;
  updateDisplayConfig(config: ZelDisplayConfig): void;
  readonly onFullTournamentUpdate: Observable<TournamentSnapshot>;
  readonly onTransactionUpdate: Observable<Transaction[]>;
  readonly onTournamentClosed: Observable<string>;
  readonly onStateUpdate: Observable<DisplayState>;
  readonly onMainConfigUpdate: Observable<DisplayMainConfig>;
  readonly onRequestState: Observable<void>;
}
