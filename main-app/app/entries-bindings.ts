// Binds what the entries page takes from the match pages: the tournament menu (with the page's
// "Back to Pre-Registration" item) and the conflict dialog; the registration import follows the
// signed-in user's flag `qvr`.
import { ChangeDetectionStrategy, Component, Injectable, computed, inject, input, type Provider } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe } from '@ngx-translate/core';
import { firstValueFrom } from 'rxjs';

import type { TournamentId } from '@zel/engine';

import { AuthenticationService } from '../features/account';
import { EntriesPagePort } from '../features/check-in';
import { TournamentOverflowMenuComponent, openConflictResulutionDialog } from '../features/matches';
import { ZelIcon } from '../ui-kit';

@Component({
  selector: 'app-entries-overflow-menu',
  imports: [MatMenuModule, TournamentOverflowMenuComponent, TranslatePipe, ZelIcon],
  template: `
    <app-tournament-overflow-menu>
      @if (backToPreRegistration(); as back) {
        <button mat-menu-item data-testid="menu-back-to-pre-registration" (click)="back()">
          <zel-icon icon="undo" />{{ 'TOURNAMENT_SETUP-MENU-BACK_TO_PRE_REGISTRATION' | translate }}
        </button>
      }
    </app-tournament-overflow-menu>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class EntriesOverflowMenuComponent {
  readonly backToPreRegistration = input<(() => void) | null>(null);
}

@Injectable({ providedIn: 'root' })
export class EntriesPageBindings extends EntriesPagePort {
  private readonly dialog = inject(MatDialog);
  private readonly auth = inject(AuthenticationService);
  readonly overflowMenu = EntriesOverflowMenuComponent;
  readonly registrationImport = computed(() => this.auth.user()?.qvr === true);

  async openConflictDialog(tournamentId: TournamentId): Promise<void> {
    await firstValueFrom(openConflictResulutionDialog(this.dialog, { tournamentId }).afterClosed());
  }
}

export function provideEntriesBindings(): Provider[] {
  return [{ provide: EntriesPagePort, useExisting: EntriesPageBindings }];
}
