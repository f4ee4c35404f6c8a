import { TestBed } from '@angular/core/testing';
import { TranslateService, provideTranslateService } from '@ngx-translate/core';
import { formatDate as frameworkFormatDate } from '@angular/common';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { DateFormatService, formatDuration, type DatePreset } from './date-format.service';
import { LANGUAGE_STORAGE_KEY, frameworkLocaleId, localeIdFactory, pickLocale } from './locale';

describe('pickLocale', () => {
  it.each([
    ['de', ['de-CH', 'en-US'], 'de-CH'],
    ['nl', ['de-DE', 'en-US'], 'nl'],
    [undefined, [], 'en-US'],
    [null, ['fr-FR', 'de'], 'fr-FR'],
    ['  ', [' it-IT '], 'it-IT'],
    [' de ', ['DE-at'], 'DE-at'],
    ['de-AT', ['en-GB', 'de-DE'], 'de-DE'],
    ['en', ['en-GB'], 'en-GB'],
    ['da', [], 'da'],
  ])('%s with %j gives %s', (language, preferred, expected) => {
    expect(pickLocale(language, preferred)).toBe(expected);
  });
});

describe('framework locale id', () => {
  afterEach(() => {
    localStorage.clear();
    vi.unstubAllGlobals();
  });

  it.each([
    ['de', 'de'],
    ['de-CH', 'de'],
    ['nl-BE', 'nl'],
    ['it', 'it'],
    ['da-DK', 'da'],
    ['en-US', 'en'],
    ['fr-FR', 'en-US'],
    ['fr', 'en-US'],
    ['xx-!!', 'en-US'],
  ])('%s gives %s, which the framework can format with', (tag, id) => {
    expect(frameworkLocaleId(tag)).toBe(id);
    expect(() => frameworkFormatDate(new Date(2026, 0, 5), 'mediumDate', frameworkLocaleId(tag))).not.toThrow();
  });

  it('comes from the stored language and the browser preference', () => {
    vi.stubGlobal('navigator', { languages: ['fr-FR', 'de-AT'], language: 'fr-FR' });
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'de');
    expect(TestBed.runInInjectionContext(localeIdFactory)).toBe('de');
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'fr');
    expect(TestBed.runInInjectionContext(localeIdFactory)).toBe('en-US');
    localStorage.removeItem(LANGUAGE_STORAGE_KEY);
    expect(TestBed.runInInjectionContext(localeIdFactory)).toBe('en-US');
  });
});

describe('formatDuration', () => {
  it.each([
    [65000, '1m 05s'],
    [3600000, '01h'],
    [90061000, '1d 1h 1m 01s'],
    [500, '0s'],
    [3605000, '1h 05s'],
    [0, '0s'],
    [-5000, '0s'],
    [Number.NaN, '0s'],
    [600000, '10m'],
    [86400000 * 12 + 59000, '12d 59s'],
  ])('%d ms is "%s"', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});

describe('DateFormatService', () => {
  beforeEach(() => {
    vi.stubGlobal('navigator', { languages: ['de-CH', 'en-US'], language: 'de-CH' });
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({ providers: [provideTranslateService()] });
  });
  afterEach(() => vi.unstubAllGlobals());

  const day = new Date(2026, 9, 28, 14, 5, 9);
  const PRESET_OPTIONS: Record<string, Intl.DateTimeFormatOptions> = {
    date: { dateStyle: 'medium' },
    dateTime: { dateStyle: 'medium', timeStyle: 'short' },
    dateTimeSeconds: { dateStyle: 'medium', timeStyle: 'medium' },
    time: { timeStyle: 'short' },
  };

  it('formats in the locale of the UI language refined by the browser, and follows language changes', async () => {
    const translate = TestBed.inject(TranslateService);
    translate.use('de');
    const dates = TestBed.inject(DateFormatService);
    expect(dates.dateLocale()).toBe('de-CH');
    expect(dates.format(day)).toBe(new Intl.DateTimeFormat('de-CH', { dateStyle: 'medium' }).format(day));
    // The date library's German data arrives after the language is chosen.
    await vi.waitFor(() => expect(dates.formatDate('EEEE d. MMMM yyyy', day)).toBe('Mittwoch 28. Oktober 2026'));

    translate.use('nl');
    expect(dates.dateLocale()).toBe('nl');
    expect(dates.format(day)).toBe(new Intl.DateTimeFormat('nl', { dateStyle: 'medium' }).format(day));
    await vi.waitFor(() => expect(dates.formatDate('EEEE', day)).toBe('woensdag'));
  });

  it("loads the date library's data when the language is chosen, English until it has arrived", async () => {
    const dates = TestBed.inject(DateFormatService);
    TestBed.inject(TranslateService).use('ru');
    expect(dates.locale().code).toBe('en-US');
    TestBed.tick();
    await vi.waitFor(() => expect(dates.locale().code).toBe('ru'));
  });

  it.each([
    ['dateTime', { dateStyle: 'medium', timeStyle: 'short' }],
    ['dateTimeSeconds', { dateStyle: 'medium', timeStyle: 'medium' }],
    ['time', { timeStyle: 'short' }],
  ] as const)('preset %s', (preset, options) => {
    TestBed.inject(TranslateService).use('en');
    const dates = TestBed.inject(DateFormatService);
    expect(dates.format(day.getTime(), preset)).toBe(new Intl.DateTimeFormat('en-US', options).format(day));
  });

  describe('texts made once per day and time of day', () => {
    const zone = process.env['TZ'];
    beforeAll(() => {
      // Days of 23 and 25 hours are among the cases.
      process.env['TZ'] = 'Europe/Berlin';
      return () => {
        process.env['TZ'] = zone;
      };
    });
    const times = [
      new Date(2026, 9, 28, 14, 5, 9),
      new Date(2026, 9, 28, 14, 5, 10),
      new Date(2026, 9, 29, 0, 0, 0),
      new Date(2026, 9, 28, 23, 59, 59),
      new Date(2026, 0, 1, 9, 7, 3),
      new Date(1999, 11, 31, 12, 0, 0),
      new Date(-2000, 5, 15, 6, 30, 0),
      new Date(2026, 2, 29, 1, 59, 0),
      new Date(2026, 2, 29, 3, 0, 0),
      // The hour that comes twice as the clocks go back, once in summer time and once in winter time.
      new Date(Date.UTC(2026, 9, 25, 0, 30)),
      new Date(Date.UTC(2026, 9, 25, 1, 30)),
    ].map((d) => d.getTime());
    it.each(['en', 'de', 'nl', 'ja', 'zh', 'ru', 'pl', 'es'])('give the texts of the platform in %s', (language) => {
      vi.stubGlobal('navigator', { languages: [], language: '' });
      TestBed.inject(TranslateService).use(language);
      const dates = TestBed.inject(DateFormatService);
      for (const [preset, options] of Object.entries(PRESET_OPTIONS)) {
        const platform = new Intl.DateTimeFormat(dates.dateLocale(), options);
        // Twice: made, then kept.
        for (const time of [...times, ...times])
          expect(dates.format(time, preset as DatePreset)).toBe(platform.format(time));
      }
    });
  });

  it.each([
    ['nothing', undefined],
    ['null', null],
    ['an empty text', ''],
    ['a text that is no date', 'next tuesday'],
    ['an invalid date', new Date(Number.NaN)],
    ['milliseconds that are no number', Number.NaN],
    ['milliseconds beyond the last date', 8.64e15 + 1],
    ['milliseconds before the first date', -Infinity],
  ])('gives "" for %s', (_name, value) => {
    expect(TestBed.inject(DateFormatService).format(value)).toBe('');
  });

  it('reads date texts and milliseconds', () => {
    TestBed.inject(TranslateService).use('en');
    const dates = TestBed.inject(DateFormatService);
    expect(dates.format('2026-10-28T14:05:09')).toBe(dates.format(day));
    expect(dates.format(day.getTime())).toBe(dates.format(day));
  });

  it('formats a tag the platform rejects as en-US, and a locale without data in English', async () => {
    vi.stubGlobal('navigator', { languages: ['de-!!'], language: 'de-!!' });
    TestBed.inject(TranslateService).use('de');
    const dates = TestBed.inject(DateFormatService);
    expect(dates.dateLocale()).toBe('de-!!');
    expect(() => new Intl.DateTimeFormat('de-!!')).toThrow(RangeError);
    expect(dates.format(day)).toBe(new Intl.DateTimeFormat('en-US', { dateStyle: 'medium' }).format(day));
    // The date library has German data; the primary subtag chooses it.
    await vi.waitFor(() => expect(dates.formatDate('MMMM', day)).toBe('Oktober'));
  });

  it('uses English date-library data for a language without its own', () => {
    vi.stubGlobal('navigator', { languages: [], language: '' });
    TestBed.inject(TranslateService).use('sv');
    expect(TestBed.inject(DateFormatService).formatDate('MMMM', day)).toBe('October');
  });
});
