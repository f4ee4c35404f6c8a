import { DOCUMENT } from '@angular/common';
import { Injectable, inject } from '@angular/core';
import { BehaviorSubject, map, type Observable } from 'rxjs';

import { AppConfigService } from '../config/app-config.service';
import type { AppThemeColors, ThemedImage } from '../config/model';
import { buildPalette, rgbText } from './palette';

export type ThemeChoice = 'light' | 'dark' | 'system';

export const DARK_CLASS = 'zel-dark';
const DARK_QUERY = '(prefers-color-scheme: dark)';

/** The dark-mode state, the root element's theme class and the colour variables of the edition. */
@Injectable({ providedIn: 'root' })
export class ThemeService {
  private readonly appConfig = inject(AppConfigService, { optional: true });
  private readonly document = inject(DOCUMENT);
  private readonly darkModeSubject = new BehaviorSubject<boolean>(false);
  /** The current dark-mode flag; holds a value at once (false until a theme is applied). */
  readonly darkMode$: Observable<boolean> = this.darkModeSubject.asObservable();
  private selected: string = 'system';
  private readonly mediaQuery: MediaQueryList | undefined =
    typeof window !== 'undefined' && typeof window.matchMedia === 'function'
      ? window.matchMedia(DARK_QUERY)
      : undefined;
  private mediaListener: ((event: MediaQueryListEvent) => void) | undefined;

  get selectedTheme(): string {
    return this.selected;
  }

  /** "light", "dark" or "system" (which follows the browser and keeps following it); other values change nothing but the record. */
  applyThemeFromSettings(theme: string): void {
    this.selected = theme;
    this.stopFollowingSystem();
    if (theme === 'light') this.setDarkMode(false);
    else if (theme === 'dark') this.setDarkMode(true);
    else if (theme === 'system' && this.mediaQuery) {
      this.setDarkMode(this.mediaQuery.matches);
      const query = this.mediaQuery;
      this.mediaListener = (event) => {
        if (this.selected === 'system') this.setDarkMode(event.matches);
      };
      query.addEventListener('change', this.mediaListener);
    }
  }

  setDarkMode(dark: boolean): void {
    this.darkModeSubject.next(dark);
    this.document.documentElement.classList.toggle(DARK_CLASS, dark);
  }

  /** The address of a configuration image for the current mode, again on every change of dark mode. */
  getImageByKey(imageId: string): Observable<string> {
    const appConfig = this.appConfig;
    if (!appConfig) throw new Error('ThemeService.getImageByKey needs AppConfigService');
    return this.darkMode$.pipe(map((dark) => appConfig.getImageUrl(imageId, dark)));
  }

  getImage(image: ThemedImage): Observable<string> {
    return this.darkMode$.pipe(map((dark) => (dark ? image.darkMode : image.lightMode)));
  }

  /** Writes the edition's colours: the accent triples, both palettes with their contrast colours, the accent on dark. */
  setPrimaryColors(colors: AppThemeColors): void {
    const style = this.document.documentElement.style;
    style.setProperty('--accent-primary-rgb', rgbText(colors.primary));
    style.setProperty('--accent-secondary-rgb', rgbText(colors.secondary));
    this.setPalette('theme-primary', colors.primary);
    this.setPalette('theme-secondary', colors.secondary);
    style.setProperty('--accent-on-dark', colors.accentOnDark);
  }

  /** The computed value of "--" + name on the root element, without one leading blank and one pair of double quotes. */
  getCssVariable(name: string): string {
    let value = getComputedStyle(this.document.documentElement).getPropertyValue(`--${name}`);
    if (value.startsWith(' ')) value = value.slice(1);
    if (value.startsWith('"')) value = value.slice(1);
    if (value.endsWith('"')) value = value.slice(0, -1);
    return value;
  }

  private setPalette(prefix: string, color: string): void {
    const style = this.document.documentElement.style;
    for (const { shade, hex, contrast } of buildPalette(color)) {
      style.setProperty(`--${prefix}-${shade}`, hex);
      style.setProperty(`--${prefix}-contrast-${shade}`, contrast);
    }
  }

  private stopFollowingSystem(): void {
    if (this.mediaListener && this.mediaQuery) this.mediaQuery.removeEventListener('change', this.mediaListener);
    this.mediaListener = undefined;
  }
}
