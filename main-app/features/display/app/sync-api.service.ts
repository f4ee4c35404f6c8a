import { Injectable, inject, signal } from '@angular/core';
import { BehaviorSubject, Subscription } from 'rxjs';

import { AppLogger, type TournamentSnapshot, type Transaction } from '@zel/engine';
import {
  MediaLibraryService,
  ScreenConfigService,
  ThemeConfigService,
  type DisplayGeneralConfig,
  type DisplayMainConfig,
  type DisplayState,
  type ZelDisplayConfig,
} from '../../../shell';
import { isDisplayState } from '../protocol/display-messages';
import type { DisplayDataSource } from './display-data-source';
import { newDisplayWindowId } from './display-id';
import { DisplayTournamentService } from './display-tournament.service';

export const DISPLAY_ID_KEY = 'pro-display-id';
export const DISPLAY_STATE_KEY = 'pro-display-options';

/** A display window's link to its data source: registration, mirror, configuration and state. */
@Injectable()
export class SyncApiService {
  private readonly logger = AppLogger.get('SyncApiService');
  private readonly mirror = inject(DisplayTournamentService);
  private readonly screens = inject(ScreenConfigService);
  private readonly themes = inject(ThemeConfigService);
  private readonly media = inject(MediaLibraryService);

  readonly displayId = this.readOrCreateId();
  private readonly stateSubject = new BehaviorSubject<DisplayState | null>(null);
  /** Every applied state. */
  readonly state$ = this.stateSubject.asObservable();
  private readonly generalConfig = signal<DisplayGeneralConfig>({ resultPageUrl: '' });
  private source: DisplayDataSource | undefined;
  private subscriptions = new Subscription();
  /** Set after a failed replay asked for the whole tournament; cleared by the next snapshot. */
  private resyncRequested = false;

  constructor() {
    const stored = this.readStoredState();
    if (stored) this.onStateUpdate(stored);
  }

  get currentState(): DisplayState | null {
    return this.stateSubject.value;
  }

  init(source: DisplayDataSource, tournamentId?: string | null): void {
    this.attach(source, true);
    source.init();
    source.registerDisplay(this.displayId, this.currentState, tournamentId ?? null);
  }

  /** For editors: the tournament and the configuration only. */
  passiveInit(source: DisplayDataSource): void {
    this.attach(source, false);
    source.init();
    source.registerEditor(this.displayId);
  }

  destroy(): void {
    const source = this.source;
    this.source = undefined;
    this.subscriptions.unsubscribe();
    this.subscriptions = new Subscription();
    source?.unregisterDisplay(this.displayId);
  }

  updateDisplayConfig(config: ZelDisplayConfig): void {
    this.source?.updateDisplayConfig(config);
  }

  getGeneralConfig() {
    return this.generalConfig.asReadonly();
  }

  private attach(source: DisplayDataSource, active: boolean): void {
    this.subscriptions.unsubscribe();
    this.subscriptions = new Subscription();
    this.source = source;
    const add = (subscription: Subscription) => this.subscriptions.add(subscription);
    add(source.onFullTournamentUpdate.subscribe((snapshot) => this.onFullTournament(snapshot)));
    add(source.onTransactionUpdate.subscribe((transactions) => void this.onTransactions(transactions)));
    add(source.onTournamentClosed.subscribe(() => this.mirror.destroy()));
    add(source.onMainConfigUpdate.subscribe((config) => this.onMainConfig(config)));
    if (!active) return;
    add(source.onStateUpdate.subscribe((state) => this.onStateUpdate(state)));
    add(source.onRequestState.subscribe(() => source.sendCurrentState(this.displayId, this.currentState)));
  }

  private onFullTournament(snapshot: TournamentSnapshot): void {
    try {
      this.mirror.loadDump(snapshot);
      this.resyncRequested = false;
    } catch (error) {
      this.logger.error('Unable to load the tournament snapshot', error);
    }
  }

  private async onTransactions(transactions: Transaction[]): Promise<void> {
    try {
      await this.mirror.handleNewTransactions(transactions);
    } catch (error) {
      this.logger.error('Unable to replay the new transactions', error);
      // The mirror lost the chain: ask once for the whole tournament, until a snapshot arrives.
      const tournamentId = this.mirror.tournamentId;
      if (!tournamentId || this.resyncRequested || !this.source) return;
      this.resyncRequested = true;
      try {
        await this.source.requestTournamentFullTournament(this.displayId, tournamentId);
      } catch (requestError) {
        this.logger.error('Unable to request the tournament', requestError);
      }
    }
  }

  private onMainConfig(config: DisplayMainConfig): void {
    const displayConfig = config.displayConfig;
    this.media.init(displayConfig._attachments ?? {});
    this.screens.loadExternalScreens(displayConfig.screens ?? []);
    this.themes.loadExternalThemes(displayConfig.themes ?? []);
    const url = config.generalConfig?.resultPageUrl;
    this.generalConfig.set({ resultPageUrl: typeof url === 'string' ? url : '' });
    if (config.state) this.onStateUpdate(config.state);
  }

  private onStateUpdate(state: DisplayState): void {
    this.screens.selectScreen(state.screenId);
    this.themes.applyTheme(state.themeId);
    this.stateSubject.next(state);
    try {
      sessionStorage.setItem(DISPLAY_STATE_KEY, JSON.stringify(state));
    } catch (error) {
      this.logger.warn('Unable to keep the display state', error);
    }
  }

  private readOrCreateId(): string {
    try {
      const stored = sessionStorage.getItem(DISPLAY_ID_KEY);
      if (stored && /^[A-Za-z0-9_-]{8}$/.test(stored)) return stored;
      const id = newDisplayWindowId();
      sessionStorage.setItem(DISPLAY_ID_KEY, id);
      return id;
    } catch {
      return newDisplayWindowId();
    }
  }

  private readStoredState(): DisplayState | null {
    try {
      const text = sessionStorage.getItem(DISPLAY_STATE_KEY);
      if (!text) return null;
      const state: unknown = JSON.parse(text);
      if (isDisplayState(state)) return state;
    } catch {
      // unreadable: the defaults
    }
    this.logger.warn('Unreadable stored display state, using the defaults');
    return null;
  }
}
