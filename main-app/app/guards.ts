// The guards of the root routes.
import { Injectable, inject } from '@angular/core';
import { Router, type CanActivateFn } from '@angular/router';

import { AppLogger } from '@zel/engine';

import { AuthenticationService, CognitoService, identityErrorName } from '../features/account/providers';
import { AppConfigService } from '../shell/providers';
import { AppStateService, OnlineStateService, TabMasterElectionService } from '../storage';
import { timedBootStep } from './boot-marks';

/** Only the elected main tab passes; any other tab goes to the not-main-tab page. */
export const mainTabGuard: CanActivateFn = async () => {
  const router = inject(Router);
  const election = inject(TabMasterElectionService);
  return (await timedBootStep('election', () => election.isMainTab())) ? true : router.parseUrl('/not-main-tab');
};

/** The opposite of `mainTabGuard`: the main tab is sent to "/". */
export const notMainTabGuard: CanActivateFn = async () => {
  const router = inject(Router);
  return (await inject(TabMasterElectionService).isMainTab()) ? router.parseUrl('/') : true;
};

/** The account pages: only while the identity service has a current user (no session check), else "/". */
export const LoggedInGuard: CanActivateFn = () =>
  inject(CognitoService).currentUsername() ? true : inject(Router).parseUrl('/');

/** On the first protected navigation: marks the application ready and starts authentication. */
export const appReadyGuard: CanActivateFn = () => {
  const log = AppLogger.get('appReadyGuard');
  log.debug('Checking if application is ready');
  const appState = inject(AppStateService);
  if (!appState.applicationReady()) {
    appState.markApplicationReady();
    const auth = inject(AuthenticationService);
    auth.initialize().catch((error: unknown) => log.error('Error initializing authentication', error));
  }
  return true;
};

/**
 * The groups the sign-in check decides on while the identity service is unreachable: the stored
 * user's, kept until the application is online again (each failing call costs the identity
 * client's retries).
 */
@Injectable({ providedIn: 'root' })
export class OfflineSessionGroups {
  private groups: string[] | undefined;

  constructor() {
    inject(OnlineStateService).isOnline$.subscribe((online) => {
      if (online) this.groups = undefined;
    });
  }

  get(): string[] | undefined {
    return this.groups;
  }

  set(groups: string[] | undefined): void {
    this.groups = groups;
  }
}

/** With `forcedLogin`, only a session (in one of `forceLoginGroups`, where named) passes. */
export const forcedLoginGuard: CanActivateFn = async () => {
  const flags = inject(AppConfigService).getFeatureFlags();
  if (!flags.forcedLogin) return true;
  const router = inject(Router);
  const auth = inject(AuthenticationService);
  const offline = inject(OfflineSessionGroups);
  const groups = offline.get() ?? (await timedBootStep('sign-in-check', () => sessionGroups(auth, offline)));
  if (!groups) return router.parseUrl('/login');
  const required = flags.forceLoginGroups;
  if (!required?.length) return true;
  return groups.some((group) => required.includes(group)) ? true : router.parseUrl('/login');
};

async function sessionGroups(
  auth: AuthenticationService,
  offline: OfflineSessionGroups,
): Promise<string[] | undefined> {
  try {
    const groups = await auth.getUserGroups();
    offline.set(undefined);
    return groups;
  } catch (error) {
    if (!isUnreachable(error)) return undefined;
    // The identity service cannot be reached: a user signed in on this machine whose tokens the
    // identity client still holds keeps working on the stored groups.
    await auth.whenReady;
    const user = auth.accountUser;
    if (!user || !auth.holdsTokensOfUser(user)) return undefined;
    offline.set(user.groups);
    return user.groups;
  }
}

function isUnreachable(error: unknown): boolean {
  return identityErrorName(error) === 'NetworkError' || (error as { code?: string } | null)?.code === 'NetworkError';
}
