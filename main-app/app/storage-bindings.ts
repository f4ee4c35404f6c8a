// Binds the faces storage declares to the application's services, and creates the main-tab
// election with the application.
import {
  Injectable,
  Injector,
  inject,
  provideEnvironmentInitializer,
  type EnvironmentProviders,
  type Provider,
} from '@angular/core';
import { firstValueFrom } from 'rxjs';

import { AuthenticationService } from '../features/account/providers';
import { AppConfigService } from '../shell/providers';
import {
  ConfirmationPort,
  StorageAppConfig,
  StorageAuth,
  SyncSession,
  TabMasterElectionService,
  TournamentService,
  TournamentServiceBase,
  provideStorageSync,
  type ConfirmationDialogData,
} from '../storage';
import { loadDialogService } from '../ui-kit/providers';

/** Asks through the kit's confirmation dialog, loaded on first use. */
@Injectable({ providedIn: 'root' })
export class DialogConfirmation extends ConfirmationPort {
  private readonly injector = inject(Injector);

  async confirm(data: ConfirmationDialogData): Promise<boolean | undefined> {
    const [{ ZelConfirmationDialog }, dialog] = await Promise.all([
      import('../ui-kit'),
      loadDialogService(this.injector),
    ]);
    return firstValueFrom(
      dialog
        .open<InstanceType<typeof ZelConfirmationDialog>, ConfirmationDialogData, boolean>(ZelConfirmationDialog, {
          data,
        })
        .afterClosed(),
    );
  }
}

export function provideStorageBindings(): Array<Provider | EnvironmentProviders> {
  return [
    { provide: StorageAppConfig, useExisting: AppConfigService },
    { provide: StorageAuth, useExisting: AuthenticationService },
    { provide: SyncSession, useExisting: AuthenticationService },
    { provide: ConfirmationPort, useExisting: DialogConfirmation },
    { provide: TournamentServiceBase, useExisting: TournamentService },
    // The election follows the routes from the start (it stays idle on "/" and in display windows).
    provideEnvironmentInitializer(() => void inject(TabMasterElectionService)),
    // Autosave pushes to the fast synchronisation; both synchronisations start with the app.
    ...provideStorageSync(),
  ];
}
