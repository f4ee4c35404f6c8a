import { DestroyRef, Injectable, inject } from '@angular/core';
import { BehaviorSubject, ReplaySubject, merge, type Observable } from 'rxjs';

import { AppLogger, type TournamentSnapshot, type Transaction } from '@zel/engine';
import {
  AppConfigService,
  DisplayConfigService,
  type DisplayState,
  type ZelDisplayConfig,
  ResultPageSlugReader,
  resultPageAddress,
} from '../../../shell';
import { BroadcastChannelService } from './broadcast-channel.service';
import type { DisplayMessages } from './display-messages';

/** The user's display configuration as the master sends it, and where the editor's saves go. */
@Injectable({ providedIn: 'root', useFactory: () => new ShippedDisplayConfigSource() })
export abstract class DisplayConfigSource {
  /** The current configuration first, then every change. */
  abstract readonly displayConfig$: Observable<ZelDisplayConfig>;
  abstract saveDisplayConfig(config: ZelDisplayConfig): Promise<void>;
}

/** Without a user database: the edition's shipped configuration, saves kept for this window. */
@Injectable()
export class ShippedDisplayConfigSource extends DisplayConfigSource {
  private readonly subject = new BehaviorSubject<ZelDisplayConfig>(inject(DisplayConfigService).getDisplayConfig());
  readonly displayConfig$ = this.subject.asObservable();
  async saveDisplayConfig(config: ZelDisplayConfig): Promise<void> {
    this.subject.next(config);
  }
}

/** A display that introduced itself, with what it shows. */
export interface RecordedDisplay {
  displayId: string;
  state: DisplayState;
}

/** How many displays that said goodbye the master remembers the state of. */
export const REMEMBERED_DISPLAYS = 64;

export const DEFAULT_DISPLAY_STATE: DisplayState = {
  screenId: 'default',
  themeId: 'dark',
  displayWidgetControlValues: {},
};

/**
 * The master of every display window: it sends them the open tournament, the user's display
 * configuration and the operator's choices, and answers their requests.
 */
@Injectable({ providedIn: 'root' })
export class ProDisplayService {
  private readonly logger = AppLogger.get('ProDisplayService');
  private readonly channel = inject(BroadcastChannelService);
  private readonly configs = inject(DisplayConfigSource);
  private readonly liveResultsUrl = inject(AppConfigService).getLiveResultsUrl();

  /** What every display shows unless it was told otherwise. */
  globalState: DisplayState = structuredClone(DEFAULT_DISPLAY_STATE);
  private readonly displays = new Map<string, RecordedDisplay>();
  /**
   * What the displays that said goodbye were last told to show, the oldest first: a reloading
   * display says goodbye and hello again, and a change sent in between never reached it.
   */
  private readonly away = new Map<string, DisplayState>();
  private readonly displaysSubject = new BehaviorSubject<RecordedDisplay[]>([]);
  readonly displays$ = this.displaysSubject.asObservable();
  private readonly configSubject = new ReplaySubject<ZelDisplayConfig>(1);
  /** The configuration last sent. */
  readonly displayConfig$ = this.configSubject.asObservable();
  private currentConfig: ZelDisplayConfig | undefined;
  private slug = '';

  readonly fullTournamentUpdateRequestedSubject: Observable<
    | DisplayMessages['editor_hello']
    | DisplayMessages['display_hello']
    | DisplayMessages['display_request_full_tournament']
  >;
  readonly transactionsRequestedSubject: Observable<DisplayMessages['display_request_transactions_since']>;

  constructor() {
    const channel = this.channel;
    this.fullTournamentUpdateRequestedSubject = merge(
      channel.listenToMessage('editor_hello'),
      channel.listenToMessage('display_hello'),
      channel.listenToMessage('display_request_full_tournament'),
    );
    this.transactionsRequestedSubject = channel.listenToMessage('display_request_transactions_since');
    const subscriptions = [
      inject(ResultPageSlugReader).slug$.subscribe((slug) => (this.slug = slug)),
      channel.listenToMessage('editor_hello').subscribe((data) => this.onEditorHello(data)),
      channel.listenToMessage('display_hello').subscribe((data) => this.onDisplayHello(data)),
      channel.listenToMessage('display_current_state').subscribe((data) => this.onDisplayOptionsUpdate(data)),
      channel.listenToMessage('display_bye').subscribe((data) => this.onDisplayOptionsRemove(data)),
      channel
        .listenToMessage('editor_update_display_config')
        .subscribe((config) =>
          this.onSaveDisplayConfig(config).catch((error) =>
            this.logger.error('Unable to store the display configuration', error),
          ),
        ),
      this.configs.displayConfig$.subscribe((config) => {
        this.currentConfig = config;
        this.logger.debug('Display config changed, sending main config');
        this.sendMainConfig(null);
      }),
    ];
    inject(DestroyRef).onDestroy(() => subscriptions.forEach((s) => s.unsubscribe()));
  }

  /** The result page address of the signed-in user, "" without one. */
  get resultPageUrl(): string {
    return resultPageAddress(this.liveResultsUrl, this.slug);
  }

  initTournament(tournamentId: string, snapshot: TournamentSnapshot): void {
    this.channel.emitMessage('master_hello', { tournamentId, tournament: snapshot });
  }

  closeTournament(tournamentId: string): void {
    this.channel.emitMessage('master_bye', { tournamentId });
  }

  sendTournamentUpdate(tournamentId: string, transactions: Transaction[]): void {
    // Stored rows carry revision and sync fields that a display has no use for.
    const plain = transactions.map((transaction) => {
      const {
        _rev: _ignoredRev,
        sync: _ignoredSync,
        ...rest
      } = transaction as Transaction & {
        _rev?: unknown;
        sync?: unknown;
      };
      return rest as Transaction;
    });
    this.channel.emitMessage('master_new_tournament_transactions', { tournamentId, transactions: plain });
  }

  sendFullTournamentUpdate(tournamentId: string, snapshot: TournamentSnapshot): void {
    this.channel.emitMessage('master_full_tournament', { tournamentId, tournament: snapshot });
  }

  /** Tells one display (or, with null, every display) what to show, and records it. */
  sendOptionsUpdate(
    displayId: string | null,
    screenId: string,
    themeId: string,
    controlValues: DisplayState['displayWidgetControlValues'],
  ): void {
    const state: DisplayState = { screenId, themeId, displayWidgetControlValues: controlValues };
    this.channel.emitMessage('master_options_change', { displayId, state });
    if (displayId !== null) {
      const display = this.displays.get(displayId);
      if (display) display.state = state;
      if (this.away.has(displayId)) this.away.set(displayId, state);
    } else {
      this.globalState = state;
      for (const display of this.displays.values()) display.state = state;
      for (const id of this.away.keys()) this.away.set(id, state);
    }
    this.publish();
  }

  /** Sends the configuration, the addressee's state and the result page address. */
  sendMainConfig(addressee: string | null): void {
    const displayConfig = this.currentConfig;
    if (!displayConfig) return;
    const state = (addressee !== null && this.displays.get(addressee)?.state) || this.globalState;
    this.configSubject.next(displayConfig);
    this.channel.emitMessage('master_set_main_config', {
      displayId: addressee,
      displayConfig,
      state,
      generalConfig: { resultPageUrl: this.resultPageUrl },
    });
  }

  /**
   * A display introduces itself with the state it keeps. A display this master knows, still or
   * from before its goodbye, shows what it was last told instead: the state it kept is never newer
   * (a reloading display that missed a change in between would bring the old one back).
   */
  onDisplayHello({ displayId, state }: { displayId: string; state?: DisplayState | null }): void {
    const told = this.displays.get(displayId)?.state ?? this.away.get(displayId);
    this.away.delete(displayId);
    this.onDisplayOptionsUpdate({ displayId, state: told ?? state });
  }

  onDisplayOptionsUpdate({ displayId, state }: { displayId: string; state?: DisplayState | null }): void {
    this.displays.set(displayId, { displayId, state: state ?? this.globalState });
    this.publish();
    this.sendMainConfig(displayId);
  }

  onDisplayOptionsRemove({ displayId }: { displayId: string }): void {
    const display = this.displays.get(displayId);
    if (display) {
      this.away.delete(displayId);
      this.away.set(displayId, display.state);
      if (this.away.size > REMEMBERED_DISPLAYS) this.away.delete(this.away.keys().next().value as string);
    }
    this.displays.delete(displayId);
    this.publish();
  }

  onEditorHello({ editorId }: { editorId: string }): void {
    this.sendMainConfig(editorId);
  }

  async onSaveDisplayConfig(config: ZelDisplayConfig): Promise<void> {
    await this.configs.saveDisplayConfig(config);
    this.sendMainConfig(null);
  }

  private publish(): void {
    this.displaysSubject.next([...this.displays.values()]);
  }
}
