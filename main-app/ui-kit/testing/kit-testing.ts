// Test bed set-up for the kit: zoneless change detection, the real translation
// service with the ICU compiler and the shared texts, and fakes of the ports.
import { EnvironmentProviders, Provider, provideZonelessChangeDetection } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MATERIAL_ANIMATIONS } from '@angular/material/core';
import { TranslateCompiler, TranslateService, provideTranslateService } from '@ngx-translate/core';
import { MESSAGE_FORMAT_CONFIG, TranslateMessageFormatCompiler } from 'ngx-translate-messageformat-compiler';
import { readFileSync } from 'node:fs';
import { BehaviorSubject } from 'rxjs';
import { vi } from 'vitest';

import { MESSAGE_FORMAT_OPTIONS } from '../setup/message-format';
import { AppConfigPort, DateFormatPort, ModeAppearance, ThemePort, ThemedImage } from '../setup/ports';

export class FakeTheme extends ThemePort {
  readonly darkMode$ = new BehaviorSubject(false);
  setDarkMode(dark: boolean): void {
    this.darkMode$.next(dark);
  }
}

export class FakeDateFormat extends DateFormatPort {
  format(value: Date | number | string | null | undefined, preset = 'date'): string {
    if (value === null || value === undefined || value === '') return '';
    return `${preset}:${new Date(value).toISOString()}`;
  }
}

export class FakeAppConfig extends AppConfigPort {
  modes: ModeAppearance[] = [{ name: 'swiss', icon: 'shared-assets/img/modes/swiss.svg', color: 'modi-green' }];
  images: Record<string, ThemedImage> = { logoSmall: { darkMode: '/dark.svg', lightMode: '/light.svg', alt: 'Logo' } };
  getModeConfig(mode: string): ModeAppearance | undefined {
    return this.modes.find((m) => m.name === mode);
  }
  getImage(id: string): ThemedImage | undefined {
    return this.images[id];
  }
  getImageUrl(id: string, dark: boolean): string {
    const image = this.images[id];
    if (!image) throw new Error(`No image with id ${id} found`);
    return dark ? image.darkMode : image.lightMode;
  }
}

/** The shared namespace's texts, as the application loads them. */
const sharedTexts = (lang: string) =>
  JSON.parse(readFileSync(`../i18n/shared/${lang}.json`, 'utf8')) as Record<string, string>;
const kitTranslations = { en: sharedTexts('en'), de: sharedTexts('de') };

// Material's first render in jsdom is slow on a loaded machine.
vi.setConfig({ testTimeout: 30_000 });

/** Providers of a kit test. */
export function provideKitTesting(): (Provider | EnvironmentProviders)[] {
  return [
    provideZonelessChangeDetection(),
    provideTranslateService({
      fallbackLang: 'en',
      compiler: { provide: TranslateCompiler, useClass: TranslateMessageFormatCompiler },
    }),
    { provide: MESSAGE_FORMAT_CONFIG, useValue: MESSAGE_FORMAT_OPTIONS },
    { provide: MATERIAL_ANIMATIONS, useValue: { animationsDisabled: true } },
    { provide: ThemePort, useClass: FakeTheme },
    { provide: DateFormatPort, useClass: FakeDateFormat },
    { provide: AppConfigPort, useClass: FakeAppConfig },
  ];
}

/** Loads the shared texts (plus `extra`) for English and German and switches to `lang`. */
export function useKitTexts(extra: Record<string, Record<string, string>> = {}, lang = 'en'): TranslateService {
  const translate = TestBed.inject(TranslateService);
  translate.setTranslation('en', { ...kitTranslations.en, ...(extra['en'] ?? {}) });
  translate.setTranslation('de', { ...kitTranslations.de, ...(extra['de'] ?? {}) });
  translate.use(lang);
  return translate;
}

/** Replaces ResizeObserver (missing in jsdom) with one whose callbacks the test fires. */
export function installResizeObserverFake(): {
  resizeAll(): void;
  /** Tells the observers of the element only; with `box`, as an entry of the element with that content box. */
  resize(element: Element, box?: { width: number; height: number }): void;
  uninstall(): void;
} {
  const original = globalThis.ResizeObserver;
  const observed = new Map<(entries?: ResizeObserverEntry[]) => void, Set<Element>>();
  class FakeResizeObserver {
    private readonly run: (entries?: ResizeObserverEntry[]) => void;
    constructor(callback: ResizeObserverCallback) {
      this.run = (entries = []) => callback(entries, this as unknown as ResizeObserver);
    }
    observe(target: Element): void {
      const targets = observed.get(this.run) ?? new Set<Element>();
      targets.add(target);
      observed.set(this.run, targets);
    }
    unobserve(target: Element): void {
      observed.get(this.run)?.delete(target);
    }
    disconnect(): void {
      observed.delete(this.run);
    }
  }
  globalThis.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;
  return {
    resizeAll: () => [...observed.keys()].forEach((run) => run()),
    resize: (element, box) => {
      const entries = box ? [{ target: element, contentRect: box } as unknown as ResizeObserverEntry] : [];
      [...observed].forEach(([run, targets]) => targets.has(element) && run(entries));
    },
    uninstall: () => {
      globalThis.ResizeObserver = original;
    },
  };
}

/** Under fake timers: lets due timers run, then renders the fixture. */
export async function settle(fixture: { detectChanges(): void }): Promise<void> {
  await vi.advanceTimersByTimeAsync(0);
  fixture.detectChanges();
}
