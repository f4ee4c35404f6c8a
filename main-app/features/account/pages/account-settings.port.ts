import type { Signal } from '@angular/core';

export type AccountTheme = 'light' | 'dark' | 'system';

/** The user settings the preferences page reads and writes; bound to the user settings service. */
export abstract class AccountSettingsPort {
  /** The stored theme and language of the user's settings. */
  abstract readonly settings: Signal<{ theme?: string; language?: string }>;
  abstract setTheme(theme: AccountTheme): Promise<void>;
  abstract setLanguage(code: string): Promise<void>;
}
