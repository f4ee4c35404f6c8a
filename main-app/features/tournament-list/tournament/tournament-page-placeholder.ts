import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { ActivatedRoute } from '@angular/router';

import { TournamentComponent } from './tournament.component';

/** Stands for a tournament page that is not part of this build yet: its key and the tournament's state. */
@Component({
  selector: 'app-tournament-page-placeholder',
  template: `
    <main class="placeholder" data-testid="tournament-page" [attr.data-page]="page">
      <span class="page">{{ page }}</span> · <span data-testid="tournament-state">{{ state() }}</span>
    </main>
  `,
  styles: `
    .placeholder {
      padding: 48px;
      opacity: 0.7;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentPagePlaceholder {
  protected readonly page: string = inject(ActivatedRoute).snapshot.data['page'] ?? '';
  protected readonly state = toSignal(inject(TournamentComponent).tournamentState$, { requireSync: true });
}
