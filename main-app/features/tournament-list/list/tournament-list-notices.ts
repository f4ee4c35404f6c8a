// The welcome dialog and the legacy player-database notice of the start page: considered once
// per page instance, as soon as a signed-in user's settings are loaded.
import { Injectable, effect, inject, untracked } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { Router } from '@angular/router';
import { firstValueFrom } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { ListNoticeSettingsPort } from './list-notices.port';
import { WelcomeDialogComponent } from './welcome-dialog.component';

/** Per-tab flag: the welcome dialog was considered in this tab. */
export const WELCOME_DIALOG_CHECKED_KEY = 'zel-welcome-dialog-checked';

function tabStorage(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

@Injectable()
export class TournamentListNotices {
  private readonly log = AppLogger.get('TournamentListComponent');
  private readonly port = inject(ListNoticeSettingsPort);
  private readonly dialog = inject(MatDialog);
  private readonly router = inject(Router);
  private welcomeChecked = tabStorage()?.getItem(WELCOME_DIALOG_CHECKED_KEY) === 'true';
  private started = false;
  /** The notices' run once it started (for tests and callers that wait for it). */
  done: Promise<void> = Promise.resolve();

  constructor() {
    effect(() => {
      const { loaded, anonymous } = this.port.settings();
      if (!loaded || anonymous || this.started) return;
      this.started = true;
      untracked(() => (this.done = this.show()));
    });
  }

  private async show(): Promise<void> {
    if (!this.port.settings().legacyPlayerDatabases) return this.showWelcomeIfNeeded();
    const choice = await this.port.openMigrationModal();
    if (choice === undefined) return;
    try {
      await this.port.clearLegacyPlayerDBSettings();
    } catch (error) {
      this.log.warn('Failed to clear legacy player database settings', AppLogger.errorToText(error));
    }
    if (choice === 'organizations') await this.router.navigate(['/account/organizations']);
    await this.showWelcomeIfNeeded();
  }

  private async showWelcomeIfNeeded(): Promise<void> {
    if (this.welcomeChecked || this.port.settings().welcomeDialogDismissed) return;
    this.welcomeChecked = true;
    tabStorage()?.setItem(WELCOME_DIALOG_CHECKED_KEY, 'true');
    const ref = this.dialog.open<WelcomeDialogComponent, void, boolean>(WelcomeDialogComponent, {
      maxWidth: '95vw',
    });
    if ((await firstValueFrom(ref.afterClosed())) !== true) return;
    try {
      await this.port.setWelcomeDialogDismissed(true);
    } catch (error) {
      this.log.error('Error dismissing welcome dialog', AppLogger.errorToText(error));
    }
  }
}
