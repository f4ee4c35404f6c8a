import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslatePipe } from '@ngx-translate/core';

import type { TournamentMeta } from '@zel/engine';

import { ZelIcon } from '../../../ui-kit';

const PLAYER_ENTRY_TYPES = ['single', 'monster_dyp', 'dyp'];

/** Players or teams of a tournament, by the entry types of its disciplines. */
@Component({
  selector: 'zel-num-entities',
  imports: [TranslatePipe, ZelIcon],
  template: `
    @if (byPlayers()) {
      <zel-icon icon="person" />{{ 'COMMON-NUM-PLAYERS' | translate: { num: meta().numPlayers } }}
    } @else {
      <zel-icon icon="group" />{{ 'COMMON-NUM-TEAMS' | translate: { num: meta().numTeams } }}
    }
  `,
  styles: `
    :host {
      display: inline-flex;
      align-items: center;
      gap: 6px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class NumEntitiesComponent {
  readonly meta = input.required<Pick<TournamentMeta, 'disciplines' | 'numPlayers' | 'numTeams'>>();
  protected readonly byPlayers = computed(() =>
    (this.meta().disciplines ?? []).some((d) => PLAYER_ENTRY_TYPES.includes(d.entryType ?? '')),
  );
}
