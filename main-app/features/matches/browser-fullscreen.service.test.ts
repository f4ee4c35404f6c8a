import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger, loggerDisplayName, type LogObject } from '@zel/engine';

import { BrowserFullscreenService } from './browser-fullscreen.service';

const errors: string[] = [];
AppLogger.attachTransport((record: LogObject) => {
  if (record._meta.name === loggerDisplayName('BrowserFullscreenService')) errors.push(String(record['0']));
});

/** The document's full-screen element as the test sets it (jsdom has no full screen). */
let element: Element | null = null;
let prefixed = false;

function fire(): void {
  document.dispatchEvent(new Event(prefixed ? 'webkitfullscreenchange' : 'fullscreenchange'));
}

beforeEach(() => {
  element = null;
  prefixed = false;
  errors.length = 0;
  Object.defineProperty(document, 'fullscreenElement', {
    configurable: true,
    get: () => (prefixed ? undefined : element),
  });
  Object.defineProperty(document, 'webkitFullscreenElement', {
    configurable: true,
    get: () => (prefixed ? element : undefined),
  });
});

afterEach(() => {
  delete (document as unknown as Record<string, unknown>)['fullscreenElement'];
  delete (document as unknown as Record<string, unknown>)['webkitFullscreenElement'];
  vi.restoreAllMocks();
});

describe('BrowserFullscreenService', () => {
  it('changes its flag only through the document events, Escape included', async () => {
    const request = vi.fn(async () => undefined);
    document.documentElement.requestFullscreen = request;
    const service = TestBed.inject(BrowserFullscreenService);
    expect(service.isFullscreen).toBe(false);

    await service.toggle();
    expect(request).toHaveBeenCalledTimes(1);
    // The request alone does not change the flag.
    expect(service.isFullscreen).toBe(false);
    element = document.documentElement;
    fire();
    expect(service.isFullscreen).toBe(true);

    // Escape: the browser leaves full screen and tells the document.
    element = null;
    fire();
    expect(service.isFullscreen).toBe(false);
  });

  it('leaves full screen through the vendor-prefixed exit when only that exists', async () => {
    prefixed = true;
    element = document.documentElement;
    const exit = vi.fn(async () => undefined);
    const doc = document as unknown as Record<string, unknown>;
    const standardExit = doc['exitFullscreen'];
    doc['exitFullscreen'] = undefined;
    doc['webkitExitFullscreen'] = exit;
    try {
      const service = TestBed.inject(BrowserFullscreenService);
      expect(service.isFullscreen).toBe(true);
      await service.toggle();
      expect(exit).toHaveBeenCalledTimes(1);
    } finally {
      doc['exitFullscreen'] = standardExit;
      delete doc['webkitExitFullscreen'];
    }
  });

  it('logs a refused request and a failed exit and keeps the real state', async () => {
    document.documentElement.requestFullscreen = vi.fn(async () => {
      throw new Error('denied');
    });
    const service = TestBed.inject(BrowserFullscreenService);
    await service.enter();
    expect(errors).toEqual(['Error entering fullscreen']);
    expect(service.isFullscreen).toBe(false);

    await service.exitIfActive();
    expect(errors).toHaveLength(1);
    element = document.documentElement;
    fire();
    (document as unknown as Record<string, unknown>)['exitFullscreen'] = vi.fn(async () => {
      throw new Error('busy');
    });
    await service.exitIfActive();
    expect(errors).toEqual(['Error entering fullscreen', 'Error exiting fullscreen']);
    expect(service.isFullscreen).toBe(true);
  });
});
