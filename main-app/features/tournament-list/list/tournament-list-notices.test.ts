import { ApplicationRef, EnvironmentInjector, createEnvironmentInjector, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { Router, provideRouter } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';

import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { ListNoticeSettingsPort, type ListNoticeSettings, type MigrationModalChoice } from './list-notices.port';
import { TournamentListNotices, WELCOME_DIALOG_CHECKED_KEY } from './tournament-list-notices';

class FakeNoticeSettings extends ListNoticeSettingsPort {
  readonly settings = signal<ListNoticeSettings>({
    loaded: true,
    anonymous: false,
    legacyPlayerDatabases: false,
    welcomeDialogDismissed: false,
  });
  readonly calls: string[] = [];
  migrationChoice: MigrationModalChoice = 'dismiss';
  failClear = false;
  failDismiss = false;

  async setWelcomeDialogDismissed(dismissed: boolean): Promise<void> {
    this.calls.push(`dismiss:${dismissed}`);
    if (this.failDismiss) throw new Error('store offline');
  }
  async clearLegacyPlayerDBSettings(): Promise<void> {
    this.calls.push('clear');
    if (this.failClear) throw new Error('conflict');
  }
  async openMigrationModal(): Promise<MigrationModalChoice> {
    this.calls.push('migration');
    return this.migrationChoice;
  }
}

const welcome = () => document.querySelector<HTMLElement>('.cdk-overlay-container app-welcome-dialog');

describe('tournament list notices', () => {
  let port: FakeNoticeSettings;
  let navigations: string[];
  let pages: EnvironmentInjector[];

  beforeEach(() => {
    sessionStorage.clear();
    port = new FakeNoticeSettings();
    navigations = [];
    pages = [];
    TestBed.configureTestingModule({
      providers: [...provideKitTesting(), provideRouter([]), { provide: ListNoticeSettingsPort, useValue: port }],
    });
    useKitTexts();
    vi.spyOn(TestBed.inject(Router), 'navigate').mockImplementation(async (commands) => {
      navigations.push(commands.join(''));
      return true;
    });
  });

  afterEach(() => {
    TestBed.inject(MatDialog).closeAll();
    for (const page of pages) page.destroy();
    vi.restoreAllMocks();
    TestBed.resetTestingModule();
    sessionStorage.clear();
  });

  /** A fresh list page's notices. */
  async function page(): Promise<TournamentListNotices> {
    const injector = createEnvironmentInjector([TournamentListNotices], TestBed.inject(EnvironmentInjector));
    pages.push(injector);
    const notices = injector.get(TournamentListNotices);
    await settle();
    return notices;
  }

  async function settle(): Promise<void> {
    TestBed.tick();
    await TestBed.inject(ApplicationRef).whenStable();
  }

  /** Waits for the welcome dialog, answers it and waits for the notices to finish. */
  async function answerWelcome(notices: TournamentListNotices, tick: boolean): Promise<void> {
    await vi.waitUntil(() => welcome()?.querySelector('[data-testid="welcome-close"] button'));
    if (tick) welcome()!.querySelector<HTMLElement>('[data-testid="welcome-do-not-show"] mat-checkbox input')!.click();
    welcome()!.querySelector<HTMLElement>('[data-testid="welcome-close"] button')!.click();
    await notices.done;
  }

  it('shows an anonymous user neither notice', async () => {
    port.settings.set({ loaded: true, anonymous: true, legacyPlayerDatabases: true, welcomeDialogDismissed: false });
    const notices = await page();
    await notices.done;
    expect(welcome()).toBeNull();
    expect(port.calls).toEqual([]);
    expect(sessionStorage.getItem(WELCOME_DIALOG_CHECKED_KEY)).toBeNull();
  });

  it('waits for the settings, then shows the welcome dialog once per tab', async () => {
    port.settings.update((s) => ({ ...s, loaded: false }));
    const first = await page();
    expect(welcome()).toBeNull();
    port.settings.update((s) => ({ ...s, loaded: true }));
    await settle();
    await answerWelcome(first, false);
    expect(sessionStorage.getItem(WELCOME_DIALOG_CHECKED_KEY)).toBe('true');
    expect(port.calls).toEqual([]);
    // New settings on the same page, and a new page in the same tab: no second dialog.
    port.settings.update((s) => ({ ...s, legacyPlayerDatabases: false }));
    await settle();
    const second = await page();
    await second.done;
    expect(welcome()).toBeNull();
  });

  it.each([
    [true, ['dismiss:true']],
    [false, []],
  ])('stores the dismissal only with the box ticked (%s)', async (tick, calls) => {
    await answerWelcome(await page(), tick);
    expect(port.calls).toEqual(calls);
  });

  it('skips the welcome dialog the user dismissed for good', async () => {
    port.settings.update((s) => ({ ...s, welcomeDialogDismissed: true }));
    const notices = await page();
    await notices.done;
    expect(welcome()).toBeNull();
    expect(sessionStorage.getItem(WELCOME_DIALOG_CHECKED_KEY)).toBeNull();
  });

  it.each<[MigrationModalChoice, string[], string[], boolean]>([
    ['dismiss', ['migration', 'clear'], [], true],
    ['organizations', ['migration', 'clear'], ['/account/organizations'], true],
    [undefined, ['migration'], [], false],
  ])('with legacy settings shows the notice first; closed by %s', async (choice, calls, navigated, welcomeShown) => {
    port.settings.update((s) => ({ ...s, legacyPlayerDatabases: true }));
    port.migrationChoice = choice;
    const notices = await page();
    if (welcomeShown) await answerWelcome(notices, false);
    else await notices.done;
    expect(port.calls).toEqual(calls);
    expect(navigations).toEqual(navigated);
    expect(welcome() === null).toBe(true);
    expect(sessionStorage.getItem(WELCOME_DIALOG_CHECKED_KEY)).toBe(welcomeShown ? 'true' : null);
  });

  it('logs a failed clearing of the legacy settings and still welcomes the user', async () => {
    const warn = vi.spyOn(AppLogger.get('TournamentListComponent'), 'warn');
    port.settings.update((s) => ({ ...s, legacyPlayerDatabases: true }));
    port.failClear = true;
    await answerWelcome(await page(), false);
    expect(warn).toHaveBeenCalledWith(
      'Failed to clear legacy player database settings',
      expect.stringContaining('conflict'),
    );
  });

  it('logs a failed dismissal', async () => {
    const error = vi.spyOn(AppLogger.get('TournamentListComponent'), 'error');
    port.failDismiss = true;
    await answerWelcome(await page(), true);
    expect(error).toHaveBeenCalledWith('Error dismissing welcome dialog', expect.stringContaining('store offline'));
  });
});
