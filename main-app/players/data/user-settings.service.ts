// The facade pages use for the user settings: the settings, the values derived from them and
// one write per preference. Every write stores the whole document; the new values come back
// through the user database's change routing.
import { Injectable, computed, inject } from '@angular/core';
import { toObservable, toSignal } from '@angular/core/rxjs-interop';

import { AppConfigService } from '../../shell/providers';
import { LOCAL_STORAGE } from '../../storage';
import {
  LOCAL_PLAYER_DATABASE,
  type LocalDatabaseSettings,
  type ThemeSetting,
  type UserSettings,
} from './user-settings';
import { UserDBService, UserDbSession } from './user-db.service';

export const WELCOME_DISMISSED_ANONYMOUS_KEY = 'zel-welcome-dismissed-anonymous';
export const LANGUAGE_KEY = 'zel-language';

interface OrganizationWithDatabase {
  group: string;
  playerDatabase?: string;
}

/** The player databases a user may use: "local" when set up, then the organisations' of the user's groups. */
export function availablePlayerDatabases(
  settings: Pick<UserSettings, 'localDatabaseSettings'>,
  organizations: readonly OrganizationWithDatabase[],
  groups: readonly string[],
): string[] {
  const result: string[] = settings.localDatabaseSettings ? [LOCAL_PLAYER_DATABASE] : [];
  for (const organization of organizations) {
    if (organization.playerDatabase && groups.includes(organization.group)) result.push(organization.playerDatabase);
  }
  return result;
}

@Injectable({ providedIn: 'root' })
export class UserSettingsService {
  private readonly userDb = inject(UserDBService);
  private readonly config = inject(AppConfigService);
  private readonly storage = inject(LOCAL_STORAGE);
  private readonly session = inject(UserDbSession);

  readonly user = toSignal(this.session.user$, { initialValue: null });
  readonly userSettings = this.userDb.userSettings;
  readonly userSettings$ = this.userDb.userSettings$;
  readonly userSettingsLoaded = this.userDb.userSettingsLoaded;

  readonly enabledPlayerDBs = computed(() => this.userSettings().enabledPlayerDatabases);
  readonly availablePlayerDBs = computed(() =>
    availablePlayerDatabases(this.userSettings(), this.config.getOrganizations(), this.user()?.groups ?? []),
  );
  readonly availablePlayerDBs$ = toObservable(this.availablePlayerDBs);
  readonly localPlayerDBSettings = computed<LocalDatabaseSettings | undefined>(
    () => this.userSettings().localDatabaseSettings,
  );
  readonly supportedLanguages = this.config.getSupportedLanguages();
  readonly welcomeDialogDismissed = computed(() =>
    this.user()
      ? this.userSettings().welcomeDialogDismissed === true
      : this.storage.getItem(WELCOME_DISMISSED_ANONYMOUS_KEY) === 'true',
  );

  private save(change: Partial<UserSettings>): Promise<void> {
    return this.userDb.saveUserSettings({ ...this.userSettings(), ...change });
  }

  async setWelcomeDialogDismissed(dismissed: boolean): Promise<void> {
    if (this.user()) return this.save({ welcomeDialogDismissed: dismissed });
    if (dismissed) this.storage.setItem(WELCOME_DISMISSED_ANONYMOUS_KEY, 'true');
  }

  setEnabledPlayerDBs(databases: string[]): Promise<void> {
    return this.save({ enabledPlayerDatabases: [...databases] });
  }

  saveLocalPlayerDBSettings(settings: LocalDatabaseSettings): Promise<void> {
    return this.save({ localDatabaseSettings: { ...settings } });
  }

  saveLocalPlayerDBTableColumns(columns: string[]): Promise<void> {
    const current = this.userSettings().localDatabaseSettings;
    return this.save({
      localDatabaseSettings: {
        useExternalDatabase: false,
        usePlayerRating: false,
        useMemberStatus: false,
        useMemberId: false,
        ...current,
        tableColumns: [...columns],
      },
    });
  }

  clearLegacyPlayerDBSettings(): Promise<void> {
    const { availablePlayerDatabases: _legacy, ...rest } = this.userSettings();
    return this.userDb.saveUserSettings({ ...rest, enabledPlayerDatabases: [] });
  }

  setTheme(theme: ThemeSetting): Promise<void> {
    return this.save({ theme });
  }

  setLanguage(code: string): Promise<void> {
    this.storage.setItem(LANGUAGE_KEY, code);
    return this.save({ language: code });
  }
}
