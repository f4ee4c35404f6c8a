import { Injectable, computed, inject } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';
import { format as formatWithPattern, type Locale } from 'date-fns';
import { da, de, enUS, es, fr, it, ja, nl, pl, pt, ru, zhCN } from 'date-fns/locale';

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

const DATE_LIBRARY_LOCALES: Record<string, Locale> = { da, de, en: enUS, es, fr, it, ja, nl, pl, pt, ru, zh: zhCN };

/** The date library's data for a locale tag, chosen by its primary subtag; English for any other. */
export function dateLibraryLocale(tag: string): Locale {
  return DATE_LIBRARY_LOCALES[tag.split('-')[0].toLowerCase()] ?? enUS;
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

/** Dates, times and durations in the locale of the UI language. */
@Injectable({ providedIn: 'root' })
export class DateFormatService {
  private readonly translate = inject(TranslateService);
  private readonly preferred = preferredLocales();
  /** One formatter per locale and preset, made when first used. */
  private readonly formatters = new Map<string, Partial<Record<DatePreset, Intl.DateTimeFormat>>>();

  /** The locale tag, following the UI language. */
  readonly dateLocale = computed(() => pickLocale(this.translate.currentLang(), this.preferred));
  /** The date library's data for `dateLocale`. */
  readonly locale = computed(() => dateLibraryLocale(this.dateLocale()));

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
    return formatWithPattern(value, pattern, { locale: this.locale() });
  }

  formatDuration(milliseconds: number): string {
    return formatDuration(milliseconds);
  }

  private formatter(locale: string, preset: DatePreset): Intl.DateTimeFormat {
    let byPreset = this.formatters.get(locale);
    if (!byPreset) {
      byPreset = {};
      this.formatters.set(locale, byPreset);
    }
    let formatter = byPreset[preset];
    if (!formatter) {
      try {
        formatter = new Intl.DateTimeFormat(locale, PRESETS[preset]);
      } catch {
        // A tag the platform rejects formats as American English.
        formatter = new Intl.DateTimeFormat('en-US', PRESETS[preset]);
      }
      byPreset[preset] = formatter;
    }
    return formatter;
  }
}
