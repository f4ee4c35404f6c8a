import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppLogger } from '@zel/engine';
import { provideDisplayConfig } from '../config/config-providers';
import { DisplayConfigService } from './display-config.service';
import { MediaLibraryService } from './media-library.service';
import {
  DEFAULT_DARK_THEME,
  DEFAULT_SCREEN,
  type DisplayTheme,
  type ScreenConfig,
  type ZelDisplayConfig,
} from './model';
import { SCREENS_STORAGE_KEY, ScreenConfigService } from './screen-config.service';
import { THEMES_STORAGE_KEY, ThemeConfigService } from './theme-config.service';

const screen = (id: string, name = id): ScreenConfig => ({ ...structuredClone(DEFAULT_SCREEN), _id: id, name });
const theme = (id: string, primary: string, dark = true): DisplayTheme => ({
  _id: id,
  name: id,
  dark,
  colors: { ...DEFAULT_DARK_THEME.colors, primary },
});

const SHIPPED: ZelDisplayConfig = {
  _id: 'zel-display-config',
  screens: [],
  themes: [theme('dark', '#111111'), theme('light', '#222222', false)],
  _attachments: {},
};

const cssVar = (name: string) => document.documentElement.style.getPropertyValue(name);

function setUp(): void {
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({ providers: [provideDisplayConfig(SHIPPED)] });
}

describe('display stores', () => {
  let warnings: unknown[][];
  beforeEach(() => {
    sessionStorage.clear();
    document.documentElement.removeAttribute('style');
    warnings = [];
    vi.spyOn(AppLogger.get('ScreenConfigService'), 'warn').mockImplementation((...a) => void warnings.push(a));
    vi.spyOn(AppLogger.get('ThemeConfigService'), 'warn').mockImplementation((...a) => void warnings.push(a));
    setUp();
  });
  afterEach(() => vi.restoreAllMocks());

  describe('ScreenConfigService', () => {
    it('hands out copies: a changed copy changes the store only when saved', () => {
      const store = TestBed.inject(ScreenConfigService);
      store.saveScreen(screen('a', 'First'));
      const copy = store.getScreen('a');
      copy.name = 'Changed';
      copy.widgets[0].x = 99;
      expect(store.getScreen('a').name).toBe('First');
      expect(store.listScreens()[0].widgets[0].x).toBe(8);
      store.saveScreen(copy);
      expect(store.getScreen('a').name).toBe('Changed');
    });

    it('names a missing screen in its error', () => {
      expect(() => TestBed.inject(ScreenConfigService).getScreen('nope')).toThrow('Screen "nope" not found');
    });

    it('keeps the screens in session storage as [id, screen] pairs, read back by a reloaded window', () => {
      const store = TestBed.inject(ScreenConfigService);
      store.saveScreen(screen('a'));
      const added = store.addScreen(screen('ignored', 'Added'));
      expect(added._id).toMatch(/^[A-Za-z0-9_-]{7}$/);
      store.deleteScreen('a');
      const stored = JSON.parse(sessionStorage.getItem(SCREENS_STORAGE_KEY)!);
      expect(stored).toEqual([[added._id, { ...screen('ignored', 'Added'), _id: added._id }]]);

      setUp();
      const reloaded = TestBed.inject(ScreenConfigService);
      expect(reloaded.listScreens().map((s) => s.name)).toEqual(['Added']);
    });

    it('publishes copies on every change', () => {
      const store = TestBed.inject(ScreenConfigService);
      const published: string[][] = [];
      store.screens$.subscribe((list) => published.push(list.map((s) => s._id)));
      store.loadExternalScreens([screen('x'), screen('y')]);
      store.deleteScreen('x');
      expect(published).toEqual([[], ['x', 'y'], ['y']]);
    });

    it('keeps the selection on reload while its screen exists', () => {
      const store = TestBed.inject(ScreenConfigService);
      store.loadExternalScreens([screen('x')]);
      store.selectScreen('x');
      store.reloadScreenData();
      expect(store.selectedScreenId).toBe('x');
      sessionStorage.setItem(SCREENS_STORAGE_KEY, '[]');
      store.reloadScreenData();
      expect(store.selectedScreenId).toBe('default');
    });

    it.each([
      ['text that is no JSON', '[[ "a", {'],
      ['JSON that is no list', '{"a": {}}'],
    ])('ignores %s with a warning', (_name, value) => {
      sessionStorage.setItem(SCREENS_STORAGE_KEY, value);
      expect(TestBed.inject(ScreenConfigService).listScreens()).toEqual([]);
      expect(warnings).toHaveLength(1);
    });

    it('drops unreadable entries and keeps the readable ones', () => {
      sessionStorage.setItem(SCREENS_STORAGE_KEY, JSON.stringify([['a', screen('a')], ['b'], 7, ['c', 'text']]));
      expect(
        TestBed.inject(ScreenConfigService)
          .listScreens()
          .map((s) => s._id),
      ).toEqual(['a']);
      expect(warnings).toHaveLength(3);
    });
  });

  describe('ThemeConfigService', () => {
    it('starts from the shipped themes and applies "dark", the primary colour also as the active-match colour', () => {
      const store = TestBed.inject(ThemeConfigService);
      expect(store.listThemes().map((t) => t._id)).toEqual(['dark', 'light']);
      expect(cssVar('--color-external-primary')).toBe('#111111');
      expect(cssVar('--color-external-active-match')).toBe('#111111');
      expect(cssVar('--color-external-elimination-box-text')).toBe('#fafafa');
      expect(store.appliedThemeId).toBe('dark');
    });

    it('prefers the themes stored in the session', () => {
      sessionStorage.setItem(THEMES_STORAGE_KEY, JSON.stringify([['dark', theme('dark', '#333333')]]));
      TestBed.inject(ThemeConfigService);
      expect(cssVar('--color-external-primary')).toBe('#333333');
    });

    it('keeps the current colours for an unknown theme, with a warning', () => {
      const store = TestBed.inject(ThemeConfigService);
      store.applyTheme('light');
      store.applyTheme('neon');
      expect(cssVar('--color-external-primary')).toBe('#222222');
      expect(store.appliedThemeId).toBe('light');
      expect(warnings).toEqual([['Theme "neon" not found, keeping the current colours']]);
    });

    it('names a missing theme in its error', () => {
      expect(() => TestBed.inject(ThemeConfigService).getTheme('neon')).toThrow('Theme "neon" not found');
    });

    it('saves, adds, resets to the shipped themes and re-applies after external themes', () => {
      const store = TestBed.inject(ThemeConfigService);
      store.saveTheme(theme('dark', '#444444'), true);
      expect(cssVar('--color-external-primary')).toBe('#444444');
      const added = store.addTheme(theme('x', '#555555'));
      expect(added._id).toMatch(/^[A-Za-z0-9_-]{7}$/);
      store.resetThemes('light');
      expect(store.listThemes().map((t) => t._id)).toEqual(['dark', 'light']);
      expect(cssVar('--color-external-primary')).toBe('#222222');
      store.loadExternalThemes([theme('light', '#666666', false)]);
      expect(cssVar('--color-external-primary')).toBe('#666666');
      expect(JSON.parse(sessionStorage.getItem(THEMES_STORAGE_KEY)!)).toHaveLength(1);
    });

    it('falls back to the built-in dark theme on a page without a shipped configuration', () => {
      TestBed.resetTestingModule();
      TestBed.configureTestingModule({
        providers: [{ provide: DisplayConfigService, useValue: new DisplayConfigService() }],
      });
      const store = TestBed.inject(ThemeConfigService);
      expect(store.listThemes()).toEqual([DEFAULT_DARK_THEME]);
      expect(cssVar('--color-external-primary')).toBe('#8EBD5E');
    });
  });

  describe('MediaLibraryService', () => {
    it('starts with the product logos and stores files by name, base64 part only', async () => {
      const media = TestBed.inject(MediaLibraryService);
      expect(Object.keys(media.getAttachments()())).toEqual([
        'morvalen-logo-dark-bg.svg',
        'morvalen-logo-light-bg.svg',
      ]);
      expect(media.getAttachment('morvalen-logo-dark-bg.svg')?.data).toMatch(/^data:image\/svg\+xml;base64,/);
      await media.addAttachment(new File(['<svg/>'], 'logo.svg', { type: 'image/svg+xml' }));
      expect(media.getAttachment('logo.svg')).toEqual({ content_type: 'image/svg+xml', data: btoa('<svg/>') });
      media.deleteAttachment('logo.svg');
      expect(media.getAttachment('logo.svg')).toBeUndefined();
      media.init({ a: { content_type: 'image/png', data: 'AAAA' } });
      expect(Object.keys(media.getAttachments()())).toEqual(['a']);
    });
  });
});

describe('DisplayConfigService checks', () => {
  const service = new DisplayConfigService();
  it.each([
    ['configuration', (r: unknown) => service.validateConfig(r), { _id: 'x', screens: [] }, 'themes, _attachments'],
    ['screen', (r: unknown) => service.validateScreen(r), { _id: 'x', name: 'n', widgets: [] }, 'fontSize, gridConfig'],
    ['theme', (r: unknown) => service.validateTheme(r), { name: 'n', dark: null }, '_id, colors'],
  ])('a %s without some keys', (_kind, check, record, missing) => {
    expect(() => check(record)).toThrow(`Missing properties in config: ${missing}`);
  });

  it('accepts the built-in fallbacks', () => {
    expect(() => service.validateScreen(DEFAULT_SCREEN)).not.toThrow();
    expect(() => service.validateTheme(DEFAULT_DARK_THEME)).not.toThrow();
  });
});
