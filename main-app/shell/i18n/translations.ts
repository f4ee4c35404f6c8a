import { HttpBackend, HttpClient, HttpErrorResponse } from '@angular/common/http';
import { Injectable, InjectionToken, Injector, inject, type Provider } from '@angular/core';
import {
  TranslateCompiler,
  TranslateLoader,
  TranslateService,
  mergeDeep,
  provideTranslateService,
  type InterpolatableTranslation,
  type InterpolatableTranslationObject,
  type TranslationObject,
} from '@ngx-translate/core';
import type { MessageFormatConfig } from 'ngx-translate-messageformat-compiler';
import { catchError, forkJoin, from, map, of, type Observable } from 'rxjs';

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
 * The ICU MessageFormat compiler, its code loaded with the first language's files (it stays out
 * of the first download): the loader hands on no files before `load` has settled. Should the code
 * not load, texts stay as written (a warning says so) until a later load brings it: the texts of
 * the languages handed on meanwhile are then handed on again, compiled.
 */
@Injectable()
export class LazyMessageFormatCompiler extends TranslateCompiler {
  private compiler: TranslateCompiler | undefined;
  private loading: Promise<void> | undefined;
  /** The languages whose texts were handed on as written. */
  private readonly uncompiled = new Set<string>();
  private readonly injector = inject(Injector);
  private readonly logger = AppLogger.get('TranslationCompiler');

  /** Loads the compiler once; never fails. A failed load is tried again by the next call. */
  load(): Promise<void> {
    this.loading ??= this.loadCode().then(
      ({ TranslateMessageFormatCompiler }) => {
        this.compiler = new TranslateMessageFormatCompiler(MESSAGE_FORMAT_OPTIONS);
        this.compileLate();
      },
      (error: unknown) => {
        this.logger.warn('The message format compiler could not be loaded; texts stay as written', error);
        this.loading = undefined;
      },
    );
    return this.loading;
  }

  /** The compiler's code (tests replace it). */
  protected loadCode(): Promise<{
    TranslateMessageFormatCompiler: new (config: MessageFormatConfig) => TranslateCompiler;
  }> {
    return import('ngx-translate-messageformat-compiler');
  }

  compile(value: string, lang: string): InterpolatableTranslation {
    if (this.compiler) return this.compiler.compile(value, lang);
    this.uncompiled.add(lang);
    return value;
  }

  compileTranslations(translations: TranslationObject, lang: string): InterpolatableTranslationObject {
    if (this.compiler) return this.compiler.compileTranslations(translations, lang);
    this.uncompiled.add(lang);
    return translations as InterpolatableTranslationObject;
  }

  /** Hands on again, compiled, the texts of the languages handed on as written (they are still as written). */
  private compileLate(): void {
    if (this.uncompiled.size === 0) return;
    const languages = [...this.uncompiled];
    this.uncompiled.clear();
    const translate = this.injector.get(TranslateService);
    for (const lang of languages) {
      // A language whose texts cannot be compiled keeps them as written; the others and every later
      // load go on.
      try {
        const texts = translate.getTranslations(lang) as TranslationObject;
        if (Object.keys(texts).length > 0) translate.setTranslation(lang, texts);
      } catch (error: unknown) {
        this.logger.warn(`The texts of "${lang}" could not be compiled; they stay as written`, error);
      }
    }
  }
}

/**
 * Loads a language's files directly (no interceptors run) and merges them in order; a file
 * that fails adds nothing after a warning that names it and why. The texts are handed on once the
 * message format compiler has loaded too.
 */
@Injectable()
export class ZelTranslationLoader extends TranslateLoader {
  private readonly http = new HttpClient(inject(HttpBackend));
  private readonly config = inject(TRANSLATION_FILES);
  private readonly compiler = inject(TranslateCompiler);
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
    const files: Observable<TranslationObject[]> = requests.length === 0 ? of([]) : forkJoin(requests);
    const compiler = this.compiler instanceof LazyMessageFormatCompiler ? this.compiler.load() : Promise.resolve();
    return forkJoin([files, from(compiler)]).pipe(
      map(([tables]) =>
        tables.reduce<TranslationObject>((all, table) => mergeDeep(all, table), {} as TranslationObject),
      ),
    );
  }
}

/** The translation service with the multi-file loader and the ICU compiler (needs `AppConfigService` and an HTTP client). */
export function provideZelTranslations(): Provider[] {
  return [
    provideTranslateService({
      loader: { provide: TranslateLoader, useClass: ZelTranslationLoader },
      compiler: { provide: TranslateCompiler, useClass: LazyMessageFormatCompiler },
    }),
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
