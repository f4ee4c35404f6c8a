import {
  ApplicationConfig,
  LOCALE_ID,
  inject,
  isDevMode,
  provideAppInitializer,
  provideZonelessChangeDetection,
} from '@angular/core';
import { provideHttpClient, withInterceptorsFromDi } from '@angular/common/http';
import { provideRouter } from '@angular/router';
import { provideServiceWorker } from '@angular/service-worker';
import { from, race, timer } from 'rxjs';

import { DialogLoginModalOpener, LoginModalOpener, provideAuthInterceptor } from '../features/account/providers';
import { provideTournamentList } from '../features/tournament-list/providers';
import {
  AppConfigService,
  DateFormatService,
  PwaService,
  ThemeService,
  ZEL_ENGINE_LOADER,
  isDesktop,
  localeIdFactory,
  provideAppConfig,
  provideDisplayConfig,
  provideZelTranslations,
  type PreFlightResult,
} from '../shell/providers';
import { SOLE_APP_WINDOW } from '../storage';
import { AppConfigPort, DateFormatPort, ThemePort } from '../ui-kit/providers';
import { provideAccountBindings } from './account-bindings';
import { appRoutes } from './app.routes';
import { timedBootStep, whenFirstRendered } from './boot-marks';
import { provideCheckInBindings } from './check-in-bindings';
import { provideConflictBindings } from './conflict-bindings';
import { provideDebugBindings } from './debug-bindings';
import { provideMatchBindings } from './match-bindings';
import { providePlayerDbBindings } from './player-db-bindings';
import { provideShellBindings } from './shell-bindings';
import { provideStorageBindings } from './storage-bindings';

/** When the offline cache's worker registers: after the first render, or 30 s after the start. */
export const offlineCacheRegistration = () => race(from(whenFirstRendered()), timer(30_000));

/** The application's providers for the configurations the pre-flight step loaded. */
export function buildAppConfig({ appConfig, displayConfig, buildInfo }: PreFlightResult): ApplicationConfig {
  return {
    providers: [
      provideZonelessChangeDetection(),
      provideAppConfig(appConfig, buildInfo),
      provideDisplayConfig(displayConfig),
      provideRouter(appRoutes),
      provideZelTranslations(),
      provideHttpClient(withInterceptorsFromDi()),
      provideAuthInterceptor(),
      provideStorageBindings(),
      provideTournamentList(),
      provideShellBindings(),
      providePlayerDbBindings(),
      provideCheckInBindings(),
      provideDebugBindings(),
      provideConflictBindings(),
      provideMatchBindings(),
      provideAccountBindings(),
      { provide: LOCALE_ID, useFactory: localeIdFactory },
      { provide: ThemePort, useExisting: ThemeService },
      { provide: DateFormatPort, useExisting: DateFormatService },
      { provide: AppConfigPort, useExisting: AppConfigService },
      { provide: LoginModalOpener, useExisting: DialogLoginModalOpener },
      // The desktop host runs one window (one instance): it is the main tab without an election.
      { provide: SOLE_APP_WINDOW, useValue: isDesktop() },
      // The offline cache: built for production, never inside the desktop host. It registers once
      // the first page is on screen (at the latest after 30 s): a worker installing during the boot
      // takes the page over and holds its requests while it downloads and hashes the build.
      provideServiceWorker('ngsw-worker.js', {
        enabled: !isDevMode() && !isDesktop(),
        registrationStrategy: offlineCacheRegistration,
      }),
      provideAppInitializer(() => {
        const pwa = inject(PwaService);
        return timedBootStep('update-check', () => pwa.startUpCheckAndUpdate());
      }),
      provideAppInitializer(() => timedBootStep('engine', inject(ZEL_ENGINE_LOADER))),
    ],
  };
}
