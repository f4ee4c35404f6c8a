import { HttpBackend, HttpErrorResponse, HttpResponse, type HttpEvent, type HttpRequest } from '@angular/common/http';
import { TestBed } from '@angular/core/testing';
import { TranslateCompiler, TranslateService, type TranslationObject } from '@ngx-translate/core';
import { parse, type Token } from '@messageformat/parser';
import { TranslateMessageFormatCompiler, type MessageFormatConfig } from 'ngx-translate-messageformat-compiler';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { firstValueFrom, Observable } from 'rxjs';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { changeTypes, loadEngine, transactionNames } from '@zel/engine';

import { engineModuleFactory } from '../../engine/ts/src/module';

import { AppLogger } from '@zel/engine';

import { AppConfigService } from '../config/app-config.service';
import { provideAppConfig } from '../config/config-providers';
import type { BuildInfo, ZelAppConfig } from '../config/model';
import {
  LazyMessageFormatCompiler,
  MESSAGE_FORMAT_OPTIONS,
  TRANSLATION_NAMESPACES,
  provideZelTranslations,
  SPORTS_WITH_OVERRIDES,
  translateKey,
  translateLoaderConfigFactory,
  translationLoadFailure,
} from './translations';

const SOURCE_ROOT = resolve('..');
const I18N = join(SOURCE_ROOT, 'i18n');
const LANGUAGES = ['en', 'de', 'nl', 'it', 'da'];
const BUILD: BuildInfo = { buildNumber: 9, buildTime: '2026-12-16T08:00:00Z', version: '3.0.0' };

const NAMESPACE_PREFIXES: Record<string, RegExp> = {
  shared:
    /^(COMMON-|SHORT_COMMON-|STANDINGS-|ZEL_CORE-ERROR-|(SHORT_)?(FINALS|THIRD_PLACE|BASE_ROUND|WINNER_BRACKET|LOSER_BRACKET|DIRECT_PLAYOFFS_[A-Z]+|POULE_ROUND(_WINNERS|_LOSERS)?|(POULE_)?BARRAGE)$|FINALS-1-\d+$)/,
  'tournament-setup': /^TOURNAMENT_SETUP-/,
  'tournament-list': /^TOURNAMENT_LIST-/,
  'check-in': /^CHECK_IN-/,
  tournament: /^TOURNAMENT-/,
  'player-db': /^PLAYER_DB-/,
  account: /^(ACCOUNT-|MESSAGE-)/,
  display:
    /^(DISPLAY-|ELIMINATION_TREE_[A-Z_]+$|(IMAGE-(DARK|LIGHT)-BG|TEXT_CONTENT|FONT_SIZE|TEXT_ALIGN|FONT_FAMILY|BOLD|COLOR|VERTICAL_ALIGN|QR_CONTENT)$)/,
  sync: /^SYNC-/,
  'error-report': /^ERROR_REPORT-/,
};

const readTable = (path: string): Record<string, string> => JSON.parse(readFileSync(path, 'utf8'));

function jsonFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? jsonFiles(path) : name.endsWith('.json') ? [path] : [];
  });
}

/** The merged English texts: every namespace, then the overrides of every sport. */
function englishKeys(): Set<string> {
  const keys = new Set<string>();
  for (const ns of TRANSLATION_NAMESPACES)
    for (const k of Object.keys(readTable(join(I18N, ns, 'en.json')))) keys.add(k);
  const overrides = join(I18N, 'shared', 'sport-overrides');
  for (const sport of readdirSync(overrides))
    for (const k of Object.keys(readTable(join(overrides, sport, 'en.json')))) keys.add(k);
  return keys;
}

/**
 * What a text asks of its parameters: every placeholder with its kind ("plural", "select", ...,
 * or "" for a plain one) and, for a select, its cases; plural cases follow each language's rules.
 */
function placeholders(text: string): string[] {
  const found = new Set<string>();
  const walk = (tokens: Token[]) => {
    for (const token of tokens) {
      if (token.type === 'argument') found.add(`${token.arg}`);
      else if (token.type === 'function') found.add(`${token.arg}:${token.key}`);
      else if (token.type === 'plural' || token.type === 'selectordinal' || token.type === 'select') {
        const cases = token.type === 'select' ? `(${token.cases.map((c) => c.key).join('|')})` : '';
        found.add(`${token.arg}:${token.type}${cases}`);
        for (const c of token.cases) walk(c.tokens);
      }
    }
  };
  walk(parse(text, { strict: false }));
  return [...found].sort();
}

/** The keys the pages build at run time from the engine's own lists. */
function runTimeKeys(): string[] {
  return [
    ...transactionNames().map((name) => `SYNC-TRANSACTION-${name}`),
    ...changeTypes().map((type) => `SYNC-CHANGE-${type}`),
  ];
}

/** Serves the translation files from the source tree, recording each request. */
class DiskBackend extends HttpBackend {
  readonly requests: HttpRequest<unknown>[] = [];
  handle(req: HttpRequest<unknown>): Observable<HttpEvent<unknown>> {
    this.requests.push(req);
    return new Observable((subscriber) => {
      const path = join(SOURCE_ROOT, req.url.split('?')[0]);
      if (existsSync(path)) {
        subscriber.next(new HttpResponse({ status: 200, body: JSON.parse(readFileSync(path, 'utf8')), url: req.url }));
        subscriber.complete();
      } else subscriber.error(new HttpErrorResponse({ status: 404, url: req.url }));
    });
  }
}

function appConfig(sport: string, languages = LANGUAGES): ZelAppConfig {
  return { sport, supportedLanguages: languages.map((code) => ({ code, name: code })) } as unknown as ZelAppConfig;
}

function translations(sport: string): { translate: TranslateService; backend: DiskBackend } {
  const backend = new DiskBackend();
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      provideAppConfig(appConfig(sport), BUILD),
      provideZelTranslations(),
      { provide: HttpBackend, useValue: backend },
    ],
  });
  const translate = TestBed.inject(TranslateService);
  translate.setFallbackLang('en');
  return { translate, backend };
}

/**
 * The translation service of the app whose message format compiler fails to load the first time
 * (with `failure`) and brings `compiler` the next.
 */
function lateCompilerTranslations(
  failure: Error,
  compiler: new (config: MessageFormatConfig) => TranslateCompiler = TranslateMessageFormatCompiler,
): { translate: TranslateService; loads: () => number } {
  let loads = 0;
  class FlakyCompiler extends LazyMessageFormatCompiler {
    protected override loadCode() {
      return ++loads === 1 ? Promise.reject(failure) : Promise.resolve({ TranslateMessageFormatCompiler: compiler });
    }
  }
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({
    providers: [
      provideAppConfig(appConfig('table_soccer'), BUILD),
      provideZelTranslations(),
      { provide: TranslateCompiler, useClass: FlakyCompiler },
      { provide: HttpBackend, useValue: new DiskBackend() },
    ],
  });
  return { translate: TestBed.inject(TranslateService), loads: () => loads };
}

beforeAll(() => loadEngine(engineModuleFactory, { wasmBinary: readFileSync('engine/dist/zel-engine.wasm') }));

describe('translation files', () => {
  const files = jsonFiles(I18N);

  it('exist for every namespace and language, and for the petanque override', () => {
    for (const ns of TRANSLATION_NAMESPACES)
      for (const lang of LANGUAGES) expect(existsSync(join(I18N, ns, `${lang}.json`)), `${ns}/${lang}`).toBe(true);
    for (const lang of LANGUAGES)
      expect(existsSync(join(I18N, 'shared', 'sport-overrides', 'petanque', `${lang}.json`))).toBe(true);
    expect(files).toHaveLength(TRANSLATION_NAMESPACES.length * LANGUAGES.length + LANGUAGES.length);
  });

  it('are flat objects of texts whose keys belong to their namespace', () => {
    for (const file of files) {
      const table = readTable(file);
      const name = relative(I18N, file);
      expect(typeof table === 'object' && !Array.isArray(table), name).toBe(true);
      const ns = name.split('/')[0];
      for (const [key, text] of Object.entries(table)) {
        expect(typeof text, `${name} ${key}`).toBe('string');
        if (!name.includes('sport-overrides')) expect(key, name).toMatch(NAMESPACE_PREFIXES[ns]);
      }
    }
  });

  it('compile in their language with the configured options', { timeout: 60_000 }, () => {
    const compiler = new TranslateMessageFormatCompiler({ ...MESSAGE_FORMAT_OPTIONS, throwOnError: true });
    for (const file of files) {
      const lang = file.slice(-7, -5);
      for (const [key, text] of Object.entries(readTable(file))) {
        expect(() => compiler.compile(text, lang), `${relative(I18N, file)} ${key}`).not.toThrow();
      }
    }
  });

  it('give all five languages the same keys (the problem report is English-only in nl, it and da)', () => {
    for (const ns of TRANSLATION_NAMESPACES) {
      const en = Object.keys(readTable(join(I18N, ns, 'en.json'))).sort();
      for (const lang of LANGUAGES.slice(1)) {
        const keys = Object.keys(readTable(join(I18N, ns, `${lang}.json`))).sort();
        if (ns === 'error-report' && ['nl', 'it', 'da'].includes(lang)) expect(keys, `${ns}/${lang}`).toEqual([]);
        else expect(keys, `${ns}/${lang}`).toEqual(en);
      }
    }
  });

  it('give every text the placeholders, plurals and selections of its English one', () => {
    const english = new Map<string, string>();
    for (const ns of TRANSLATION_NAMESPACES)
      for (const [key, text] of Object.entries(readTable(join(I18N, ns, 'en.json')))) english.set(key, text);
    const mismatches: string[] = [];
    for (const file of files) {
      const lang = file.slice(-7, -5);
      const sport = file.includes('sport-overrides') ? readTable(join(dirname(file), 'en.json')) : {};
      for (const [key, text] of Object.entries(readTable(file))) {
        const reference = english.get(key) ?? sport[key];
        if (reference === undefined || (lang === 'en' && !file.includes('sport-overrides'))) continue;
        const want = placeholders(reference).join(' ');
        const got = placeholders(text).join(' ');
        if (want !== got) mismatches.push(`${relative(I18N, file)} ${key}: [${got}] instead of [${want}]`);
      }
    }
    expect(mismatches).toEqual([]);
  });

  it('name every transaction and every change type of the engine', () => {
    const sync = readTable(join(I18N, 'sync', 'en.json'));
    const keys = runTimeKeys();
    expect(keys).toContain('SYNC-CHANGE-ADD_ENTRIES');
    expect(keys).toContain('SYNC-TRANSACTION-SAVE_MATCH_RESULT');
    expect(changeTypes()).toHaveLength(55);
    expect(keys.filter((key) => !(key in sync))).toEqual([]);
  });

  it('have a text in English for every key the sources use', () => {
    const KEY =
      /['"`]((?:COMMON|SHORT_COMMON|STANDINGS|TOURNAMENT_SETUP|TOURNAMENT_LIST|CHECK_IN|TOURNAMENT|PLAYER_DB|ACCOUNT|DISPLAY|SYNC|ERROR_REPORT|ZEL_CORE)-[A-Za-z0-9_]+(?:-[A-Za-z0-9_]+)*)['"`]/g;
    const roots = ['app', 'shell', 'storage', 'ui-kit', 'features', 'engine/src']
      .map((d) => resolve(d))
      .filter(existsSync);
    const sourceFiles = (dir: string): string[] =>
      readdirSync(dir).flatMap((name) => {
        const path = join(dir, name);
        if (statSync(path).isDirectory()) return sourceFiles(path);
        return /\.(ts|html|cpp|hpp)$/.test(name) && !name.endsWith('.test.ts') ? [path] : [];
      });
    const english = englishKeys();
    const used = new Map<string, string>();
    for (const file of roots.flatMap(sourceFiles)) {
      for (const match of readFileSync(file, 'utf8').matchAll(KEY)) used.set(match[1], relative(SOURCE_ROOT, file));
    }
    expect(used.size).toBeGreaterThan(0);
    // A key ending in a separator is the start of a key completed at run time (a column id, ...).
    const missing = [...used]
      .filter(([key]) => !/[-_]$/.test(key) && !english.has(key))
      .map(([key, file]) => `${key} (${file})`);
    expect(missing).toEqual([]);
  });
});

describe('loading and resolving translations', () => {
  let warn: ReturnType<typeof vi.spyOn>;
  let loaderWarn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    loaderWarn = vi.spyOn(AppLogger.get('TranslationLoader'), 'warn').mockImplementation(() => undefined);
  });
  afterEach(() => vi.restoreAllMocks());

  it('loads a language as the namespaces and then the override folder, with the build number', () => {
    const config = translateLoaderConfigFactory({
      getBuildNumber: () => 9,
      getSport: () => 'petanque',
    } as AppConfigService);
    expect(config.resources).toEqual([
      ...TRANSLATION_NAMESPACES.map((ns) => ({ prefix: `i18n/${ns}/`, suffix: '.json?v=9' })),
      { prefix: 'i18n/shared/sport-overrides/petanque/', suffix: '.json?v=9' },
    ]);
  });

  it('lists exactly the sports that have an override folder', () => {
    expect([...SPORTS_WITH_OVERRIDES].sort()).toEqual(readdirSync(join(I18N, 'shared', 'sport-overrides')).sort());
  });

  it('requests only the namespaces for a sport without overrides, directly and without a warning', async () => {
    const { translate, backend } = translations('table_soccer');
    await firstValueFrom(translate.use('de'));
    expect(backend.requests.filter((r) => r.url.endsWith('de.json?v=9')).map((r) => r.url)).toEqual(
      TRANSLATION_NAMESPACES.map((ns) => `i18n/${ns}/de.json?v=9`),
    );
    expect(loaderWarn).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
    expect(translate.instant('COMMON-BTN-ADD_COURT')).toBe('Tisch hinzufügen');
  });

  it('names the file and the reason of a real loading failure, and keeps the other files', async () => {
    const { translate, backend } = translations('table_soccer');
    const handle = backend.handle.bind(backend);
    backend.handle = (req) =>
      req.url.startsWith('i18n/sync/')
        ? new Observable((s) =>
            s.error(new HttpErrorResponse({ status: 503, statusText: 'Service Unavailable', url: req.url })),
          )
        : handle(req);
    await firstValueFrom(translate.use('de'));
    expect(loaderWarn).toHaveBeenCalledExactlyOnceWith(
      'Could not load the translations i18n/sync/de.json: 503 Service Unavailable',
    );
    expect(translate.instant('COMMON-BTN-ADD_COURT')).toBe('Tisch hinzufügen');
  });
  it.each([
    [new HttpErrorResponse({ status: 0, url: 'x' }), 'Could not load the translations i18n/x/de.json: no answer'],
    [
      new HttpErrorResponse({ status: 404, statusText: 'Not Found', url: 'x' }),
      'Could not load the translations i18n/x/de.json: 404 Not Found',
    ],
    [new Error('bad JSON'), 'Could not load the translations i18n/x/de.json: bad JSON'],
  ])('reads %s as a line', (error, line) => {
    expect(translationLoadFailure('i18n/x/de.json', error)).toBe(line);
  });

  it.each([
    ['en', 'Add Piste'],
    ['de', 'Bahn hinzufügen'],
    ['nl', 'Baan toevoegen'],
    ['it', 'Aggiungi corsia'],
    ['da', 'Tilføj bane'],
  ])('the petanque override wins in %s', async (lang, text) => {
    const { translate } = translations('petanque');
    await firstValueFrom(translate.use(lang));
    expect(translate.instant('COMMON-BTN-ADD_COURT')).toBe(text);
  });

  it('gives the petanque override the same keys in every language', () => {
    const dir = join(I18N, 'shared', 'sport-overrides', 'petanque');
    const english = Object.keys(readTable(join(dir, 'en.json')));
    const known = englishKeys();
    for (const lang of LANGUAGES) {
      const keys = Object.keys(readTable(join(dir, `${lang}.json`)));
      expect(
        english.filter((key) => !keys.includes(key)),
        lang,
      ).toEqual([]);
      expect(
        keys.filter((key) => !known.has(key)),
        lang,
      ).toEqual([]);
    }
  });

  it.each([
    ['en', /\b(tables?|courts?|goals?|DYP|monster|whist|foosball|kicker)\b/i],
    ['de', /(?<![a-zäöüß])tisch|\btor(e|en)?\b|tordifferenz|gegentor|\bDYP\b|monster|whist|kicker/i],
  ])('leaves no table-soccer word in the petanque court, score and mode texts in %s', async (lang, tableSoccer) => {
    const german = new Map<string, string>();
    for (const ns of TRANSLATION_NAMESPACES)
      for (const [key, text] of Object.entries(readTable(join(I18N, ns, 'de.json')))) german.set(key, text);
    // Court texts are those the table-soccer edition words with "Tisch"; score texts name goals.
    const keys = [...german]
      .filter(
        ([key, text]) =>
          /COURT|GOAL|goals|^COMMON-MODES-|^TOURNAMENT_SETUP-ENTRY_TYPE-/.test(key) ||
          /(?<![a-zäöüß])tisch/i.test(text),
      )
      .map(([key]) => key);
    expect(keys).toContain('COMMON-TOURNAMENT-COURT_NAME');
    expect(keys).toContain('TOURNAMENT_SETUP-FORM_LABEL-GOALS');
    const { translate } = translations('petanque');
    await firstValueFrom(translate.use(lang));
    const left = keys
      .map((key) => [key, translateKey(translate, key, { number: 13, value: 13, name: '1', tableName: '1' })])
      .filter(([, text]) => tableSoccer.test(text));
    expect(left).toEqual([]);
    expect(translate.instant('COMMON-MODES-monster_dyp')).toBe(lang === 'en' ? 'Super Melee' : 'Super Mêlée');
    expect(translate.instant('COMMON-MODES-whist')).toBe(
      lang === 'en' ? "Doubles Mix'n'Match" : "Doublette Mix'n'Match",
    );
    expect(translate.instant('TOURNAMENT_SETUP-SELECT_OPTION-GOALS', { value: 13 })).toBe(
      lang === 'en' ? '13 points' : '13 Punkte',
    );
  });

  it('falls back to English for a key the language lacks (Danish problem report)', async () => {
    const { translate } = translations('table_soccer');
    await firstValueFrom(translate.use('da'));
    expect(translate.instant('ERROR_REPORT-DIALOG_TITLE')).toBe('Report a problem');
    expect(translate.instant('COMMON-BTN-CLOSE')).toBe('Luk');
  });

  it('shows a key that exists only in the override in petanque, and the key itself elsewhere', async () => {
    const key = 'TOURNAMENT_SETUP-ENTRY_TYPE-TRIPLES';
    const petanque = translations('petanque').translate;
    await firstValueFrom(petanque.use('en'));
    expect(petanque.instant(key)).toBe('Triples');
    const tableSoccer = translations('table_soccer').translate;
    await firstValueFrom(tableSoccer.use('en'));
    expect(tableSoccer.instant(key)).toBe(key);
  });

  it('applies plurals with the language rules', async () => {
    const { translate } = translations('table_soccer');
    await firstValueFrom(translate.use('en'));
    translate.setTranslation(
      'en',
      { 'COMMON-TEST-ENTRIES': '{count, plural, =0 {no entries} one {one entry} other {# entries}}' },
      true,
    );
    expect(translate.instant('COMMON-TEST-ENTRIES', { count: 3 })).toBe('3 entries');
    expect(translate.instant('COMMON-TEST-ENTRIES', { count: 0 })).toBe('no entries');
    const poule = 'ZEL_CORE-ERROR-INVALID_POULE_SIZE';
    expect(translate.instant(poule, { count: 1, pouleName: 'A' })).toBe(
      'Poule A has only 1 entry, but a poule needs 3 or 4 entries.',
    );
    expect(translate.instant(poule, { count: 5, pouleName: 'B' })).toBe(
      'Poule B has 5 entries, but a poule needs 3 or 4 entries.',
    );
    await firstValueFrom(translate.use('de'));
    expect(translate.instant(poule, { count: 0, pouleName: 'A' })).toBe(
      'Poule A ist leer, eine Poule braucht aber 3 oder 4 Teilnehmer.',
    );
    expect(translate.instant('FINALS', { denominator: 4 })).toBe('1/4-Finale');
  });

  it('compiles the texts handed on as written once a later load brings the compiler', async () => {
    const compilerWarn = vi.spyOn(AppLogger.get('TranslationCompiler'), 'warn').mockImplementation(() => undefined);
    const failure = new Error('Failed to fetch dynamically imported module');
    const { translate, loads } = lateCompilerTranslations(failure);
    const poule = 'ZEL_CORE-ERROR-INVALID_POULE_SIZE';
    const written = readTable(join(I18N, 'shared', 'en.json'))[poule];
    await firstValueFrom(translate.use('en'));
    expect(compilerWarn).toHaveBeenCalledExactlyOnceWith(
      'The message format compiler could not be loaded; texts stay as written',
      failure,
    );
    expect(translate.instant(poule, { count: 5, pouleName: 'B' })).toBe(written);

    // The next language loaded (here the fallback; English stays the current one) brings the compiler.
    await firstValueFrom(translate.setFallbackLang('de'));
    expect(loads()).toBe(2);
    expect(translate.getCurrentLang()).toBe('en');
    expect(translate.instant(poule, { count: 5, pouleName: 'B' })).toBe(
      'Poule B has 5 entries, but a poule needs 3 or 4 entries.',
    );
    await firstValueFrom(translate.use('de'));
    expect(translate.instant(poule, { count: 0, pouleName: 'A' })).toBe(
      'Poule A ist leer, eine Poule braucht aber 3 oder 4 Teilnehmer.',
    );
    expect(compilerWarn).toHaveBeenCalledTimes(1);
    expect(loads()).toBe(2);
  });

  it('keeps a language as written when handing it on compiled throws, and loads the others compiled', async () => {
    const compilerWarn = vi.spyOn(AppLogger.get('TranslationCompiler'), 'warn').mockImplementation(() => undefined);
    const refused = new Error('English refused');
    /** Compiles every language but English. */
    class NoEnglish extends TranslateMessageFormatCompiler {
      override compileTranslations(translations: TranslationObject, lang: string) {
        if (lang === 'en') throw refused;
        return super.compileTranslations(translations, lang);
      }
    }
    const { translate, loads } = lateCompilerTranslations(
      new Error('Failed to fetch dynamically imported module'),
      NoEnglish,
    );
    const poule = 'ZEL_CORE-ERROR-INVALID_POULE_SIZE';
    const written = readTable(join(I18N, 'shared', 'en.json'))[poule];
    await firstValueFrom(translate.use('en'));

    await firstValueFrom(translate.setFallbackLang('de'));
    expect(compilerWarn).toHaveBeenLastCalledWith(
      'The texts of "en" could not be compiled; they stay as written',
      refused,
    );
    expect(translate.instant(poule, { count: 5, pouleName: 'B' })).toBe(written);
    await firstValueFrom(translate.use('de'));
    expect(translate.instant(poule, { count: 0, pouleName: 'A' })).toBe(
      'Poule A ist leer, eine Poule braucht aber 3 oder 4 Teilnehmer.',
    );
    await firstValueFrom(translate.use('fr'));
    expect(translate.getCurrentLang()).toBe('fr');
    expect(loads()).toBe(2);
  });

  it('shows a text that does not compile as written', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { translate } = translations('table_soccer');
    await firstValueFrom(translate.use('en'));
    translate.setTranslation('en', { 'COMMON-TEST-BROKEN': 'Broken {count, plural, one {x}' }, true);
    expect(translate.instant('COMMON-TEST-BROKEN', { count: 1 })).toBe('Broken {count, plural, one {x}');
    expect(error).toHaveBeenCalled();
  });

  it.each([
    ['an empty key', ''],
    ['no key', undefined],
    ['null', null],
  ])('translates %s to ""', async (_name, key) => {
    const { translate } = translations('table_soccer');
    await firstValueFrom(translate.use('en'));
    expect(translateKey(translate, key)).toBe('');
    expect(translateKey(translate, 'COMMON-TOURNAMENT-ROUND_NAME', { index: 2 })).toBe('Round 2');
  });
});
