import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';

import { PlayerDbLoaderService, type PlayerRef } from '../../../players';
import { clubNames } from './player-table';

/** The club names of the linked federation records. */
@Component({
  selector: 'app-external-player-clubs',
  template: `{{ clubs() }}`,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ExternalPlayerClubsComponent {
  readonly playerRef = input<readonly PlayerRef[]>([]);
  private readonly loader = inject(PlayerDbLoaderService);
  private readonly allPlayers = toSignal(this.loader.allPlayers, { initialValue: [] });
  protected readonly clubs = computed(() => {
    this.allPlayers();
    return clubNames({ refs: [...this.playerRef()] }, (source, id) => this.loader.getPlayer(source, id));
  });
}
