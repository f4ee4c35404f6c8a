import { DOCUMENT } from '@angular/common';
import { InjectionToken, inject } from '@angular/core';

/** The page's window: services reach location, timers and storage through it. */
export const WINDOW = new InjectionToken<Window | null>('WINDOW', {
  providedIn: 'root',
  factory: () => inject(DOCUMENT).defaultView,
});

/**
 * The storage shared by every tab of the origin. When the page may not use it (storage switched
 * off, blocked for the site, or no window at all), a storage in memory stands in: what is kept
 * then holds for this page's life. A write to the real storage can still fail (the quota is full).
 */
export const LOCAL_STORAGE = new InjectionToken<Storage>('LOCAL_STORAGE', {
  providedIn: 'root',
  factory: () => localStorageOf(inject(WINDOW)),
});

function localStorageOf(view: Window | null): Storage {
  try {
    const storage = view?.localStorage;
    if (storage) return storage;
  } catch {
    // reading the property throws where the page may not use storage
  }
  return new MemoryStorage();
}

class MemoryStorage implements Storage {
  [name: string]: unknown;
  private readonly items = new Map<string, string>();

  get length(): number {
    return this.items.size;
  }

  clear(): void {
    this.items.clear();
  }

  getItem(key: string): string | null {
    return this.items.get(String(key)) ?? null;
  }

  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.items.delete(String(key));
  }

  setItem(key: string, value: string): void {
    this.items.set(String(key), String(value));
  }
}
