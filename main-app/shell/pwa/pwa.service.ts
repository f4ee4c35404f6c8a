import { DestroyRef, ErrorHandler, Injectable, InjectionToken, computed, inject, signal } from '@angular/core';
import { SwUpdate, type VersionEvent } from '@angular/service-worker';
import type { Subscription } from 'rxjs';

import { AppLogger } from '@zel/engine';

import { isDesktop } from '../desktop/desktop';
import { findDesktopUpdate, type DesktopUpdate } from '../desktop/desktop-update';
import { updateSplashScreen } from './splash';

export type UpdateStatus = 'idle' | 'downloading' | 'ready' | 'failed';

/** How often the desktop host is asked for a newer release. */
export const DESKTOP_UPDATE_INTERVAL_MS = 30 * 60 * 1000;
/** How often the browser's offline cache looks for a newer build; the first look after one interval. */
export const BROWSER_UPDATE_INTERVAL_MS = 3 * 60 * 1000;

/** What the update service needs from its surroundings; tests replace it. */
export interface PwaEnvironment {
  isDesktop(): boolean;
  findDesktopUpdate(): Promise<DesktopUpdate | undefined>;
  reload(): void;
  /** Whether a service worker controls this page already (a first visit has none). */
  controlled(): boolean;
  /** Runs `then` once a service worker takes control of this page. */
  whenControlled(then: () => void): void;
  /** The same-origin paths of what the page has fetched so far. */
  fetchedPaths(): string[];
  /** Fetches a path again (through the service worker, once it controls the page); failures are ignored. */
  refetch(path: string): void;
}

/**
 * The data the offline cache keeps only when they pass through its worker: the configurations
 * and translations, and the fonts and pictures it fetches on demand. The first visit loads them
 * before the worker registers.
 */
const OFFLINE_DATA = /^\/(shared-assets|i18n|media)\//;

export const PWA_ENVIRONMENT = new InjectionToken<PwaEnvironment>('PWA_ENVIRONMENT', {
  providedIn: 'root',
  factory: () => ({
    isDesktop,
    findDesktopUpdate,
    reload: () => document.location.reload(),
    controlled: () => typeof navigator !== 'undefined' && !!navigator.serviceWorker?.controller,
    whenControlled: (then) =>
      navigator.serviceWorker?.addEventListener('controllerchange', () => then(), { once: true }),
    fetchedPaths: () =>
      performance
        .getEntriesByType('resource')
        .map((entry) => new URL(entry.name, location.href))
        .filter((url) => url.origin === location.origin)
        .map((url) => url.pathname + url.search),
    refetch: (path) => void fetch(path).catch(() => undefined),
  }),
});

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Keeps the application current: in the desktop host through the host's updater, in a browser
 * through the offline cache. Holds the update state the banner shows.
 */
@Injectable({ providedIn: 'root' })
export class PwaService {
  private readonly log = AppLogger.get('PwaService');
  private readonly env = inject(PWA_ENVIRONMENT);
  private readonly swUpdate = inject(SwUpdate, { optional: true });
  private readonly errorHandler = inject(ErrorHandler);
  private readonly status = signal<UpdateStatus>('idle');
  private readonly timers: ReturnType<typeof setInterval>[] = [];
  private versionSubscription: Subscription | undefined;
  private desktopUpdate: DesktopUpdate | undefined;

  readonly desktop = this.env.isDesktop();
  readonly updateStatus = this.status.asReadonly();
  readonly updateAvailable = computed(() => this.status() === 'ready' || this.status() === 'failed');
  readonly updateDownloading = computed(() => this.status() === 'downloading');

  constructor() {
    if (this.desktop) {
      this.scheduleDesktopUpdateChecks();
    } else {
      this.listenForUpdates();
      this.scheduleUpdateChecks();
      this.cacheFirstVisitData();
    }
    inject(DestroyRef).onDestroy(() => {
      this.timers.forEach((timer) => clearInterval(timer));
      this.versionSubscription?.unsubscribe();
    });
  }

  private get offlineCacheEnabled(): boolean {
    return !this.desktop && !!this.swUpdate?.isEnabled;
  }

  scheduleDesktopUpdateChecks(): void {
    void this.checkDesktopUpdate();
    this.timers.push(setInterval(() => void this.checkDesktopUpdate(), DESKTOP_UPDATE_INTERVAL_MS));
  }

  async checkDesktopUpdate(): Promise<void> {
    if (this.desktopUpdate || this.status() === 'downloading') return;
    try {
      const update = await this.env.findDesktopUpdate();
      if (!update) return;
      this.log.info('Downloading desktop version ' + update.version);
      this.status.set('downloading');
      await update.download();
      this.desktopUpdate = update;
      this.status.set('ready');
    } catch (error) {
      this.log.warn('Desktop update check failed:', messageOf(error));
      this.status.set('idle');
    }
  }

  listenForUpdates(): void {
    if (!this.offlineCacheEnabled) return;
    this.versionSubscription = this.swUpdate!.versionUpdates.subscribe((event) => this.onVersionEvent(event));
  }

  private onVersionEvent(event: VersionEvent): void {
    switch (event.type) {
      case 'VERSION_DETECTED':
        this.log.info('Downloading new app version: ' + event.version.hash);
        this.status.set('downloading');
        break;
      case 'VERSION_READY':
        this.log.info('Current app version: ' + event.currentVersion.hash);
        this.log.info('New app version ready for use: ' + event.latestVersion.hash);
        this.status.set('ready');
        break;
      case 'VERSION_INSTALLATION_FAILED':
        this.log.error(`Failed to install app version '${event.version.hash}': ${event.error}`);
        this.status.set('failed');
        break;
    }
  }

  /**
   * On a first visit the page loads its configurations, translations and fonts before the offline
   * cache's worker exists; once the worker controls the page they are fetched again through it,
   * so that the next start finds them without network.
   */
  private cacheFirstVisitData(): void {
    if (!this.offlineCacheEnabled || this.env.controlled()) return;
    this.env.whenControlled(() => {
      for (const path of new Set(this.env.fetchedPaths())) if (OFFLINE_DATA.test(path)) this.env.refetch(path);
    });
  }

  scheduleUpdateChecks(): void {
    if (!this.offlineCacheEnabled) return;
    this.timers.push(setInterval(() => void this.checkForUpdate(), BROWSER_UPDATE_INTERVAL_MS));
  }

  private async checkForUpdate(): Promise<void> {
    try {
      const found = await this.swUpdate!.checkForUpdate();
      this.log.info(found ? 'A new version is available.' : 'Already on the latest version.');
    } catch (error) {
      const message = messageOf(error);
      if (message.includes('No internet connection') || message.includes('disabled')) return;
      this.log.error('Failed to check for updates:', message);
    }
  }

  /**
   * The update check before the first page: a newer build that is ready reloads the page into it.
   * A page that no service worker controls yet (first visit) has just loaded the current build and
   * is not held up.
   */
  async startUpCheckAndUpdate(): Promise<void> {
    if (!this.offlineCacheEnabled || !this.env.controlled()) return;
    updateSplashScreen('Checking for updates...');
    const events = this.swUpdate!.versionUpdates.subscribe((event) => {
      if (event.type === 'VERSION_DETECTED') updateSplashScreen('Downloading update...');
      else if (event.type === 'VERSION_READY') updateSplashScreen('Update complete. Reloading...');
    });
    try {
      if (await this.swUpdate!.checkForUpdate()) this.env.reload();
    } catch (error) {
      const message = messageOf(error);
      if (!message.includes('disabled')) this.log.error('Failed to check for updates:', message);
    } finally {
      events.unsubscribe();
    }
  }

  /** Installs the downloaded desktop release (and restarts), or reloads into the new cached build. */
  activateUpdate(): void {
    if (this.desktopUpdate) {
      // Not awaited: a failed installation goes to the global error handler and the old version runs on.
      this.desktopUpdate.install().catch((error: unknown) => this.errorHandler.handleError(error));
      return;
    }
    this.env.reload();
  }

  dismissBanner(): void {
    this.status.set('idle');
  }
}
