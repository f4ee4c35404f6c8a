import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialog, MatDialogRef } from '@angular/material/dialog';
import { TranslateService } from '@ngx-translate/core';
import { readFileSync } from 'node:fs';
import { of } from 'rxjs';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, type LogObject } from '@zel/engine';

import { AppConfigService, BACKEND_MARKER_HEADER, type OrganizationConfig } from '../../../shell';
import { SnackBarService } from '../../../ui-kit';
import { provideKitTesting, useKitTexts } from '../../../ui-kit/testing';
import { AuthenticationService } from '../authentication.service';
import type { UserAccount } from '../user-account';
import { AccountInfoComponent } from './account-info.component';
import { accountNavItems } from './account-nav';
import { AccountSettingsPort } from './account-settings.port';
import { JoinOrganizationDialogComponent } from './organization-dialogs.component';
import { OrganizationsComponent } from './organizations.component';
import { PreferencesComponent } from './preferences.component';

const BACKEND = 'https://api.example.org';
const VELKOR = {
  id: 'velkor',
  shortName: 'VELKOR',
  longName: 'Velkor Federation',
  group: 'velkor',
  logoImageId: 'velkor',
  joinDialog: {
    title: { en: 'Activate VELKOR' },
    description: { en: 'Access to the database.' },
    consentLabel: { en: 'I am a member' },
    confirmLabel: { en: 'Join' },
  },
  leaveDialog: { title: { en: 'Deactivate' }, description: { en: 'Sure?' }, confirmLabel: { en: 'Deactivate' } },
} as OrganizationConfig;
const ANA: UserAccount = {
  _id: 'U1',
  username: 'ana',
  email: 'ana@example.org',
  groups: [],
  ravk: false,
  admin: false,
  qvr: false,
  playerDatabases: [],
};

function setUp(extra: unknown[] = []) {
  const user = signal<UserAccount | null>(ANA);
  const auth = {
    user,
    user$: of(ANA),
    changePassword: vi.fn(async () => true),
    refreshUser: vi.fn(async () => user.set({ ...ANA, groups: ['velkor'] })),
  };
  const snackBar = { toast: vi.fn(), errToast: vi.fn() };
  const config = {
    getOrganizations: () => [VELKOR],
    getBackendUrl: () => BACKEND,
    getSport: () => 'table_soccer',
    getSupportedLanguages: () => [
      { code: 'en', name: 'English' },
      { code: 'de', name: 'Deutsch' },
    ],
    resolveLocalized: (text: Record<string, string> | undefined) => text?.['en'] ?? '',
  };
  TestBed.configureTestingModule({
    providers: [
      ...provideKitTesting(),
      provideHttpClient(),
      provideHttpClientTesting(),
      { provide: AuthenticationService, useValue: auth },
      { provide: SnackBarService, useValue: snackBar },
      { provide: AppConfigService, useValue: config },
      ...(extra as never[]),
    ],
  });
  useKitTexts({ en: JSON.parse(readFileSync('../i18n/account/en.json', 'utf8')) });
  return { auth, snackBar, user };
}

const logged: LogObject[] = [];
AppLogger.attachTransport((record) => logged.push(record));
afterEach(() => {
  logged.length = 0;
});

describe('account navigation', () => {
  it.each([
    [true, ['info', 'results-page', 'preferences', 'organizations', 'api']],
    [false, ['info', 'results-page', 'preferences', 'api']],
  ])('with organisations %s shows %j', (has, pages) => {
    const visible = accountNavItems(has).filter((item) => !item.hidden);
    expect(visible.map((item) => item.link.replace('/account/', ''))).toEqual(pages);
  });
});

describe('password change', () => {
  it.each([
    [
      'a repetition that differs',
      { currentPassword: 'old-pass', newPassword: 'new-pass-1', newPasswordRepeat: 'new-pass-2' },
      false,
    ],
    [
      'an empty current password',
      { currentPassword: '', newPassword: 'new-pass-1', newPasswordRepeat: 'new-pass-1' },
      false,
    ],
    [
      'a complete form',
      { currentPassword: 'old-pass', newPassword: 'new-pass-1', newPasswordRepeat: 'new-pass-1' },
      true,
    ],
  ])('%s: changed %s', async (_what, values, called) => {
    const { auth } = setUp();
    const component = TestBed.createComponent(AccountInfoComponent).componentInstance;
    component.passwordForm.setValue(values);
    await component.changePassword();
    expect(auth.changePassword).toHaveBeenCalledTimes(called ? 1 : 0);
    if (called) expect(auth.changePassword).toHaveBeenCalledWith('old-pass', 'new-pass-1');
    expect(component.passwordForm.getRawValue().newPassword).toBe(called ? '' : values.newPassword);
    expect(component.passwordForm.enabled).toBe(true);
  });

  it('keeps the form after a failed change', async () => {
    const { auth } = setUp();
    auth.changePassword.mockResolvedValue(false);
    const component = TestBed.createComponent(AccountInfoComponent).componentInstance;
    const values = { currentPassword: 'old-pass', newPassword: 'new-pass-1', newPasswordRepeat: 'new-pass-1' };
    component.passwordForm.setValue(values);
    await component.changePassword();
    expect(component.passwordForm.getRawValue()).toEqual(values);
  });
});

describe('preferences', () => {
  function preferences() {
    const settings = {
      settings: signal({ theme: 'dark', language: 'en' }),
      setTheme: vi.fn(async () => {}),
      setLanguage: vi.fn(async () => {}),
    };
    setUp([{ provide: AccountSettingsPort, useValue: settings }]);
    const fixture = TestBed.createComponent(PreferencesComponent);
    fixture.detectChanges();
    return { fixture, settings, translate: TestBed.inject(TranslateService) };
  }

  it('shows the stored theme as active and stores a chosen one', async () => {
    const { fixture, settings } = preferences();
    const active = fixture.nativeElement.querySelector('.theme-option.active') as HTMLElement;
    expect(active.dataset['theme']).toBe('dark');
    (fixture.nativeElement.querySelector('[data-theme="light"]') as HTMLElement).click();
    expect(settings.setTheme).toHaveBeenCalledWith('light');
  });

  it.each([
    ['the current language', 'en', false],
    ['another language', 'de', true],
  ])('choosing %s stores %s', async (_what, code, stored) => {
    const { fixture, settings, translate } = preferences();
    fixture.componentInstance.language.setValue(code);
    await fixture.whenStable();
    expect(settings.setLanguage).toHaveBeenCalledTimes(stored ? 1 : 0);
    expect(translate.getCurrentLang()).toBe(code);
  });
});

describe('organisations', () => {
  function organizations(confirm: boolean | undefined) {
    const dialog = { open: vi.fn(() => ({ afterClosed: () => of(confirm) })) };
    const env = setUp([{ provide: MatDialog, useValue: dialog }]);
    const fixture = TestBed.createComponent(OrganizationsComponent);
    fixture.detectChanges();
    return { ...env, fixture, dialog, http: TestBed.inject(HttpTestingController) };
  }

  it('joins with PUT and no body, refreshes the user and shows the member tag', async () => {
    const { fixture, http, auth, snackBar } = organizations(true);
    const joining = fixture.componentInstance.join(VELKOR);
    const request = await vi.waitFor(() => http.expectOne(`${BACKEND}/users/me/groups/velkor`));
    expect(request.request.method).toBe('PUT');
    expect(request.request.body).toBeNull();
    expect(request.request.headers.has(BACKEND_MARKER_HEADER)).toBe(true);
    request.flush({ groups: ['velkor'] });
    await joining;
    expect(auth.refreshUser).toHaveBeenCalled();
    expect(snackBar.toast).toHaveBeenCalledWith('ACCOUNT-SNACKBAR-ORGANIZATION_JOINED', { name: 'VELKOR' });
    fixture.detectChanges();
    expect(fixture.nativeElement.querySelector('.member-tag')).not.toBeNull();
  });

  it('a failed join logs the id, shows the error toast with the name and leaves the card', async () => {
    const { fixture, http, auth, snackBar } = organizations(true);
    const joining = fixture.componentInstance.join(VELKOR);
    const request = await vi.waitFor(() => http.expectOne(`${BACKEND}/users/me/groups/velkor`));
    request.flush({}, { status: 500, statusText: 'Error' });
    await joining;
    expect(auth.refreshUser).not.toHaveBeenCalled();
    expect(snackBar.errToast).toHaveBeenCalledWith('The membership of VELKOR could not be changed');
    expect(logged.some((r) => r._meta.logLevelName === 'ERROR' && r['0'] === 'Failed to join velkor')).toBe(true);
    expect(fixture.nativeElement.querySelector('.member-tag')).toBeNull();
    expect(fixture.nativeElement.querySelector('zel-button.join')).not.toBeNull();
  });

  it('a cancelled dialog sends nothing', async () => {
    const { fixture, http } = organizations(false);
    await fixture.componentInstance.join(VELKOR);
    http.verify();
  });

  it('the join dialog cannot be confirmed until the consent is ticked', () => {
    setUp([
      { provide: MAT_DIALOG_DATA, useValue: VELKOR },
      { provide: MatDialogRef, useValue: { close: vi.fn() } },
    ]);
    const fixture = TestBed.createComponent(JoinOrganizationDialogComponent);
    fixture.detectChanges();
    const confirm = () => fixture.nativeElement.querySelector('zel-button.confirm button') as HTMLButtonElement;
    expect(confirm().disabled).toBe(true);
    const box = fixture.nativeElement.querySelector('.consent-box') as HTMLInputElement;
    box.click();
    fixture.detectChanges();
    expect(confirm().disabled).toBe(false);
  });
});
