import { ChangeDetectionStrategy, Component, computed, inject } from '@angular/core';
import { TranslateService } from '@ngx-translate/core';
import { UAParser } from 'ua-parser-js';

import { ZelButton } from '../../../ui-kit';
import { TournamentSearchService } from './tournament-search.service';

/** The shortcut's label: the Mac's command key, the German "Strg", else "Ctrl". */
export function cmdKLabel(userAgent: string, language: string | null | undefined): string {
  if (new UAParser(userAgent).getOS().name === 'Mac OS') return '⌘K';
  return language === 'de' ? 'Strg+k' : 'Ctrl+k';
}

/** The header button that opens the entry search and shows its shortcut. */
@Component({
  selector: 'app-cmd-k-button',
  imports: [ZelButton],
  template: `<zel-button
    class="search"
    icon="search"
    appearance="tertiary"
    size="medium"
    [label]="label()"
    (click)="search.openSearch()"
  />`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CmdKButtonComponent {
  protected readonly search = inject(TournamentSearchService);
  private readonly translate = inject(TranslateService);
  protected readonly label = computed(() => cmdKLabel(navigator.userAgent, this.translate.currentLang()));
}
