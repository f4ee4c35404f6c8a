import { ChangeDetectionStrategy, Component, DestroyRef, inject, signal } from '@angular/core';
import { MatMenuModule } from '@angular/material/menu';
import { TranslatePipe } from '@ngx-translate/core';
import { EMPTY, Subscription, catchError, of, switchMap } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { TournamentService } from '../../storage';
import { ZelIcon, ZelIconButton, ZelMenuTriggerOpen } from '../../ui-kit';
import { BrowserFullscreenService } from './browser-fullscreen.service';
import { TournamentPrintDialogPort } from './tournament-print-dialog.port';

/** The "more" menu of every tournament page: print, full screen, end, and the page's own entries. */
@Component({
  selector: 'app-tournament-overflow-menu',
  imports: [MatMenuModule, TranslatePipe, ZelIcon, ZelIconButton, ZelMenuTriggerOpen],
  template: `
    <zel-icon-button
      icon="more_horiz"
      label="COMMON-BTN-MORE_OPTIONS"
      size="medium"
      data-testid="overflow-trigger"
      [matMenuTriggerFor]="menu"
      zelMenuTriggerOpen
    />
    <mat-menu #menu="matMenu" class="zel-menu">
      <ng-content />
      @if (printer && (state() === 'running' || state() === 'finished')) {
        <button mat-menu-item data-testid="menu-print" (click)="print()">
          <zel-icon icon="print" />{{ 'TOURNAMENT-MENU-PRINT' | translate }}
        </button>
      }
      @if (fullscreen.isFullscreenSignal()) {
        <button mat-menu-item data-testid="menu-fullscreen" (click)="fullscreen.toggle()">
          <zel-icon icon="fullscreen_exit" />{{ 'TOURNAMENT-MENU-FULLSCREEN_EXIT' | translate }}
        </button>
      } @else {
        <button mat-menu-item data-testid="menu-fullscreen" (click)="fullscreen.toggle()">
          <zel-icon icon="fullscreen" />{{ 'TOURNAMENT-MENU-FULLSCREEN_ENTER' | translate }}
        </button>
      }
      <ng-content select="[endMenuItem]" />
      @if (state() === 'running') {
        <button mat-menu-item data-testid="menu-end" (click)="end()">
          <zel-icon icon="disabled_by_default" />{{ 'TOURNAMENT-MENU-END_TOURNAMENT' | translate }}
        </button>
      }
    </mat-menu>
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentOverflowMenuComponent {
  private readonly logger = AppLogger.get('TournamentOverflowMenuComponent');
  private readonly tournaments = inject(TournamentService);
  protected readonly fullscreen = inject(BrowserFullscreenService);
  protected readonly printer = inject(TournamentPrintDialogPort, { optional: true });
  protected readonly state = signal<string | undefined>(undefined);

  constructor() {
    const subscription: Subscription = this.tournaments.currentTournamentId$
      .pipe(
        switchMap((id) => {
          if (!id) return of(undefined);
          try {
            return this.tournaments.streams.tournamentState(id).pipe(catchError(() => of(undefined)));
          } catch {
            return EMPTY;
          }
        }),
      )
      .subscribe((state) => this.state.set(state));
    inject(DestroyRef).onDestroy(() => subscription.unsubscribe());
  }

  protected print(): void {
    this.printer?.open({ tournamentId: this.tournaments.tournamentId });
  }

  protected async end(): Promise<void> {
    this.logger.info('endTournament');
    await this.tournaments.endTournamentWithSideEffects();
  }
}
