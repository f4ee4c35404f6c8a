import { Directive, inject } from '@angular/core';

import { TournamentSearchService } from './tournament-search.service';

/** While its element exists, every key press of the window reaches the entry search. */
@Directive({
  selector: '[appCmdKShortcut]',
  host: { '(window:keydown)': 'search.onGlobalKeyDown($event)' },
})
export class CmdKShortcutDirective {
  protected readonly search = inject(TournamentSearchService);
}
