// Binds the live display into the rest of the application: the tournament frame drives the real
// master of the display windows, whose configuration is the user database's, and the displays
// page shows the tournament pages' "more" menu.
import { Injectable, inject, type Provider } from '@angular/core';

import { DisplayConfigSource, DisplaysPagePort, ProDisplayService as DisplayMasterService } from '../features/display';
import { TournamentOverflowMenuComponent } from '../features/matches';
import { UserDBService } from '../players';
import { ProDisplayService } from '../features/tournament-list';
import type { ZelDisplayConfig } from '../shell';

@Injectable({ providedIn: 'root' })
export class UserDisplayConfigSource extends DisplayConfigSource {
  private readonly userDb = inject(UserDBService);
  readonly displayConfig$ = this.userDb.displayConfig$;

  saveDisplayConfig(config: ZelDisplayConfig): Promise<void> {
    return this.userDb.saveDisplayConfig(config);
  }
}

/**
 * For the tournament pages' route: the master lives in that route's injector, so it reads the user
 * database's configuration bound beside it.
 */
export function provideDisplayBindings(): Provider[] {
  return [
    DisplayMasterService,
    { provide: ProDisplayService, useExisting: DisplayMasterService },
    { provide: DisplayConfigSource, useExisting: UserDisplayConfigSource },
    { provide: DisplaysPagePort, useValue: { overflowMenu: TournamentOverflowMenuComponent } },
  ];
}
