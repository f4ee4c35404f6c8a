import { Injectable, OnDestroy, inject } from '@angular/core';
import { Router, RoutesRecognized, type ActivatedRouteSnapshot } from '@angular/router';
import { filter, type Subscription } from 'rxjs';

import { DEPLOYMENT } from '../config/deployment';
import { isDesktop } from '../desktop/desktop';

type Command = unknown[];

declare global {
  interface Window {
    _paq?: Command[];
  }
}

/** Analytics settings of the deployment; no host: the tag manager is never loaded. */
export interface AnalyticsSettings {
  host: string | null;
  siteId: string;
}

/** "/" and the pattern of every level of the recognised route tree that has one; empty when none has. */
export function routePattern(root: ActivatedRouteSnapshot): string {
  let pattern = '';
  for (let level: ActivatedRouteSnapshot | null = root; level; level = level.firstChild) {
    const path = level.routeConfig?.path;
    if (path) pattern += '/' + path;
  }
  return pattern;
}

/**
 * Page views and events through the analytics tag manager's command queue. Addresses and titles
 * are reported as route patterns, so ids and names never leave the page; no cookies.
 */
@Injectable({ providedIn: 'root' })
export class MotamaService implements OnDestroy {
  private readonly router = inject(Router);
  private subscription: Subscription | undefined;
  settings: AnalyticsSettings = { host: DEPLOYMENT.analyticsHost, siteId: DEPLOYMENT.analyticsSiteId };

  private get queue(): Command[] {
    window._paq ??= [];
    return window._paq;
  }

  initMain(platform: string, language: string, configId: string, version: string): void {
    const { host, siteId } = this.settings;
    const queue = this.queue;
    queue.push(['disableCookies']);
    queue.push(['disableAlwaysUseSendBeacon']);
    queue.push(['enableLinkTracking']);
    queue.push(['setSiteId', siteId]);
    queue.push(['setTrackerUrl', `${host ?? ''}/mtm.html`]);
    // Remote code is loaded only where the deployment names a host, and never beside the host's
    // commands and identity tokens in the desktop window.
    if (host && !isDesktop()) {
      const script = document.createElement('script');
      script.type = 'text/javascript';
      script.async = true;
      script.src = `${host}/mtm.js`;
      document.head.appendChild(script);
    }
    this.subscription?.unsubscribe();
    this.subscription = this.router.events
      .pipe(filter((e): e is RoutesRecognized => e instanceof RoutesRecognized))
      .subscribe((event) => {
        const pattern = routePattern(event.state.root);
        const url = pattern ? `${location.protocol}//${location.host}${pattern}` : location.href;
        this.queue.push(['setCustomDimension', 1, platform]);
        this.queue.push(['setCustomDimension', 2, language]);
        this.queue.push(['setCustomDimension', 3, configId]);
        this.queue.push(['setCustomDimension', 4, version]);
        this.queue.push(['setCustomUrl', url]);
        this.queue.push(['setDocumentTitle', pattern || '/']);
        this.queue.push(['trackPageView']);
      });
  }

  trackEvent(category: string, action: string, name?: string): void {
    this.queue.push(['trackEvent', category, action, name]);
  }

  destroy(): void {
    this.subscription?.unsubscribe();
    this.subscription = undefined;
  }

  ngOnDestroy(): void {
    this.destroy();
  }
}
