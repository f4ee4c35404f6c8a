import { TestBed } from '@angular/core/testing';
import { Router } from '@angular/router';
import type { CognitoUser } from 'amazon-cognito-identity-js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, type LogObject } from '@zel/engine';

import { AppConfigService } from '../../shell';
import { SnackBarService } from '../../ui-kit';
import { AuthenticationService } from './authentication.service';
import { CognitoUserLoginService, LOGIN_CHECK_INTERVAL_MS } from './cognito-user-login.service';
import { CognitoUserRegistrationService } from './cognito-user-registration.service';
import { CognitoService } from './cognito.service';
import { fakeIdentityUser, identityError } from './testing/fakes';
import { USER_ID_OVERRIDE_KEY, USER_STORAGE_KEY } from './user-account';

const ADMIN = fakeIdentityUser('ada', 'sub-ada', 'ada@example.org', ['admin']);
const PLAIN = fakeIdentityUser('bob', 'sub-bob', 'bob@example.org');

function setUp(forcedLogin = true) {
  const cognito = {
    getAccessToken: vi.fn(async () => 'access-token'),
    getUserGroups: vi.fn(async () => [] as string[]),
    getCurrentUser: vi.fn(() => null),
    forceRefreshSession: vi.fn(async (): Promise<CognitoUser> => PLAIN),
    refresh: vi.fn(async () => undefined),
  };
  const login = {
    login: vi.fn(async (_u: string, _p: string): Promise<CognitoUser> => PLAIN),
    isAuthenticated: vi.fn(async (): Promise<CognitoUser> => {
      throw new Error('Not logged in');
    }),
    logout: vi.fn(),
    doForcedPasswordChange: vi.fn(),
    changePassword: vi.fn(),
  };
  const registration = {
    registerUser: vi.fn(async () => ({})),
    confirmRegistration: vi.fn(async () => 'SUCCESS'),
    resendCode: vi.fn(async () => ({})),
    forgotPassword: vi.fn(async () => ({})),
    confirmPassword: vi.fn(async () => 'SUCCESS'),
  };
  const snackBar = { toast: vi.fn(), errToast: vi.fn() };
  const router = { navigate: vi.fn(async () => true) };
  TestBed.configureTestingModule({
    providers: [
      { provide: CognitoService, useValue: cognito },
      { provide: CognitoUserLoginService, useValue: login },
      { provide: CognitoUserRegistrationService, useValue: registration },
      { provide: SnackBarService, useValue: snackBar },
      { provide: Router, useValue: router },
      { provide: AppConfigService, useValue: { getFeatureFlags: () => ({ forcedLogin }) } },
    ],
  });
  return { auth: TestBed.inject(AuthenticationService), cognito, login, registration, snackBar, router };
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('AuthenticationService.initialize', () => {
  it('keeps a stored user while the identity service cannot be reached', async () => {
    localStorage.setItem(
      USER_STORAGE_KEY,
      JSON.stringify({ _id: 'sub-bob', username: 'bob', email: 'b@x', groups: ['ravk'] }),
    );
    const { auth, login } = setUp();
    login.isAuthenticated.mockRejectedValue(Object.assign(new Error('Network error'), { code: 'NetworkError' }));
    expect(auth.ready()).toBe(false);
    await auth.initialize();
    await auth.whenReady;
    expect(auth.ready()).toBe(true);
    expect(auth.user()).toMatchObject({ _id: 'sub-bob', username: 'bob', ravk: true, admin: false });
  });

  it.each([
    ['unreadable text', '{"_id":'],
    ['a record without _id', JSON.stringify({ username: 'bob' })],
  ])('%s in zel_user: signed out, the key removed', async (_label, text) => {
    localStorage.setItem(USER_STORAGE_KEY, text);
    const { auth } = setUp();
    await auth.initialize();
    expect(auth.user()).toBeNull();
    expect(localStorage.getItem(USER_STORAGE_KEY)).toBeNull();
    expect(auth.ready()).toBe(true);
  });

  it('builds the user from a valid session, replacing the stored one', async () => {
    localStorage.setItem(USER_STORAGE_KEY, JSON.stringify({ _id: 'old', username: 'ada' }));
    const { auth, login } = setUp();
    login.isAuthenticated.mockResolvedValue(ADMIN);
    await auth.initialize();
    expect(auth.user()).toEqual({
      _id: 'sub-ada',
      username: 'ada',
      email: 'ada@example.org',
      groups: ['admin'],
      ravk: false,
      admin: true,
      qvr: false,
      playerDatabases: [],
    });
    expect(JSON.parse(localStorage.getItem(USER_STORAGE_KEY)!)._id).toBe('sub-ada');
  });

  it.each([
    ['an administrator acts for the stored id', ADMIN, 'other-user', true],
    ['a non-administrator loses the stored id', PLAIN, 'sub-bob', false],
  ])('%s', async (_label, identityUser, expectedId, overriden) => {
    sessionStorage.setItem(USER_ID_OVERRIDE_KEY, 'other-user');
    const { auth, login } = setUp();
    login.isAuthenticated.mockResolvedValue(identityUser);
    const seen: Array<string | undefined> = [];
    auth.user$.subscribe((u) => seen.push(u?._id));
    await auth.initialize();
    expect(auth.user()?._id).toBe(expectedId);
    expect(auth.userIdOverriden()).toBe(overriden);
    expect(seen.at(-1)).toBe(expectedId);
    expect(sessionStorage.getItem(USER_ID_OVERRIDE_KEY)).toBe(overriden ? 'other-user' : null);
  });

  it('runs once however often it is started', async () => {
    const { auth, login } = setUp();
    await Promise.all([auth.initialize(), auth.initialize()]);
    expect(login.isAuthenticated).toHaveBeenCalledTimes(1);
  });
});

describe('AuthenticationService.login', () => {
  it('signs in, applies an administrator override and writes no password anywhere', async () => {
    const lines: LogObject[] = [];
    AppLogger.attachTransport((record) => lines.push(record));
    const { auth, login } = setUp();
    login.login.mockResolvedValue(ADMIN);
    const loading: boolean[] = [];
    login.login.mockImplementation(async () => {
      loading.push(auth.loading());
      return ADMIN;
    });
    expect(await auth.login('ada', 'secret-pass', 'acting-for')).toBe(true);
    expect(loading).toEqual([true]);
    expect(auth.loading()).toBe(false);
    expect(auth.user()?._id).toBe('acting-for');
    expect(auth.userIdOverriden()).toBe(true);
    expect(sessionStorage.getItem(USER_ID_OVERRIDE_KEY)).toBe('acting-for');
    expect(localStorage.getItem(USER_STORAGE_KEY)).not.toContain('secret-pass');
    expect(JSON.stringify(lines)).not.toContain('secret-pass');
  });

  it('removes an override id given by a non-administrator', async () => {
    sessionStorage.setItem(USER_ID_OVERRIDE_KEY, 'earlier');
    const { auth, login } = setUp();
    login.login.mockResolvedValue(PLAIN);
    expect(await auth.login('bob', 'pw', 'acting-for')).toBe(true);
    expect(auth.user()?._id).toBe('sub-bob');
    expect(auth.userIdOverriden()).toBe(false);
    expect(sessionStorage.getItem(USER_ID_OVERRIDE_KEY)).toBeNull();
  });

  it.each([
    ['UserNotConfirmedException', 'verify', 'bob'],
    ['NewPasswordRequiredException', 'newPassword', 'bob'],
    ['PasswordResetRequiredException', 'confirm', 'bob'],
  ])('%s leads to the %s step', async (name, view, pending) => {
    const { auth, login, registration, snackBar } = setUp();
    login.login.mockRejectedValue(identityError(name));
    expect(await auth.login('bob', 'pw')).toBe(false);
    expect(auth.viewState()).toBe(view);
    expect(auth.pendingUsername()).toBe(pending);
    expect(snackBar.errToast).not.toHaveBeenCalled();
    expect(registration.forgotPassword).toHaveBeenCalledTimes(name === 'PasswordResetRequiredException' ? 1 : 0);
  });

  it.each([
    [
      identityError('NotAuthorizedException', 'Incorrect username or password.'),
      ['ACCOUNT-COGNITO_ERROR-WRONG_CREDENTIALS'],
    ],
    [identityError('UserNotFoundException', 'User does not exist.'), ['ACCOUNT-COGNITO_ERROR-WRONG_CREDENTIALS']],
    [identityError('InternalErrorException', 'Service down'), ['ACCOUNT-MESSAGE-LOGIN_FAILED', 'Service down']],
  ])('shows the sign-in error for %s', async (error, toastArgs) => {
    const { auth, login, snackBar } = setUp();
    login.login.mockRejectedValue(error);
    expect(await auth.login('bob', 'pw')).toBe(false);
    expect(snackBar.errToast).toHaveBeenCalledWith(...toastArgs);
    expect(auth.viewState()).toBe('login');
    expect(auth.user()).toBeNull();
    expect(auth.loading()).toBe(false);
  });
});

describe('AuthenticationService flows', () => {
  it('answers a reset request for an unknown user like one for a known user', async () => {
    const { auth, registration, snackBar } = setUp();
    registration.forgotPassword.mockRejectedValue(
      identityError('UserNotFoundException', 'Username/client id combination not found.'),
    );
    expect(await auth.forgotPassword('nobody')).toBe(true);
    expect(auth.viewState()).toBe('confirm');
    expect(auth.pendingUsername()).toBe('nobody');
    expect(snackBar.toast).toHaveBeenCalledWith('ACCOUNT-MESSAGE-NEW_CODE_SENT');
    expect(snackBar.errToast).not.toHaveBeenCalled();
  });

  it('stays on the form when a reset request fails otherwise', async () => {
    const { auth, registration, snackBar } = setUp();
    registration.forgotPassword.mockRejectedValue(identityError('LimitExceededException', 'Attempt limit exceeded'));
    expect(await auth.forgotPassword('bob')).toBe(false);
    expect(auth.viewState()).toBe('login');
    expect(snackBar.errToast).toHaveBeenCalledWith('ACCOUNT-COGNITO_ERROR-LIMIT_EXCEEDED');
  });

  it('moves to verification after sign-up', async () => {
    const { auth, registration } = setUp();
    expect(await auth.signup('carla', 'c@x', 'password1')).toBe(true);
    expect(registration.registerUser).toHaveBeenCalledWith('carla', 'c@x', 'password1');
    expect(auth.viewState()).toBe('verify');
    expect(auth.pendingUsername()).toBe('carla');
  });

  it.each([
    ['confirmRegistration', 'ACCOUNT-MESSAGE-ACCOUNT_VERIFIED', 'ACCOUNT-MESSAGE-CODE_VERIFICATION_FAILED'],
    ['requestNewCode', 'ACCOUNT-MESSAGE-NEW_CODE_SENT', 'ACCOUNT-MESSAGE-CODE_SENT_FAILED'],
    ['confirmPassword', 'ACCOUNT-MESSAGE-PASSWORD_CHANGED', 'ACCOUNT-MESSAGE-PASSWORD_CHANGE_FAILED'],
  ] as const)('%s: toasts on success and failure', async (operation, okKey, failKey) => {
    const { auth, registration, snackBar } = setUp();
    const call = () =>
      operation === 'confirmPassword' ? auth.confirmPassword('bob', 'pw', '123') : auth[operation]('bob', '123');
    expect(await call()).toBe(true);
    expect(snackBar.toast).toHaveBeenCalledWith(okKey);
    const failing = {
      confirmRegistration: 'confirmRegistration',
      requestNewCode: 'resendCode',
      confirmPassword: 'confirmPassword',
    } as const;
    registration[failing[operation]].mockRejectedValue(new Error('odd failure'));
    expect(await call()).toBe(false);
    expect(snackBar.errToast).toHaveBeenCalledWith(failKey, 'odd failure');
  });

  it.each([
    [true, '/login'],
    [false, '/list'],
  ])('logout with forcedLogin %s goes to %s and forgets the user', async (forcedLogin, target) => {
    sessionStorage.setItem(USER_ID_OVERRIDE_KEY, 'other');
    const { auth, login, router } = setUp(forcedLogin);
    login.login.mockResolvedValue(ADMIN);
    await auth.login('ada', 'pw', 'other');
    await auth.logout();
    expect(login.logout).toHaveBeenCalled();
    expect(auth.user()).toBeNull();
    expect(auth.userIdOverriden()).toBe(false);
    expect(localStorage.getItem(USER_STORAGE_KEY)).toBeNull();
    expect(sessionStorage.getItem(USER_ID_OVERRIDE_KEY)).toBeNull();
    expect(router.navigate).toHaveBeenCalledWith([target]);
  });

  it('refreshUser rebuilds the groups and keeps an active override', async () => {
    const { auth, login, cognito } = setUp();
    login.login.mockResolvedValue(ADMIN);
    await auth.login('ada', 'pw', 'other');
    cognito.forceRefreshSession.mockResolvedValue(
      fakeIdentityUser('ada', 'sub-ada', 'ada@example.org', ['admin', 'ravk']),
    );
    await auth.refreshUser();
    expect(auth.user()).toMatchObject({ _id: 'other', ravk: true });
    expect(auth.userIdOverriden()).toBe(true);
    cognito.forceRefreshSession.mockRejectedValue(new Error('forceRefreshSession: New session is not valid'));
    await expect(auth.refreshUser()).rejects.toThrow('forceRefreshSession: New session is not valid');
  });
});

describe('session keep-alive', () => {
  afterEach(() => vi.useRealTimers());

  it('renews every 30 s after a password sign-in until sign-out', async () => {
    vi.useFakeTimers();
    const refresh = vi.fn(async () => undefined);
    const signOut = vi.fn();
    const identityUser = {
      setAuthenticationFlowType: vi.fn(),
      authenticateUser: (_details: unknown, callbacks: { onSuccess: () => void }) => callbacks.onSuccess(),
    };
    TestBed.configureTestingModule({
      providers: [
        {
          provide: CognitoService,
          useValue: { refresh, newUser: () => identityUser, getCurrentUser: () => ({ signOut }) },
        },
      ],
    });
    const service = TestBed.inject(CognitoUserLoginService);
    await vi.advanceTimersByTimeAsync(LOGIN_CHECK_INTERVAL_MS * 2);
    expect(refresh).not.toHaveBeenCalled();
    await service.login('ada', 'pw');
    await vi.advanceTimersByTimeAsync(LOGIN_CHECK_INTERVAL_MS - 1);
    expect(refresh).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(refresh).toHaveBeenCalledTimes(1);
    // A second sign-in restarts the timer instead of adding one.
    await service.login('ada', 'pw');
    await vi.advanceTimersByTimeAsync(LOGIN_CHECK_INTERVAL_MS);
    expect(refresh).toHaveBeenCalledTimes(2);
    await service.logout();
    expect(signOut).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(LOGIN_CHECK_INTERVAL_MS * 3);
    expect(refresh).toHaveBeenCalledTimes(2);
  });

  it("signs out when the identity client's code cannot be loaded, removing its stored session", async () => {
    const forgetStoredSession = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        {
          provide: CognitoService,
          useValue: { getCurrentUser: () => Promise.reject(new Error('chunk failed')), forgetStoredSession },
        },
      ],
    });
    await expect(TestBed.inject(CognitoUserLoginService).logout()).resolves.toBeUndefined();
    expect(forgetStoredSession).toHaveBeenCalledTimes(1);
  });
});
