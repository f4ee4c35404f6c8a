import { TestBed } from '@angular/core/testing';
import { Router, type UrlTree } from '@angular/router';
import { BehaviorSubject } from 'rxjs';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { AuthenticationService, type UserAccount } from '../features/account';
import { AppConfigService } from '../shell';
import { AppStateService, OnlineStateService, TabMasterElectionService } from '../storage';
import { appReadyGuard, forcedLoginGuard, mainTabGuard, notMainTabGuard } from './guards';

const networkError = () =>
  Object.assign(new Error("CognitoService: Can't set the credentials: Error: Network error"), { code: 'NetworkError' });
const storedUser = { _id: 'u1', username: 'ada', groups: ['club'] } as UserAccount;

interface Case {
  name: string;
  main: boolean;
  forcedLogin: boolean;
  forceLoginGroups?: string[];
  groups: string[] | 'none' | 'offline';
  holdsTokens?: boolean;
  /** The answer of the three guards of a protected route, in table order. */
  expected: string | true;
}

const CASES: Case[] = [
  { name: 'main tab, sign-in not forced', main: true, forcedLogin: false, groups: 'none', expected: true },
  { name: 'other tab', main: false, forcedLogin: true, groups: ['club'], expected: '/not-main-tab' },
  {
    name: 'other tab, no session: main-tab answer first',
    main: false,
    forcedLogin: true,
    groups: 'none',
    expected: '/not-main-tab',
  },
  { name: 'no session', main: true, forcedLogin: true, groups: 'none', expected: '/login' },
  { name: 'session, no groups required', main: true, forcedLogin: true, groups: [], expected: true },
  {
    name: 'session in a required group',
    main: true,
    forcedLogin: true,
    forceLoginGroups: ['x', 'club'],
    groups: ['club'],
    expected: true,
  },
  {
    name: 'session outside the required groups',
    main: true,
    forcedLogin: true,
    forceLoginGroups: ['x'],
    groups: ['club'],
    expected: '/login',
  },
  {
    name: 'offline with the stored user tokens',
    main: true,
    forcedLogin: true,
    forceLoginGroups: ['club'],
    groups: 'offline',
    holdsTokens: true,
    expected: true,
  },
  {
    name: 'offline, stored user outside the groups',
    main: true,
    forcedLogin: true,
    forceLoginGroups: ['x'],
    groups: 'offline',
    holdsTokens: true,
    expected: '/login',
  },
  {
    name: 'offline without tokens',
    main: true,
    forcedLogin: true,
    groups: 'offline',
    holdsTokens: false,
    expected: '/login',
  },
];

function setUp(c: Case) {
  const online$ = new BehaviorSubject(false);
  const auth = {
    getUserGroups: vi.fn(async () => {
      if (c.groups === 'none') throw new Error('Not logged in');
      if (c.groups === 'offline') throw networkError();
      return c.groups;
    }),
    initialize: vi.fn(async () => undefined),
    whenReady: Promise.resolve(),
    accountUser: storedUser,
    holdsTokensOfUser: () => c.holdsTokens ?? false,
  };
  TestBed.configureTestingModule({
    providers: [
      { provide: TabMasterElectionService, useValue: { isMainTab: async () => c.main } },
      { provide: AuthenticationService, useValue: auth },
      {
        provide: AppConfigService,
        useValue: { getFeatureFlags: () => ({ forcedLogin: c.forcedLogin, forceLoginGroups: c.forceLoginGroups }) },
      },
      { provide: OnlineStateService, useValue: { isOnline$: online$ } },
    ],
  });
  return { auth, online$ };
}

async function run(guard: typeof mainTabGuard): Promise<string | true> {
  const answer = (await TestBed.runInInjectionContext(() => guard({} as never, {} as never))) as boolean | UrlTree;
  return answer === true ? true : TestBed.inject(Router).serializeUrl(answer as UrlTree);
}

/** The router's rule: the first guard, in order, whose answer is not allow. */
async function protectedRoute(): Promise<string | true> {
  const answers = await Promise.all([mainTabGuard, appReadyGuard, forcedLoginGuard].map(run));
  return answers.find((a) => a !== true) ?? true;
}

beforeEach(() => localStorage.clear());

describe('guards of a protected route', () => {
  it.each(CASES.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    setUp(c);
    expect(await protectedRoute()).toBe(c.expected);
  });

  it('marks the application ready and starts authentication once, also in a tab sent away', async () => {
    const { auth } = setUp(CASES[1]);
    const appState = TestBed.inject(AppStateService);
    expect(await protectedRoute()).toBe('/not-main-tab');
    expect(appState.applicationReady()).toBe(true);
    expect(appState.machineId()).toMatch(/^[A-Za-z0-9_-]{21}$/);
    await protectedRoute();
    expect(auth.initialize).toHaveBeenCalledTimes(1);
  });

  it('keeps the offline answer until the application is online again', async () => {
    const c = CASES[7];
    const { auth, online$ } = setUp(c);
    expect(await run(forcedLoginGuard)).toBe(true);
    expect(await run(forcedLoginGuard)).toBe(true);
    expect(auth.getUserGroups).toHaveBeenCalledTimes(1);
    online$.next(true);
    auth.getUserGroups.mockRejectedValue(new Error('Not logged in'));
    expect(await run(forcedLoginGuard)).toBe('/login');
    expect(auth.getUserGroups).toHaveBeenCalledTimes(2);
  });

  it.each([
    [true, '/'],
    [false, true],
  ] as const)('not-main-tab page in a tab whose main state is %s -> %s', async (main, expected) => {
    setUp({ ...CASES[0], main });
    expect(await run(notMainTabGuard)).toBe(expected);
  });
});
