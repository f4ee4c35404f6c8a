// Translations in code that must not fail: the texts of toasts, names and form errors.
import type { TranslateService } from '@ngx-translate/core';

/** A translation that never throws: empty keys and failures give the empty text. */
export function safeInstant(translate: TranslateService, key: string | null | undefined, params?: object): string {
  if (!key) return '';
  try {
    const text = translate.instant(key, params);
    return typeof text === 'string' ? text : String(text ?? '');
  } catch {
    return '';
  }
}
