// Binds the faces the account pages declare (the user settings of the preferences page) and the
// faces of the user's result page that the root component and the venue screens read.
import { Injectable, inject, type Provider } from '@angular/core';

import { AccountSettingsPort, ResultPageService, type AccountTheme } from '../features/account/providers';
import { UserSettingsService } from '../players/providers';
import { ResultPageSlugReader } from '../shell/providers';
import { ResultPagePort } from './ports';

/** The user settings as the preferences page reads and writes them. */
@Injectable({ providedIn: 'root' })
export class PlayerDbAccountSettings extends AccountSettingsPort {
  private readonly userSettings = inject(UserSettingsService);

  readonly settings = this.userSettings.userSettings;

  setTheme(theme: AccountTheme): Promise<void> {
    return this.userSettings.setTheme(theme);
  }

  setLanguage(code: string): Promise<void> {
    return this.userSettings.setLanguage(code);
  }
}

export function provideAccountBindings(): Provider[] {
  return [
    { provide: AccountSettingsPort, useExisting: PlayerDbAccountSettings },
    { provide: ResultPagePort, useExisting: ResultPageService },
    { provide: ResultPageSlugReader, useExisting: ResultPageService },
  ];
}
