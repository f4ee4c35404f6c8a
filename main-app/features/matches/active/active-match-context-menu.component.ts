import { ChangeDetectionStrategy, Component, inject, output } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { TranslatePipe } from '@ngx-translate/core';
import { of, type Observable } from 'rxjs';

import type { ActiveMatch, Court } from '@zel/engine';

import { ZEL_CONTEXT_MENU_DATA, ZelIcon } from '../../../ui-kit';

export interface ActiveMatchMenuData {
  activeMatch: Observable<ActiveMatch | null>;
  court: Observable<Court | null>;
}

/** The menu of a court on the active-matches page. */
@Component({
  selector: 'app-active-match-context-menu-content',
  imports: [TranslatePipe, ZelIcon],
  host: { class: 'zel-menu zel-context-menu' },
  template: `
    @if (court()?.name; as name) {
      <div class="zel-menu-header" data-testid="menu-court">
        {{ 'COMMON-TOURNAMENT-COURT_NAME' | translate: { name } }}
      </div>
    }
    @if (activeMatch(); as active) {
      <button
        type="button"
        class="mat-mdc-menu-item zel-menu-item"
        data-testid="menu-announce"
        (click)="toggle(active)"
      >
        <zel-icon icon="campaign" />
        {{
          (active.announced ? 'TOURNAMENT-CONTEXT_MENU_BTN-UNANNOUNCE' : 'TOURNAMENT-CONTEXT_MENU_BTN-ANNOUNCE')
            | translate
        }}
      </button>
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ActiveMatchContextMenuContentComponent {
  private readonly data = inject<ActiveMatchMenuData | null>(ZEL_CONTEXT_MENU_DATA, { optional: true });
  protected readonly activeMatch = toSignal(this.data?.activeMatch ?? of(null));
  protected readonly court = toSignal(this.data?.court ?? of(null));

  readonly announceMatch = output<string>();
  readonly unannounceMatch = output<string>();

  protected toggle(active: ActiveMatch): void {
    if (active.announced) this.unannounceMatch.emit(active.matchId);
    else this.announceMatch.emit(active.matchId);
  }
}
