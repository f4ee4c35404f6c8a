import {
  ApplicationConfig,
  LOCALE_ID,
  importProvidersFrom,
  inject,
  provideAppInitializer,
  provideZonelessChangeDetection,
} from '@angular/core';
import { provideHttpClient, withInterceptorsFromDi } from '@angular/common/http';
import { provideRouter } from '@angular/router';

import { DialogLoginModalOpener, LoginModalOpener, provideAuthInterceptor } from '../features/account';
import { provideTournamentList } from '../features/tournament-list';
import {
  AppConfigModule,
  AppConfigService,
  DateFormatService,
  DisplayConfigModule,
  ThemeService,
  ZEL_ENGINE_LOADER,
  localeIdFactory,
  provideZelTranslations,
  type PreFlightResult,
} from '../shell';
import { AppConfigPort, DateFormatPort, ThemePort, provideZelKit } from '../ui-kit/setup';
import { appRoutes } from './app.routes';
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
      { provide: LOCALE_ID, useFactory: localeIdFactory },
      { provide: ThemePort, useExisting: ThemeService },
      { provide: DateFormatPort, useExisting: DateFormatService },
      { provide: AppConfigPort, useExisting: AppConfigService },
      { provide: LoginModalOpener, useExisting: DialogLoginModalOpener },
      provideAppInitializer(() => inject(ZEL_ENGINE_LOADER)()),
    ],
  };
}
