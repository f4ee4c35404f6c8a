import { provideEnvironmentInitializer, inject, type EnvironmentProviders, type Provider } from '@angular/core';

import { WizzardRegistry } from '../../storage';
import { TournamentProcessorService } from './tournament-processor.service';
import { WizzardService } from './wizzard/wizzard.service';

/**
 * What the application binds from this feature: the summary processor, created at start so
 * that it sees every stored transaction, and the series wizards as storage's wizard registry.
 */
export function provideTournamentList(): Array<Provider | EnvironmentProviders> {
  return [
    { provide: WizzardRegistry, useExisting: WizzardService },
    provideEnvironmentInitializer(() => void inject(TournamentProcessorService)),
  ];
}
