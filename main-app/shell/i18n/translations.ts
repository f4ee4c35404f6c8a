import { HttpBackend, HttpClient, HttpErrorResponse } from '@angular/common/http';
import { Injectable, InjectionToken, inject, type Provider } from '@angular/core';
import {
  TranslateCompiler,
  TranslateLoader,
  mergeDeep,
  provideTranslateService,
  type TranslateService,
  type TranslationObject,
} from '@ngx-translate/core';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';
import { catchError, forkJoin, map, of, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';
import { AppConfigService } from '../config/app-config.service';
import { MESSAGE_FORMAT_OPTIONS, SPORTS_WITH_OVERRIDES, TRANSLATION_NAMESPACES } from './options';

export { MESSAGE_FORMAT_OPTIONS, SPORTS_WITH_OVERRIDES, TRANSLATION_NAMESPACES } from './options';

/** The files of one language: a prefix and a suffix around the language code. */
export interface TranslationFilesConfig {
  resources: { prefix: string; suffix: string }[];
}

export const TRANSLATION_FILES = new InjectionToken<TranslationFilesConfig>('TRANSLATION_FILES');

/**
 * The loader's files for a language: the ten namespaces, then the sport's override folder
 * when the sport has one, each with the build number as cache key.
 */
export function translateLoaderConfigFactory(appConfig: AppConfigService): TranslationFilesConfig {
  const suffix = `.json?v=${appConfig.getBuildNumber()}`;
  const sport = appConfig.getSport();
  const prefixes = [
    ...TRANSLATION_NAMESPACES.map((ns) => `i18n/${ns}/`),
    ...(SPORTS_WITH_OVERRIDES.includes(sport) ? [`i18n/shared/sport-overrides/${sport}/`] : []),
  ];
  return { resources: prefixes.map((prefix) => ({ prefix, suffix })) };
}

/** A readable line for a file that did not load. */
export function translationLoadFailure(path: string, error: unknown): string {
  if (error instanceof HttpErrorResponse) {
    const status =
      error.status === 0 ? 'no answer' : `${error.status}${error.statusText ? ' ' + error.statusText : ''}`;
    return `Could not load the translations ${path}: ${status}`;
  }
  const reason = error instanceof Error ? error.message : String(error);
  return `Could not load the translations ${path}: ${reason}`;
}

/**
 * Loads a language's files directly (no interceptors run) and merges them in order; a file
 * that fails adds nothing after a warning that names it and why.
 */
@Injectable()
export class ZelTranslationLoader extends TranslateLoader {
  private readonly http = new HttpClient(inject(HttpBackend));
  private readonly config = inject(TRANSLATION_FILES);
  private readonly logger = AppLogger.get('TranslationLoader');

  getTranslation(lang: string): Observable<TranslationObject> {
    const requests = this.config.resources.map(({ prefix, suffix }) => {
      const path = `${prefix}${lang}${suffix}`;
      return this.http.get<TranslationObject>(path).pipe(
        catchError((error: unknown) => {
          this.logger.warn(translationLoadFailure(path.split('?')[0], error));
          return of({} as TranslationObject);
        }),
      );
    });
    if (requests.length === 0) return of({} as TranslationObject);
    return forkJoin(requests).pipe(
      map((tables) => tables.reduce<TranslationObject>((all, table) => mergeDeep(all, table), {} as TranslationObject)),
    );
  }
}

/** The translation service with the multi-file loader and the ICU compiler (needs `AppConfigService` and an HTTP client). */
export function provideZelTranslations(): Provider[] {
  return [
    provideTranslateService({
      loader: { provide: TranslateLoader, useClass: ZelTranslationLoader },
      compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler },
    }),
    { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
    { provide: TRANSLATION_FILES, useFactory: () => translateLoaderConfigFactory(inject(AppConfigService)) },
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
