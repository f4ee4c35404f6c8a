import { ChangeDetectionStrategy, Component, DestroyRef, OnInit, computed, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { MatDialog } from '@angular/material/dialog';
import { NavigationEnd, Router, RouterOutlet } from '@angular/router';
import { catchError, filter, firstValueFrom, of, switchMap } from 'rxjs';

import { AppLogger, type TournamentState } from '@zel/engine';

import { AuthenticationService } from '../../account';
import { TournamentOverflowMenuComponent } from '../../matches';
import { DateFormatService, ZelHeaderComponent, type HeaderNavItem } from '../../../shell';
import { TournamentService, urlParts } from '../../../storage';
import { SnackBarService, ZelButton, ZelHeaderActions } from '../../../ui-kit';
import { TournamentSetupForm } from '../setup/tournament-setup-form';
import { TournamentNameDialogComponent, type TournamentNameDialogData } from './tournament-name-dialog.component';

/** The navigation of the settings pages; the expert page only for users with the flag `qvr`. */
export function settingsNavItems(qvr: boolean): HeaderNavItem[] {
  return [
    { link: './info', label: 'TOURNAMENT_SETUP-NAV-COMMON_INFO' },
    { link: './settings', label: 'TOURNAMENT_SETUP-NAV-TOURNAMENT_SETTINGS' },
    { link: './expert', label: 'TOURNAMENT_SETUP-NAV-TOURNAMENT_EXPERT_SETTINGS', hidden: !qvr },
  ];
}

/** The frame of the settings pages: all of them edit the one setup form, which converts and saves. */
@Component({
  selector: 'app-new-tournament',
  imports: [RouterOutlet, ZelButton, ZelHeaderActions, ZelHeaderComponent, TournamentOverflowMenuComponent],
  host: { '(window:beforeunload)': 'onBeforeUnload($event)' },
  template: `
    <zel-header headline="TOURNAMENT_SETUP-HEADER-CREATE_TOURNAMENT" [navItems]="navItems()">
      <zel-header-actions>
        @if (planned()) {
          <zel-button label="COMMON-BTN-CANCEL" data-testid="settings-cancel" (click)="cancel()" />
          <zel-button label="COMMON-BTN-SAVE" icon="save" data-testid="settings-save" (click)="saveTournament()" />
          @if (page() === 'settings') {
            <zel-button
              label="TOURNAMENT_SETUP-HEADER_BTN-ADD_PARTICIPANTS"
              appearance="primary"
              color="primary"
              data-testid="add-participants"
              [disabled]="!valid()"
              (click)="gotoAddParticipants()"
            />
          } @else if (page() === 'info') {
            <zel-button
              label="TOURNAMENT_SETUP-HEADER_BTN-TO_TOURNAMENT_SETTINGS"
              appearance="primary"
              color="primary"
              data-testid="to-settings"
              (click)="gotoSettings()"
            />
          }
        } @else {
          <app-tournament-overflow-menu />
          <zel-button label="COMMON-BTN-RESET" icon="undo" data-testid="settings-reset" (click)="reset()" />
          <zel-button label="COMMON-BTN-SAVE" icon="save" data-testid="settings-save" (click)="saveTournament()" />
        }
      </zel-header-actions>
      @if (ready()) {
        <div class="settings-page"><router-outlet /></div>
      }
    </zel-header>
  `,
  styles: `
    .settings-page {
      padding: 16px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TournamentSettingsComponent implements OnInit {
  private readonly logger = AppLogger.get('TournamentSettingsComponent');
  private readonly form = inject(TournamentSetupForm);
  private readonly tournaments = inject(TournamentService);
  private readonly router = inject(Router);
  private readonly dialog = inject(MatDialog);
  private readonly dates = inject(DateFormatService);
  private readonly snackBar = inject(SnackBarService);
  private readonly auth = inject(AuthenticationService);

  protected readonly navItems = computed(() => settingsNavItems(this.auth.user()?.qvr === true));
  protected readonly ready = signal(false);
  protected readonly valid = toSignal(this.form.valid$, { initialValue: false });
  protected readonly page = signal(this.currentPage());
  private readonly state = toSignal(
    this.tournaments.currentTournamentId$.pipe(
      switchMap((id) => (id ? this.tournaments.streams.tournamentState(id) : of<TournamentState>('planned'))),
      catchError(() => of<TournamentState>('planned')),
    ),
    { initialValue: 'planned' as TournamentState },
  );
  protected readonly planned = computed(() => this.state() === 'planned');

  constructor() {
    const subscription = this.router.events
      .pipe(filter((e) => e instanceof NavigationEnd))
      .subscribe(() => this.page.set(this.currentPage()));
    inject(DestroyRef).onDestroy(() => {
      subscription.unsubscribe();
      this.form.destroy();
    });
  }

  ngOnInit(): void {
    try {
      this.form.init();
      this.ready.set(true);
    } catch (error) {
      this.logger.error('Error initializing the settings', error);
      void this.router.navigate(['/']);
    }
  }

  /** Saves, names the tournament when it has no name, opens check-in and goes to the participants. */
  async gotoAddParticipants(): Promise<void> {
    if (this.form.infoForm.invalid || this.form.disciplines.invalid) {
      this.logger.info('gotoAddParticipants() - form invalid');
      return;
    }
    const name = this.form.infoForm.controls.name;
    if (!name.value.trim()) {
      const startTime = this.form.infoForm.controls.startTime.value;
      const date = startTime ? new Date(startTime) : new Date();
      const datePlaceholder = this.dates.formatDate('PP', Number.isNaN(date.getTime()) ? new Date() : date);
      const chosen = await firstValueFrom(
        this.dialog
          .open<TournamentNameDialogComponent, TournamentNameDialogData, string>(TournamentNameDialogComponent, {
            data: { datePlaceholder },
          })
          .afterClosed(),
      );
      if (!chosen) return;
      name.setValue(chosen);
      name.markAsDirty();
    }
    try {
      await this.form.prepareForCheckIn();
      this.form.setState('check-in');
      await this.tournaments.navigate.toEntries();
    } catch (error) {
      this.logger.error('Error preparing for check in', error);
    }
  }

  /** A tournament that was never stored asks before a reload or close takes its settings away. */
  onBeforeUnload(event: BeforeUnloadEvent): void {
    if (!this.form.hasUnsavedNewTournament()) return;
    event.preventDefault();
    // Older engines show the prompt only when a return value is set.
    event.returnValue = '';
  }

  async saveTournament(): Promise<void> {
    this.logger.info('saveTournament');
    await this.form.saveTournament();
    this.snackBar.toast('TOURNAMENT_SETUP-SNACKBAR-SETTINGS_SUCCESS');
  }

  reset(): void {
    this.form.init();
  }

  cancel(): void {
    if (this.planned()) void this.router.navigate(['/']);
  }

  gotoSettings(): void {
    void this.router.navigate(['/', this.tournaments.tournamentId, 'settings', 'settings']);
  }

  private currentPage(): string {
    const parts = urlParts(this.router.url);
    return parts[parts.length - 1] ?? '';
  }
}
