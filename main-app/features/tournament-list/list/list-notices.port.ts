// What the list's welcome and legacy-settings notices need of the user settings. Bound by the
// application to the player database's settings; unbound, the settings never count as loaded
// and no notice is shown.
import { Injectable, signal, type Signal } from '@angular/core';

export interface ListNoticeSettings {
  /** The signed-in user's settings have been read. */
  loaded: boolean;
  /** Nobody is signed in. */
  anonymous: boolean;
  /** The settings still hold the earlier form of the player database choice. */
  legacyPlayerDatabases: boolean;
  /** The user turned the welcome dialog off for good. */
  welcomeDialogDismissed: boolean;
}

/** The button that closed the legacy-settings notice; nothing when closed from its header. */
export type MigrationModalChoice = 'dismiss' | 'organizations' | undefined;

@Injectable({ providedIn: 'root', useFactory: () => new NoListNoticeSettings() })
export abstract class ListNoticeSettingsPort {
  abstract readonly settings: Signal<ListNoticeSettings>;
  abstract setWelcomeDialogDismissed(dismissed: boolean): Promise<void>;
  abstract clearLegacyPlayerDBSettings(): Promise<void>;
  /** Shows the legacy-settings notice until it is closed. */
  abstract openMigrationModal(): Promise<MigrationModalChoice>;
}

class NoListNoticeSettings extends ListNoticeSettingsPort {
  readonly settings = signal<ListNoticeSettings>({
    loaded: false,
    anonymous: true,
    legacyPlayerDatabases: false,
    welcomeDialogDismissed: false,
  });
  async setWelcomeDialogDismissed(): Promise<void> {}
  async clearLegacyPlayerDBSettings(): Promise<void> {}
  async openMigrationModal(): Promise<MigrationModalChoice> {
    return undefined;
  }
}
