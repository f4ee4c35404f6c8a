import { TestBed } from '@angular/core/testing';
import { firstValueFrom } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { PALETTE_SHADES, buildPalette, contrastText, parseHexColor, rgbText } from './palette';
import { ThemeService } from './theme.service';

/** A media query whose answer the test sets, counting its listeners. */
class FakeMediaQuery {
  matches = false;
  readonly listeners = new Set<(e: MediaQueryListEvent) => void>();
  addEventListener(_type: string, listener: (e: MediaQueryListEvent) => void) {
    this.listeners.add(listener);
  }
  removeEventListener(_type: string, listener: (e: MediaQueryListEvent) => void) {
    this.listeners.delete(listener);
  }
  change(matches: boolean) {
    this.matches = matches;
    for (const l of [...this.listeners]) l({ matches } as MediaQueryListEvent);
  }
}

const root = () => document.documentElement;
const variable = (name: string) => root().style.getPropertyValue(name);

describe('colour parsing', () => {
  it.each([
    ['#8dbd6b', '141, 189, 107'],
    ['#abc', '170, 187, 204'],
    ['#ABC', '170, 187, 204'],
    ['#abcd', '0, 0, 0'],
    ['#8dbd6', '0, 0, 0'],
    ['8dbd6b', '0, 0, 0'],
    ['#ggg', '0, 0, 0'],
    ['', '0, 0, 0'],
  ])('%s gives "%s"', (color, rgb) => {
    expect(rgbText(color)).toBe(rgb);
  });

  it('takes black text from brightness 200 on', () => {
    // (299 r + 587 g + 114 b) / 1000 for grey v is v.
    expect(contrastText([200, 200, 200])).toBe('black');
    expect(contrastText([199, 199, 199])).toBe('white');
    expect(contrastText(parseHexColor('#8dbd6b'))).toBe('white'); // brightness 164.3
  });
});

describe('buildPalette', () => {
  it.each(['#8dbd6b', '#e16f3d', '#4657BB', '#FE5C52', '#008f39', '#abc', '#ffffff', '#000000'])(
    '%s: fourteen shades, 500 is the colour itself, each with the contrast of its own brightness',
    (color) => {
      const palette = buildPalette(color);
      expect(palette.map((p) => p.shade)).toEqual([...PALETTE_SHADES]);
      expect(palette.find((p) => p.shade === '500')?.hex).toBe(
        `#${parseHexColor(color)
          .map((v) => v.toString(16).padStart(2, '0'))
          .join('')}`,
      );
      for (const entry of palette) {
        expect(entry.hex).toMatch(/^#[0-9a-f]{6}$/);
        const [r, g, b] = parseHexColor(entry.hex);
        expect(entry.contrast).toBe((299 * r + 587 * g + 114 * b) / 1000 >= 200 ? 'black' : 'white');
      }
    },
  );

  it('goes from light to dark', () => {
    const brightness = (hex: string) => parseHexColor(hex).reduce((a, v) => a + v, 0);
    const p = buildPalette('#8dbd6b');
    const main = p.slice(0, 10).map((e) => brightness(e.hex));
    expect([...main].sort((a, b) => b - a)).toEqual(main);
  });
});

describe('ThemeService', () => {
  let media: FakeMediaQuery;
  beforeEach(() => {
    media = new FakeMediaQuery();
    vi.stubGlobal(
      'matchMedia',
      vi.fn(() => media),
    );
    root().removeAttribute('style');
    root().classList.remove('zel-dark');
    TestBed.resetTestingModule();
  });
  afterEach(() => vi.unstubAllGlobals());

  it('writes the edition colours: accent triples, both palettes with contrasts, accent on dark as written', () => {
    const theme = TestBed.inject(ThemeService);
    theme.setPrimaryColors({ primary: '#8dbd6b', secondary: '#abc', accentOnDark: '#FE5C52' });
    expect(variable('--accent-primary-rgb')).toBe('141, 189, 107');
    expect(variable('--accent-secondary-rgb')).toBe('170, 187, 204');
    expect(variable('--accent-on-dark')).toBe('#FE5C52');
    for (const { shade, hex, contrast } of buildPalette('#8dbd6b')) {
      expect(variable(`--theme-primary-${shade}`)).toBe(hex);
      expect(variable(`--theme-primary-contrast-${shade}`)).toBe(contrast);
    }
    expect(variable('--theme-secondary-500')).toBe('#aabbcc');
    expect(variable('--theme-secondary-contrast-500')).toBe('white');
  });

  it('a colour of four digits gives black triples', () => {
    TestBed.inject(ThemeService).setPrimaryColors({ primary: '#abcd', secondary: '#abcd', accentOnDark: '#abcd' });
    expect(variable('--accent-primary-rgb')).toBe('0, 0, 0');
    expect(variable('--theme-primary-500')).toBe('#000000');
  });

  it('switches the root class with dark mode and publishes the flag', async () => {
    const theme = TestBed.inject(ThemeService);
    expect(await firstValueFrom(theme.darkMode$)).toBe(false);
    theme.applyThemeFromSettings('dark');
    expect(root().classList.contains('zel-dark')).toBe(true);
    expect(await firstValueFrom(theme.darkMode$)).toBe(true);
    theme.applyThemeFromSettings('light');
    expect(root().classList.contains('zel-dark')).toBe(false);
  });

  it('follows the system while "system" is chosen, with one listener however often the choice changes', () => {
    const theme = TestBed.inject(ThemeService);
    media.matches = true;
    for (let i = 0; i < 3; i++) {
      theme.applyThemeFromSettings('system');
      theme.applyThemeFromSettings('light');
    }
    theme.applyThemeFromSettings('system');
    theme.applyThemeFromSettings('system');
    expect(media.listeners.size).toBe(1);
    expect(root().classList.contains('zel-dark')).toBe(true);
    media.change(false);
    expect(root().classList.contains('zel-dark')).toBe(false);

    theme.applyThemeFromSettings('light');
    expect(media.listeners.size).toBe(0);
    media.change(true);
    expect(root().classList.contains('zel-dark')).toBe(false);
  });

  it('records another value and changes nothing else', () => {
    const theme = TestBed.inject(ThemeService);
    theme.applyThemeFromSettings('dark');
    theme.applyThemeFromSettings('sepia');
    expect(theme.selectedTheme).toBe('sepia');
    expect(root().classList.contains('zel-dark')).toBe(true);
  });

  it('gives the image variant of the current mode and follows changes', () => {
    const theme = TestBed.inject(ThemeService);
    const seen: string[] = [];
    const sub = theme.getImage({ darkMode: 'dark.svg', lightMode: 'light.svg' }).subscribe((v) => seen.push(v));
    theme.setDarkMode(true);
    theme.setDarkMode(false);
    sub.unsubscribe();
    expect(seen).toEqual(['light.svg', 'dark.svg', 'light.svg']);
  });

  it('reads a custom property without one leading blank and one pair of quotes', () => {
    const theme = TestBed.inject(ThemeService);
    root().style.setProperty('--zel-test-quoted', ' "Roboto"');
    expect(theme.getCssVariable('zel-test-quoted')).toBe('Roboto');
    expect(theme.getCssVariable('zel-test-missing')).toBe('');
  });
});
