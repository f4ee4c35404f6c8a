import { computed, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';

import { UserDBService, UserSettingsService, type LocalDBPlayer, type UserSettings } from '../players';
import { provideKitTesting, useKitTexts } from '../ui-kit/testing';
import { PlayerDbDebugRepair, PlayerDbListNoticeSettings } from './player-db-bindings';

describe('PlayerDbDebugRepair', () => {
  it('saves every player whose source is not "local" with source "local" and counts them', async () => {
    const stored = [
      { _id: 'a', source: 'local', firstName: 'Ann' },
      { _id: 'b', source: 'playerdb-table_soccer-ravk', firstName: 'Ben' },
      { _id: 'c', source: '', firstName: 'Cid' },
    ] as unknown as LocalDBPlayer[];
    const saved: LocalDBPlayer[] = [];
    TestBed.configureTestingModule({
      providers: [
        {
          provide: UserDBService,
          useValue: {
            getPlayers: async () => stored,
            savePlayer: async (player: LocalDBPlayer) => (saved.push(player), player),
          },
        },
      ],
    });
    const repaired = await TestBed.inject(PlayerDbDebugRepair).markAllPlayersLocal();
    expect(repaired).toBe(2);
    expect(saved.map((p) => [p._id, p.source, (p as unknown as { firstName: string }).firstName])).toEqual([
      ['b', 'local', 'Ben'],
      ['c', 'local', 'Cid'],
    ]);
  });
});

describe('PlayerDbListNoticeSettings', () => {
  const user = signal<{ _id: string } | null>(null);
  const settings = signal<UserSettings>({ enabledPlayerDatabases: [], theme: 'system' });
  const loaded = signal(false);

  function binding(): PlayerDbListNoticeSettings {
    TestBed.configureTestingModule({
      providers: [
        ...provideKitTesting(),
        {
          provide: UserSettingsService,
          useValue: {
            user,
            userSettings: settings,
            userSettingsLoaded: loaded,
            welcomeDialogDismissed: computed(() => settings().welcomeDialogDismissed === true),
          },
        },
      ],
    });
    useKitTexts({ en: JSON.parse(readFileSync('../i18n/player-db/en.json', 'utf8')) });
    return TestBed.inject(PlayerDbListNoticeSettings);
  }
  afterEach(() => {
    TestBed.inject(MatDialog).closeAll();
    TestBed.resetTestingModule();
    document.querySelectorAll('.cdk-overlay-container').forEach((e) => e.remove());
  });

  it.each<[string, { _id: string } | null, Partial<UserSettings>, object]>([
    ['anonymous', null, {}, { anonymous: true, legacyPlayerDatabases: false, welcomeDialogDismissed: false }],
    [
      'legacy entries',
      { _id: 'ab-1' },
      { availablePlayerDatabases: ['x'] },
      { anonymous: false, legacyPlayerDatabases: true },
    ],
    ['an empty legacy list', { _id: 'ab-1' }, { availablePlayerDatabases: [] }, { legacyPlayerDatabases: false }],
    ['dismissed', { _id: 'ab-1' }, { welcomeDialogDismissed: true }, { welcomeDialogDismissed: true }],
  ])('reads the settings of %s', (_, who, stored, expected) => {
    const port = binding();
    user.set(who);
    loaded.set(true);
    settings.set({ enabledPlayerDatabases: [], theme: 'system', ...stored });
    expect(port.settings()).toMatchObject({ loaded: true, ...expected });
  });

  it.each([
    ['[data-testid="migration-organizations"] button', 'organizations'],
    ['[data-testid="migration-dismiss"] button', 'dismiss'],
    ['zel-dialog-header .close-btn button', undefined],
  ])('opens the legacy-settings notice; %s closes it with %s', async (button, choice) => {
    const closed = binding().openMigrationModal();
    const modal = () => document.querySelector('.cdk-overlay-container app-player-db-migration-modal');
    // The dialog loads with the player database's face on first use.
    await expect.poll(() => modal()?.textContent ?? '', { timeout: 10_000 }).toContain('Player databases have moved');
    modal()!.querySelector<HTMLElement>(button)!.click();
    expect(await closed).toBe(choice);
  });
});
