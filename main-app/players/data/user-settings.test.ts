import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import { loadTestEngine, playerDbProviders, until } from '../testing/memory-db';
import { UserSettings } from './user-settings';
import { UserDBService } from './user-db.service';
import {
  LANGUAGE_KEY,
  UserSettingsService,
  WELCOME_DISMISSED_ANONYMOUS_KEY,
  availablePlayerDatabases,
} from './user-settings.service';

beforeAll(loadTestEngine);

let opened: UserDBService | null = null;

afterEach(async () => {
  await opened?.initializeUserDb(null);
  opened = null;
  TestBed.resetTestingModule();
  localStorage.clear();
});

const LOCAL = { useExternalDatabase: true, usePlayerRating: true, useMemberStatus: false, useMemberId: false };

describe('fromJson', () => {
  it.each([
    ['nothing', undefined, { enabledPlayerDatabases: [], theme: 'system' }],
    [
      'an unknown field and a numeric language',
      { _id: 'zel-user-settings', _rev: '3-a', type: 'user-settings', extra: 1, language: 7, theme: 'dark' },
      { enabledPlayerDatabases: [], theme: 'dark' },
    ],
    [
      'every known field',
      {
        enabledPlayerDatabases: ['local', 'playerdb-table_soccer-ravk'],
        availablePlayerDatabases: ['local'],
        localDatabaseSettings: LOCAL,
        theme: 'light',
        language: 'de',
        welcomeDialogDismissed: true,
        anonymous: true,
      },
      {
        enabledPlayerDatabases: ['local', 'playerdb-table_soccer-ravk'],
        availablePlayerDatabases: ['local'],
        localDatabaseSettings: LOCAL,
        theme: 'light',
        language: 'de',
        welcomeDialogDismissed: true,
      },
    ],
    [
      'wrongly typed values',
      { enabledPlayerDatabases: 'local', localDatabaseSettings: 'yes', theme: 5, welcomeDialogDismissed: 'true' },
      { enabledPlayerDatabases: [], theme: 'system' },
    ],
  ])('%s', (_case, doc, expected) => expect(UserSettings.fromJson(doc)).toEqual(expected));
});

describe('available player databases', () => {
  const organizations = [
    { group: 'ravk', playerDatabase: 'playerdb-table_soccer-ravk' },
    { group: 'nodb' },
    { group: 'velkor', playerDatabase: 'playerdb-table_soccer-velkor' },
    { group: 'drumet', playerDatabase: 'playerdb-table_soccer-drumet' },
  ];
  it.each([
    [
      'set up, two groups',
      LOCAL,
      ['velkor', 'ravk', 'nodb'],
      ['local', 'playerdb-table_soccer-ravk', 'playerdb-table_soccer-velkor'],
    ],
    ['not set up', undefined, ['drumet'], ['playerdb-table_soccer-drumet']],
    ['no groups', LOCAL, [], ['local']],
  ])('%s', (_case, local, groups, expected) => {
    expect(availablePlayerDatabases({ localDatabaseSettings: local }, organizations, groups)).toEqual(expected);
  });
});

describe('UserSettingsService', () => {
  function signedIn() {
    const env = playerDbProviders({
      organizations: [
        { id: 'ravk', group: 'ravk', playerDatabase: 'playerdb-table_soccer-ravk' },
        { id: 'velkor', group: 'velkor', playerDatabase: 'playerdb-table_soccer-velkor' },
      ],
    });
    const userDb = TestBed.inject(UserDBService);
    const settings = TestBed.inject(UserSettingsService);
    opened = userDb;
    return { ...env, userDb, settings };
  }

  it('writes the whole document; the signals follow only through the change routing', async () => {
    const { session, userDb, settings } = signedIn();
    session.users.next({ _id: 'ab-1', groups: ['velkor', 'ravk'] });
    await until(() => settings.userSettingsLoaded(), 'the settings');
    await settings.saveLocalPlayerDBSettings(LOCAL);
    await until(() => settings.localPlayerDBSettings() !== undefined, 'the local settings');
    expect(settings.availablePlayerDBs()).toEqual([
      'local',
      'playerdb-table_soccer-ravk',
      'playerdb-table_soccer-velkor',
    ]);

    const written = settings.setTheme('dark');
    expect(settings.userSettings().theme).toBe('system');
    await written;
    await until(() => settings.userSettings().theme === 'dark', 'the theme');
    await settings.saveLocalPlayerDBTableColumns(['club', 'rating']);
    await until(() => settings.localPlayerDBSettings()?.tableColumns !== undefined, 'the columns');
    const doc = await userDb.database!.get('zel-user-settings');
    expect(doc).toMatchObject({ theme: 'dark', localDatabaseSettings: { ...LOCAL, tableColumns: ['club', 'rating'] } });
  });

  it('clears the earlier database choice', async () => {
    const { session, userDb, settings } = signedIn();
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => settings.userSettingsLoaded(), 'the settings');
    await userDb.saveUserSettings({
      enabledPlayerDatabases: ['local'],
      availablePlayerDatabases: ['local'],
      theme: 'dark',
    });
    await until(() => settings.userSettings().availablePlayerDatabases !== undefined, 'the legacy settings');
    await settings.clearLegacyPlayerDBSettings();
    await until(() => settings.userSettings().availablePlayerDatabases === undefined, 'the cleared settings');
    expect(settings.userSettings()).toEqual({ enabledPlayerDatabases: [], theme: 'dark' });
  });

  it('signed out, keeps the welcome dialog and the language in local storage only', async () => {
    const { userDb, settings } = signedIn();
    expect(settings.welcomeDialogDismissed()).toBe(false);
    await settings.setWelcomeDialogDismissed(false);
    expect(localStorage.getItem(WELCOME_DISMISSED_ANONYMOUS_KEY)).toBeNull();
    await settings.setWelcomeDialogDismissed(true);
    expect(localStorage.getItem(WELCOME_DISMISSED_ANONYMOUS_KEY)).toBe('true');
    await settings.setLanguage('de');
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe('de');
    expect(userDb.database).toBeNull();
    expect(settings.userSettings().language).toBeUndefined();
  });

  it('signed in, the welcome dialog follows the settings document', async () => {
    const { session, settings } = signedIn();
    localStorage.setItem(WELCOME_DISMISSED_ANONYMOUS_KEY, 'true');
    session.users.next({ _id: 'ab-1', groups: [] });
    await until(() => settings.userSettingsLoaded(), 'the settings');
    expect(settings.welcomeDialogDismissed()).toBe(false);
    await settings.setWelcomeDialogDismissed(true);
    await until(() => settings.welcomeDialogDismissed(), 'the dismissal');
  });
});
