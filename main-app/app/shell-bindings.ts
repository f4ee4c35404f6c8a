// Binds the faces the root component and the problem report declare to the services
// of the shell, the session and the tournament list.
import { Injectable, inject, type Provider } from '@angular/core';

import { AuthenticationService } from '../features/account';
import { DebugSummaryProcessor } from '../features/print';
import { TournamentProcessorService } from '../features/tournament-list';
import { AppConfigService, LogStorageService, ReportSession, provideErrorHandling, setupLogging } from '../shell';
import { LoggingSetupPort, TournamentProcessorPort } from './ports';

/** The logging set-up over the log store, run once by the root component. */
@Injectable({ providedIn: 'root' })
export class ShellLoggingSetup extends LoggingSetupPort {
  private readonly store = inject(LogStorageService);
  private readonly config = inject(AppConfigService);

  setup(): void {
    setupLogging({ store: this.store, config: this.config });
  }

  flush(): Promise<void> {
    return this.store.flush();
  }
}

export function provideShellBindings(): Provider[] {
  return [
    ...provideErrorHandling(),
    { provide: LoggingSetupPort, useExisting: ShellLoggingSetup },
    { provide: ReportSession, useExisting: AuthenticationService },
    { provide: TournamentProcessorPort, useExisting: TournamentProcessorService },
    { provide: DebugSummaryProcessor, useExisting: TournamentProcessorService },
  ];
}
