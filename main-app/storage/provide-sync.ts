import { inject, provideEnvironmentInitializer, type EnvironmentProviders, type Provider } from '@angular/core';

import { FullSyncService } from './full-sync.service';
import { FastSyncPort } from './ports';
import { SyncService } from './sync.service';

/**
 * Synchronisation for an application: autosave's pushes go to the fast synchronisation, and
 * both synchronisations start with the application (socket on sign-in, full runs on going
 * online). Needs `HttpClient` with the authorisation interceptor.
 */
export function provideStorageSync(): Array<Provider | EnvironmentProviders> {
  return [
    { provide: FastSyncPort, useExisting: SyncService },
    provideEnvironmentInitializer(() => {
      inject(FullSyncService);
      inject(SyncService);
    }),
  ];
}
