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
import { routes } from './app.routes';

/** The application's providers for the configurations the pre-flight step loaded. */
export function buildAppConfig({ appConfig, displayConfig, buildInfo }: PreFlightResult): ApplicationConfig {
  return {
    providers: [
      provideZonelessChangeDetection(),
      importProvidersFrom(AppConfigModule.forRoot(appConfig, buildInfo), DisplayConfigModule.forRoot(displayConfig)),
      provideRouter(routes),
      provideZelTranslations(),
      provideHttpClient(withInterceptorsFromDi()),
      { provide: LOCALE_ID, useFactory: localeIdFactory },
      provideZelKit(),
      { provide: ThemePort, useExisting: ThemeService },
      { provide: DateFormatPort, useExisting: DateFormatService },
      { provide: AppConfigPort, useExisting: AppConfigService },
      provideAppInitializer(() => inject(ZEL_ENGINE_LOADER)()),
    ],
  };
}
