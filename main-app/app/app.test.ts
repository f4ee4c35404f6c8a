import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { TranslateService } from '@ngx-translate/core';
import { Subject } from 'rxjs';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { AppConfigService, MotamaService, SportService, ThemeService } from '../shell';
import { provideKitTesting } from '../ui-kit/testing';
import { App } from './app';
import { LANGUAGE_STORAGE_KEY } from './language';
import { LoggingSetupPort, UserSettingsPort, type RootUserSettings } from './ports';

const LANGUAGES = ['en', 'de', 'nl'].map((code) => ({ code, name: code }));

async function root() {
  const settings = new Subject<RootUserSettings>();
  TestBed.configureTestingModule({
    imports: [App],
    providers: [
      ...provideKitTesting(),
      provideRouter([]),
      {
        provide: AppConfigService,
        useValue: { getSupportedLanguages: () => LANGUAGES, getTheme: () => ({ colors: {} }) },
      },
      { provide: ThemeService, useValue: { setPrimaryColors: vi.fn(), applyThemeFromSettings: vi.fn() } },
      { provide: LoggingSetupPort, useValue: { setup: vi.fn(), flush: vi.fn(async () => undefined) } },
      { provide: MotamaService, useValue: { initMain: vi.fn(), destroy: vi.fn() } },
      { provide: SportService, useValue: { value: 'table_soccer' } },
      { provide: UserSettingsPort, useValue: { userSettings$: settings } },
    ],
  });
  localStorage.setItem(LANGUAGE_STORAGE_KEY, 'de');
  // The update banner is a deferred block: its code resolves first.
  await TestBed.compileComponents();
  TestBed.createComponent(App);
  const translate = TestBed.inject(TranslateService);
  expect(translate.getCurrentLang()).toBe('de');
  return { settings, use: vi.spyOn(translate, 'use'), store: vi.spyOn(Storage.prototype, 'setItem') };
}

describe('the root component and the settings language', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it.each([
    ['the language already shown', 'de', false],
    ['no language', undefined, false],
    ['a language the edition does not offer', 'fr', false],
    ['another offered language', 'nl', true],
  ])('with %s neither switches nor stores unless it changes', async (_case, language, switches) => {
    const { settings, use, store } = await root();
    settings.next({ theme: 'dark', language });
    expect(use).toHaveBeenCalledTimes(switches ? 1 : 0);
    expect(store.mock.calls.filter(([key]) => key === LANGUAGE_STORAGE_KEY)).toEqual(
      switches ? [[LANGUAGE_STORAGE_KEY, language]] : [],
    );
    expect(TestBed.inject(ThemeService).applyThemeFromSettings).toHaveBeenCalledWith('dark');
  });
});
