import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  Injector,
  OnDestroy,
  OnInit,
  afterNextRender,
  inject,
} from '@angular/core';
import { NavigationEnd, NavigationError, Router, RouterOutlet } from '@angular/router';
import { TranslateService } from '@ngx-translate/core';
import { filter, take, type Subscription } from 'rxjs';

import { UpdateBannerComponent } from '../shell';
import {
  AppConfigService,
  MotamaService,
  PwaService,
  SportService,
  ThemeService,
  removeSplashScreen,
} from '../shell/providers';
import { LOCAL_STORAGE } from '../storage';
import { markFirstRender } from './boot-marks';
import { browserLanguages, readStoredLanguage, resolveInitialLanguage, storeLanguage } from './language';
import {
  ANONYMOUS_USER_SETTINGS,
  LoggingSetupPort,
  ResultPagePort,
  UserSettingsPort,
  type RootUserSettings,
} from './ports';

/**
 * The root: chooses the language, applies the edition's colours and the user's theme, starts
 * the background services, and removes the splash after the first navigation.
 */
@Component({
  selector: 'app-root',
  imports: [RouterOutlet, UpdateBannerComponent],
  // The banner's code loads when there is an update to show.
  template: `
    @defer (when pwa.updateDownloading() || pwa.updateAvailable()) {
      <app-update-banner />
    }
    <router-outlet />
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class App implements OnInit, OnDestroy {
  protected readonly pwa = inject(PwaService);
  private readonly injector = inject(Injector);
  private readonly appConfig = inject(AppConfigService);
  private readonly translate = inject(TranslateService);
  private readonly theme = inject(ThemeService);
  private readonly logging = inject(LoggingSetupPort);
  private readonly analytics = inject(MotamaService);
  private readonly sport = inject(SportService);
  private readonly storage = inject(LOCAL_STORAGE);
  private readonly settingsSubscription: Subscription;
  private currentSettings: RootUserSettings = ANONYMOUS_USER_SETTINGS;

  constructor() {
    const supported = this.appConfig.getSupportedLanguages();
    const fallback = supported[0]?.code ?? 'en';
    this.translate.setFallbackLang(fallback);
    this.translate.use(
      resolveInitialLanguage(supported, readStoredLanguage(this.storage), browserLanguages(), fallback),
    );
    this.theme.setPrimaryColors(this.appConfig.getTheme().colors);

    const navigation = inject(Router)
      .events.pipe(
        filter((e) => e instanceof NavigationEnd || e instanceof NavigationError),
        take(1),
      )
      .subscribe(() =>
        afterNextRender(
          () => {
            markFirstRender();
            removeSplashScreen();
          },
          { injector: this.injector },
        ),
      );
    inject(DestroyRef).onDestroy(() => navigation.unsubscribe());

    this.settingsSubscription = inject(UserSettingsPort).userSettings$.subscribe((settings) =>
      this.onUserSettingsChange(settings),
    );
    // Created with the root: it follows the signed-in user from the start.
    inject(ResultPagePort);
  }

  ngOnInit(): void {
    this.analytics.initMain(
      this.appConfig.getPlatform(),
      this.translate.getCurrentLang() ?? 'en',
      this.sport.value,
      this.appConfig.getSimpleAppVersion(),
    );
    this.theme.applyThemeFromSettings(this.currentSettings.theme ?? 'system');
    this.logging.setup();
  }

  onUserSettingsChange(settings: RootUserSettings): void {
    this.currentSettings = settings;
    if (settings.theme) this.theme.applyThemeFromSettings(settings.theme);
    const language = settings.language;
    const supported = this.appConfig.getSupportedLanguages().some((l) => l.code === language);
    if (language && supported && language !== this.translate.getCurrentLang()) {
      this.translate.use(language);
      storeLanguage(this.storage, language);
    }
  }

  ngOnDestroy(): void {
    this.settingsSubscription.unsubscribe();
    this.analytics.destroy();
    this.logging.flush().catch((error: unknown) => console.error('Failed to flush logs on app destroy:', error));
  }
}
