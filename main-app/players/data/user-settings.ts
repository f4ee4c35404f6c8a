// The user settings document: the player databases used for search, the local player
// database set-up, the theme, the language and the welcome dialog.

export type ThemeSetting = 'light' | 'dark' | 'system';

export interface LocalDatabaseSettings {
  useExternalDatabase: boolean;
  usePlayerRating: boolean;
  useMemberStatus: boolean;
  /** Stored false whenever `useMemberStatus` is false. */
  useMemberId: boolean;
  /** Columns of the player table besides the player column. */
  tableColumns?: string[];
}

export interface UserSettings {
  enabledPlayerDatabases: string[];
  /** Earlier form of the database choice; read only to clear it. */
  availablePlayerDatabases?: string[];
  /** Present once the user has set up the local player database. */
  localDatabaseSettings?: LocalDatabaseSettings;
  theme: ThemeSetting;
  language?: string;
  welcomeDialogDismissed?: boolean;
  /** Only in memory: the default before any user has signed in. */
  anonymous?: boolean;
}

export const LOCAL_PLAYER_DATABASE = 'local';

export const UserSettings = {
  defaults(): UserSettings {
    return { enabledPlayerDatabases: [], theme: 'system' };
  },

  anonymousDefaults(): UserSettings {
    return { ...UserSettings.defaults(), anonymous: true };
  },

  /** Reads a stored document: the defaults plus the known fields; everything else is dropped. */
  fromJson(doc: unknown): UserSettings {
    const settings = UserSettings.defaults();
    if (typeof doc !== 'object' || doc === null) return settings;
    const stored = doc as Record<string, unknown>;
    // Wrongly typed values (an odd or damaged document) are dropped like unknown fields.
    const texts = (value: unknown): string[] | undefined =>
      Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : undefined;
    const enabled = texts(stored['enabledPlayerDatabases']);
    if (enabled) settings.enabledPlayerDatabases = enabled;
    const available = texts(stored['availablePlayerDatabases']);
    if (available) settings.availablePlayerDatabases = available;
    const local = stored['localDatabaseSettings'];
    if (typeof local === 'object' && local !== null && !Array.isArray(local))
      settings.localDatabaseSettings = local as LocalDatabaseSettings;
    const theme = stored['theme'];
    if (theme === 'light' || theme === 'dark' || theme === 'system') settings.theme = theme;
    if (typeof stored['language'] === 'string') settings.language = stored['language'];
    if (typeof stored['welcomeDialogDismissed'] === 'boolean')
      settings.welcomeDialogDismissed = stored['welcomeDialogDismissed'];
    return settings;
  },
};
