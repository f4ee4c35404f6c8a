// Binds what only the pages inside a tournament take, with those pages' route (loaded on first use,
// so that the match and display pieces stay out of the first download): the entries page's menu
// and dialogs, the played rows' result badge of the match pages, and the live display.
import type { Provider } from '@angular/core';

import { ZelMatchResult } from '../features/matches';
import { MatchResultViewPort } from '../features/stages';
import { provideDisplayBindings } from './display-bindings';
import { provideEntriesBindings } from './entries-bindings';

/** The stage pages' played rows show the match pages' result badge. */
export function provideResultBadge(): Provider[] {
  return [{ provide: MatchResultViewPort, useValue: { component: ZelMatchResult } }];
}

export function provideTournamentPageBindings(): Provider[] {
  return [...provideEntriesBindings(), ...provideResultBadge(), ...provideDisplayBindings()];
}
