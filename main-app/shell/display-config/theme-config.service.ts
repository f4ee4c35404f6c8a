import { DOCUMENT } from '@angular/common';
import { Injectable, inject } from '@angular/core';
import { BehaviorSubject } from 'rxjs';

import { AppLogger } from '@zel/engine';
import { DisplayConfigService } from './display-config.service';
import { newDisplayId } from './display-id';
import {
  ACTIVE_MATCH_COLOR_VARIABLE,
  DEFAULT_DARK_THEME,
  THEME_COLOR_VARIABLES,
  type DisplayTheme,
  type DisplayThemeColorKey,
  type DisplayThemeColors,
} from './model';
import { readStoredPairs, writeStoredPairs } from './session-store';

export const THEMES_STORAGE_KEY = 'pro-display-themes';

/** Writes a display theme's colours to their page-wide CSS variables. */
export function applyDisplayThemeColors(colors: Partial<DisplayThemeColors>, root: HTMLElement): void {
  for (const key of Object.keys(THEME_COLOR_VARIABLES) as DisplayThemeColorKey[]) {
    const value = colors[key];
    if (typeof value === 'string') root.style.setProperty(THEME_COLOR_VARIABLES[key], value);
  }
  if (typeof colors.primary === 'string') root.style.setProperty(ACTIVE_MATCH_COLOR_VARIABLE, colors.primary);
}

/** The colour themes one window uses, kept in its session storage; applies one of them to the page. */
@Injectable({ providedIn: 'root' })
export class ThemeConfigService {
  private readonly log = AppLogger.get('ThemeConfigService');
  private readonly displayConfig = inject(DisplayConfigService);
  private readonly document = inject(DOCUMENT);
  private themes: Map<string, DisplayTheme>;
  private appliedId = 'dark';
  private readonly themesSubject = new BehaviorSubject<DisplayTheme[]>([]);
  readonly themes$ = this.themesSubject.asObservable();

  constructor() {
    const stored = readStoredPairs<DisplayTheme>(THEMES_STORAGE_KEY, this.log);
    this.themes = stored.size > 0 ? stored : this.shippedThemes();
    this.publish();
    this.applyTheme('dark');
  }

  get appliedThemeId(): string {
    return this.appliedId;
  }

  getTheme(id: string): DisplayTheme {
    const theme = this.themes.get(id);
    if (!theme) throw new Error(`Theme "${id}" not found`);
    return structuredClone(theme);
  }

  listThemes(): DisplayTheme[] {
    return [...this.themes.values()].map((t) => structuredClone(t));
  }

  saveTheme(theme: DisplayTheme, apply = false): void {
    this.themes.set(theme._id, structuredClone(theme));
    this.changed();
    if (apply) this.applyTheme(theme._id);
  }

  deleteTheme(id: string): void {
    this.themes.delete(id);
    this.changed();
  }

  addTheme(theme: DisplayTheme): DisplayTheme {
    const stored = { ...structuredClone(theme), _id: newDisplayId() };
    this.themes.set(stored._id, stored);
    this.changed();
    return structuredClone(stored);
  }

  /** Writes the theme's colours to the CSS variables; an unknown id keeps the current colours. */
  applyTheme(id: string): void {
    const theme = this.themes.get(id);
    if (!theme) {
      this.log.warn(`Theme "${id}" not found, keeping the current colours`);
      return;
    }
    applyDisplayThemeColors(theme.colors, this.document.documentElement);
    this.appliedId = id;
  }

  /** Replaces every theme by the shipped ones and applies `id`, else the current one. */
  resetThemes(id?: string): void {
    this.themes = this.shippedThemes();
    this.changed();
    this.applyTheme(id ?? this.appliedId);
  }

  loadExternalThemes(themes: DisplayTheme[]): void {
    this.themes = new Map(themes.map((t) => [t._id, structuredClone(t)]));
    this.changed();
    this.applyTheme(this.appliedId);
  }

  private shippedThemes(): Map<string, DisplayTheme> {
    let shipped: DisplayTheme[];
    try {
      shipped = this.displayConfig.getDisplayConfig().themes;
    } catch {
      // No shipped configuration on this page: the built-in dark theme.
      shipped = [DEFAULT_DARK_THEME];
    }
    return new Map(shipped.map((t) => [t._id, structuredClone(t)]));
  }

  private changed(): void {
    writeStoredPairs(THEMES_STORAGE_KEY, this.themes, this.log);
    this.publish();
  }

  private publish(): void {
    this.themesSubject.next(this.listThemes());
  }
}
