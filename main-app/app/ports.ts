// Services of later parts of the application that the root component starts or follows. Each
// part binds its class to its real service; unbound, each does nothing (and the user settings
// are the anonymous defaults).
import { Injectable, signal, type Signal } from '@angular/core';
import { of, type Observable } from 'rxjs';

/** The members of the user settings the root component follows. */
export interface RootUserSettings {
  theme?: string;
  language?: string;
}

export const ANONYMOUS_USER_SETTINGS: RootUserSettings = { theme: 'system' };

@Injectable({ providedIn: 'root', useFactory: () => new AnonymousUserSettings() })
export abstract class UserSettingsPort {
  /** The current user's settings; emits the current value on subscription. */
  abstract readonly userSettings$: Observable<RootUserSettings>;
}

class AnonymousUserSettings extends UserSettingsPort {
  readonly userSettings$ = of(ANONYMOUS_USER_SETTINGS);
}

/** Follows the signed-in user's public result page; starts when created. */
@Injectable({ providedIn: 'root', useFactory: () => new NoResultPage() })
export abstract class ResultPagePort {
  /** True once the service has answered for the signed-in user. */
  abstract readonly loaded: Signal<boolean>;
  /** The slug of the user's page, "" while there is none. */
  abstract readonly slug: Signal<string>;
}

class NoResultPage extends ResultPagePort {
  readonly loaded = signal(false).asReadonly();
  readonly slug = signal('').asReadonly();
}

/** The logging set-up of the root component and the flush of the log store. */
@Injectable({ providedIn: 'root', useFactory: () => new NoLoggingSetup() })
export abstract class LoggingSetupPort {
  abstract setup(): void;
  abstract flush(): Promise<void>;
}

class NoLoggingSetup extends LoggingSetupPort {
  setup(): void {}
  async flush(): Promise<void> {}
}
