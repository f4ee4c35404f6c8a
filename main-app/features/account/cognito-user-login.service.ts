import { Injectable, OnDestroy, inject } from '@angular/core';
import type { CognitoUser, CognitoUserSession } from 'amazon-cognito-identity-js';

import { AppLogger } from '@zel/engine';

import { CognitoService } from './cognito.service';

/** Interval of the session keep-alive after a password sign-in. */
export const LOGIN_CHECK_INTERVAL_MS = 30000;

function namedError(name: string, message: string): Error {
  const error = new Error(message) as Error & { code?: string };
  error.name = name;
  error.code = name;
  return error;
}

/** Signing in and out with a password, and the session keep-alive. */
@Injectable({ providedIn: 'root' })
export class CognitoUserLoginService implements OnDestroy {
  private readonly log = AppLogger.get('CognitoUserLoginService');
  private readonly cognito = inject(CognitoService);
  private loginChecker: ReturnType<typeof setInterval> | undefined;

  async login(username: string, password: string): Promise<CognitoUser> {
    this.log.info('login(' + username + ')');
    const [user, { AuthenticationDetails }] = await Promise.all([
      this.cognito.newUser(username),
      import('amazon-cognito-identity-js'),
    ]);
    const details = new AuthenticationDetails({ Username: username, Password: password });
    return new Promise((resolve, reject) => {
      user.authenticateUser(details, {
        onSuccess: () => {
          this.startLoginChecker();
          resolve(user);
        },
        onFailure: (err: Error) => {
          this.log.warn('Authentication failed', err?.name);
          reject(err);
        },
        customChallenge: () => {
          this.log.warn('Custom challenge request received');
          reject(namedError('CustomChallengeRequiredException', 'Custom challenge request received'));
        },
        newPasswordRequired: () => {
          this.log.warn('New password challenge received');
          reject(namedError('NewPasswordRequiredException', 'New password challenge received'));
        },
      });
    });
  }

  async doForcedPasswordChange(username: string, oldPassword: string, newPassword: string): Promise<CognitoUser> {
    this.log.info('doForcedPasswordChange(' + username + ')');
    const [user, { AuthenticationDetails }] = await Promise.all([
      this.cognito.newUser(username),
      import('amazon-cognito-identity-js'),
    ]);
    const details = new AuthenticationDetails({ Username: username, Password: oldPassword });
    return new Promise((resolve, reject) => {
      const finish = {
        onSuccess: () => {
          this.startLoginChecker();
          resolve(user);
        },
        onFailure: (err: Error) => {
          this.log.warn('Forced password change failed', err?.name);
          reject(err);
        },
      };
      user.authenticateUser(details, {
        ...finish,
        customChallenge: () =>
          reject(namedError('CustomChallengeRequiredException', 'Custom challenge request received')),
        newPasswordRequired: (_userAttributes: unknown, requiredAttributes: unknown) => {
          // Answer with the new password and every attribute the challenge requires; the ones
          // the user already has are sent back unchanged, read-only ones are left out.
          const attributes: Record<string, string> = {};
          const current = (_userAttributes ?? {}) as Record<string, unknown>;
          for (const name of Array.isArray(requiredAttributes) ? (requiredAttributes as string[]) : []) {
            const value = current[name] ?? current[name.replace(/^userAttributes\./, '')];
            if (typeof value === 'string') attributes[name.replace(/^userAttributes\./, '')] = value;
          }
          user.completeNewPasswordChallenge(newPassword, attributes, finish);
        },
      });
    });
  }

  async logout(): Promise<void> {
    this.stopLoginChecker();
    let user: CognitoUser | null;
    try {
      user = await this.cognito.getCurrentUser();
    } catch (error) {
      // the identity client's code could not be loaded: its stored session goes all the same
      this.log.warn('logout - identity client not loaded, its stored session removed:', String(error));
      this.cognito.forgetStoredSession();
      return;
    }
    if (user) {
      user.signOut();
      this.log.info('logout - Success');
    } else {
      this.log.info('logout - No user found');
    }
  }

  async isAuthenticated(): Promise<CognitoUser> {
    return (await this.cognito.getSession()).user;
  }

  async changePassword(oldPassword: string, newPassword: string): Promise<void> {
    const { user } = await this.cognito.getSession();
    await new Promise<void>((resolve, reject) => {
      user.changePassword(oldPassword, newPassword, (err?: Error) => (err ? reject(err) : resolve()));
    });
  }

  /** Renews the session every 30 s; any running keep-alive is stopped first. */
  startLoginChecker(): void {
    this.stopLoginChecker();
    this.loginChecker = setInterval(() => {
      this.cognito
        .refresh()
        .catch((error: unknown) => this.log.error('Failed to refresh session', (error as Error)?.name));
    }, LOGIN_CHECK_INTERVAL_MS);
  }

  stopLoginChecker(): void {
    if (this.loginChecker !== undefined) clearInterval(this.loginChecker);
    this.loginChecker = undefined;
  }

  get loginCheckerRunning(): boolean {
    return this.loginChecker !== undefined;
  }

  ngOnDestroy(): void {
    this.stopLoginChecker();
  }
}

export type { CognitoUserSession };
