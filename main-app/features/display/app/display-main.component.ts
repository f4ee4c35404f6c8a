import { ChangeDetectionStrategy, Component, DestroyRef, OnInit, inject, signal } from '@angular/core';
import { ActivatedRoute } from '@angular/router';

import { AppLogger } from '@zel/engine';
import {
  DEPLOYMENT,
  DEFAULT_DARK_THEME,
  DEFAULT_SCREEN,
  MediaLibraryService,
  ScreenConfigService,
  ThemeConfigService,
  type DisplayTheme,
  type ScreenConfig,
  type WidgetControlValues,
} from '../../../shell';
import { SocketConnector } from '../../../storage';
import { ScreenViewComponent } from '../screen/screen-view.component';
import { WidgetRegistry } from '../screen/widget-registry';
import { BroadcastChannelAdapter } from './broadcast-channel.adapter';
import type { DisplayDataSource } from './display-data-source';
import { DisplayTournamentService } from './display-tournament.service';
import { SocketIoAdapter } from './socket-io.adapter';
import { SyncApiService } from './sync-api.service';

/** The partner service a remote route name selects; null for any other name. */
export function remoteSourceFor(name: string | null | undefined) {
  if (!name || !Object.hasOwn(DEPLOYMENT.partnerDisplaySources, name)) return null;
  return DEPLOYMENT.partnerDisplaySources[name];
}

/** A display window: the selected screen of the received configuration, in the selected theme. */
@Component({
  selector: 'display-app-main',
  imports: [ScreenViewComponent],
  host: { class: 'display-app-main' },
  template: `
    <display-app-screen-view
      [screenConfig]="screen()"
      [theme]="theme()"
      [attachments]="attachments()"
      [displayWidgetControlValues]="controlValues()"
      [generalConfig]="generalConfig()"
      [definitionMap]="definitions"
      (doubleClicked)="toggleFullscreen()"
    />
  `,
  styles: `
    :host {
      display: block;
      position: fixed;
      inset: 0;
      overflow: hidden;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DisplayMainComponent implements OnInit {
  private readonly logger = AppLogger.get('MainComponent');
  private readonly route = inject(ActivatedRoute);
  private readonly sync = inject(SyncApiService);
  private readonly mirror = inject(DisplayTournamentService);
  private readonly screens = inject(ScreenConfigService);
  private readonly themes = inject(ThemeConfigService);
  private readonly media = inject(MediaLibraryService);
  private readonly connector = inject(SocketConnector);
  private readonly broadcast = inject(BroadcastChannelAdapter);
  protected readonly definitions = inject(WidgetRegistry).definitionMap();

  readonly screen = signal<ScreenConfig>(DEFAULT_SCREEN);
  readonly theme = signal<DisplayTheme>(DEFAULT_DARK_THEME);
  protected readonly attachments = this.media.getAttachments();
  readonly controlValues = signal<WidgetControlValues>({});
  protected readonly generalConfig = this.sync.getGeneralConfig();
  private selectedScreenId = 'default';

  constructor() {
    const destroyRef = inject(DestroyRef);
    const subscriptions = [
      this.mirror.currentTournamentId$.subscribe((id) => (id ? this.showSelectedScreen() : this.showDefaultScreen())),
      this.sync.state$.subscribe((state) => {
        if (!state) return;
        this.controlValues.set(state.displayWidgetControlValues ?? {});
        this.selectedScreenId = state.screenId;
        if (this.mirror.tournamentId) this.showSelectedScreen();
        this.showTheme(state.themeId);
      }),
      this.screens.screens$.subscribe(() =>
        this.mirror.tournamentId ? this.showSelectedScreen() : this.showDefaultScreen(),
      ),
    ];
    // A closing window says goodbye (pagehide also covers windows the browser keeps in its cache).
    const bye = () => this.sync.destroy();
    window.addEventListener('pagehide', bye);
    destroyRef.onDestroy(() => {
      window.removeEventListener('pagehide', bye);
      subscriptions.forEach((s) => s.unsubscribe());
      this.sync.destroy();
    });
  }

  ngOnInit(): void {
    const params = this.route.snapshot.paramMap;
    const remote = remoteSourceFor(params.get('remote'));
    const source: DisplayDataSource = remote ? new SocketIoAdapter(remote, this.connector) : this.broadcast;
    this.sync.init(source, remote ? params.get('tournamentId') : null);
  }

  /** Leaves full screen when in it, else asks for it. */
  toggleFullscreen(): void {
    if (document.fullscreenElement)
      document.exitFullscreen().catch((error) => this.logger.error('Error closing fullscreen', error));
    else
      document.documentElement
        .requestFullscreen()
        .catch((error) => this.logger.error('Error opening fullscreen', error));
  }

  private showSelectedScreen(): void {
    const id = this.selectedScreenId;
    try {
      this.screen.set(this.screens.getScreen(id));
    } catch {
      // not in the store: the screen shown so far stays
    }
  }

  private showDefaultScreen(): void {
    try {
      this.screen.set(this.screens.getScreen('default'));
    } catch {
      this.logger.warn('Error changing to default screen');
    }
  }

  private showTheme(themeId: string): void {
    try {
      this.theme.set(this.themes.getTheme(themeId));
    } catch {
      // not in the store: the previous theme stays
    }
  }
}
