import { TestBed } from '@angular/core/testing';
import { beforeEach, describe, expect, it } from 'vitest';

import { MACHINE_ID_KEY, AppStateService } from './app-state.service';
import { LOCAL_STORAGE, WINDOW } from './browser-storage';

function blocked(): Window {
  return {
    get localStorage(): Storage {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    },
  } as unknown as Window;
}

function full(): Window {
  const storage = {
    getItem: () => null,
    setItem: () => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    },
  } as unknown as Storage;
  return { localStorage: storage } as unknown as Window;
}

describe('the browser storage', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['blocked for the page', blocked, true],
    ['missing from the window', () => ({}) as Window, true],
    ['without a window', () => null, true],
    ['full', full, false],
  ])('%s still gives the application its machine id', (_case, view, keptInMemory) => {
    TestBed.configureTestingModule({ providers: [{ provide: WINDOW, useFactory: view }] });
    const state = TestBed.inject(AppStateService);
    expect(() => state.markApplicationReady()).not.toThrow();
    expect(state.machineId()).toMatch(/^[A-Za-z0-9_-]{21}$/);
    expect(TestBed.inject(LOCAL_STORAGE).getItem(MACHINE_ID_KEY)).toBe(keptInMemory ? state.machineId() : null);
    expect(localStorage.getItem(MACHINE_ID_KEY)).toBeNull();
  });

  it('is the page storage when the page may use it', () => {
    const state = TestBed.inject(AppStateService);
    state.markApplicationReady();
    expect(localStorage.getItem(MACHINE_ID_KEY)).toBe(state.machineId());
  });
});
