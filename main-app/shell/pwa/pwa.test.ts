import { ErrorHandler } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { SwUpdate, type VersionEvent } from '@angular/service-worker';
import { readFileSync } from 'node:fs';
import { Subject } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { provideKitTesting, useKitTexts } from '../../ui-kit/testing';
import type { DesktopUpdate } from '../desktop/desktop-update';
import {
  BROWSER_UPDATE_INTERVAL_MS,
  DESKTOP_UPDATE_INTERVAL_MS,
  PWA_ENVIRONMENT,
  PwaService,
  type PwaEnvironment,
} from './pwa.service';
import { UpdateBannerComponent } from './update-banner.component';

const sharedTexts = JSON.parse(readFileSync('../i18n/shared/en.json', 'utf8')) as Record<string, string>;

class FakeSwUpdate {
  isEnabled = true;
  readonly versionUpdates = new Subject<VersionEvent>();
  checkForUpdate = vi.fn(async () => false);
}

const detected: VersionEvent = { type: 'VERSION_DETECTED', version: { hash: 'new' } };
const ready: VersionEvent = { type: 'VERSION_READY', currentVersion: { hash: 'old' }, latestVersion: { hash: 'new' } };
const failed: VersionEvent = { type: 'VERSION_INSTALLATION_FAILED', version: { hash: 'new' }, error: 'hash mismatch' };

function fakeEnv(overrides: Partial<PwaEnvironment> = {}): PwaEnvironment & { reload: ReturnType<typeof vi.fn> } {
  return {
    isDesktop: () => false,
    findDesktopUpdate: vi.fn(async () => undefined),
    reload: vi.fn(),
    controlled: () => true,
    whenControlled: () => undefined,
    fetchedPaths: () => [],
    refetch: vi.fn(),
    ...overrides,
  } as PwaEnvironment & { reload: ReturnType<typeof vi.fn> };
}

function setUp(env: PwaEnvironment, sw: FakeSwUpdate | null = new FakeSwUpdate()) {
  const errors = { handleError: vi.fn() };
  TestBed.configureTestingModule({
    providers: [
      ...provideKitTesting(),
      { provide: PWA_ENVIRONMENT, useValue: env },
      { provide: ErrorHandler, useValue: errors },
      ...(sw ? [{ provide: SwUpdate, useValue: sw }] : []),
    ],
  });
  return { pwa: TestBed.inject(PwaService), sw, errors };
}

function splash(): HTMLElement {
  const message = document.createElement('div');
  message.id = 'splash-message';
  document.body.append(message);
  return message;
}

describe('PwaService in the desktop host', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.getElementById('splash-message')?.remove();
  });

  function desktopUpdate(download = vi.fn(async () => {}), install = vi.fn(async () => {})): DesktopUpdate {
    return { version: '3.1.0', download, install };
  }

  it('checks at once and every 30 minutes; never touches the offline cache or the splash', async () => {
    const env = fakeEnv({ isDesktop: () => true });
    const message = splash();
    const { pwa, sw } = setUp(env);
    await vi.advanceTimersByTimeAsync(0);
    expect(env.findDesktopUpdate).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(DESKTOP_UPDATE_INTERVAL_MS - 1);
    expect(env.findDesktopUpdate).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(env.findDesktopUpdate).toHaveBeenCalledTimes(2);
    await pwa.startUpCheckAndUpdate();
    expect(sw!.checkForUpdate).not.toHaveBeenCalled();
    expect(message.textContent).toBe('');
    expect(pwa.updateStatus()).toBe('idle');
  });

  it('downloads a found release, is then ready and checks no more; Reload installs it', async () => {
    let finishDownload!: () => void;
    const download = vi.fn(() => new Promise<void>((r) => (finishDownload = r)));
    const install = vi.fn(async () => {});
    const update = desktopUpdate(download, install);
    const env = fakeEnv({ isDesktop: () => true, findDesktopUpdate: vi.fn(async () => update) });
    const { pwa } = setUp(env);
    await vi.advanceTimersByTimeAsync(0);
    expect(pwa.updateStatus()).toBe('downloading');
    expect(pwa.updateDownloading()).toBe(true);
    // A check while the download runs does nothing.
    await pwa.checkDesktopUpdate();
    expect(env.findDesktopUpdate).toHaveBeenCalledTimes(1);
    finishDownload();
    await vi.advanceTimersByTimeAsync(0);
    expect(pwa.updateStatus()).toBe('ready');
    pwa.dismissBanner();
    await vi.advanceTimersByTimeAsync(DESKTOP_UPDATE_INTERVAL_MS);
    expect(env.findDesktopUpdate).toHaveBeenCalledTimes(1);
    pwa.activateUpdate();
    expect(install).toHaveBeenCalledTimes(1);
    expect(env.reload).not.toHaveBeenCalled();
  });

  it('a failing check or download returns to idle; a failing install reaches the error handler', async () => {
    const find = vi
      .fn<() => Promise<DesktopUpdate | undefined>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce(desktopUpdate(vi.fn(async () => Promise.reject(new Error('disk full')))))
      .mockResolvedValueOnce(
        desktopUpdate(
          undefined,
          vi.fn(async () => Promise.reject(new Error('bad signature'))),
        ),
      );
    const { pwa, errors } = setUp(fakeEnv({ isDesktop: () => true, findDesktopUpdate: find }));
    await vi.advanceTimersByTimeAsync(0);
    expect(pwa.updateStatus()).toBe('idle');
    await vi.advanceTimersByTimeAsync(DESKTOP_UPDATE_INTERVAL_MS);
    expect(pwa.updateStatus()).toBe('idle');
    await vi.advanceTimersByTimeAsync(DESKTOP_UPDATE_INTERVAL_MS);
    expect(pwa.updateStatus()).toBe('ready');
    pwa.activateUpdate();
    await vi.advanceTimersByTimeAsync(0);
    expect(errors.handleError).toHaveBeenCalledWith(new Error('bad signature'));
  });
});

describe('PwaService in a browser', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.getElementById('splash-message')?.remove();
  });

  it('first checks 3 minutes after start, then every 3 minutes', async () => {
    const { sw } = setUp(fakeEnv());
    await vi.advanceTimersByTimeAsync(BROWSER_UPDATE_INTERVAL_MS - 1);
    expect(sw!.checkForUpdate).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(sw!.checkForUpdate).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(BROWSER_UPDATE_INTERVAL_MS);
    expect(sw!.checkForUpdate).toHaveBeenCalledTimes(2);
  });

  it('follows the version events; Reload reloads, Dismiss hides until the next event', () => {
    const env = fakeEnv();
    const { pwa, sw } = setUp(env);
    const seen: [string, boolean, boolean][] = [];
    const note = () => seen.push([pwa.updateStatus(), pwa.updateDownloading(), pwa.updateAvailable()]);
    note();
    sw!.versionUpdates.next(detected);
    note();
    sw!.versionUpdates.next(ready);
    note();
    pwa.dismissBanner();
    note();
    sw!.versionUpdates.next(failed);
    note();
    expect(seen).toEqual([
      ['idle', false, false],
      ['downloading', true, false],
      ['ready', false, true],
      ['idle', false, false],
      ['failed', false, true],
    ]);
    pwa.activateUpdate();
    expect(env.reload).toHaveBeenCalledTimes(1);
  });

  it('without an enabled offline cache neither listens nor checks', async () => {
    const sw = new FakeSwUpdate();
    sw.isEnabled = false;
    const { pwa } = setUp(fakeEnv(), sw);
    sw.versionUpdates.next(detected);
    await vi.advanceTimersByTimeAsync(BROWSER_UPDATE_INTERVAL_MS * 2);
    await pwa.startUpCheckAndUpdate();
    expect(pwa.updateStatus()).toBe('idle');
    expect(sw.checkForUpdate).not.toHaveBeenCalled();
  });

  it('start-up: shows the splash texts and reloads into a ready version', async () => {
    const message = splash();
    const env = fakeEnv();
    const { pwa, sw } = setUp(env);
    const texts: string[] = [];
    sw!.checkForUpdate.mockImplementation(async () => {
      texts.push(message.textContent!);
      sw!.versionUpdates.next(detected);
      texts.push(message.textContent!);
      sw!.versionUpdates.next(ready);
      texts.push(message.textContent!);
      return true;
    });
    await pwa.startUpCheckAndUpdate();
    expect(texts).toEqual(['Checking for updates...', 'Downloading update...', 'Update complete. Reloading...']);
    expect(env.reload).toHaveBeenCalledTimes(1);
    // The splash no longer follows the events afterwards.
    message.textContent = 'later';
    sw!.versionUpdates.next(detected);
    expect(message.textContent).toBe('later');
  });

  it.each([
    { name: 'no new version', check: async () => false },
    { name: 'a disabled cache', check: async () => Promise.reject(new Error('Service workers are disabled')) },
    { name: 'another failure', check: async () => Promise.reject(new Error('boom')) },
  ])('start-up with $name goes on without a reload', async ({ check }) => {
    const env = fakeEnv();
    const { pwa, sw } = setUp(env);
    sw!.checkForUpdate.mockImplementation(check);
    await expect(pwa.startUpCheckAndUpdate()).resolves.toBeUndefined();
    expect(env.reload).not.toHaveBeenCalled();
  });

  it('start-up on a page no service worker controls yet does not wait for a check', async () => {
    const message = splash();
    const { pwa, sw } = setUp(fakeEnv({ controlled: () => false }));
    await pwa.startUpCheckAndUpdate();
    expect(sw!.checkForUpdate).not.toHaveBeenCalled();
    expect(message.textContent).toBe('');
  });
});

describe('PwaService on a first visit', () => {
  it('fetches the configurations, translations and fonts again once the worker controls the page', () => {
    let takeControl: () => void = () => undefined;
    const refetch = vi.fn();
    setUp(
      fakeEnv({
        controlled: () => false,
        whenControlled: (then) => (takeControl = then),
        fetchedPaths: () => [
          '/shared-assets/0/app-configurations/table_soccer/zel-app-config.json',
          '/main-ABC.js',
          '/i18n/shared/en.json',
          '/i18n/shared/en.json',
          '/media/material-symbols-rounded-XYZ.woff2',
          '/identity/',
        ],
        refetch,
      }),
    );
    expect(refetch).not.toHaveBeenCalled();
    takeControl();
    expect(refetch.mock.calls).toEqual([
      ['/shared-assets/0/app-configurations/table_soccer/zel-app-config.json'],
      ['/i18n/shared/en.json'],
      ['/media/material-symbols-rounded-XYZ.woff2'],
    ]);
  });

  it.each([
    ['a page the worker controls already', fakeEnv(), new FakeSwUpdate()],
    ['the offline cache switched off', fakeEnv({ controlled: () => false }), null],
  ])('waits for nothing on %s', (_, env, sw) => {
    const whenControlled = vi.fn();
    setUp({ ...env, whenControlled }, sw);
    expect(whenControlled).not.toHaveBeenCalled();
  });
});

describe('app-update-banner', () => {
  it.each([
    { events: [detected], bars: [['Downloading update…', ['Dismiss']]], reloads: 0 },
    { events: [detected, ready], bars: [['Update ready!', ['Dismiss', 'Reload']]], reloads: 1 },
    { events: [detected, failed], bars: [['The update could not be installed', ['Dismiss', 'Reload']]], reloads: 1 },
  ])('after $events.length events shows $bars', ({ events, bars, reloads }) => {
    const env = fakeEnv();
    const { pwa, sw } = setUp(env);
    useKitTexts({ en: sharedTexts });
    const fixture = TestBed.createComponent(UpdateBannerComponent);
    fixture.detectChanges();
    const el = fixture.nativeElement as HTMLElement;
    expect(el.querySelectorAll('zel-snack-bar').length).toBe(0);
    events.forEach((e) => sw!.versionUpdates.next(e));
    fixture.detectChanges();
    const shown = Array.from(el.querySelectorAll('zel-snack-bar')).map((bar) => [
      bar.querySelector('.zel-snack-bar-headline')!.textContent!.trim(),
      Array.from(bar.querySelectorAll('zel-button button')).map((b) => b.textContent!.trim()),
    ]);
    expect(shown).toEqual(bars);
    const buttons = Array.from(el.querySelectorAll<HTMLButtonElement>('zel-button button'));
    buttons.find((b) => b.textContent!.trim() === 'Reload')?.click();
    expect(env.reload).toHaveBeenCalledTimes(reloads);
    el.querySelector<HTMLButtonElement>('.secondary-button button')!.click();
    fixture.detectChanges();
    expect(pwa.updateStatus()).toBe('idle');
    expect(el.querySelectorAll('zel-snack-bar').length).toBe(0);
  });
});
