import { Injectable, inject, signal } from '@angular/core';
import { Router } from '@angular/router';
import type { CognitoUser, CognitoUserAttribute } from 'amazon-cognito-identity-js';
import { BehaviorSubject, type Observable } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { AppConfigService } from '../../shell/providers';
import { LOCAL_STORAGE } from '../../storage';
import { SnackBarService } from '../../ui-kit/providers';
import { cognitoErrorKey, identityErrorName } from './cognito-error-key';
import { CognitoUserLoginService } from './cognito-user-login.service';
import { CognitoUserRegistrationService } from './cognito-user-registration.service';
import { CognitoService, groupsOfIdToken } from './cognito.service';
import {
  USER_ID_OVERRIDE_KEY,
  USER_STORAGE_KEY,
  buildUserAccount,
  parseStoredUser,
  serializeUser,
  type UserAccount,
} from './user-account';

/** Which step the sign-in pages show. */
export type LoginViewState = 'login' | 'signup' | 'verify' | 'forgot' | 'confirm' | 'newPassword';

export const LOGIN_VIEW_STATES: readonly LoginViewState[] = [
  'signup',
  'login',
  'verify',
  'forgot',
  'confirm',
  'newPassword',
];

/** Opens the sign-in dialog; bound by the sign-in pages. Resolves with true after a sign-in. */
export abstract class LoginModalOpener {
  abstract open(): Promise<boolean>;
}

function tabStorage(): Storage | null {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

/** The session of this application: the signed-in user, the sign-in flows and their view state. */
@Injectable({ providedIn: 'root' })
export class AuthenticationService {
  private readonly log = AppLogger.get('AuthenticationService');
  private readonly cognito = inject(CognitoService);
  private readonly loginService = inject(CognitoUserLoginService);
  private readonly registration = inject(CognitoUserRegistrationService);
  private readonly snackBar = inject(SnackBarService);
  private readonly router = inject(Router);
  private readonly config = inject(AppConfigService);
  private readonly storage = inject(LOCAL_STORAGE);
  private readonly modalOpener = inject(LoginModalOpener, { optional: true });

  private readonly userSubject = new BehaviorSubject<UserAccount | null>(null);
  /** The signed-in user as the identity service knows it (its own id, before any override). */
  private ownUser: UserAccount | null = null;

  readonly user = signal<UserAccount | null>(null);
  readonly user$: Observable<UserAccount | null> = this.userSubject.asObservable();
  readonly viewState = signal<LoginViewState>('login');
  readonly pendingUsername = signal('');
  readonly loading = signal(false);
  readonly ready = signal(false);
  readonly userIdOverriden = signal(false);

  private resolveReady!: () => void;
  readonly whenReady: Promise<void> = new Promise((resolve) => (this.resolveReady = resolve));
  private initializing: Promise<void> | undefined;

  /** Restores the session once; later calls give the same promise. */
  initialize(): Promise<void> {
    this.initializing ??= this.restoreSession();
    return this.initializing;
  }

  private async restoreSession(): Promise<void> {
    try {
      let user = parseStoredUser(this.storage.getItem(USER_STORAGE_KEY));
      try {
        user = await this.buildUser(await this.loginService.isAuthenticated());
      } catch {
        this.log.debug('Not logged in..');
      }
      this.setUser(user, true);
    } catch (error) {
      this.log.error('initialize failed', errorMessage(error));
    } finally {
      this.ready.set(true);
      this.resolveReady();
    }
  }

  /** The access token of the current session; fails when there is no valid session. */
  getAccessToken(): Promise<string> {
    return this.cognito.getAccessToken();
  }

  /** The groups of the current session's id token. */
  getUserGroups(): Promise<string[]> {
    return this.cognito.getUserGroups();
  }

  /** Whether the identity client holds tokens of the signed-in user (valid or not). */
  holdsTokensOfUser(user: UserAccount | null): boolean {
    return !!user && !!user.username && this.cognito.holdsTokensOf(user.username);
  }

  async login(username: string, password: string, userIdOverride?: string): Promise<boolean> {
    this.loading.set(true);
    try {
      const identityUser = await this.loginService.login(username, password);
      const user = await this.buildUser(identityUser);
      const sessionStore = tabStorage();
      const override = userIdOverride?.trim();
      if (user.admin && override) sessionStore?.setItem(USER_ID_OVERRIDE_KEY, override);
      else sessionStore?.removeItem(USER_ID_OVERRIDE_KEY);
      this.setUser(user, true);
      return true;
    } catch (error) {
      switch (identityErrorName(error)) {
        case 'UserNotConfirmedException':
          this.pendingUsername.set(username);
          this.viewState.set('verify');
          break;
        case 'NewPasswordRequiredException':
          this.pendingUsername.set(username);
          this.viewState.set('newPassword');
          break;
        case 'PasswordResetRequiredException':
          this.loading.set(false);
          await this.forgotPassword(username);
          break;
        default:
          this.showError('ACCOUNT-MESSAGE-LOGIN_FAILED', error);
      }
      return false;
    } finally {
      this.loading.set(false);
    }
  }

  async sendForcedPassword(username: string, oldPassword: string, newPassword: string): Promise<boolean> {
    return this.withLoading(async () => {
      try {
        const user = await this.buildUser(
          await this.loginService.doForcedPasswordChange(username, oldPassword, newPassword),
        );
        tabStorage()?.removeItem(USER_ID_OVERRIDE_KEY);
        this.setUser(user, false);
        this.snackBar.toast('ACCOUNT-MESSAGE-PASSWORD_CHANGED');
        return true;
      } catch (error) {
        this.showError('ACCOUNT-MESSAGE-PASSWORD_CHANGE_FAILED', error);
        return false;
      }
    });
  }

  async signup(username: string, email: string, password: string): Promise<boolean> {
    return this.withLoading(async () => {
      try {
        await this.registration.registerUser(username, email, password);
        this.pendingUsername.set(username);
        this.viewState.set('verify');
        return true;
      } catch (error) {
        this.showError('ACCOUNT-MESSAGE-REGISTRATION_FAILED', error);
        return false;
      }
    });
  }

  async confirmRegistration(username: string, code: string): Promise<boolean> {
    return this.withLoading(async () => {
      try {
        await this.registration.confirmRegistration(username, code);
        this.snackBar.toast('ACCOUNT-MESSAGE-ACCOUNT_VERIFIED');
        return true;
      } catch (error) {
        this.showError('ACCOUNT-MESSAGE-CODE_VERIFICATION_FAILED', error);
        return false;
      }
    });
  }

  async requestNewCode(username: string): Promise<boolean> {
    return this.withLoading(async () => {
      try {
        await this.registration.resendCode(username);
        this.snackBar.toast('ACCOUNT-MESSAGE-NEW_CODE_SENT');
        return true;
      } catch (error) {
        this.showError('ACCOUNT-MESSAGE-CODE_SENT_FAILED', error);
        return false;
      }
    });
  }

  /** Requests a reset code; an unknown user name is answered like a known one. */
  async forgotPassword(username: string): Promise<boolean> {
    return this.withLoading(async () => {
      try {
        await this.registration.forgotPassword(username);
      } catch (error) {
        if (identityErrorName(error) !== 'UserNotFoundException') {
          this.showError('ACCOUNT-MESSAGE-CODE_SENT_FAILED', error);
          return false;
        }
      }
      this.pendingUsername.set(username);
      this.viewState.set('confirm');
      this.snackBar.toast('ACCOUNT-MESSAGE-NEW_CODE_SENT');
      return true;
    });
  }

  async confirmPassword(username: string, password: string, code: string): Promise<boolean> {
    return this.withLoading(async () => {
      try {
        await this.registration.confirmPassword(username, code, password);
        this.snackBar.toast('ACCOUNT-MESSAGE-PASSWORD_CHANGED');
        return true;
      } catch (error) {
        this.showError('ACCOUNT-MESSAGE-PASSWORD_CHANGE_FAILED', error);
        return false;
      }
    });
  }

  async changePassword(oldPassword: string, newPassword: string): Promise<boolean> {
    try {
      await this.loginService.changePassword(oldPassword, newPassword);
      this.snackBar.toast('ACCOUNT-MESSAGE-PASSWORD_CHANGED');
      return true;
    } catch (error) {
      this.showError('ACCOUNT-MESSAGE-PASSWORD_CHANGE_FAILED', error);
      return false;
    }
  }

  /** Renews the session now and rebuilds the user, so changed group memberships take effect. */
  async refreshUser(): Promise<void> {
    const overriding = this.userIdOverriden();
    const user = await this.buildUser(await this.cognito.forceRefreshSession());
    this.setUser(user, overriding);
  }

  async logout(): Promise<void> {
    await this.loginService.logout();
    tabStorage()?.removeItem(USER_ID_OVERRIDE_KEY);
    this.setUser(null, false);
    await this.router.navigate([this.config.getFeatureFlags().forcedLogin ? '/login' : '/list']);
  }

  changeViewState(state: LoginViewState): void {
    this.viewState.set(state);
  }

  resetLoginFlow(): void {
    this.viewState.set('login');
    this.pendingUsername.set('');
  }

  /** Opens the sign-in dialog; resolves with true after a sign-in. */
  openLoginModal(): Promise<boolean> {
    if (!this.modalOpener) {
      this.log.warn('No sign-in dialog bound');
      return Promise.resolve(false);
    }
    return this.modalOpener.open();
  }

  /**
   * Sets the user. With `applyOverride`, an administrator acts for the id stored in this tab's
   * session storage; anyone else's stored override is removed.
   */
  private setUser(user: UserAccount | null, applyOverride: boolean): void {
    this.ownUser = user;
    let effective = user;
    let overriden = false;
    const sessionStore = tabStorage();
    const overrideId = sessionStore?.getItem(USER_ID_OVERRIDE_KEY);
    if (user && overrideId) {
      if (!user.admin) sessionStore?.removeItem(USER_ID_OVERRIDE_KEY);
      else if (applyOverride) {
        effective = { ...user, _id: overrideId };
        overriden = true;
      }
    }
    this.userIdOverriden.set(overriden);
    this.user.set(effective);
    this.userSubject.next(effective);
    if (user) {
      // The stored record keeps the account's own id: the override belongs to this tab only.
      this.storage.setItem(USER_STORAGE_KEY, serializeUser(user));
      this.log.info('Logged in as', { _id: effective!._id, username: user.username, groups: user.groups });
    } else {
      this.storage.removeItem(USER_STORAGE_KEY);
    }
  }

  /** The signed-in account without an override. */
  get accountUser(): UserAccount | null {
    return this.ownUser;
  }

  private async buildUser(identityUser: CognitoUser): Promise<UserAccount> {
    const attributes = await new Promise<CognitoUserAttribute[]>((resolve, reject) =>
      identityUser.getUserAttributes((err, result) => (err ? reject(err) : resolve(result ?? []))),
    );
    const attribute = (name: string) => attributes.find((a) => a.getName() === name)?.getValue() ?? '';
    const idToken = identityUser.getSignInUserSession()?.getIdToken().getJwtToken() ?? '';
    return buildUserAccount(identityUser.getUsername(), attribute('sub'), attribute('email'), groupsOfIdToken(idToken));
  }

  private showError(fallbackKey: string, error: unknown): void {
    const key = cognitoErrorKey(error);
    if (key) this.snackBar.errToast(key);
    else this.snackBar.errToast(fallbackKey, errorMessage(error));
  }

  private async withLoading<T>(work: () => Promise<T>): Promise<T> {
    this.loading.set(true);
    try {
      return await work();
    } finally {
      this.loading.set(false);
    }
  }
}
