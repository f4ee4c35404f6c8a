import {
  ApplicationConfig,
  LOCALE_ID,
  importProvidersFrom,
  inject,
  isDevMode,
  provideAppInitializer,
  provideZonelessChangeDetection,
} from '@angular/core';
import { provideHttpClient, withInterceptorsFromDi } from '@angular/common/http';
import { provideRouter } from '@angular/router';
import { provideServiceWorker } from '@angular/service-worker';

import { DialogLoginModalOpener, LoginModalOpener, provideAuthInterceptor } from '../features/account';
import { provideTournamentList } from '../features/tournament-list';
import {
  AppConfigModule,
  AppConfigService,
  DateFormatService,
  DisplayConfigModule,
  PwaService,
  ThemeService,
  ZEL_ENGINE_LOADER,
  isDesktop,
  localeIdFactory,
  provideZelTranslations,
  type PreFlightResult,
} from '../shell';
import { AppConfigPort, DateFormatPort, ThemePort, provideZelKit } from '../ui-kit';
import { appRoutes } from './app.routes';
import { timedBootStep } from './boot-marks';
import { provideCheckInBindings } from './check-in-bindings';
import { provideConflictBindings } from './conflict-bindings';
import { provideEntriesBindings } from './entries-bindings';
import { provideDebugBindings } from './debug-bindings';
import { provideMatchBindings } from './match-bindings';
import { providePlayerDbBindings } from './player-db-bindings';
import { provideShellBindings } from './shell-bindings';
import { provideStorageBindings } from './storage-bindings';

/** The application's providers for the configurations the pre-flight step loaded. */
export function buildAppConfig({ appConfig, displayConfig, buildInfo }: PreFlightResult): ApplicationConfig {
  return {
    providers: [
      provideZonelessChangeDetection(),
      importProvidersFrom(AppConfigModule.forRoot(appConfig, buildInfo), DisplayConfigModule.forRoot(displayConfig)),
      provideRouter(appRoutes),
      provideZelTranslations(),
      // The kit's native date adapter (its components animate with CSS: no animation module).
      provideZelKit(),
      provideHttpClient(withInterceptorsFromDi()),
      provideAuthInterceptor(),
      provideStorageBindings(),
      provideTournamentList(),
      provideShellBindings(),
      providePlayerDbBindings(),
      provideCheckInBindings(),
      provideDebugBindings(),
      provideConflictBindings(),
      provideEntriesBindings(),
      provideMatchBindings(),
      { provide: LOCALE_ID, useFactory: localeIdFactory },
      { provide: ThemePort, useExisting: ThemeService },
      { provide: DateFormatPort, useExisting: DateFormatService },
      { provide: AppConfigPort, useExisting: AppConfigService },
      { provide: LoginModalOpener, useExisting: DialogLoginModalOpener },
      // The offline cache: built for production, never inside the desktop host.
      provideServiceWorker('ngsw-worker.js', {
        enabled: !isDevMode() && !isDesktop(),
        registrationStrategy: 'registerImmediately',
      }),
      provideAppInitializer(() => {
        const pwa = inject(PwaService);
        return timedBootStep('update-check', () => pwa.startUpCheckAndUpdate());
      }),
      provideAppInitializer(() => timedBootStep('engine', inject(ZEL_ENGINE_LOADER))),
    ],
  };
}
