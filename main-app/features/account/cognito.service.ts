import { Injectable, inject } from '@angular/core';
import type { CognitoUser, CognitoUserPool, CognitoUserSession } from 'amazon-cognito-identity-js';

import { AppLogger } from '@zel/engine';

import { AppConfigService } from '../../shell/providers';
import { LOCAL_STORAGE } from '../../storage';

/** A valid session and the identity user it belongs to. */
export interface IdentitySession {
  session: CognitoUserSession;
  user: CognitoUser;
}

/** The payload of a JWT (its second dot-separated part, base64url JSON); null when undecodable. */
export function decodeJwtPayload(token: string): Record<string, unknown> | null {
  const part = token.split('.')[1];
  if (!part) return null;
  try {
    const base64 = part.replace(/-/g, '+').replace(/_/g, '/');
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
    const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
    const value: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The claim "cognito:groups" of an id token; empty when absent or undecodable. */
export function groupsOfIdToken(token: string): string[] {
  const groups = decodeJwtPayload(token)?.['cognito:groups'];
  return Array.isArray(groups) ? groups.filter((g): g is string => typeof g === 'string') : [];
}

/**
 * The user pool of the identity service and the session of its last signed-in user. The identity
 * client's code loads on first use (it stays out of the first download); whether it holds a user
 * and its tokens is read from the client's stored keys without it.
 */
@Injectable({ providedIn: 'root' })
export class CognitoService {
  private readonly log = AppLogger.get('CognitoService');
  private readonly config = inject(AppConfigService);
  private readonly storage = inject(LOCAL_STORAGE);
  private pool: Promise<CognitoUserPool> | undefined;

  constructor() {
    // The start checks a kept user's session: its code starts loading with the application.
    if (this.currentUsername()) this.getUserPool().catch(() => undefined);
  }

  getUserPool(): Promise<CognitoUserPool> {
    const pool = (this.pool ??= import('amazon-cognito-identity-js').then(({ CognitoUserPool }) => {
      const auth = this.config.getAwsConfig().Auth;
      return new CognitoUserPool({
        UserPoolId: auth.userPoolId,
        ClientId: auth.clientId,
        ...(auth.endpoint ? { endpoint: auth.endpoint } : {}),
      });
    }));
    // A client that could not be loaded is loaded again by the next call.
    pool.catch(() => {
      if (this.pool === pool) this.pool = undefined;
    });
    return pool;
  }

  /** The sign-in flow of the deployment (SRP unless it names another). */
  getAuthenticationFlowType(): 'USER_SRP_AUTH' | 'USER_PASSWORD_AUTH' {
    return this.config.getAwsConfig().Auth.authenticationFlowType ?? 'USER_SRP_AUTH';
  }

  /** A fresh identity user object of the pool for `username`. */
  async newUser(username: string): Promise<CognitoUser> {
    const [pool, { CognitoUser }] = await Promise.all([this.getUserPool(), import('amazon-cognito-identity-js')]);
    const user = new CognitoUser({ Username: username, Pool: pool });
    user.setAuthenticationFlowType(this.getAuthenticationFlowType());
    return user;
  }

  /** The identity client's stored key of the pool's client (the client's own naming). */
  private storedKey(name: string): string {
    return `CognitoIdentityServiceProvider.${this.config.getAwsConfig().Auth.clientId}.${name}`;
  }

  /** The user name the identity client keeps as its current user; null for none. */
  currentUsername(): string | null {
    return this.storage.getItem(this.storedKey('LastAuthUser')) || null;
  }

  /** Whether the identity client keeps tokens (valid or expired) of `username` as its current user. */
  holdsTokensOf(username: string): boolean {
    if (this.currentUsername() !== username) return false;
    return !!this.storage.getItem(this.storedKey(`${username}.refreshToken`));
  }

  /**
   * Removes what the identity client keeps of its current user (its tokens and the name), as its
   * own sign-out does, without its code: for a sign-out while that code cannot be loaded.
   */
  forgetStoredSession(): void {
    const username = this.currentUsername();
    if (!username) return;
    for (const name of ['idToken', 'accessToken', 'refreshToken', 'clockDrift', 'userData'])
      this.storage.removeItem(this.storedKey(`${username}.${name}`));
    this.storage.removeItem(this.storedKey('LastAuthUser'));
  }

  async getCurrentUser(): Promise<CognitoUser | null> {
    if (!this.currentUsername()) return null;
    return (await this.getUserPool()).getCurrentUser();
  }

  async getSession(): Promise<IdentitySession> {
    const user = await this.getCurrentUser();
    if (!user) {
      this.log.warn('getSession: Not logged in');
      throw new Error('Not logged in');
    }
    return new Promise((resolve, reject) => {
      user.getSession((err: Error | null, session: CognitoUserSession | null) => {
        if (err) {
          this.log.warn("CognitoService: Can't set the credentials:", err.name, err.message);
          const error = new Error("CognitoService: Can't set the credentials: " + err) as Error & { code?: string };
          // Keep the identity client's error name: callers tell an unreachable service apart.
          error.code = (err as Error & { code?: string }).code ?? err.name;
          reject(error);
          return;
        }
        if (!session || !session.isValid()) {
          this.log.warn('getSession: Not logged in');
          reject(new Error('Not logged in'));
          return;
        }
        resolve({ session, user });
      });
    });
  }

  async getAccessToken(): Promise<string> {
    this.log.debug('getAccessToken()');
    return (await this.getSession()).session.getAccessToken().getJwtToken();
  }

  async getIdToken(): Promise<string> {
    this.log.debug('getIdToken()');
    return (await this.getSession()).session.getIdToken().getJwtToken();
  }

  async getUserGroups(): Promise<string[]> {
    return groupsOfIdToken(await this.getIdToken());
  }

  async refresh(): Promise<void> {
    this.log.info('refresh()');
    if (!this.currentUsername()) {
      this.log.warn("CognitoService: Can't refresh. There is no user");
      return;
    }
    try {
      await this.getSession();
      console.debug('CognitoService: refreshed successfully');
    } catch (error) {
      if ((error as Error).message === 'Not logged in') {
        this.log.warn('CognitoService: refreshed but session is still not valid');
        return;
      }
      throw error;
    }
  }

  async forceRefreshSession(): Promise<CognitoUser> {
    this.log.info('forceRefreshSession()');
    const { session, user } = await this.getSession();
    return new Promise((resolve, reject) => {
      user.refreshSession(session.getRefreshToken(), (err: Error | null, fresh: CognitoUserSession | null) => {
        if (err) {
          this.log.warn('forceRefreshSession: Failed to refresh session', err.name);
          reject(err);
          return;
        }
        if (!fresh || !fresh.isValid()) {
          reject(new Error('forceRefreshSession: New session is not valid'));
          return;
        }
        this.log.info('forceRefreshSession: Session refreshed successfully');
        resolve(user);
      });
    });
  }
}
