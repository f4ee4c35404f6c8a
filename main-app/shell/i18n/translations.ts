import { inject, type Provider } from '@angular/core';
import {
  TranslateCompiler,
  TranslateLoader,
  provideTranslateService,
  type TranslateService,
} from '@ngx-translate/core';
import {
  TRANSLATE_HTTP_LOADER_CONFIG,
  TranslateHttpLoader,
  type TranslateMultiHttpLoaderConfig,
} from '@ngx-translate/http-loader';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';

import { AppConfigService } from '../config/app-config.service';
import { MESSAGE_FORMAT_OPTIONS, TRANSLATION_NAMESPACES } from './options';

export { MESSAGE_FORMAT_OPTIONS, TRANSLATION_NAMESPACES } from './options';

/**
 * The loader's files for a language: the ten namespaces, then the sport's
 * override folder, each with the build number as cache key. Requested directly
 * (no interceptors run); a file that fails adds nothing after a console warning.
 */
export function translateLoaderConfigFactory(appConfig: AppConfigService): Partial<TranslateMultiHttpLoaderConfig> {
  const suffix = `.json?v=${appConfig.getBuildNumber()}`;
  const prefixes = [
    ...TRANSLATION_NAMESPACES.map((ns) => `i18n/${ns}/`),
    `i18n/shared/sport-overrides/${appConfig.getSport()}/`,
  ];
  return {
    resources: prefixes.map((prefix) => ({ prefix, suffix })),
    enforceLoading: false,
    useHttpBackend: true,
    failOnError: false,
  };
}

/** The translation service with the multi-file loader and the ICU compiler (needs `AppConfigService` and an HTTP client). */
export function provideZelTranslations(): Provider[] {
  return [
    provideTranslateService({
      loader: { provide: TranslateLoader, useClass: TranslateHttpLoader },
      compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler },
    }),
    { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
    { provide: TRANSLATE_HTTP_LOADER_CONFIG, useFactory: () => translateLoaderConfigFactory(inject(AppConfigService)) },
  ];
}

/** The text of a key in the current language; an empty or missing key gives "". */
export function translateKey(
  translate: TranslateService,
  key: string | null | undefined,
  params?: Record<string, unknown>,
): string {
  if (typeof key !== 'string' || key === '') return '';
  const text: unknown = translate.instant(key, params);
  return typeof text === 'string' ? text : '';
}
