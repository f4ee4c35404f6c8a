import { registerLocaleData } from '@angular/common';
import localeDa from '@angular/common/locales/da';
import localeDe from '@angular/common/locales/de';
import localeIt from '@angular/common/locales/it';
import localeNl from '@angular/common/locales/nl';
import { inject } from '@angular/core';

import { LOCAL_STORAGE } from '../../storage';

export const LANGUAGE_STORAGE_KEY = 'zel-language';

/** The browser's preferred locale tags: its list, else its single language, else none. */
export function preferredLocales(): string[] {
  if (typeof navigator === 'undefined') return [];
  if (Array.isArray(navigator.languages) && navigator.languages.length > 0) return [...navigator.languages];
  return navigator.language ? [navigator.language] : [];
}

const primarySubtag = (tag: string) => tag.split('-')[0].toLowerCase();

/**
 * The locale for a UI language, refined by the browser's preferred regional
 * variant: the first preferred tag of the same language, else the language
 * itself; without a language the first preferred tag, else "en-US".
 */
export function pickLocale(language: string | null | undefined, preferred: readonly string[]): string {
  const lang = (language ?? '').trim();
  const primary = lang === '' ? '' : primarySubtag(lang);
  if (primary === '') return preferred.length > 0 ? preferred[0].trim() : 'en-US';
  const match = preferred.find((tag) => primarySubtag(tag.trim()) === primary);
  return match !== undefined ? match.trim() : lang;
}

/** Locales whose data the framework has (English is built in). */
const LOCALES_WITH_DATA = new Set(['en', 'de', 'nl', 'it', 'da']);
let localeDataRegistered = false;

function registerFrameworkLocales(): void {
  if (localeDataRegistered) return;
  localeDataRegistered = true;
  for (const data of [localeDe, localeNl, localeIt, localeDa]) registerLocaleData(data);
}

/**
 * A locale id the framework's pipes can use for a tag: the tag when the
 * framework has data for it, else its primary subtag when that has data, else
 * "en-US" (a tag without data would make every date and number pipe throw).
 */
export function frameworkLocaleId(tag: string): string {
  registerFrameworkLocales();
  const lower = tag.toLowerCase();
  if (LOCALES_WITH_DATA.has(lower)) return tag;
  const primary = primarySubtag(tag);
  return LOCALES_WITH_DATA.has(primary) ? primary : 'en-US';
}

/** The framework's locale id: the stored UI language refined by the browser's preference (a provider factory). */
export function localeIdFactory(): string {
  return frameworkLocaleId(pickLocale(inject(LOCAL_STORAGE).getItem(LANGUAGE_STORAGE_KEY), preferredLocales()));
}
