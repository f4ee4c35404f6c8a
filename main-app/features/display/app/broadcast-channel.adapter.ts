import { Injectable, inject } from '@angular/core';
import { Subject, Subscription, filter } from 'rxjs';

import type { TournamentSnapshot, Transaction } from '@zel/engine';
import type { DisplayMainConfig, DisplayState, ZelDisplayConfig } from '../../../shell';
import { BroadcastChannelService } from '../protocol/broadcast-channel.service';
import type { DisplayDataSource } from './display-data-source';

const forMe =
  (id: string) =>
  <T extends { displayId?: string | null }>(data: T): boolean =>
    data.displayId === undefined || data.displayId === null || data.displayId === id;

/** The display's data source over the broadcast channel of the tournament page. */
@Injectable()
export class BroadcastChannelAdapter implements DisplayDataSource {
  private readonly channel = inject(BroadcastChannelService);
  private subscriptions = new Subscription();
  private initialised = false;

  readonly onFullTournamentUpdate = new Subject<TournamentSnapshot>();
  readonly onTransactionUpdate = new Subject<Transaction[]>();
  readonly onTournamentClosed = new Subject<string>();
  readonly onStateUpdate = new Subject<DisplayState>();
  readonly onMainConfigUpdate = new Subject<DisplayMainConfig>();
  readonly onRequestState = new Subject<void>();

  init(): void {
    this.subscriptions.unsubscribe();
    this.subscriptions = new Subscription();
    const channel = this.channel;
    this.subscriptions.add(
      channel
        .listenToMessage('master_full_tournament')
        .subscribe((d) => this.onFullTournamentUpdate.next(d.tournament)),
    );
    this.subscriptions.add(
      channel.listenToMessage('master_hello').subscribe((d) => {
        this.onFullTournamentUpdate.next(d.tournament);
        this.onRequestState.next();
      }),
    );
    this.subscriptions.add(
      channel.listenToMessage('master_bye').subscribe((d) => this.onTournamentClosed.next(d.tournamentId)),
    );
    this.subscriptions.add(
      channel
        .listenToMessage('master_new_tournament_transactions')
        .subscribe((d) => this.onTransactionUpdate.next(d.transactions)),
    );
    this.initialised = true;
  }

  registerDisplay(displayId: string, state: DisplayState | null): void {
    if (!this.initialised) throw new Error('Called `registerDisplay()` without calling `init()` first');
    this.subscriptions.add(
      this.channel
        .listenToMessage('master_options_change')
        .pipe(filter(forMe(displayId)))
        .subscribe((d) => d.state && this.onStateUpdate.next(d.state)),
    );
    this.subscriptions.add(
      this.channel
        .listenToMessage('master_set_main_config')
        .pipe(filter(forMe(displayId)))
        .subscribe(({ displayId: _ignored, ...config }) => this.onMainConfigUpdate.next(config)),
    );
    this.channel.emitMessage('display_hello', { displayId, state });
  }

  registerEditor(editorId: string): void {
    if (!this.initialised) throw new Error('Called `registerDisplay()` without calling `init()` first');
    this.subscriptions.add(
      this.channel
        .listenToMessage('master_set_main_config')
        .pipe(filter((d) => d.displayId === editorId))
        .subscribe(({ displayId: _ignored, ...config }) => this.onMainConfigUpdate.next(config)),
    );
    this.channel.emitMessage('editor_hello', { editorId });
  }

  sendCurrentState(displayId: string, state: DisplayState | null): void {
    this.channel.emitMessage('display_current_state', { displayId, state });
  }

  unregisterDisplay(displayId: string): void {
    this.subscriptions.unsubscribe();
    this.subscriptions = new Subscription();
    this.initialised = false;
    this.channel.emitMessage('display_bye', { displayId });
  }

  requestTournamentFullTournament(displayId: string, tournamentId: string): void {
    this.channel.emitMessage('display_request_full_tournament', { displayId, tournamentId });
  }

  requestTransactionsSince(displayId: string, tournamentId: string, transactionNumber: number): void {
    this.channel.emitMessage('display_request_transactions_since', { displayId, tournamentId, transactionNumber });
  }

  updateDisplayConfig(config: ZelDisplayConfig): void {
    this.channel.emitMessage('editor_update_display_config', config);
  }
}
