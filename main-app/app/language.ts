import type { SupportedLanguage } from '../shell';

/** Local storage key of the language the user chose last. */
export const LANGUAGE_STORAGE_KEY = 'zel-language';

/**
 * The stored language if supported; else the first of the browser's preferred languages whose
 * part before "-" is supported; else the fallback.
 */
export function resolveInitialLanguage(
  supported: readonly SupportedLanguage[],
  stored: string | null,
  preferred: readonly string[],
  fallback: string,
): string {
  const codes = supported.map((l) => l.code as string);
  if (stored && codes.includes(stored)) return stored;
  for (const language of preferred) {
    const code = language.split('-')[0].toLowerCase();
    if (codes.includes(code)) return code;
  }
  return fallback;
}

export function browserLanguages(): string[] {
  const nav = globalThis.navigator;
  if (!nav) return [];
  if (nav.languages?.length) return [...nav.languages];
  return nav.language ? [nav.language] : [];
}

export function readStoredLanguage(storage: Storage): string | null {
  return storage.getItem(LANGUAGE_STORAGE_KEY);
}

export function storeLanguage(storage: Storage, code: string): void {
  try {
    storage.setItem(LANGUAGE_STORAGE_KEY, code);
  } catch {
    // storage blocked: the choice holds for this page's life
  }
}
