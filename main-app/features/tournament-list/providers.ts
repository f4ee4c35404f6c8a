// The tournament list feature's face for the composition root's start-up: the summary processor,
// the series wizards bound as storage's registry, the ports the root binds and the page loaders.
// No page or dialog comes through here: what the root imports at start is in the first download,
// and the pages are reached through the loaders.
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

/** The start page, loaded on first use. */
export const loadTournamentListPage = () =>
  import('./list/tournament-list.component').then((m) => m.TournamentListComponent);
/** The pages inside one tournament, loaded on first use. */
export const loadTournamentRoutes = () => import('./tournament/tournament.routes').then((m) => m.TOURNAMENT_ROUTES);
export { TournamentProcessorService } from './tournament-processor.service';
export {
  ProDisplayService,
  type FullTournamentRequest,
  type TransactionsRequest,
} from './tournament/pro-display.service';
export { TournamentDebugDialogPort } from './tournament/debug-dialog.port';
export { ListDebugDialogPort } from './list/list-debug-dialog.port';
export { ListNoticeSettingsPort, type ListNoticeSettings, type MigrationModalChoice } from './list/list-notices.port';
