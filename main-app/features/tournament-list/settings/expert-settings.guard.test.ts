import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router, provideRouter, type ActivatedRouteSnapshot, type RouterStateSnapshot, UrlTree } from '@angular/router';
import { describe, expect, it, vi } from 'vitest';

import { AuthenticationService } from '../../account';
import { expertSettingsGuard } from './expert-settings.guard';

function guard(user: { qvr: boolean } | null, url: string) {
  const initialize = vi.fn(async () => undefined);
  TestBed.configureTestingModule({
    providers: [provideRouter([]), { provide: AuthenticationService, useValue: { user: signal(user), initialize } }],
  });
  const answer = TestBed.runInInjectionContext(() =>
    expertSettingsGuard({} as ActivatedRouteSnapshot, { url } as RouterStateSnapshot),
  ) as Promise<boolean | UrlTree>;
  return { answer, initialize };
}

describe('expert settings guard', () => {
  it('lets a user with the flag qvr in once the session is read', async () => {
    const { answer, initialize } = guard({ qvr: true }, '/zel:t1/settings/expert');
    expect(await answer).toBe(true);
    expect(initialize).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['without the flag', { qvr: false }],
    ['signed out', null],
  ])('sends a user %s to the general settings of the same tournament', async (_what, user) => {
    const { answer } = guard(user, '/zel:t1/settings/expert?x=1');
    const tree = await answer;
    expect(tree).toBeInstanceOf(UrlTree);
    expect(TestBed.inject(Router).serializeUrl(tree as UrlTree)).toBe('/zel:t1/settings/info');
  });
});
