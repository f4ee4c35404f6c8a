import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { MotamaService } from './motama.service';

@Component({ template: '' })
class Blank {}

function setUp(host: string | null) {
  TestBed.configureTestingModule({
    providers: [
      provideRouter([
        { path: '', component: Blank },
        { path: 'list', component: Blank },
        { path: 'login', component: Blank },
        { path: 'guarded', component: Blank, canActivate: [() => TestBed.inject(Router).parseUrl('/login')] },
        { path: ':tournamentId', children: [{ path: 'active', component: Blank }] },
      ]),
    ],
  });
  const service = TestBed.inject(MotamaService);
  service.settings = { host, siteId: '5' };
  return { service, router: TestBed.inject(Router) };
}

const origin = () => `${location.protocol}//${location.host}`;
const urls = () => (window._paq ?? []).filter((c) => c[0] === 'setCustomUrl' || c[0] === 'setDocumentTitle');

beforeEach(() => {
  delete window._paq;
  document.head.querySelectorAll('script').forEach((s) => s.remove());
});
afterEach(() => {
  delete (window as { __ZEL_DESKTOP__?: unknown }).__ZEL_DESKTOP__;
});

describe('MotamaService', () => {
  it('queues the set-up in order and loads the tag manager from the deployment host', () => {
    const { service } = setUp('https://stats.example.org');
    service.initMain('html', 'de', 'table_soccer', '3.0.0');
    expect(window._paq).toEqual([
      ['disableCookies'],
      ['disableAlwaysUseSendBeacon'],
      ['enableLinkTracking'],
      ['setSiteId', '5'],
      ['setTrackerUrl', 'https://stats.example.org/mtm.html'],
    ]);
    const scripts = Array.from(document.head.querySelectorAll('script'));
    expect(scripts.map((s) => [s.src, s.type, s.async])).toEqual([
      ['https://stats.example.org/mtm.js', 'text/javascript', true],
    ]);
  });

  it.each([
    ['no host named', null, false],
    ['inside the desktop host', 'https://stats.example.org', true],
  ])('loads no remote script: %s', (_label, host, desktop) => {
    if (desktop)
      Object.defineProperty(window, '__ZEL_DESKTOP__', { value: { sport: 'x', updates: false }, configurable: true });
    const { service } = setUp(host);
    service.initMain('html', 'en', 'x', '3.0.0');
    expect(document.head.querySelectorAll('script').length).toBe(0);
    expect(window._paq?.[0]).toEqual(['disableCookies']);
  });

  it('reports route patterns, never ids or titles, and a redirected navigation twice', async () => {
    const { service, router } = setUp(null);
    service.initMain('html', 'de', 'petanque', '3.0.0');
    window._paq!.length = 0;
    document.title = 'Summer Cup 2026';
    await router.navigateByUrl('/zel:abcdefghijklm/active');
    expect(window._paq).toEqual([
      ['setCustomDimension', 1, 'html'],
      ['setCustomDimension', 2, 'de'],
      ['setCustomDimension', 3, 'petanque'],
      ['setCustomDimension', 4, '3.0.0'],
      ['setCustomUrl', `${origin()}/:tournamentId/active`],
      ['setDocumentTitle', '/:tournamentId/active'],
      ['trackPageView'],
    ]);
    window._paq!.length = 0;
    await router.navigateByUrl('/guarded');
    expect(urls()).toEqual([
      ['setCustomUrl', `${origin()}/guarded`],
      ['setDocumentTitle', '/guarded'],
      ['setCustomUrl', `${origin()}/login`],
      ['setDocumentTitle', '/login'],
    ]);
    window._paq!.length = 0;
    await router.navigateByUrl('/');
    expect(urls()).toEqual([
      ['setCustomUrl', location.href],
      ['setDocumentTitle', '/'],
    ]);
    service.destroy();
    window._paq!.length = 0;
    await router.navigateByUrl('/list');
    expect(window._paq).toEqual([]);
  });

  it('queues events', () => {
    const { service } = setUp(null);
    service.trackEvent('Action', 'CreateNewTournamentAction', 'x');
    expect(window._paq).toEqual([['trackEvent', 'Action', 'CreateNewTournamentAction', 'x']]);
  });
});
