import { Injectable, computed, effect, inject, signal, untracked } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';
import { format as formatWithPattern, type Locale } from 'date-fns';
import { enUS } from 'date-fns/locale/en-US';

import { pickLocale, preferredLocales } from './locale';

export type DatePreset = 'date' | 'dateTime' | 'dateTimeSeconds' | 'time';

const PRESETS: Record<DatePreset, Intl.DateTimeFormatOptions> = {
  date: { dateStyle: 'medium' },
  dateTime: { dateStyle: 'medium', timeStyle: 'short' },
  dateTimeSeconds: { dateStyle: 'medium', timeStyle: 'medium' },
  time: { timeStyle: 'short' },
};

/** The largest distance of a date from 1970 in milliseconds. */
const MAX_TIME = 8.64e15;

/** The date library's data per primary language subtag, loaded when the language is chosen (English is built in). */
const DATE_LIBRARY_LOCALES: Record<string, () => Promise<Locale>> = {
  da: () => import('date-fns/locale/da').then((m) => m.da),
  de: () => import('date-fns/locale/de').then((m) => m.de),
  en: () => Promise.resolve(enUS),
  es: () => import('date-fns/locale/es').then((m) => m.es),
  fr: () => import('date-fns/locale/fr').then((m) => m.fr),
  it: () => import('date-fns/locale/it').then((m) => m.it),
  ja: () => import('date-fns/locale/ja').then((m) => m.ja),
  nl: () => import('date-fns/locale/nl').then((m) => m.nl),
  pl: () => import('date-fns/locale/pl').then((m) => m.pl),
  pt: () => import('date-fns/locale/pt').then((m) => m.pt),
  ru: () => import('date-fns/locale/ru').then((m) => m.ru),
  zh: () => import('date-fns/locale/zh-CN').then((m) => m.zhCN),
};

/** The primary subtag of a locale tag that the date library has data for; "en" for any other. */
function dateLibraryLanguage(tag: string): string {
  const language = tag.split('-')[0].toLowerCase();
  return Object.hasOwn(DATE_LIBRARY_LOCALES, language) ? language : 'en';
}

/** The date library's data for a locale tag, chosen by its primary subtag; English for any other. */
export function loadDateLibraryLocale(tag: string): Promise<Locale> {
  return DATE_LIBRARY_LOCALES[dateLibraryLanguage(tag)]();
}

/** "1d 1h 1m 01s": the non-zero whole units, largest first, the last padded to three characters; "0s" for none. */
export function formatDuration(milliseconds: number): string {
  const total = Number.isFinite(milliseconds) && milliseconds > 0 ? Math.floor(milliseconds / 1000) : 0;
  const units: [number, string][] = [
    [Math.floor(total / 86400), 'd'],
    [Math.floor(total / 3600) % 24, 'h'],
    [Math.floor(total / 60) % 60, 'm'],
    [total % 60, 's'],
  ];
  const parts = units.filter(([n]) => n > 0).map(([n, unit]) => `${n}${unit}`);
  if (parts.length === 0) return '0s';
  parts[parts.length - 1] = parts[parts.length - 1].padStart(3, '0');
  return parts.join(' ');
}

/** The tag itself when the platform can format with it, else "en-US" (which it formats as). */
function supportedLocale(locale: string): string {
  try {
    new Intl.DateTimeFormat(locale);
    return locale;
  } catch {
    return 'en-US';
  }
}

const TIME_PARTS = new Set<Intl.DateTimeFormatPartTypes>([
  'hour',
  'minute',
  'second',
  'dayPeriod',
  'fractionalSecond',
  'timeZoneName',
]);

/** Days texts kept per formatter at most; more are rarely shown at once. */
const MAX_DAYS = 4096;

/**
 * A preset's formatter that formats each local day, and each local time of day, once: the date
 * text depends only on the day and the time text only on the time of day, so they are kept and
 * put together with the locale's own separator. Where the locale's combined text is not the two
 * texts around a separator (checked on sample dates when made), it formats every value afresh.
 */
class DayTimeFormat {
  private readonly whole: Intl.DateTimeFormat;
  private readonly date: Intl.DateTimeFormat | undefined;
  private readonly time: Intl.DateTimeFormat | undefined;
  /** Between the date and the time text; undefined when they cannot be put together. */
  private readonly separator: string | undefined;
  private readonly withSeconds: boolean;
  private readonly days = new Map<number, string>();
  private readonly times = new Map<number, string>();

  constructor(locale: string, preset: DatePreset) {
    const options = PRESETS[preset];
    this.whole = new Intl.DateTimeFormat(locale, options);
    this.withSeconds = options.timeStyle === 'medium';
    if (options.dateStyle) this.date = new Intl.DateTimeFormat(locale, { dateStyle: options.dateStyle });
    if (options.timeStyle) this.time = new Intl.DateTimeFormat(locale, { timeStyle: options.timeStyle });
    if (this.date && this.time) this.separator = this.findSeparator();
  }

  format(time: number): string {
    if (this.date && this.time && this.separator === undefined) return this.whole.format(time);
    const local = new Date(time);
    if (!this.time) return this.dayText(local, time);
    if (!this.date) return this.timeText(local, time);
    return this.dayText(local, time) + this.separator + this.timeText(local, time);
  }

  private dayText(local: Date, time: number): string {
    const key = local.getFullYear() * 10000 + local.getMonth() * 100 + local.getDate();
    let text = this.days.get(key);
    if (text === undefined) {
      if (this.days.size >= MAX_DAYS) this.days.clear();
      text = this.date!.format(time);
      this.days.set(key, text);
    }
    return text;
  }

  private timeText(local: Date, time: number): string {
    const minutes = local.getHours() * 60 + local.getMinutes();
    const key = this.withSeconds ? minutes * 60 + local.getSeconds() : minutes;
    let text = this.times.get(key);
    if (text === undefined) {
      text = this.time!.format(time);
      this.times.set(key, text);
    }
    return text;
  }

  /**
   * The text between the date and the time in the combined format, when on every sample the
   * combined text is exactly the date text, that separator and the time text.
   */
  private findSeparator(): string | undefined {
    const samples = [
      new Date(2026, 0, 5, 9, 7, 3),
      new Date(2026, 10, 28, 21, 45, 59),
      new Date(1999, 11, 31, 0, 0, 0),
    ];
    let found: string | undefined;
    for (const sample of samples) {
      const parts = this.whole.formatToParts(sample);
      const firstTime = parts.findIndex((part) => TIME_PARTS.has(part.type));
      let lastDate = -1;
      parts.forEach((part, i) => {
        if (part.type !== 'literal' && !TIME_PARTS.has(part.type)) lastDate = i;
      });
      if (firstTime < 0 || lastDate < 0 || lastDate > firstTime) return undefined;
      const text = (from: number, to: number) =>
        parts
          .slice(from, to)
          .map((part) => part.value)
          .join('');
      const separator = text(lastDate + 1, firstTime);
      const dateText = text(0, lastDate + 1);
      const timeText = text(firstTime, parts.length);
      if (dateText !== this.date!.format(sample) || timeText !== this.time!.format(sample)) return undefined;
      if (found !== undefined && found !== separator) return undefined;
      found = separator;
    }
    return found;
  }
}

/** Dates, times and durations in the locale of the UI language. */
@Injectable({ providedIn: 'root' })
export class DateFormatService {
  private readonly translate = inject(TranslateService);
  private readonly preferred = preferredLocales();
  /** One formatter per locale and preset, made when first used. */
  private readonly formatters = new Map<string, Partial<Record<DatePreset, DayTimeFormat>>>();

  /** The date library's data loaded so far, by primary subtag. */
  private readonly libraryLocales = signal<Record<string, Locale>>({ en: enUS });
  /** The subtags whose data was asked for (a failed load is not tried again). */
  private readonly requestedLocales = new Set<string>(['en']);

  /** The locale tag, following the UI language. */
  readonly dateLocale = computed(() => pickLocale(this.translate.currentLang(), this.preferred));
  /**
   * The date library's data for `dateLocale`, loaded when the language is chosen; English until
   * it has arrived (and when it cannot be loaded).
   */
  readonly locale = computed(() => this.libraryLocales()[dateLibraryLanguage(this.dateLocale())] ?? enUS);

  constructor() {
    effect(() => {
      const tag = this.dateLocale();
      untracked(() => this.loadLibraryLocale(tag));
    });
  }

  /** A date, milliseconds or a date text in the preset's style; "" for nothing or for no valid date. */
  format(value: Date | number | string | null | undefined, preset: DatePreset = 'date'): string {
    if (value === null || value === undefined || value === '') return '';
    const time =
      typeof value === 'number' ? value : value instanceof Date ? value.getTime() : new Date(value).getTime();
    // Beyond ±8.64e15 ms (and NaN) there is no date.
    if (!(Math.abs(time) <= MAX_TIME)) return '';
    return this.formatter(this.dateLocale(), preset).format(time);
  }

  /** The value (default now) with a date-library pattern such as "yyyy-MM-dd", in `locale`. */
  formatDate(pattern: string, value: Date | number = new Date()): string {
    this.loadLibraryLocale(this.dateLocale());
    return formatWithPattern(value, pattern, { locale: this.locale() });
  }

  private loadLibraryLocale(tag: string): void {
    const language = dateLibraryLanguage(tag);
    if (this.requestedLocales.has(language)) return;
    this.requestedLocales.add(language);
    loadDateLibraryLocale(language).then(
      (locale) => this.libraryLocales.update((loaded) => ({ ...loaded, [language]: locale })),
      (error: unknown) => console.error('Date texts of', language, 'could not be loaded:', error),
    );
  }

  formatDuration(milliseconds: number): string {
    return formatDuration(milliseconds);
  }

  private formatter(locale: string, preset: DatePreset): DayTimeFormat {
    let byPreset = this.formatters.get(locale);
    if (!byPreset) {
      byPreset = {};
      this.formatters.set(locale, byPreset);
    }
    let formatter = byPreset[preset];
    if (!formatter) {
      formatter = new DayTimeFormat(supportedLocale(locale), preset);
      byPreset[preset] = formatter;
    }
    return formatter;
  }
}
