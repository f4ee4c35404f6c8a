// Binds the faces the root component, the page frame and the problem report declare to the services
// of the shell, the session, the tournament list and printing.
import {
  Injectable,
  computed,
  inject,
  provideEnvironmentInitializer,
  type EnvironmentProviders,
  type Provider,
} from '@angular/core';

import { AuthenticationService } from '../features/account/providers';
import { DebugSummaryProcessor, TournamentExportService } from '../features/print/providers';
import { TournamentProcessorService } from '../features/tournament-list/providers';
import {
  AppConfigService,
  FrameSession,
  LogStorageService,
  ReportSession,
  ReportTournamentExport,
  provideErrorHandling,
  setupLogging,
  type FrameUser,
} from '../shell/providers';
import { LoggingSetupPort } from './ports';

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

/** The page frame's view of the session: the signed-in user, signing out, the sign-in dialog. */
@Injectable({ providedIn: 'root' })
export class AccountFrameSession extends FrameSession {
  private readonly auth = inject(AuthenticationService);
  readonly user = computed<FrameUser | null>(() => {
    const user = this.auth.user();
    return user ? { email: user.email } : null;
  });

  logout(): Promise<void> {
    return this.auth.logout();
  }

  openLogin(): Promise<boolean> {
    return this.auth.openLoginModal();
  }
}

export function provideShellBindings(): Array<Provider | EnvironmentProviders> {
  return [
    ...provideErrorHandling(),
    { provide: LoggingSetupPort, useExisting: ShellLoggingSetup },
    { provide: ReportSession, useExisting: AuthenticationService },
    { provide: ReportTournamentExport, useExisting: TournamentExportService },
    // Keeps the tournament summaries from the start.
    provideEnvironmentInitializer(() => inject(TournamentProcessorService)),
    { provide: FrameSession, useExisting: AccountFrameSession },
    { provide: DebugSummaryProcessor, useExisting: TournamentProcessorService },
  ];
}
