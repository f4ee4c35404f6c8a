// Binds the player databases' session to the account, and the faces the root component, the problem
// report, the SportXML export, the debug tools, the tournament list's notices and storage declare to
// the player database's services.
import {
  Injectable,
  Injector,
  computed,
  inject,
  provideEnvironmentInitializer,
  type EnvironmentProviders,
  type Provider,
} from '@angular/core';
import { firstValueFrom } from 'rxjs';

import { AuthenticationService } from '../features/account/providers';
import type { PlayerDbMigrationChoice } from '../features/player-db/providers';
import {
  PlayerDbLoaderService,
  UnknownPlayerService,
  UserDBService,
  UserDbSession,
  UserSettingsService,
} from '../players/providers';
import { DebugPlayerDatabase, SportXMLPlayerSource } from '../features/print/providers';
import { ListNoticeSettingsPort, type ListNoticeSettings } from '../features/tournament-list/providers';
import { ReportUserSettings } from '../shell/providers';
import { UnknownPlayersPort } from '../storage';
import { loadDialogService } from '../ui-kit/providers';
import { UserSettingsPort } from './ports';

/** The user settings as the problem report lists them. */
@Injectable({ providedIn: 'root' })
export class PlayerDbReportUserSettings extends ReportUserSettings {
  private readonly userDb = inject(UserDBService);

  loaded(): boolean {
    return this.userDb.userSettingsLoaded();
  }

  settings(): unknown {
    return this.userDb.userSettings();
  }
}

/** The local and federation players as the SportXML export reads them. */
@Injectable({ providedIn: 'root' })
export class PlayerDbSportXMLSource extends SportXMLPlayerSource {
  private readonly loader = inject(PlayerDbLoaderService);

  load() {
    return this.loader.load();
  }

  getExternalPlayer(id: string, source: string | undefined, desiredDb: string) {
    return this.loader.getExternalPlayer(id, source, desiredDb);
  }
}

/** The debug tools' repair: every player of the user database gets the source "local". */
@Injectable({ providedIn: 'root' })
export class PlayerDbDebugRepair extends DebugPlayerDatabase {
  private readonly userDb = inject(UserDBService);

  async markAllPlayersLocal(): Promise<number> {
    let changed = 0;
    for (const player of await this.userDb.getPlayers()) {
      if ((player.source as string) === 'local') continue;
      await this.userDb.savePlayer({ ...player, source: 'local' });
      changed++;
    }
    return changed;
  }
}

/** The user settings as the tournament list's welcome and legacy-settings notices read them. */
@Injectable({ providedIn: 'root' })
export class PlayerDbListNoticeSettings extends ListNoticeSettingsPort {
  private readonly userSettings = inject(UserSettingsService);
  private readonly injector = inject(Injector);

  readonly settings = computed<ListNoticeSettings>(() => ({
    loaded: this.userSettings.userSettingsLoaded(),
    anonymous: this.userSettings.user() === null,
    legacyPlayerDatabases: (this.userSettings.userSettings().availablePlayerDatabases?.length ?? 0) > 0,
    welcomeDialogDismissed: this.userSettings.welcomeDialogDismissed(),
  }));

  setWelcomeDialogDismissed(dismissed: boolean): Promise<void> {
    return this.userSettings.setWelcomeDialogDismissed(dismissed);
  }

  clearLegacyPlayerDBSettings(): Promise<void> {
    return this.userSettings.clearLegacyPlayerDBSettings();
  }

  /** The migration dialog, loaded on first use. */
  async openMigrationModal(): Promise<PlayerDbMigrationChoice> {
    const [{ PlayerDbMigrationModalComponent }, dialog] = await Promise.all([
      import('../features/player-db'),
      loadDialogService(this.injector),
    ]);
    const ref = dialog.open<InstanceType<typeof PlayerDbMigrationModalComponent>, void, PlayerDbMigrationChoice>(
      PlayerDbMigrationModalComponent,
      { maxWidth: '95vw' },
    );
    return firstValueFrom(ref.afterClosed());
  }
}

export function providePlayerDbBindings(): Array<Provider | EnvironmentProviders> {
  return [
    { provide: UserDbSession, useExisting: AuthenticationService },
    { provide: UserSettingsPort, useExisting: UserSettingsService },
    // Keeps the merged player list from the start.
    provideEnvironmentInitializer(() => inject(PlayerDbLoaderService)),
    { provide: ReportUserSettings, useExisting: PlayerDbReportUserSettings },
    { provide: SportXMLPlayerSource, useExisting: PlayerDbSportXMLSource },
    { provide: UnknownPlayersPort, useExisting: UnknownPlayerService },
    { provide: DebugPlayerDatabase, useExisting: PlayerDbDebugRepair },
    { provide: ListNoticeSettingsPort, useExisting: PlayerDbListNoticeSettings },
  ];
}
